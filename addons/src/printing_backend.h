#pragma once

// The entry points of the printing library (velto_printing_backend), which
// the printing add-on loads at its first call.

#include "velto_binding.h"

#include <functional>

class QWidget;

// Makes the add-on on the binding's printing channel; the opaque result goes
// back to the destroy function at shutdown.
using VeltoPrintingBackendCreateFunction = void *(*)(velto::Binding *binding,
                                                     const std::function<QWidget *()> *window);
using VeltoPrintingBackendDestroyFunction = void (*)(void *addon);
inline constexpr const char *kVeltoPrintingBackendCreate = "VeltoPrintingBackendCreate";
inline constexpr const char *kVeltoPrintingBackendDestroy = "VeltoPrintingBackendDestroy";
