/*
 * Lays items out from left to right and starts a further line when the next one would not fit. One
 * routine, arrange, serves both passes: heightForWidth runs it to measure, and setGeometry runs it
 * again to place the items, so the two agree on where lines break. The layout owns its items until
 * takeAt hands one back.
 */
#include "views/letters/wrapping_row_layout.h"

#include <QWidget>

namespace velto {

WrappingRowLayout::WrappingRowLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingRowLayout::~WrappingRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *WrappingRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// The widest single item sets the minimum width, since an item can have a line to itself.
QSize WrappingRowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrappingRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + m_gap;
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    QList<QPair<QLayoutItem *, QRect>> line;
    // Placing waits until the line is complete, because only then is its tallest item known.
    const auto flush = [&] {
        // Centre the items of a line vertically.
        if (apply) {
            for (auto &[item, r] : line)
                item->setGeometry(QRect(QPoint(r.x(), y + (lineHeight - r.height()) / 2), r.size()));
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // QRect::right() is inclusive, hence the + 1: in an area 100 wide with a gap of 6, items
        // of 60 and 34 end exactly at 100 and share a line, while 60 and 35 wrap. The first item
        // of a line stays put even when it is too wide.
        if (x + hint.width() > area.right() + 1 && x > area.x()) {
            flush();
            x = area.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        line.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    flush();
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace velto
