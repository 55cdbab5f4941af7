#include "views/letters/sheet_label.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace velto {

// A label's text as painted, by everything the painting depends on.
struct SheetLabel::PaintKey
{
    QString text;
    QString font;
    int flags = 0;
    QSize size;
    QRgb ink = 0;
    QRgb text2 = 0;
    QRgb backdrop = 0;
    qreal ratio = 1;

    bool operator==(const PaintKey &) const = default;
};

static size_t qHash(const SheetLabel::PaintKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.flags, k.size.width(), k.size.height(), k.ink, k.text2, k.backdrop);
}

namespace {

// The plain colour the label is painted over, if it is one: text blended
// onto it in a picture comes out as painted on the sheet itself.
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

QHash<SheetLabel::PaintKey, QPixmap> &painted()
{
    // Never destroyed: pictures must not outlive the application object.
    static auto &pixmaps = *new QHash<SheetLabel::PaintKey, QPixmap>;
    return pixmaps;
}

// A few letters' worth of pictures; past that they are made again.
constexpr qint64 kMaxPaintedBytes = 16 * 1024 * 1024;
qint64 g_paintedBytes = 0;

} // namespace

SheetLabel::SheetLabel(QWidget *parent) : MeasuredLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

std::optional<SheetLabel::PaintKey> SheetLabel::paintKey() const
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

void SheetLabel::paintEvent(QPaintEvent *event)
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
    // Kept after this paint, not inside it: a widget rendered within another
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
