#pragma once

// The desktop window's options, applied through the window-control add-on
// once it reports the window ready to show, and the centring on the display
// under the cursor (screen-information add-on).

#include <QCoroTask>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velto::window_setup {

inline constexpr double kWidth = 1280;
inline constexpr double kHeight = 820;
inline constexpr double kMinWidth = 1050;
inline constexpr double kMinHeight = 700;
inline const QString kTitle = QStringLiteral("Velto Desktop - Tata Kelola Administrasi & Persuratan");

// One display as the screen-information add-on describes it.
struct DisplayInfo {
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
    double scaleFactor = 1.0;

    static DisplayInfo fromVariant(const QVariant &value);
};

// The display whose rectangle (visible position, full size) holds the
// cursor; the primary display when none does.
DisplayInfo displayUnderCursor(const QList<DisplayInfo> &all, const DisplayInfo &primary, QPointF cursor);
// Top-left corner that centres a window of `window` size in the display's
// working area, never above or left of it: the title bar stays reachable.
QPointF centredPosition(const DisplayInfo &display, QSizeF window);
// The window's size shrunk to the working area where it is larger, but never
// below the minimum size.
QSizeF fittedSize(const DisplayInfo &display, QSizeF window);

// Initialises the window control and waits for it.
QCoro::Task<> initialise();
// Gives the window its start size before
// anything is painted in it: the first frame shows the window, and a resize
// after that costs full repaints and may be lost to a window manager.
QCoro::Task<> sizeBeforeFirstPaint();
// Waits until the window may be shown, then applies every option in order,
// each step after the previous one, and ends with `ready` (show, focus).
QCoro::Task<> applyWhenReady(std::function<QCoro::Task<>()> ready);
// The last step: show the window, then focus it.
QCoro::Task<> showAndFocus();
// Step 6 alone: centres the window on the display under the cursor.
QCoro::Task<> centre();

} // namespace velto::window_setup
