/*
 * Draws a letter's verification QR code in a fixed square box and keeps the accessible description
 * in step with the encoded text. paintEvent draws the white box, moves the origin to symbolArea
 * and hands over to BarcodeQrPainter, which falls back to an outline when qr::paint returns false.
 * setQrData swaps the painter and schedules a repaint only when the text differs.
 */
#include "widgets/surat_qr_code_widget.h"

#include "core/support/qr_code.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {
// The print look of the verification box, the same grey as in the PDFs.
const QColor kBorder(189, 189, 189);
const QColor kFailedOutline(117, 117, 117);
constexpr double kPadding = 3;
} // namespace

bool BarcodeQrPainter::paint(QPainter &canvas, const QSizeF &size) const
{
    const QRectF area(QPointF(0, 0), size);
    if (qr::paint(canvas, area, qrData, Qt::black))
        return true;
    canvas.save();
    QPen pen(kFailedOutline);
    // Width 0 makes a cosmetic pen, which stays one pixel wide whatever the painter's scale.
    pen.setWidth(0);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(area);
    canvas.restore();
    return false;
}

SuratQrCodeWidget::SuratQrCodeWidget(const QString &qrData, int qrSize, QWidget *parent)
    : QWidget(parent), m_painter(qrData), m_qrSize(qrSize)
{
    setFixedSize(qrSize, qrSize);
    setAccessibleName(QStringLiteral("Kode QR verifikasi surat"));
    setAccessibleDescription(qrData);
}

void SuratQrCodeWidget::setQrData(const QString &qrData)
{
    const BarcodeQrPainter next(qrData);
    if (!next.shouldRepaint(m_painter))
        return;
    m_painter = next;
    setAccessibleDescription(qrData);
    update();
}

QRectF SuratQrCodeWidget::symbolArea() const
{
    // A size of 100 gives the rectangle (3, 3, 94, 94); at 6 or less no room is left for the
    // symbol.
    return QRectF(kPadding, kPadding, m_qrSize - 2 * kPadding, m_qrSize - 2 * kPadding);
}

void SuratQrCodeWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const QRectF outer = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    box.addRoundedRect(outer, 4, 4);
    p.fillPath(box, Qt::white);
    p.setPen(QPen(kBorder, 0.8));
    p.drawPath(box);
    const QRectF area = symbolArea();
    p.translate(area.topLeft());
    // Modules on whole pixels read better on screen.
    p.setRenderHint(QPainter::Antialiasing, false);
    m_painter.paint(p, area.size());
}

} // namespace velto
