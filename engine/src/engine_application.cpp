/*
 * Creates the QApplication on demand and counts who still needs it. ensureApplication does not
 * count its caller, so retainApplication must follow, matched by a later releaseApplication. An
 * application that existed beforehand is used but not deleted here.
 */
#include "engine_application.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>

namespace velto::engine {

namespace {
QApplication *g_ownApp = nullptr;
int g_holders = 0;
// QApplication keeps referring to argc and argv, so they must outlive it and cannot be locals of
// ensureApplication.
int g_argc = 1;
char g_arg0[] = "velto_desktop";
char *g_argv[] = {g_arg0, nullptr};

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true; // the chosen platform reports its own failure
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}
} // namespace

bool ensureApplication()
{
    // An existing plain QCoreApplication gives false, since widgets need a QApplication.
    if (QCoreApplication::instance())
        return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (!displayAvailable()) {
        std::fprintf(stderr, "[VeltoEngine] no display: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM\n");
        return false;
    }
    g_ownApp = new QApplication(g_argc, g_argv);
    // The host decides when the loop ends (its main window closing).
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

void retainApplication()
{
    ++g_holders;
}

void releaseApplication()
{
    if (g_holders > 0)
        --g_holders;
    if (g_holders == 0 && g_ownApp) {
        delete g_ownApp;
        g_ownApp = nullptr;
    }
}

} // namespace velto::engine
