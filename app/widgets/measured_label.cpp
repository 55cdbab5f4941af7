#include "widgets/measured_label.h"

#include <QHash>
#include <QMargins>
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

} // namespace velto
