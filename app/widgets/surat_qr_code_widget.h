#pragma once

// The verification QR code of a letter on the letters tab's page: a white,
// bordered square with the symbol inside (the PDFs draw the same symbol).

#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

namespace velto {

// Paints the symbol of `qrData` into a size; an unencodable text gives a
// grey outline instead.
class BarcodeQrPainter
{
public:
    explicit BarcodeQrPainter(QString qrData = {}) : qrData(std::move(qrData)) {}
    // True when the symbol was drawn, false when the outline stands in.
    bool paint(QPainter &canvas, const QSizeF &size) const;
    bool shouldRepaint(const BarcodeQrPainter &previous) const { return previous.qrData != qrData; }

    QString qrData;
};

class SuratQrCodeWidget : public QWidget
{
    Q_OBJECT
public:
    SuratQrCodeWidget(const QString &qrData, int qrSize, QWidget *parent = nullptr);

    QString qrData() const { return m_painter.qrData; }
    int qrSize() const { return m_qrSize; }
    void setQrData(const QString &qrData);
    // The area the symbol fills: the box less 3 on every side.
    QRectF symbolArea() const;

    QSize sizeHint() const override { return {m_qrSize, m_qrSize}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BarcodeQrPainter m_painter;
    int m_qrSize;
};

} // namespace velto
