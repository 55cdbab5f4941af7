#pragma once

#include "engine_binding.h"

#include <QPointer>

// The view handle of the C interface.
struct VeltoView {
    QPointer<velto::engine::ViewWidget> widget;
};
