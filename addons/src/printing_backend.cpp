// The printing library: the add-on with the print dialog and the PDF renderer.
#include "printing_backend.h"

#include "printing_addon.h"

#include <QtGlobal>

#include <type_traits>

// The window function is copied into the add-on, but the binding is kept as a pointer and must
// outlive it, since the destructor uses it.
extern "C" Q_DECL_EXPORT void *VeltoPrintingBackendCreate(velto::Binding *binding,
                                                           const std::function<QWidget *()> *window)
{
    if (!binding || !window)
        return nullptr;
    return new velto::addons::PrintingAddon(binding, *window);
}

extern "C" Q_DECL_EXPORT void VeltoPrintingBackendDestroy(void *addon)
{
    delete static_cast<velto::addons::PrintingAddon *>(addon);
}

// The loader resolves both functions by name and casts them to these types unchecked, so a
// mismatch has to fail here.
static_assert(std::is_same_v<decltype(&VeltoPrintingBackendCreate), VeltoPrintingBackendCreateFunction>);
static_assert(std::is_same_v<decltype(&VeltoPrintingBackendDestroy), VeltoPrintingBackendDestroyFunction>);
