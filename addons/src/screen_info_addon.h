#pragma once

#include "velto_binding.h"

#include <QVariantMap>

class QScreen;

namespace velto::addons {

QVariantMap displayMap(const QScreen *screen);

// Primary display, all displays and the cursor's position.
class ScreenInfoAddon
{
public:
    explicit ScreenInfoAddon(Binding *binding);
    ~ScreenInfoAddon();

private:
    Binding *m_binding;
};

} // namespace velto::addons
