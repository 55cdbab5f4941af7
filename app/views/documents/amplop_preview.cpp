#include "views/documents/amplop_preview.h"

#include "widgets/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

constexpr int kEnvelopeHeight = 310;
constexpr int kCellHeight = 68;
constexpr int kGap = 8;

QFont sized(double pt, bool bold = false)
{
    QFont f = theme::appFont(pt);
    f.setBold(bold);
    return f;
}

// One line at `y`, cut with an ellipsis; returns the line's height.
int drawLine(QPainter &p, int x, int y, int width, const QString &text, const QFont &font, const QColor &color)
{
    p.setFont(font);
    p.setPen(color);
    const QFontMetrics fm(font);
    p.drawText(QRect(x, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text, Qt::ElideRight, width));
    return fm.height();
}

} // namespace

AmplopPreview::AmplopPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("amplopPreview"));
    setAccessibleName(QStringLiteral("Pratinjau"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize AmplopPreview::sizeHint() const
{
    return QSize(560, heightForWidth(560));
}

QSize AmplopPreview::minimumSizeHint() const
{
    return QSize(360, m_labels ? 4 * kCellHeight + 3 * kGap : kEnvelopeHeight);
}

int AmplopPreview::heightForWidth(int) const
{
    return m_labels ? 4 * kCellHeight + 3 * kGap : kEnvelopeHeight;
}

void AmplopPreview::showEnvelope(Envelope envelope)
{
    const bool changedKind = m_labels;
    m_labels = false;
    m_envelope = std::move(envelope);
    describe();
    if (changedKind)
        updateGeometry();
    update();
}

void AmplopPreview::showLabels(QList<AddressLabel> labels)
{
    const bool changedKind = !m_labels;
    m_labels = true;
    m_sheet = std::move(labels);
    describe();
    if (changedKind)
        updateGeometry();
    update();
}

void AmplopPreview::describe()
{
    QStringList lines;
    if (!m_labels) {
        lines << m_envelope.letterhead;
        if (!m_envelope.number.isEmpty())
            lines << QStringLiteral("No. Surat: ") + m_envelope.number;
        lines << QStringLiteral("Kepada Yth.") << m_envelope.name;
        if (!m_envelope.institution.isEmpty())
            lines << m_envelope.institution;
        lines << m_envelope.address;
    } else {
        for (int k = 0; k < 12; ++k) {
            const AddressLabel *l = k < m_sheet.size() ? &m_sheet.at(k) : nullptr;
            QStringList cell{QStringLiteral("#%1").arg(k + 1)};
            cell << (l && !l->name.isEmpty() ? l->name.toUpper() : QStringLiteral("NAMA PENERIMA"));
            if (l && !l->org.isEmpty())
                cell << l->org;
            cell << (l && l->address && !l->address->isEmpty() ? *l->address : QStringLiteral("di - Tempat"));
            lines << cell.join(QStringLiteral(" | "));
        }
    }
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

void AmplopPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_labels)
        paintLabels(p);
    else
        paintEnvelope(p);
}

void AmplopPreview::paintEnvelope(QPainter &p)
{
    const auto &pal = theme::palette();
    const QRect card(0, 0, width() - 1, kEnvelopeHeight - 1);
    p.setPen(QPen(pal.outlineVariant, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 6, 6);
    const int x = 20;
    const int w = card.width() - 40;
    int y = 16;
    const QStringList &head = m_envelope.letterhead;
    y += drawLine(p, x, y, w, head.value(0), sized(8, true), Qt::black);
    y += drawLine(p, x, y, w, head.value(1), sized(8, true), Qt::black);
    y += drawLine(p, x, y, w, head.value(2), sized(11, true), QColor(13, 71, 161));
    y += drawLine(p, x, y, w, head.value(3), sized(7), pal.onSurfaceVariant);
    y += 4;
    p.fillRect(QRectF(x, y, w, 2), Qt::black);
    y += 3;
    p.fillRect(QRectF(x, y, w, 0.8), Qt::black);
    y += 6;
    if (!m_envelope.number.isEmpty())
        drawLine(p, x, y, w, QStringLiteral("No. Surat: ") + m_envelope.number, sized(7.5), pal.onSurfaceVariant);

    // Recipient box at the bottom right.
    const int boxWidth = std::min(270, w);
    const QFont small = sized(8);
    const QFont name = sized(10, true);
    int h = 16 + QFontMetrics(small).height() + 3 + QFontMetrics(name).height() + 2 + QFontMetrics(small).height();
    if (!m_envelope.institution.isEmpty())
        h += QFontMetrics(small).height() + 2;
    const QRect box(card.right() - 20 - boxWidth, card.bottom() - 16 - h, boxWidth, h);
    p.setPen(QPen(theme::tone(pal.outline, 60), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 4, 4);
    int by = box.top() + 8;
    const int bx = box.left() + 10;
    const int bw = box.width() - 20;
    by += drawLine(p, bx, by, bw, QStringLiteral("Kepada Yth."), small, pal.onSurfaceVariant) + 3;
    by += drawLine(p, bx, by, bw, m_envelope.name, name, Qt::black) + 2;
    if (!m_envelope.institution.isEmpty())
        by += drawLine(p, bx, by, bw, m_envelope.institution, small, pal.onSurface) + 2;
    drawLine(p, bx, by, bw, m_envelope.address, small, pal.onSurfaceVariant);
}

void AmplopPreview::paintLabels(QPainter &p)
{
    const auto &pal = theme::palette();
    const int cellWidth = (width() - 1 - 2 * kGap) / 3;
    for (int k = 0; k < 12; ++k) {
        const int r = k / 3;
        const int c = k % 3;
        const QRect cell(c * (cellWidth + kGap), r * (kCellHeight + kGap), cellWidth, kCellHeight);
        p.setPen(QPen(pal.outlineVariant, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(cell, 4, 4);
        const AddressLabel *l = k < m_sheet.size() ? &m_sheet.at(k) : nullptr;
        const int x = cell.left() + 8;
        const int w = cell.width() - 16;
        int y = cell.top() + 6;
        const QFont small = sized(7);
        // Badge with the label's number.
        const QString badge = QStringLiteral("#%1").arg(k + 1);
        const int bw = QFontMetrics(small).horizontalAdvance(badge) + 8;
        const QRect badgeRect(cell.right() - 6 - bw, y, bw, QFontMetrics(small).height());
        p.setPen(Qt::NoPen);
        p.setBrush(pal.primaryContainer);
        p.drawRoundedRect(badgeRect, 3, 3);
        p.setPen(pal.onPrimaryContainer);
        p.setFont(small);
        p.drawText(badgeRect, Qt::AlignCenter, badge);
        y += drawLine(p, x, y, w - bw - 4, QStringLiteral("Kepada Yth."), small, pal.onSurfaceVariant) + 1;
        y += drawLine(p, x, y, w, l && !l->name.isEmpty() ? l->name.toUpper() : QStringLiteral("NAMA PENERIMA"),
                      sized(8, true), Qt::black)
             + 1;
        if (l && !l->org.isEmpty())
            y += drawLine(p, x, y, w, l->org, small, pal.onSurface);
        drawLine(p, x, y, w, l && l->address && !l->address->isEmpty() ? *l->address : QStringLiteral("di - Tempat"),
                 small, pal.onSurfaceVariant);
    }
}

} // namespace velto
