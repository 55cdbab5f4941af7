/*
 * Paints QR symbols and reads them back with a barcode reader, on an image and on a PDF page, so
 * that the drawing is tested as a scanner would see it. It also checks that letter case survives
 * and that text too long for a symbol is refused.
 */
#include <gtest/gtest.h>

#include "core/support/qr_code.h"
#include "services/pdf_check.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace velto;

// Painted symbols must read back at any size and offset, small and large
// versions alike (a merged path once lost whole finder patterns), on pixels
// and on a PDF page, which takes the symbol in module units under a scale.
TEST(QrCode, PaintedSymbolsDecode)
{
    // Without the reader the test fails instead of passing unchecked.
    ASSERT_TRUE(test::hasZbar());
    const QString long_ = QStringLiteral("https://verify.velto.id/verify/doc/4215007SMKIII2025");
    for (const QString &text : {QStringLiteral("1001"), QStringLiteral("Citra Lestari"), long_}) {
        // Together with the fractional offset, these sizes put module edges between pixels, where
        // gaps would show.
        for (double side : {100.0, 210.0, 212.3}) {
            const QRectF area(40.3, 40.7, side, side);
            QImage image(400, 400, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            ASSERT_TRUE(qr::paint(painter, area, text));
            painter.end();
            EXPECT_EQ(test::decodeQr(image), QStringList{text}) << text.toStdString() << " " << side;

            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            // At 72 dots per inch one unit is one point. With a 400-point page and no margins, the
            // same area fits as on the image.
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QSizeF(400, 400), QPageSize::Point, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter pdf(&writer);
            ASSERT_TRUE(qr::paint(pdf, area, text));
            // Ending the painter completes the PDF; the bytes must not be read earlier.
            pdf.end();
            const test::PdfCheck page(bytes);
            ASSERT_TRUE(page.ok());
            EXPECT_EQ(test::decodeQr(page.render(0, 2)), QStringList{text}) << "PDF " << text.toStdString() << " "
                                                                             << side;
        }
    }
}

TEST(QrCode, CaseIsKeptAndOverlongTextIsRefused)
{
    const auto lower = qr::encode(QStringLiteral("abc"));
    const auto upper = qr::encode(QStringLiteral("ABC"));
    ASSERT_TRUE(lower && upper);
    // The compact letter mode of QR codes has capitals only, so changing the case to save space
    // would make these two equal.
    EXPECT_NE(lower->dark, upper->dark);
    // Even the largest QR symbol holds fewer than 3000 bytes.
    const QString tooLong(8000, QLatin1Char('x'));
    EXPECT_FALSE(qr::encode(tooLong));
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_FALSE(qr::paint(painter, QRectF(0, 0, 50, 50), tooLong));
}
