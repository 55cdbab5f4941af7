#pragma once

// Icon buttons drawn in a table cell by a delegate (a widget per cell would
// be rebuilt on every change): where each sits, how it is painted, which one
// a click hit.

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QEvent;
class QPainter;

namespace velto::row_actions {

enum class Glyph { Person, Detail, Edit, Delete, Remove, Settings };

struct Action
{
    Glyph glyph;
    QString tooltip;
    bool danger = false;
};

// The square of action `i` of `count`, centred in the cell.
QRect rect(const QRect &cell, int i, int count);
// The action under `pos`, or -1.
int hit(const QRect &cell, int count, const QPoint &pos);
void paint(QPainter *painter, const QRect &cell, const QList<Action> &actions);
// One glyph in `box`, in `colour`.
void paintGlyph(QPainter *painter, const QRectF &box, Glyph glyph, const QColor &colour);
// Whether `event` is a left-button release inside `area`.
bool clickedIn(const QEvent *event, const QRect &area);

// Width the actions need.
int width(int count);

// A small rounded chip for a cell: its size for `text`, and the chip drawn
// with its top-left corner at `topLeft` (tinted ground, text in `colour`).
QSize chipSize(const QString &text, const QFont &font);
QRect paintChip(QPainter *painter, QPoint topLeft, const QString &text, const QColor &colour, const QFont &font);

} // namespace velto::row_actions
