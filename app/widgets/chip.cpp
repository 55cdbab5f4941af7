#include "widgets/chip.h"

#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QHash>
#include <QPainterPath>

namespace velto {

namespace {
constexpr int kIconSize = 16;
constexpr int kPadX = 10;
constexpr int kHeight = 28;

QColor tint(const QColor &c, int alpha)
{
    QColor t = c;
    t.setAlpha(alpha);
    return t;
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
    if (m_glow)
        setGlow(true);
    update();
}

void Chip::setGlow(bool on)
{
    m_glow = on;
    if (on) {
        auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setBlurRadius(14);
        effect->setOffset(0, 0);
        effect->setColor(tint(m_color, 160));
    } else {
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
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    int w = 2 * kPadX + fm.horizontalAdvance(text()) + 2;
    if (!icon().isNull() || isChecked())
        w += kIconSize + 6;
    return {w, kHeight};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked() || m_filled;
    QColor accent = isEnabled() ? m_color : theme::palette().grey;
    QColor fill = on ? accent : tint(accent, underMouse() && isEnabled() ? 40 : 22);
    QColor fg = on ? QColor(Qt::white) : accent.darker(isEnabled() ? 115 : 100);

    QPainterPath path;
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
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt draws square corners when the radius exceeds half the height.
    setMinimumHeight(18);
    setColors(color.isValid() ? color : theme::palette().primary);
}

void Pill::setColors(const QColor &foreground, const QColor &background)
{
    m_fg = foreground;
    m_bg = background.isValid() ? background : tint(foreground, 30);
    restyle();
}

void Pill::restyle()
{
    const QString bg = QStringLiteral("rgba(%1,%2,%3,%4)")
                           .arg(m_bg.red()).arg(m_bg.green()).arg(m_bg.blue()).arg(m_bg.alpha());
    const QString sheet = QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px;"
                                         " padding: 2px 9px; font-weight: 700; font-size: 8pt; }")
                              .arg(theme::css(m_fg), bg);
    // Setting a sheet re-polishes the widget even when the text is the same.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void paintPill(QPainter *painter, QPoint leftCentre, const QString &text, const QColor &color, const QFont &baseFont)
{
    const QFont f = labels::font(baseFont, labels::Size::chip, labels::Weight::bold);
    // The size a Pill widget takes for the same text, so both read alike.
    static QHash<QString, QSize> sizes;
    auto known = sizes.constFind(text);
    if (known == sizes.constEnd()) {
        Pill probe(text, color);
        probe.ensurePolished();
        known = sizes.insert(text, probe.sizeHint());
    }
    const QSize size = *known;
    const QRect box(leftCentre.x(), leftCentre.y() - size.height() / 2, size.width(), size.height());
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
