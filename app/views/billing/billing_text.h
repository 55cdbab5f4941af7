#pragma once

// One-line texts of the billing tab's orders table laid out once and drawn
// from there (labels and buttons are kept by the program's style).
// The tab is built and painted anew on each visit with the same texts;
// QPainter::drawText shapes its text again on every call.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace velto::billing_text {

// The natural width of `text` on one line in `font`.
qreal width(const QString &text, const QFont &font);

// Draws a view item's one-line text as the style does (a text layout of
// the item's width drawn at `position`), from a layout kept by text, font,
// width and alignment.
void drawItemLine(QPainter *painter, const QPointF &position, int width, Qt::Alignment align, const QString &text,
                  const QFont &font);
// The height of that layout's bounds, whole pixels.
int itemLineHeight(int width, Qt::Alignment align, const QString &text, const QFont &font);

} // namespace velto::billing_text
