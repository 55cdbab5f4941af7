#pragma once

// Icons come from the style's standard set, recoloured to one flat colour so
// they match the brand blue, grey or white of where they sit.

#include <QColor>
#include <QIcon>
#include <QStyle>

class QPainter;
class QRectF;

namespace velto::icons {

// The style's standard icon.
QIcon standard(QStyle::StandardPixmap which);
// `icon` as a silhouette in `color` (disabled: in `disabledColor`).
QIcon tinted(const QIcon &icon, const QColor &color, const QColor &disabledColor = QColor());
// A standard icon tinted and drawn at `size`, kept for the program: screens
// built on each visit ask for the same few again.
QPixmap tintedPixmap(QStyle::StandardPixmap which, const QColor &color, int size);

// Line glyphs drawn into list and table cells (row actions, leading marks),
// where a pixmap per cell would be scaled on every repaint.
enum class Glyph { Person, Detail, View, Edit, Delete, Remove, Settings, Link, Key, Printer, Envelope };

// `glyph` in the middle half of `box`, stroked in `colour`.
void paintGlyph(QPainter *painter, const QRectF &box, Glyph glyph, const QColor &colour);

} // namespace velto::icons
