/*
 * Keeps finished text layouts in one hash for the life of the process, so that measuring a cell
 * and painting it share the same layout. Both public functions go through itemLayout with the same
 * four values: whichever is called first builds the entry and the other finds it. The hash has no
 * lock, so calls must stay on one thread.
 */
#include "views/billing/billing_text.h"

#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <memory>

namespace velto::billing_text {

namespace {

// The tab shows a few dozen texts; data adds more, so the store starts over past this.
constexpr qsizetype kMaxKept = 1024;

struct ItemKey
{
    QString text;
    QFont font;
    int width = 0;
    int align = 0;

    bool operator==(const ItemKey &) const = default;
};

size_t qHash(const ItemKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.align);
}

// The reference holds only until the next call, which may empty the store; both callers use it at
// once.
QTextLayout &itemLayout(int width, Qt::Alignment align, const QString &text, const QFont &font)
{
    static auto &store = *new QHash<ItemKey, std::shared_ptr<QTextLayout>>;
    ItemKey key{text, font, width, int(align)};
    auto found = store.constFind(key);
    if (found == store.constEnd()) {
        if (store.size() >= kMaxKept)
            store.clear();
        // QTextLayout cannot be copied, so the hash holds it through a shared pointer.
        auto layout = std::make_shared<QTextLayout>(text, font);
        QTextOption option;
        // Lines break only at explicit separators, so the width steers alignment and never wraps
        // the text.
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(align);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        qreal height = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        found = store.insert(std::move(key), std::move(layout));
    }
    return **found;
}

} // namespace

void drawItemLine(QPainter *painter, const QPointF &position, int width, Qt::Alignment align, const QString &text,
                  const QFont &font)
{
    itemLayout(width, align, text, font).draw(painter, position);
}

int itemLineHeight(int width, Qt::Alignment align, const QString &text, const QFont &font)
{
    return itemLayout(width, align, text, font).boundingRect().size().toSize().height();
}

} // namespace velto::billing_text
