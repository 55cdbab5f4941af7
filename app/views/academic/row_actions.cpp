#include "views/academic/row_actions.h"

#include "widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velto::row_actions {

namespace {
constexpr int kSize = 26;
constexpr int kGap = 6;
} // namespace

bool clickedIn(const QEvent *event, const QRect &area)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && area.contains(mouse->position().toPoint());
}

int width(int count)
{
    return count * kSize + (count - 1) * kGap + 12;
}

QRect rect(const QRect &cell, int i, int count)
{
    const int total = count * kSize + (count - 1) * kGap;
    const int x = cell.center().x() - total / 2 + i * (kSize + kGap);
    return QRect(x, cell.center().y() - kSize / 2, kSize, kSize);
}

int hit(const QRect &cell, int count, const QPoint &pos)
{
    for (int i = 0; i < count; ++i)
        if (rect(cell, i, count).contains(pos))
            return i;
    return -1;
}

void paintGlyph(QPainter *painter, const QRectF &box, Glyph glyph, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    const QRectF g = box.adjusted(box.width() * 0.25, box.height() * 0.25, -box.width() * 0.25, -box.height() * 0.25);
    switch (glyph) {
    case Glyph::Person: {
        const qreal r = g.width() * 0.22;
        painter->drawEllipse(QPointF(g.center().x(), g.top() + r), r, r);
        QPainterPath body;
        body.moveTo(g.left(), g.bottom());
        body.cubicTo(g.left(), g.center().y(), g.right(), g.center().y(), g.right(), g.bottom());
        painter->drawPath(body);
        break;
    }
    case Glyph::Detail:
        painter->drawEllipse(g);
        painter->drawLine(QPointF(g.center().x(), g.center().y() - 1), QPointF(g.center().x(), g.bottom() - 2.5));
        painter->drawPoint(QPointF(g.center().x(), g.top() + 3));
        break;
    case Glyph::Edit:
        painter->drawLine(g.bottomLeft() + QPointF(1, -1), g.topRight() + QPointF(-1, 1));
        painter->drawLine(g.bottomLeft() + QPointF(1, -1), g.bottomLeft() + QPointF(1, -4));
        painter->drawLine(g.bottomLeft() + QPointF(1, -1), g.bottomLeft() + QPointF(4, -1));
        break;
    case Glyph::Delete:
        painter->drawRect(QRectF(g.left() + 1.5, g.top() + 3, g.width() - 3, g.height() - 3));
        painter->drawLine(QPointF(g.left(), g.top() + 2), QPointF(g.right(), g.top() + 2));
        painter->drawLine(QPointF(g.center().x() - 2, g.top()), QPointF(g.center().x() + 2, g.top()));
        break;
    case Glyph::Remove:
        painter->drawLine(g.topLeft(), g.bottomRight());
        painter->drawLine(g.topRight(), g.bottomLeft());
        break;
    case Glyph::Settings:
        painter->drawEllipse(g.center(), g.width() * 0.22, g.width() * 0.22);
        painter->drawEllipse(g);
        break;
    }
    painter->restore();
}

void paint(QPainter *painter, const QRect &cell, const QList<Action> &actions)
{
    const auto &pal = theme::palette();
    for (int i = 0; i < actions.size(); ++i) {
        const QRect r = rect(cell, i, int(actions.size()));
        const QColor colour = actions.at(i).danger ? pal.error : pal.violet;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(actions.at(i).danger ? pal.errorContainer : pal.violetContainer);
        painter->drawRoundedRect(QRectF(r), 6, 6);
        painter->restore();
        paintGlyph(painter, QRectF(r), actions.at(i).glyph, colour);
    }
}

QSize chipSize(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(text) + 16, fm.height() + 6);
}

QRect paintChip(QPainter *painter, QPoint topLeft, const QString &text, const QColor &colour, const QFont &font)
{
    const QRect box(topLeft, chipSize(text, font));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor ground = colour;
    ground.setAlphaF(0.12);
    painter->setBrush(ground);
    painter->drawRoundedRect(QRectF(box), 8, 8);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
    return box;
}

} // namespace velto::row_actions
