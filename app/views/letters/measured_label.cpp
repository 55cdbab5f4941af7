#include "views/letters/measured_label.h"

#include <QHash>

namespace velto {

namespace {

// Everything a label's size depends on besides the label's class.
struct SizeKey
{
    QString text;
    QString font;
    int flags = 0;
    int question = 0;
    int width = 0;
    int margin = 0;
    int indent = 0;
    QMargins contents;

    bool operator==(const SizeKey &o) const
    {
        return text == o.text && font == o.font && flags == o.flags && question == o.question && width == o.width
            && margin == o.margin && indent == o.indent && contents == o.contents;
    }
};

size_t qHash(const SizeKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.flags, k.question, k.width, k.margin, k.indent, k.contents.left(),
                      k.contents.top(), k.contents.right(), k.contents.bottom());
}

QHash<SizeKey, QSize> &measured()
{
    static QHash<SizeKey, QSize> sizes;
    return sizes;
}

// The letters of a school are few; a long session of edits is bounded.
constexpr qsizetype kMaxKept = 4096;

} // namespace

MeasuredLabel::MeasuredLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QSize MeasuredLabel::kept(Question question, int width) const
{
    // An empty label's size is cheap, and depends on what it showed before.
    if (text().isEmpty()) {
        switch (question) {
        case Question::sizeHint:
            return QLabel::sizeHint();
        case Question::minimumSizeHint:
            return QLabel::minimumSizeHint();
        case Question::heightForWidth:
            return QSize(width, QLabel::heightForWidth(width));
        }
    }
    // The style sheet may still set the font.
    ensurePolished();
    SizeKey key;
    key.text = text();
    key.font = font().key();
    key.flags = int(alignment()) | (wordWrap() ? 1 << 20 : 0) | (int(textInteractionFlags()) << 21);
    key.question = int(question);
    key.width = width;
    key.margin = margin();
    key.indent = indent();
    key.contents = contentsMargins() + QMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    auto &sizes = measured();
    if (const auto found = sizes.constFind(key); found != sizes.constEnd())
        return *found;
    QSize size;
    switch (question) {
    case Question::sizeHint:
        size = QLabel::sizeHint();
        break;
    case Question::minimumSizeHint:
        size = QLabel::minimumSizeHint();
        break;
    case Question::heightForWidth:
        size = QSize(width, QLabel::heightForWidth(width));
        break;
    }
    if (sizes.size() >= kMaxKept)
        sizes.clear();
    sizes.insert(key, size);
    return size;
}

QSize MeasuredLabel::sizeHint() const
{
    return kept(Question::sizeHint, -1);
}

QSize MeasuredLabel::minimumSizeHint() const
{
    return kept(Question::minimumSizeHint, -1);
}

int MeasuredLabel::heightForWidth(int width) const
{
    return kept(Question::heightForWidth, width).height();
}

} // namespace velto
