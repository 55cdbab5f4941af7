// Registration of the add-on; it lives until the engine shuts down. The
// print dialog and the PDF renderer are heavy libraries that a start never
// needs: they live in a library of their own, loaded at the first call.
#include "velto_addons.h"

#include "printing_backend.h"
#include "velto_binding.h"
#include "velto_channels.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

#include <memory>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace {

// The folder this library was loaded from; the backend sits beside it.
QString ownFolder()
{
#ifdef _WIN32
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH] = {};
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&ownFolder), &self)
        && GetModuleFileNameW(self, path, MAX_PATH))
        return QFileInfo(QString::fromWCharArray(path)).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

struct LazyPrinting {
    velto::Binding *binding = nullptr;
    std::function<QWidget *()> window;
    QLibrary library;
    void *addon = nullptr;
    VeltoPrintingBackendDestroyFunction destroy = nullptr;
    bool failed = false;
    bool shutDown = false;

    // True once the add-on has the channel.
    bool load()
    {
        if (addon || failed)
            return addon != nullptr;
        library.setFileName(QDir(ownFolder()).filePath(QStringLiteral("velto_printing_backend")));
        const auto create =
            reinterpret_cast<VeltoPrintingBackendCreateFunction>(library.resolve(kVeltoPrintingBackendCreate));
        destroy = reinterpret_cast<VeltoPrintingBackendDestroyFunction>(library.resolve(kVeltoPrintingBackendDestroy));
        if (!create || !destroy) {
            qWarning().noquote() << "[PrintingAddon] cannot load the printing library:" << library.errorString();
            failed = true;
            return false;
        }
        addon = create(binding, &window);
        return addon != nullptr;
    }

    void unload()
    {
        shutDown = true;
        if (addon)
            destroy(addon);
        addon = nullptr;
    }
};

} // namespace

extern "C" void VeltoPrintingAddonRegister(VeltoRegistrarRef registrar)
{
    if (!registrar || !registrar->binding)
        return;
    auto lazy = std::make_shared<LazyPrinting>();
    lazy->binding = registrar->binding;
    lazy->window = registrar->topLevelWindow;
    const QString channel = QString::fromLatin1(velto::channels::kPrinting);
    lazy->binding->setMethodHandler(channel, [lazy, channel](const QString &method, const QVariant &args,
                                                             velto::ReplyCallback reply) {
        // The add-on takes the channel over when it is made, so it is made
        // outside this handler, and the call is then asked of it again.
        QTimer::singleShot(0, QCoreApplication::instance(), [lazy, channel, method, args, reply] {
            if (lazy->shutDown)
                return;
            if (!lazy->load()) {
                reply(velto::ChannelReply::failure(QString::fromLatin1(velto::channels::kErrorPrintFailed),
                                                   QStringLiteral("the printing library cannot be loaded")));
                return;
            }
            lazy->binding->invokeMethod(channel, method, args, reply);
        });
    });
    registrar->binding->addShutdownCallback([lazy] { lazy->unload(); });
}
