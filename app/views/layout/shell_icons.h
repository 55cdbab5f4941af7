#pragma once

// Line icons of the shell drawn in one colour, for the places where the
// style's standard icons have no fitting picture (title bar, status bar,
// subscription chip, sign-in screen).

#include <QColor>
#include <QIcon>

namespace velto::shell_icons {

enum class Glyph { sync, print, newDocument, receipt, warning, alarm, person, wifi, wifiOff, cloud, laptop, search, lock, school };

QIcon icon(Glyph glyph, const QColor &color, int size = 24);

} // namespace velto::shell_icons
