#pragma once

// Line icons of the shell drawn in one colour, for the places where the
// style's standard icons have no fitting picture (title bar, status bar,
// subscription chip, sign-in screen).

#include <QColor>
#include <QIcon>
#include <QList>

namespace velto::shell_icons {

enum class Glyph { sync, print, newDocument, receipt, warning, alarm, person, wifi, wifiOff, cloud, laptop, search, lock, school, server };

QIcon icon(Glyph glyph, const QColor &color, int size = 24);

struct Drawing
{
    Glyph glyph;
    QColor color;
    int size = 24;
};

// Draws icons a screen will soon ask for on a worker, so icon() only picks
// them up; one not finished by then is drawn by icon() as usual.
void prepare(const QList<Drawing> &drawings);

} // namespace velto::shell_icons
