#pragma once

// The root of the application: the program-wide look (brand blue, "Segoe
// UI", light theme) and the home screen, RootAuthRouter.

#include <QWidget>

namespace velto {

class AppScope;
class RootAuthRouter;

class VeltoDesktopApp : public QWidget
{
    Q_OBJECT
public:
    explicit VeltoDesktopApp(AppScope &scope, QWidget *parent = nullptr);
    RootAuthRouter *router() const { return m_router; }

    // Title, locale and theme of the whole process.
    static void applyApplicationSettings();

private:
    RootAuthRouter *m_router = nullptr;
};

} // namespace velto
