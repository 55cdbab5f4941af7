#pragma once

#include "velto_binding.h"

#include <functional>

class QWidget;

namespace velto::addons {

// Acts on the top-level window that holds the engine's view.
class WindowControlAddon
{
public:
    WindowControlAddon(Binding *binding, std::function<QWidget *()> window);
    ~WindowControlAddon();

    // Handles one call; public so that tests can drive it without a binding.
    ChannelReply handle(const QString &method, const QVariant &args);

private:
    Binding *m_binding;
    std::function<QWidget *()> m_window;
};

} // namespace velto::addons
