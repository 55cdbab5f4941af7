#pragma once

// The billing tab's order cells, laid out as the style lays a view item's
// text, once, and drawn from there (labels and buttons are kept by the
// program's style, plain boxed lines by the kit's kept text).
// The tab is built and painted anew on each visit with the same texts;
// QPainter::drawText shapes its text again on every call.

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace velto::billing_text {

// Draws a view item's one-line text as the style does (a text layout of
// the item's width drawn at `position`), from a layout kept by text, font,
// width and alignment.
void drawItemLine(QPainter *painter, const QPointF &position, int width, Qt::Alignment align, const QString &text,
                  const QFont &font);
// The height of that layout's bounds, whole pixels.
int itemLineHeight(int width, Qt::Alignment align, const QString &text, const QFont &font);

} // namespace velto::billing_text
