/*
 * Answers calls on the window control channel by reading or changing one top-level widget. The
 * constructor registers a handler that passes a call to handle and replies at once with what it
 * returns; the destructor takes that handler away. handle fetches the window anew for each call,
 * then goes down a chain of method names, where a branch checks its required arguments before it
 * changes the widget. The state lives in the widget itself: this code remembers no size, flag or
 * style between calls.
 */
#include "window_control_addon.h"

#include "addon_args.h"
#include "velto_channels.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace velto::addons {

namespace {

// Puts the method name in front, as in "setTitle: title (text) is required". Both texts go into a
// single arg call, so a percent marker inside the method name is not expanded again.
ChannelReply badArgs(const QString &method, const char *what)
{
    return ChannelReply::failure(QString::fromLatin1(kErrorBadArguments),
                                 QStringLiteral("%1: %2").arg(method, QString::fromLatin1(what)));
}

QVariantMap sizeMap(const QSize &s)
{
    return {{QStringLiteral("width"), double(s.width())}, {QStringLiteral("height"), double(s.height())}};
}

// Changing window flags hides a visible window; show it again as it was.
void applyFlags(QWidget *w, Qt::WindowFlags flags)
{
    // Equal flags leave the window alone, so repeating a call causes no hide and show.
    if (w->windowFlags() == flags)
        return;
    // Must be read before the flags are set, because setting them hides the window. A window that
    // was hidden before stays hidden.
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible)
        w->show();
}

QScreen *screenUnderCursor()
{
    // screenAt gives null when the cursor's point lies on no screen. The primary screen then
    // stands in, and it can be null too, so the caller has to check.
    if (QScreen *s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

WindowControlAddon::WindowControlAddon(Binding *binding, std::function<QWidget *()> window)
    : m_binding(binding), m_window(std::move(window))
{
    // A null binding is accepted: nothing is registered, and handle can still be called directly.
    if (!m_binding)
        return;
    // The lambda holds a bare this, so it must not outlive the object; the destructor sees to
    // that.
    m_binding->setMethodHandler(QString::fromLatin1(channels::kWindowControl),
                                [this](const QString &method, const QVariant &args, ReplyCallback reply) {
                                    reply(handle(method, args));
                                });
}

WindowControlAddon::~WindowControlAddon()
{
    // An empty handler replaces the one that captured this. The binding is a plain pointer used
    // here, so it has to live longer than this object.
    if (m_binding)
        m_binding->setMethodHandler(QString::fromLatin1(channels::kWindowControl), {});
}

ChannelReply WindowControlAddon::handle(const QString &method, const QVariant &args)
{
    // An empty getter and a getter that returns null end the same way. This comes before any name
    // is compared, so without a window even an unknown method gets no_window.
    QWidget *w = m_window ? m_window() : nullptr;
    if (!w)
        return ChannelReply::failure(QStringLiteral("no_window"), QStringLiteral("there is no top-level window"));
    const auto ok = [] { return ChannelReply::success(); };

    if (method == u"ensureInitialized" || method == u"waitUntilReadyToShow")
        return ok(); // the window exists as soon as the engine has a view
    if (method == u"isFullScreen")
        return ChannelReply::success(w->isFullScreen());
    if (method == u"setFullScreen") {
        const auto on = boolArg(args, "isFullScreen");
        // This tests whether the argument is present, not its value: false is a valid request to
        // leave full screen.
        if (!on)
            return badArgs(method, "isFullScreen (bool) is required");
        // Only the full-screen bit changes, so a maximized window keeps its maximized bit and goes
        // back to it afterwards.
        w->setWindowState(on.value() ? (w->windowState() | Qt::WindowFullScreen)
                                     : (w->windowState() & ~Qt::WindowFullScreen));
        return ok();
    }
    if (method == u"isMaximized")
        return ChannelReply::success(w->isMaximized());
    if (method == u"maximize") {
        // The minimized bit has to go as well, or the window would become maximized but stay
        // minimized.
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return ok();
    }
    if (method == u"unmaximize") {
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        return ok();
    }
    if (method == u"isMinimized")
        return ChannelReply::success(w->isMinimized());
    if (method == u"minimize") {
        // Other state bits are kept, so restore brings a maximized window back maximized.
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        return ok();
    }
    if (method == u"restore") {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        return ok();
    }
    if (method == u"getSize")
        return ChannelReply::success(sizeMap(w->size()));
    if (method == u"setSize") {
        const auto width = numberArg(args, "width");
        const auto height = numberArg(args, "height");
        if (!width || !height || *width <= 0 || *height <= 0)
            return badArgs(method, "width and height (positive numbers) are required");
        // resize sets the size without the window frame, the same size that getSize reports.
        // Fractions are rounded: 800.6 becomes 801.
        w->resize(qRound(*width), qRound(*height));
        return ok();
    }
    if (method == u"getPosition") {
        // For a top-level window pos includes the frame, and move places the frame, so a position
        // read here can be handed back to setPosition unchanged.
        const QPoint p = w->pos();
        return ChannelReply::success(
            QVariantMap{{QStringLiteral("x"), double(p.x())}, {QStringLiteral("y"), double(p.y())}});
    }
    if (method == u"setPosition") {
        const auto x = numberArg(args, "x");
        const auto y = numberArg(args, "y");
        if (!x || !y)
            return badArgs(method, "x and y (numbers) are required");
        w->move(qRound(*x), qRound(*y));
        return ok();
    }
    if (method == u"setMinimumSize") {
        const auto width = numberArg(args, "width");
        const auto height = numberArg(args, "height");
        // Unlike setSize, zero is allowed, and it means no minimum in that direction.
        if (!width || !height || *width < 0 || *height < 0)
            return badArgs(method, "width and height (numbers, not negative) are required");
        // Qt works in logical pixels; the device pixel ratio needs no use here.
        w->setMinimumSize(qRound(*width), qRound(*height));
        return ok();
    }
    if (method == u"center") {
        QScreen *screen = screenUnderCursor();
        if (!screen)
            return ok();
        // The available area leaves out space reserved by the desktop, such as a task bar.
        const QRect area = screen->availableGeometry();
        const QSize frame = w->frameGeometry().size();
        // The frame size is used because move places the frame. With an area of 1920 by 1040 at
        // 0,0 and a frame of 1000 by 700, x is 960 - 500 = 460 and y is 520 - 350 = 170. The
        // area's own origin matters on a second screen, which may start at x = 1920.
        w->move(area.x() + area.width() / 2 - frame.width() / 2, area.y() + area.height() / 2 - frame.height() / 2);
        return ok();
    }
    if (method == u"getTitle")
        return ChannelReply::success(w->windowTitle());
    if (method == u"setTitle") {
        const auto title = stringArg(args, "title");
        if (!title)
            return badArgs(method, "title (text) is required");
        w->setWindowTitle(*title);
        return ok();
    }
    if (method == u"setTitleBarStyle") {
        const auto style = stringArg(args, "style");
        if (!style || (*style != u"normal" && *style != u"hidden"))
            return badArgs(method, "style must be \"normal\" or \"hidden\"");
        // Left out, the buttons count as visible. The value has no effect on the hidden style.
        const bool buttons = boolArg(args, "windowButtonVisibility").value_or(true);
        Qt::WindowFlags flags = w->windowFlags();
        // Without these two hints the window already has the system's own
        // title bar; new flags would only destroy and re-create the window.
        if (*style == u"normal" && buttons && !(flags & (Qt::FramelessWindowHint | Qt::CustomizeWindowHint)))
            return ok();
        constexpr Qt::WindowFlags hints = Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        // Clearing all the hints first lets a change from one style to another start afresh, while
        // the window type and unrelated flags survive. Normal with buttons adds nothing back,
        // which leaves the system's default title bar.
        flags &= ~hints;
        if (*style == u"hidden")
            flags |= Qt::FramelessWindowHint;
        else if (!buttons)
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        applyFlags(w, flags);
        return ok();
    }
    if (method == u"setBackgroundColor") {
        const auto a = numberArg(args, "alpha"), r = numberArg(args, "red"), g = numberArg(args, "green"),
                   b = numberArg(args, "blue");
        if (!a || !r || !g || !b)
            return badArgs(method, "alpha, red, green and blue (0..255) are required");
        // Out-of-range numbers are clamped, so 300 becomes 255 and -5 becomes 0. QColor takes
        // alpha last.
        const QColor color(qBound(0, qRound(*r), 255), qBound(0, qRound(*g), 255), qBound(0, qRound(*b), 255),
                           qBound(0, qRound(*a), 255));
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
        // A see-through colour means the window paints no background of its
        // own beneath the view (which covers it); an opaque one fills it.
        w->setAutoFillBackground(color.alpha() == 255);
        return ok();
    }
    if (method == u"setSkipTaskbar") {
        const auto skip = boolArg(args, "skip");
        if (!skip)
            return badArgs(method, "skip (bool) is required");
        // Tool windows stay out of the task bar on the desktops Qt supports.
        const Qt::WindowFlags flags = w->windowFlags() & ~Qt::WindowType_Mask;
        // The type is a value spread over several bits, and Tool contains the Window bit, so the
        // old type is cleared whole before the new one is set. Title bar hints lie outside the
        // mask and are kept.
        applyFlags(w, flags | (*skip ? Qt::Tool : Qt::Window));
        return ok();
    }
    if (method == u"show") {
        // show alone would leave a minimized window minimized. showNormal also drops the maximized
        // and full-screen states, which restore keeps.
        if (w->isMinimized())
            w->showNormal();
        else
            w->show();
        return ok();
    }
    if (method == u"focus") {
        // Raising changes only the stacking order; activation asks the window system for keyboard
        // input, which it may refuse. A hidden window is not shown by this.
        w->raise();
        w->activateWindow();
        w->setFocus(Qt::ActiveWindowFocusReason);
        return ok();
    }
    return ChannelReply::notImplemented(method);
}

} // namespace velto::addons
