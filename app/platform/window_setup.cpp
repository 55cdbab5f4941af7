/*
 * Sizes, places and shows the desktop window by sending named calls with variant maps over two
 * channels, one for the window and one for the displays. applyWhenReady waits for the window, runs
 * applyOptions step by step and then the caller's last step; applyOptions leaves special window
 * states, sets the start size and hands over to centreOn, which picks a display and moves the
 * window there. The geometry sits in functions that work on plain values and make no channel call.
 * Nothing is kept here between calls, so each step reads what it needs afresh.
 */
#include "platform/window_setup.h"

#include "platform/channel_call.h"
#include "velto_channels.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>

namespace velto::window_setup {

namespace {

QString windowChannel() { return QString::fromLatin1(channels::kWindowControl); }
QString screenChannel() { return QString::fromLatin1(channels::kScreenInfo); }

// Both parameters are taken by value so that they live in the coroutine's own frame while the
// channel call is pending.
QCoro::Task<QVariant> callWindow(QString method, QVariant args = {})
{
    co_return co_await callChannel(windowChannel(), std::move(method), std::move(args));
}

// Both keys must be present, or the result is empty; a value that is not a map converts to an
// empty map and ends the same way. A key that is present but not a number reads as 0.
std::optional<QSizeF> sizeOf(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    if (!m.contains(QStringLiteral("width")) || !m.contains(QStringLiteral("height")))
        return std::nullopt;
    return QSizeF(m.value(QStringLiteral("width")).toDouble(), m.value(QStringLiteral("height")).toDouble());
}

std::optional<QPointF> pointOf(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    if (!m.contains(QStringLiteral("x")) || !m.contains(QStringLiteral("y")))
        return std::nullopt;
    return QPointF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
}

// Argument maps are made outside the coroutines: GCC 12 rejects a braced
// list of QStringLiteral keys inside a coroutine body.
QVariantMap sizeArgs(double w, double h)
{
    return {{QStringLiteral("width"), w}, {QStringLiteral("height"), h}};
}

QVariantMap minimumArgs(double ratio)
{
    QVariantMap m = sizeArgs(kMinWidth, kMinHeight);
    m.insert(QStringLiteral("devicePixelRatio"), ratio);
    return m;
}

QVariantMap pointArgs(QPointF p)
{
    return {{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
}

QVariantMap titleBarArgs()
{
    return {{QStringLiteral("style"), QStringLiteral("normal")}, {QStringLiteral("windowButtonVisibility"), true}};
}

QVariantMap leaveFullScreenArgs()
{
    return {{QStringLiteral("isFullScreen"), false}};
}

QVariantMap transparentArgs()
{
    return {{QStringLiteral("alpha"), 0}, {QStringLiteral("red"), 0}, {QStringLiteral("green"), 0},
            {QStringLiteral("blue"), 0}};
}

QVariantMap taskbarArgs()
{
    return {{QStringLiteral("skip"), false}};
}

QVariantMap titleArgs()
{
    return {{QStringLiteral("title"), kTitle}};
}

} // namespace

// A missing or unreadable size becomes the invalid QSizeF(), whose sides are -1, so
// displayUnderCursor can never match such a display.
DisplayInfo DisplayInfo::fromVariant(const QVariant &value)
{
    const QVariantMap m = value.toMap();
    DisplayInfo d;
    d.size = sizeOf(m.value(QStringLiteral("size"))).value_or(QSizeF());
    if (m.contains(QStringLiteral("visiblePosition")))
        d.visiblePosition = pointOf(m.value(QStringLiteral("visiblePosition")));
    if (m.contains(QStringLiteral("visibleSize")))
        d.visibleSize = sizeOf(m.value(QStringLiteral("visibleSize")));
    bool ok = false;
    const double scale = m.value(QStringLiteral("scaleFactor")).toDouble(&ok);
    // A missing, non-numeric, zero or negative scale falls back to 1.0, so users of the factor
    // never see zero.
    d.scaleFactor = ok && scale > 0 ? scale : 1.0;
    return d;
}

DisplayInfo displayUnderCursor(const QList<DisplayInfo> &all, const DisplayInfo &primary, QPointF cursor)
{
    for (const DisplayInfo &d : all) {
        const QRectF rect(d.visiblePosition.value_or(QPointF(0, 0)), d.size);
        // Right and bottom edges belong to the next display.
        if (cursor.x() >= rect.left() && cursor.x() < rect.right() && cursor.y() >= rect.top()
            && cursor.y() < rect.bottom())
            return d;
    }
    return primary;
}

// With a working area of 1920x1040 at (0, 40) and a window of 1280x820, x is 0 + 960 - 640 = 320
// and y is 40 + 520 - 410 = 150. For an area 1000 wide x would be -140, and the maximum pins it to
// the area's left edge.
QPointF centredPosition(const DisplayInfo &display, QSizeF window)
{
    const QSizeF area = display.visibleSize.value_or(display.size);
    const QPointF origin = display.visiblePosition.value_or(QPointF(0, 0));
    return {std::max(origin.x(), origin.x() + area.width() / 2 - window.width() / 2),
            std::max(origin.y(), origin.y() + area.height() / 2 - window.height() / 2)};
}

// A 1280x820 window on a 1366x728 area becomes 1280x728. On a 1024x600 area the minimum wins and
// gives 1050x700, larger than the area; centredPosition then puts it in the top-left corner.
QSizeF fittedSize(const DisplayInfo &display, QSizeF window)
{
    const QSizeF area = display.visibleSize.value_or(display.size);
    return {std::max<qreal>(kMinWidth, std::min(window.width(), area.width())),
            std::max<qreal>(kMinHeight, std::min(window.height(), area.height()))};
}

QCoro::Task<> initialise()
{
    co_await callWindow(QStringLiteral("ensureInitialized"));
}

namespace {
// The display under the cursor, as the screen-information add-on sees it.
QCoro::Task<DisplayInfo> chooseDisplay()
{
    // An exception from one of these calls passes through centreOn: applyOptions catches it, while
    // centre() lets it reach its caller.
    const QVariant primary = co_await callChannel(screenChannel(), QString::fromLatin1(channels::kGetPrimaryDisplay));
    const QVariant all = co_await callChannel(screenChannel(), QString::fromLatin1(channels::kGetAllDisplays));
    const QVariant cursor = co_await callChannel(screenChannel(), QString::fromLatin1(channels::kGetCursorScreenPoint));
    QList<DisplayInfo> displays;
    for (const QVariant &d : all.toList())
        displays.append(DisplayInfo::fromVariant(d));
    // An unreadable cursor position becomes a point far outside normal desktop coordinates, so no
    // display matches and the primary one is taken.
    co_return displayUnderCursor(displays, DisplayInfo::fromVariant(primary),
                                 pointOf(cursor).value_or(QPointF(-1e9, -1e9)));
}

QCoro::Task<DisplayInfo> centreOn()
{
    const DisplayInfo display = co_await chooseDisplay();
    const QVariant size = co_await callWindow(QStringLiteral("getSize"));
    const QSizeF current = sizeOf(size).value_or(QSizeF(kWidth, kHeight));
    // On a display smaller than the window, the window takes the working area.
    const QSizeF fitted = fittedSize(display, current);
    // This can also enlarge the window: a current size of 900x600 is fitted up to 1050x700.
    if (fitted != current)
        co_await callWindow(QStringLiteral("setSize"), sizeArgs(fitted.width(), fitted.height()));
    // Uses the fitted size, not the one read earlier, or a window that was just shrunk would sit
    // off centre.
    const QPointF pos = centredPosition(display, fitted);
    co_await callWindow(QStringLiteral("setPosition"), pointArgs(pos));
    co_return display;
}
} // namespace

QCoro::Task<> sizeBeforeFirstPaint()
{
    co_await callWindow(QStringLiteral("setSize"), sizeArgs(kWidth, kHeight));
}

QCoro::Task<> centre()
{
    co_await centreOn();
}

QCoro::Task<> showAndFocus()
{
    co_await callWindow(QStringLiteral("show"));
    co_await callWindow(QStringLiteral("focus"));
}

namespace {
QCoro::Task<> applyOptions()
{
    co_await callWindow(QStringLiteral("setTitleBarStyle"), titleBarArgs());
    // Full screen, maximised and minimised are left before the size is set, so that setSize acts
    // on a normal window.
    if ((co_await callWindow(QStringLiteral("isFullScreen"))).toBool())
        co_await callWindow(QStringLiteral("setFullScreen"), leaveFullScreenArgs());
    if ((co_await callWindow(QStringLiteral("isMaximized"))).toBool())
        co_await callWindow(QStringLiteral("unmaximize"));
    if ((co_await callWindow(QStringLiteral("isMinimized"))).toBool())
        co_await callWindow(QStringLiteral("restore"));
    co_await callWindow(QStringLiteral("setSize"), sizeArgs(kWidth, kHeight));

    // A screen-information failure must not keep the window hidden: the
    // window then simply stays where the system put it.
    double ratio = 1.0;
    try {
        ratio = (co_await centreOn()).scaleFactor;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[WindowSetup] centring skipped:" << e.what();
    }

    // Comes after the centring because the ratio is that of the display chosen there; it stays 1.0
    // when centring failed.
    co_await callWindow(QStringLiteral("setMinimumSize"), minimumArgs(ratio));
    co_await callWindow(QStringLiteral("setBackgroundColor"), transparentArgs());
    co_await callWindow(QStringLiteral("setSkipTaskbar"), taskbarArgs());
    co_await callWindow(QStringLiteral("setTitle"), titleArgs());
}
} // namespace

QCoro::Task<> applyWhenReady(std::function<QCoro::Task<>()> ready)
{
    // Outside the try block: if the wait itself fails, the exception goes to the caller and
    // `ready` does not run.
    co_await callWindow(QStringLiteral("waitUntilReadyToShow"));
    // A failed option leaves that option unset, never the window hidden.
    try {
        // An exception ends applyOptions at that step, so the options after it are skipped as
        // well. Centring is different: its failure is caught inside and the later options still
        // run.
        co_await applyOptions();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[WindowSetup] window options incomplete:" << e.what();
    }
    if (ready)
        co_await ready();
}

} // namespace velto::window_setup
