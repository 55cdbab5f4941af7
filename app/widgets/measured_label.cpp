#include "widgets/measured_label.h"

#include <QHash>
#include <QMargins>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QVarLengthArray>

#include <utility>

namespace velto {

// Everything QLabel's own measuring reads from the label.
struct MeasuredLabel::Key
{
    QString text;
    QFont font;
    int format = 0;
    int alignment = 0;
    bool wordWrap = false;
    int margin = 0;
    int indent = 0;
    QMargins contents;
    int frameWidth = 0;
    QSize minimum;
    int maximumWidth = 0;
    int interaction = 0;
    int direction = 0;
    bool buddy = false;

    bool operator==(const Key &) const = default;
};

size_t qHash(const MeasuredLabel::Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.format, key.alignment, key.wordWrap, key.margin, key.indent,
                      key.contents.left(), key.contents.top(), key.contents.right(), key.contents.bottom(),
                      key.frameWidth, key.minimum.width(), key.minimum.height(), key.maximumWidth, key.interaction,
                      key.direction, key.buddy);
}

struct MeasuredLabel::Measures
{
    QSize hint;
    QSize minimum;
    bool hinted = false;
    // Heights by width, the latest few a layout asked for.
    QVarLengthArray<std::pair<int, int>, 8> heights;
    int nextHeight = 0;
};

namespace {

using Key = MeasuredLabel::Key;
using Measures = MeasuredLabel::Measures;

// The program shows a few hundred distinct texts; data labels add more, so
// the store starts over when it grows past that. Labels keep their own.
constexpr qsizetype kMaxKept = 4096;

QHash<Key, std::shared_ptr<Measures>> &kept()
{
    // Never destroyed: the fonts it holds must not outlive the application object.
    static auto &store = *new QHash<Key, std::shared_ptr<Measures>>;
    return store;
}

Key keyOf(const QLabel &label)
{
    return Key{label.text(),
               label.font(),
               int(label.textFormat()),
               int(label.alignment()),
               label.wordWrap(),
               label.margin(),
               label.indent(),
               label.contentsMargins(),
               label.frameWidth(),
               label.minimumSize(),
               label.maximumWidth(),
               int(label.textInteractionFlags()),
               int(label.layoutDirection()),
               label.buddy() != nullptr};
}

// Laid-out text by everything its lines depend on.
struct Prepared
{
    QString text;
    QFont font;
    int width = -1;
    int alignment = 0;

    bool operator==(const Prepared &) const = default;
};

size_t qHash(const Prepared &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.alignment);
}

QHash<Prepared, QStaticText> &prepared()
{
    // Never destroyed, as the measures.
    static auto &store = *new QHash<Prepared, QStaticText>;
    return store;
}

} // namespace

MeasuredLabel::MeasuredLabel(QWidget *parent) : QLabel(parent) {}

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

MeasuredLabel::~MeasuredLabel() = default;

MeasuredLabel::Measures *MeasuredLabel::measures() const
{
    if (text().isEmpty())
        return nullptr;
    Key key = keyOf(*this);
    if (m_measures && *m_key == key)
        return m_measures.get();
    auto &store = kept();
    auto found = store.constFind(key);
    if (found == store.constEnd()) {
        if (store.size() >= kMaxKept)
            store.clear();
        found = store.insert(key, std::make_shared<Measures>());
    }
    m_measures = *found;
    m_key = std::make_unique<Key>(std::move(key));
    return m_measures.get();
}

QSize MeasuredLabel::sizeHint() const
{
    ensurePolished();
    Measures *m = measures();
    if (!m)
        return QLabel::sizeHint();
    if (!m->hinted) {
        m->minimum = QLabel::minimumSizeHint();
        m->hint = QLabel::sizeHint();
        m->hinted = true;
    }
    return m->hint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    ensurePolished();
    Measures *m = measures();
    if (!m)
        return QLabel::minimumSizeHint();
    if (!m->hinted) {
        m->minimum = QLabel::minimumSizeHint();
        m->hint = QLabel::sizeHint();
        m->hinted = true;
    }
    return m->minimum;
}

int MeasuredLabel::heightForWidth(int width) const
{
    Measures *m = measures();
    if (!m)
        return QLabel::heightForWidth(width);
    for (const auto &[w, h] : m->heights)
        if (w == width)
            return h;
    const int height = QLabel::heightForWidth(width);
    if (m->heights.size() < m->heights.capacity()) {
        m->heights.append({width, height});
    } else {
        m->heights[m->nextHeight] = {width, height};
        m->nextHeight = (m->nextHeight + 1) % int(m->heights.size());
    }
    return height;
}

void MeasuredLabel::paintEvent(QPaintEvent *event)
{
    // QLabel lays its text out again on every paint, and a screen built per
    // visit paints each label at least twice: plain text is laid out once,
    // kept by text, font, width and alignment, and drawn from there. What
    // that does not cover (rich or selectable text, a mnemonic, a greyed
    // label, which the style may draw its own way) QLabel paints.
    const QString shown = text();
    const bool plain = textFormat() == Qt::PlainText
                       || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    const bool selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
    const bool mnemonic = buddy() && shown.contains(QLatin1Char('&'));
    // One line only: wrapped text QLabel breaks and places its own way.
    const bool oneLine = !wordWrap() && !shown.contains(QLatin1Char('\n'));
    if (shown.isEmpty() || !plain || selectable || mnemonic || !isEnabled() || !oneLine) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    int m = indent();
    if (m < 0 && frameWidth())
        m = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (m > 0) {
        if (align & Qt::AlignLeft)
            box.setLeft(box.left() + m);
        if (align & Qt::AlignRight)
            box.setRight(box.right() - m);
        if (align & Qt::AlignTop)
            box.setTop(box.top() + m);
        if (align & Qt::AlignBottom)
            box.setBottom(box.bottom() - m);
    }
    Prepared key{shown, font(), -1, align};
    auto &store = prepared();
    auto found = store.constFind(key);
    if (found == store.constEnd()) {
        if (store.size() >= kMaxKept)
            store.clear();
        QStaticText laid(shown);
        laid.setTextFormat(Qt::PlainText);
        QTextOption option(Qt::Alignment(align & Qt::AlignHorizontal_Mask));
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::ManualWrap);
        laid.setTextOption(option);
        laid.prepare(QTransform(), key.font);
        found = store.insert(key, laid);
    }
    const QStaticText &laid = *found;
    // Placed as QPainter places one line in a box: by the line's natural
    // width and its ascent plus descent.
    const QFontMetricsF metrics(font());
    const qreal width = laid.size().width();
    const qreal height = metrics.ascent() + metrics.descent();
    qreal x = box.left();
    if (align & Qt::AlignRight)
        x = box.left() + box.width() - width;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    qreal y = box.top();
    if (align & Qt::AlignBottom)
        y = box.top() + box.height() - height;
    else if (align & Qt::AlignVCenter)
        y = box.top() + (box.height() - height) / 2;
    painter.setFont(font());
    painter.setPen(QPen(palette().brush(foregroundRole()), 0));
    painter.drawStaticText(QPointF(x, y), laid);
}

} // namespace velto
