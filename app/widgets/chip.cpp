/*
 * Paints small rounded labels and buttons through a shared picture cache. Each paint event joins
 * what its look depends on into a key and passes it, with a drawing function, to paintKept(),
 * which draws only when the cache has no picture for that key. Setters therefore just store state
 * and call update(); the changed key selects another picture. paintPill() draws the same pill
 * straight into a caller's painter and borrows its size from a temporary Pill.
 */
#include "widgets/chip.h"

#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QHash>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStringList>

namespace velto {

namespace {
constexpr int kIconSize = 16;
constexpr int kPadX = 10;
constexpr int kHeight = 28;

// Replaces the alpha rather than scaling it, so a colour that is already translucent takes exactly
// the given value.
QColor tint(const QColor &c, int alpha)
{
    QColor t = c;
    t.setAlpha(alpha);
    return t;
}

// Screens are built anew on each visit and show the same few chips and
// pills again: a look is drawn once into a picture and copied after that,
// as filling antialiased shapes costs far more than copying their pixels.
template <typename Draw>
void paintKept(QWidget *widget, const QString &look, Draw draw)
{
    const qreal ratio = widget->devicePixelRatioF();
    // Size and pixel ratio belong to the key because the picture is copied unscaled; without them
    // a resized widget would get a picture of the wrong size.
    const QString key = look + QLatin1Char('/') + QString::number(widget->width()) + QLatin1Char('x')
                        + QString::number(widget->height()) + QLatin1Char('@') + QString::number(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Allocated in device pixels: a widget of 80 by 28 at ratio 1.5 gets 120 by 42, while the
        // drawing code keeps using widget coordinates.
        picture = QPixmap(widget->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        draw(p);
        p.end();
        // The cache may refuse or later evict the picture; the local copy is still drawn now, and
        // a later paint makes it again.
        QPixmapCache::insert(key, picture);
    }
    QPainter(widget).drawPixmap(0, 0, picture);
}
} // namespace

Chip::Chip(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(theme::palette().primary)
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIconSize(QSize(kIconSize, kIconSize));
}

void Chip::setColor(const QColor &color)
{
    m_color = color;
    // The effect holds its own copy of the colour, so a glowing chip has to pass the new one on.
    if (m_glow)
        setGlow(true);
    update();
}

void Chip::setGlow(bool on)
{
    m_glow = on;
    if (on) {
        // An effect that is already installed is reused, so repeated calls only refresh its
        // settings.
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setBlurRadius(14);
        effect->setOffset(0, 0);
        effect->setColor(tint(m_color, 160));
    } else {
        // The widget owns its effect, and setting null deletes it; no pointer to it may be kept.
        setGraphicsEffect(nullptr);
    }
}

void Chip::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

QSize Chip::sizeHint() const
{
    QFont f = font();
    // Measured in the weight paintLook() draws with, as the regular weight could come out too
    // narrow.
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    int w = 2 * kPadX + fm.horizontalAdvance(text()) + 2;
    // The check mark and the icon share one slot, so it is counted once. A text 50 wide gives 20 +
    // 50 + 2 = 72, or 94 with the slot.
    if (!icon().isNull() || isChecked())
        w += kIconSize + 6;
    return {w, kHeight};
}

void Chip::paintEvent(QPaintEvent *)
{
    // These values and the key below must cover each state that paintLook() distinguishes; a state
    // left out would show a picture kept for another one. The flags are packed as bits: selected,
    // enabled and hovered without focus is 1 + 2 + 4 + 8 = 15.
    const bool on = isChecked() || m_filled;
    const bool hover = underMouse() && isEnabled();
    // A selected chip shows the check mark instead of its icon, so its icon stays out of the key.
    const bool iconShown = !isChecked() && !icon().isNull();
    // Joined, not formatted: a "%1" in the text must stay text.
    const QString look = QStringList{QStringLiteral("velto-chip"), text(), font().key(),
                                     QString::number(m_color.rgba(), 16),
                                     QString::number(int(on) | int(isChecked()) << 1 | int(isEnabled()) << 2
                                                     | int(hover) << 3 | int(hasFocus()) << 4),
                                     QString::number(iconShown ? icon().cacheKey() : 0)}
                             .join(QLatin1Char('/'));
    paintKept(this, look, [&](QPainter &p) { paintLook(p, on, hover); });
}

void Chip::paintLook(QPainter &p, bool on, bool hover) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the border, whose pen reaches half a pixel beyond the outline.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor accent = isEnabled() ? m_color : theme::palette().grey;
    QColor fill = on ? accent : tint(accent, hover ? 40 : 22);
    // darker(100) returns the colour unchanged, so only an enabled chip gets deeper text.
    QColor fg = on ? QColor(Qt::white) : accent.darker(isEnabled() ? 115 : 100);

    QPainterPath path;
    // Half the height as radius makes the ends semicircles: 13 for a chip 28 high, after the
    // inset.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, fill);
    p.setPen(QPen(on ? accent : tint(accent, 150), 1));
    p.drawPath(path);
    if (hasFocus()) {
        p.setPen(QPen(theme::palette().primary, 1.5, Qt::DotLine));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), r.height() / 2 - 2, r.height() / 2 - 2);
    }

    int x = kPadX;
    const int cy = height() / 2;
    if (isChecked()) {
        // Check mark for the selected chip.
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath check;
        // With x at 10 and a height of 28 the mark runs (12,14), (16,18), (24,10), and the text
        // then starts at 32.
        check.moveTo(x + 2, cy);
        check.lineTo(x + 6, cy + 4);
        check.lineTo(x + 14, cy - 4);
        p.drawPath(check);
        x += kIconSize + 6;
    } else if (!icon().isNull()) {
        const QPixmap pm = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        p.drawPixmap(x, cy - kIconSize / 2, pm);
        x += kIconSize + 6;
    }
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRect(x, 0, width() - x - kPadX + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

Pill::Pill(const QString &text, const QColor &color, QWidget *parent)
    : MeasuredLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Its own font and padding, painted by itself: a sheet of its own would
    // be parsed and applied again for every pill a screen builds.
    setFont(labels::font(font(), labels::Size::chip, labels::Weight::bold));
    // The padding, and the indent of half an "x" on each side that a framed
    // label gives its text.
    const int indent = fontMetrics().horizontalAdvance(u'x');
    // An odd indent puts its spare pixel on the right: 7 gives margins of 12 and 13. The indent is
    // measured after setFont(), so it follows the pill's own font.
    setContentsMargins(9 + indent / 2, 2, 9 + indent - indent / 2, 2);
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Square corners would show when the radius exceeds half the height.
    setMinimumHeight(18);
    setColors(color.isValid() ? color : theme::palette().primary);
}

void Pill::setColors(const QColor &foreground, const QColor &background)
{
    m_fg = foreground;
    // Without a valid background the fill is the text colour at alpha 30, worked out anew on each
    // call.
    m_bg = background.isValid() ? background : tint(foreground, 30);
    update();
}

void Pill::paintEvent(QPaintEvent *)
{
    const QString look = QStringList{QStringLiteral("velto-pill"), text(), font().key(),
                                     QString::number(m_fg.rgba(), 16), QString::number(m_bg.rgba(), 16),
                                     QString::number(int(alignment()))}
                             .join(QLatin1Char('/'));
    paintKept(this, look, [this](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_bg);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setFont(font());
        p.setPen(m_fg);
        // contentsRect() leaves out the margins set in the constructor, so the text keeps its
        // padding while the fill covers the whole widget.
        p.drawText(contentsRect(), int(alignment()), text());
    });
}

void paintPill(QPainter *painter, QPoint leftCentre, const QString &text, const QColor &color, const QFont &baseFont)
{
    const QFont f = labels::font(baseFont, labels::Size::chip, labels::Weight::bold);
    // The size a Pill widget takes for the same text, so both read alike.
    static QHash<QString, QSize> sizes;
    auto known = sizes.constFind(text);
    if (known == sizes.constEnd()) {
        // Building a widget is costly, so it happens once per text. It also ties this function to
        // the GUI thread.
        Pill probe(text, color);
        // Applies the style before measuring, which otherwise happens only when a widget is first
        // shown.
        probe.ensurePolished();
        known = sizes.insert(text, probe.sizeHint());
    }
    const QSize size = *known;
    // Centred vertically on the point: y 50 with a height of 20 starts at 40.
    const QRect box(leftCentre.x(), leftCentre.y() - size.height() / 2, size.width(), size.height());
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint(color, 30));
    painter->drawRoundedRect(QRectF(box), 8, 8);
    painter->setFont(f);
    painter->setPen(color);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

} // namespace velto
