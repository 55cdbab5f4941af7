#pragma once

// The home screen: a splash while the start-up checks run (the sign-in
// screen after 2.5 s), the sign-in screen when nobody is signed in, the main
// window when somebody is. Holder notifications only schedule a new build;
// screens are replaced with deleteLater, never inside a notification.

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velto {

class AppProvider;
class AppScope;

class RootAuthRouter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int splashTimeoutMs = 2500;
    enum class Screen { none, splash, login, main };

    // `splashMs` is how long the splash waits for the checks (tests shorten it).
    explicit RootAuthRouter(AppScope &scope, QWidget *parent = nullptr, int splashMs = splashTimeoutMs);

    Screen currentScreen() const { return m_screen; }
    QWidget *currentWidget() const { return m_current; }
    bool splashTimedOut() const { return m_splashTimedOut; }

Q_SIGNALS:
    // After each build that changed the screen shown.
    void screenChanged(RootAuthRouter::Screen screen);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleBuild();
    void build();
    QWidget *makeSplash();
    void loadFirstLetterPageAfterFrame();

    AppScope &m_scope;
    AppProvider &m_app;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_current;
    Screen m_screen = Screen::none;
    bool m_splashTimedOut = false;
    bool m_buildPending = false;
};

} // namespace velto
