#include "widgets/card.h"

#include "widgets/measured_label.h"
#include "widgets/painted_shadow.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kRadius = 8;

// The panel's fill and border in each accent.
std::pair<QColor, QColor> colours(theme::Tone accent)
{
    const theme::Palette &p = theme::palette();
    switch (accent) {
    case theme::Tone::muted:
        return {p.background, p.outlineVariant};
    case theme::Tone::violet:
        return {theme::wash(p.violet), p.violet};
    case theme::Tone::success:
        return {p.surface, p.success};
    case theme::Tone::primary:
        return {p.surface, p.primary};
    case theme::Tone::amber:
        return {p.surface, p.amber};
    case theme::Tone::error:
        return {p.surface, p.error};
    default:
        return {p.surface, p.outlineVariant};
    }
}

// A rounded panel of any size, from four antialiased corners drawn once
// per look and plain fills between them: a panel is repainted whole on
// every visit, and filling an antialiased outline that size costs far more.
void paintPanel(QPainter &painter, const QRect &box, const QColor &fill, const QColor &border)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QString key = QStringLiteral("%1/%2@%3").arg(fill.rgba()).arg(border.rgba()).arg(ratio);
    // Never destroyed: pixmaps must not outlive the application object.
    static auto &corners = *new QHash<QString, QPixmap>;
    auto found = corners.constFind(key);
    if (found == corners.constEnd()) {
        const int side = 2 * kRadius + 2;
        QPixmap model(QSize(side, side) * ratio);
        model.setDevicePixelRatio(ratio);
        model.fill(Qt::transparent);
        QPainter p(&model);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), kRadius, kRadius);
        p.end();
        found = corners.insert(key, model);
    }
    const QPixmap &model = *found;
    const int r = kRadius;
    const int side = 2 * kRadius + 2;
    const int w = box.width();
    const int h = box.height();
    if (w < side || h < side) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        painter.restore();
        return;
    }
    const auto corner = [&](int x, int y, int sx, int sy) {
        painter.drawPixmap(QRectF(box.x() + x, box.y() + y, r, r), model, QRectF(sx * ratio, sy * ratio, r * ratio, r * ratio));
    };
    corner(0, 0, 0, 0);
    corner(w - r, 0, side - r, 0);
    corner(0, h - r, 0, side - r);
    corner(w - r, h - r, side - r, side - r);
    const QPoint o = box.topLeft();
    painter.fillRect(QRect(o + QPoint(r, 0), QSize(w - 2 * r, 1)), border);
    painter.fillRect(QRect(o + QPoint(r, h - 1), QSize(w - 2 * r, 1)), border);
    painter.fillRect(QRect(o + QPoint(0, r), QSize(1, h - 2 * r)), border);
    painter.fillRect(QRect(o + QPoint(w - 1, r), QSize(1, h - 2 * r)), border);
    painter.fillRect(QRect(o + QPoint(1, r), QSize(w - 2, h - 2 * r)), fill);
    painter.fillRect(QRect(o + QPoint(r, 1), QSize(w - 2 * r, r - 1)), fill);
    painter.fillRect(QRect(o + QPoint(r, h - r), QSize(w - 2 * r, r - 1)), fill);
}

} // namespace

Card::Card(const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("VeltoCard"));
    // Painted by itself rather than by a rule of the sheet; the border's
    // pixel keeps the content where a framed panel has it.
    setContentsMargins(1, 1, 1, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 16);
    outer->setSpacing(10);

    m_header = new QHBoxLayout;
    m_header->setSpacing(8);
    outer->addLayout(m_header);

    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    outer->addLayout(m_content, 1);

    // Elevation 1: a faint shadow under the panel.
    PaintedShadow::attach(this, {6, {0, 1}, QColor(0, 0, 0, 40), 8});

    setTitle(title);
}

QLabel *Card::titleLabel()
{
    // Made when there is a title or a header to show: many cards have
    // neither, and a hidden label is still built and styled on each visit.
    if (!m_title) {
        m_title = new MeasuredLabel(this);
        m_title->setTextFormat(Qt::PlainText);
        theme::setRole(m_title, theme::Role::cardTitle);
        m_header->insertWidget(0, m_title, 1);
        // First among the card's children, where a screen reader expects it.
        m_title->lower();
    }
    return m_title;
}

void Card::setTitle(const QString &title)
{
    if (title.isEmpty() && !m_title)
        return;
    QLabel *label = titleLabel();
    label->setText(title);
    label->setVisible(!title.isEmpty() || m_header->count() > 1);
}

QString Card::title() const
{
    return m_title ? m_title->text() : QString();
}

void Card::addHeaderWidget(QWidget *widget)
{
    titleLabel();
    m_header->addWidget(widget, 0, Qt::AlignVCenter);
    m_title->setVisible(true);
}

void Card::setAccent(theme::Tone accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    const auto [fill, border] = colours(m_accent);
    QPainter painter(this);
    paintPanel(painter, rect(), fill, border);
}

} // namespace velto
