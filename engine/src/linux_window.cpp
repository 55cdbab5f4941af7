// The Linux top-level window that holds the engine's view, and the loop.
#include "velto_engine_linux.h"

#include "engine_application.h"
#include "engine_handles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>


namespace {

// Closing runs in two steps: the close event is accepted at once, and the owner's callback and the
// optional quit follow from the event loop. The layout has no margins, so the view fills the
// window.
class TopLevelWindow : public QWidget
{
public:
    TopLevelWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    bool quitOnClose = false;
    VeltoLinuxWindowDestroyedCallback destroyed = nullptr;
    void *destroyedData = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        // A second close before or after the posted step must not queue the callback and the exit
        // again.
        if (m_closed)
            return;
        m_closed = true;
        // Leave the close event first: the callback deletes the view inside us.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the call, so it cannot run twice. It comes before the exit, so the
            // engine shuts down while the loop is still running.
            if (auto cb = std::exchange(destroyed, nullptr))
                cb(destroyedData);
            if (quitOnClose)
                QCoreApplication::exit(0);
        });
    }

    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Qt sends a show event each time the window appears again, but the timer counts from the
        // first one only.
        if (m_shownOnce)
            return;
        m_shownOnce = true;
        scheduleDebugClose();
    }

private:
    // VELTO_DEBUG_AUTOCLOSE_MS closes the window that long after it first
    // appeared (headless runs and tests); VELTO_DEBUG_SNAPSHOT saves it first.
    void scheduleDebugClose()
    {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("VELTO_DEBUG_AUTOCLOSE_MS", &ok);
        // Unset, not a number or negative means no automatic close; 0 closes as soon as the event
        // loop gets to it.
        if (!ok || ms < 0)
            return;
        QTimer::singleShot(ms, this, [this] {
            const QString shot = qEnvironmentVariable("VELTO_DEBUG_SNAPSHOT");
            if (!shot.isEmpty() && !grab().save(shot))
                qWarning().noquote() << "[VeltoEngine] cannot save the snapshot" << shot;
            qInfo().noquote() << QStringLiteral("[VeltoEngine] closing window \"%1\" %2x%3 (debug auto-close)")
                                     .arg(windowTitle())
                                     .arg(width())
                                     .arg(height());
            close();
        });
    }

    bool m_closed = false;
    bool m_shownOnce = false;
};

} // namespace

// The QPointer turns null if the widget is deleted elsewhere, so the functions below check both
// the handle and the widget.
struct VeltoLinuxWindow {
    QPointer<TopLevelWindow> widget;
};

extern "C" {

// The window starts hidden. Null means that there is no application, and then no hold was taken,
// so there is nothing to release; any other result needs VeltoLinuxWindowRelease.
VeltoLinuxWindowRef VeltoLinuxWindowCreate(const char *title, int x, int y, int width, int height)
{
    if (!velto::engine::ensureApplication())
        return nullptr;
    velto::engine::retainApplication();
    auto *window = new VeltoLinuxWindow;
    window->widget = new TopLevelWindow;
    window->widget->setWindowTitle(title ? QString::fromUtf8(title) : QString());
    window->widget->setGeometry(x, y, std::max(1, width), std::max(1, height));
    return window;
}

void VeltoLinuxWindowGetClientSize(VeltoLinuxWindowRef window, int *width, int *height)
{
    // Without a window the size is Qt's invalid one, -1 by -1. Either output may be null.
    const QSize size = window && window->widget ? window->widget->size() : QSize();
    if (width)
        *width = size.width();
    if (height)
        *height = size.height();
}

void VeltoLinuxWindowSetContent(VeltoLinuxWindowRef window, VeltoViewRef view)
{
    if (!window || !window->widget || !view || !view->widget)
        return;
    view->widget->setParent(window->widget);
    window->widget->layout()->addWidget(view->widget);
    // Changing the parent hides a widget, so it has to be shown again; it still appears only
    // together with its window.
    view->widget->show();
    window->widget->setFocusProxy(view->widget);
    view->widget->setFocus();
}

// Returns whether the window was visible before the call, so the first show gives false.
bool VeltoLinuxWindowShow(VeltoLinuxWindowRef window)
{
    if (!window || !window->widget)
        return false;
    const bool wasVisible = window->widget->isVisible();
    window->widget->showNormal();
    return wasVisible;
}

void VeltoLinuxWindowSetQuitOnClose(VeltoLinuxWindowRef window, bool quit_on_close)
{
    if (window && window->widget)
        window->widget->quitOnClose = quit_on_close;
}

// Replaces the earlier callback, and null removes it. `user_data` has to stay valid until the
// callback has run or the window is released.
void VeltoLinuxWindowSetDestroyedCallback(VeltoLinuxWindowRef window, VeltoLinuxWindowDestroyedCallback callback,
                                          void *user_data)
{
    if (!window || !window->widget)
        return;
    window->widget->destroyed = callback;
    window->widget->destroyedData = user_data;
}

// Deleting the widget also deletes a view still inside it and cancels a posted close step, so the
// destroyed callback does not run from here.
void VeltoLinuxWindowRelease(VeltoLinuxWindowRef window)
{
    if (!window)
        return;
    delete window->widget.data();
    delete window;
    velto::engine::releaseApplication();
}

// Returns 1 at once without an application, otherwise the loop's exit code, which is 0 after a
// window that quits on close.
int VeltoLinuxRunEventLoop(void)
{
    if (!QCoreApplication::instance())
        return 1;
    return QCoreApplication::exec();
}

} // extern "C"
