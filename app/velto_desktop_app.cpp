#include "velto_desktop_app.h"

#include "views/auth/root_auth_router.h"
#include "widgets/theme.h"
#include "widgets/toolkit_translation.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

namespace velto {

void VeltoDesktopApp::applyApplicationSettings()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // The program's name is set as a name, not as a display name: the
    // platform appends a display name to every window title, and the main
    // window's title is given whole.
    QGuiApplication::setApplicationName(QStringLiteral("Velto Desktop"));
    // Every Indonesian text is a literal of the screens; numbers and dates
    // are formatted by our own helpers.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installToolkitTranslation(*app);
    // The main window takes the whole sheet when it is built.
    theme::applyTheme(*app, theme::Sheet::firstScreens);
}

VeltoDesktopApp::VeltoDesktopApp(AppScope &scope, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("veltoDesktopApp"));
    applyApplicationSettings();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_router = new RootAuthRouter(scope, this);
    layout->addWidget(m_router);
}

} // namespace velto
