#pragma once

// Text drawn in a box, as QPainter::drawText(rect, flags, text) draws it,
// from a layout kept by everything the lines depend on. Qt lays the text
// out and shapes it again on every such call, and every screen is painted
// at least twice a visit with the same labels, tab names and button texts.
// Cases the kept layouts do not cover (mnemonics, tabs, justified text,
// right-to-left text set right, decorated fonts, printers) go to QPainter.

#include <QProxyStyle>

class QPainter;
class QRect;
class QFont;
class QString;

namespace velto::kept_text {

void draw(QPainter *painter, const QRect &rect, int flags, const QString &text);
// The natural width of `text` on one line in `font`, from the same kept layouts.
qreal width(const QString &text, const QFont &font);

// The program's style: Fusion, with its item texts (labels, buttons, tool
// buttons, headers) drawn by draw() above.
class KeptTextStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit KeptTextStyle(QStyle *base);

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

} // namespace velto::kept_text
