#include "views/letters/measured_label.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <optional>

namespace velto {

// A label's text as painted, by everything the painting depends on.
struct MeasuredLabel::PaintKey
{
    QString text;
    QString font;
    int flags = 0;
    QSize size;
    QRgb ink = 0;
    QRgb text2 = 0;
    QRgb backdrop = 0;
    qreal ratio = 1;

    bool operator==(const PaintKey &o) const
    {
        return text == o.text && font == o.font && flags == o.flags && size == o.size && ink == o.ink
            && text2 == o.text2 && backdrop == o.backdrop && ratio == o.ratio;
    }
};

static size_t qHash(const MeasuredLabel::PaintKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.flags, k.size.width(), k.size.height(), k.ink, k.text2, k.backdrop);
}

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

// The plain colour the label is painted over, if it is one: text blended
// onto it in a picture comes out as painted on the page itself.
std::optional<QColor> backdropOf(const QWidget *label)
{
    for (const QWidget *w = label->parentWidget(); w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_StyledBackground))
            return std::nullopt;
        if (w->autoFillBackground()) {
            const QBrush brush = w->palette().brush(w->backgroundRole());
            if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
                return std::nullopt;
            return brush.color();
        }
    }
    return std::nullopt;
}

QHash<MeasuredLabel::PaintKey, QPixmap> &painted()
{
    static QHash<MeasuredLabel::PaintKey, QPixmap> pixmaps;
    return pixmaps;
}

// A few letters' worth of pictures; more and they are made again.
constexpr qint64 kMaxPaintedBytes = 16 * 1024 * 1024;
qint64 g_paintedBytes = 0;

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

namespace velto {

std::optional<MeasuredLabel::PaintKey> MeasuredLabel::paintKey() const
{
    const std::optional<QColor> backdrop = backdropOf(this);
    // A selection, the focus or a disabled look is painted as it is.
    if (!backdrop || text().isEmpty() || hasSelectedText() || hasFocus() || !isEnabled())
        return std::nullopt;
    PaintKey key;
    key.text = text();
    key.font = font().key();
    key.flags = int(alignment()) | (wordWrap() ? 1 << 20 : 0);
    key.size = size();
    key.ink = palette().color(foregroundRole()).rgba();
    key.text2 = palette().color(QPalette::Text).rgba();
    key.backdrop = backdrop->rgba();
    key.ratio = devicePixelRatioF();
    return key;
}

void MeasuredLabel::paintEvent(QPaintEvent *event)
{
    const std::optional<PaintKey> key = m_painting ? std::nullopt : paintKey();
    if (key) {
        const auto &pixmaps = painted();
        if (const auto found = pixmaps.constFind(*key); found != pixmaps.constEnd()) {
            QPainter painter(this);
            painter.drawPixmap(0, 0, *found);
            return;
        }
    }
    QLabel::paintEvent(event);
    if (!key || m_keepQueued)
        return;
    // Kept after this paint, not inside it: a widget painted within another
    // widget's painting upsets the outer one.
    m_keepQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_keepQueued = false;
        const std::optional<PaintKey> now = paintKey();
        auto &pixmaps = painted();
        if (!now || pixmaps.contains(*now))
            return;
        QPixmap pixmap(now->size * now->ratio);
        pixmap.setDevicePixelRatio(now->ratio);
        pixmap.fill(QColor::fromRgba(now->backdrop));
        m_painting = true;
        render(&pixmap, QPoint(), QRegion(), {});
        m_painting = false;
        const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * 4;
        if (g_paintedBytes + bytes > kMaxPaintedBytes) {
            pixmaps.clear();
            g_paintedBytes = 0;
        }
        g_paintedBytes += bytes;
        pixmaps.insert(*now, pixmap);
    });
}

} // namespace velto
