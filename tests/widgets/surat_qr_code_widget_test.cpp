#include "widget_fixture.h"

#include "core/support/qr_code.h"
#include "services/pdf_check.h"
#include "widgets/surat_qr_code_widget.h"

#include <QImage>
#include <QPainter>

using namespace velto;

namespace {
const QString kPrefix = QStringLiteral("https://verify.velto.id/verify/doc/");

// The widget drawn at `scale`, on white with room around it for the quiet zone.
QImage rendered(SuratQrCodeWidget &widget, double scale)
{
    const int side = int(widget.qrSize() * scale) + 80;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(40, 40);
    p.scale(scale, scale);
    widget.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.end();
    return image;
}
} // namespace

TEST(VerificationAddress, KeepsOnlyAsciiLettersAndDigitsOfTheNumber)
{
    const struct {
        QString number;
        QString tail;
    } cases[] = {
        {QStringLiteral("421.5/007/SMK/III/2025"), QStringLiteral("4215007SMKIII2025")},
        {QStringLiteral("421.5 / 03 / TU / 2026"), QStringLiteral("421503TU2026")},
        {QStringLiteral("./-  //"), QString()},
        {QString(), QString()},
        {QStringLiteral("Né-9/ß٣"), QStringLiteral("N9")},      // accents, other scripts' digits
        {QStringLiteral("{{nomor_surat}}"), QStringLiteral("nomorsurat")}, // case kept
    };
    for (const auto &c : cases)
        EXPECT_EQ(qr::verificationAddress(c.number), kPrefix + c.tail) << c.number.toStdString();
}

TEST_F(WidgetTest, QrWidgetDrawsTheAddressInsideItsBorderedBox)
{
    ASSERT_TRUE(test::hasZbar());
    const QString address = qr::verificationAddress(QStringLiteral("421.5/007/SMK/III/2025"));
    SuratQrCodeWidget widget(address, 62, window.get());
    EXPECT_EQ(widget.size(), QSize(62, 62));
    EXPECT_EQ(widget.symbolArea(), QRectF(3, 3, 56, 56));

    // Read back from a print-like rendering, and at the screen's own size
    // doubled (a hi-dpi screen).
    EXPECT_EQ(test::decodeQr(rendered(widget, 4)), QStringList{address});
    EXPECT_EQ(test::decodeQr(rendered(widget, 2)), QStringList{address});

    // A new number repaints a new symbol; the same one keeps the painter.
    const QString other = qr::verificationAddress(QStringLiteral("001/TU/2026"));
    widget.setQrData(other);
    EXPECT_EQ(test::decodeQr(rendered(widget, 4)), QStringList{other});
    EXPECT_TRUE(BarcodeQrPainter(address).shouldRepaint(BarcodeQrPainter(other)));
    EXPECT_FALSE(BarcodeQrPainter(address).shouldRepaint(BarcodeQrPainter(address)));
}

TEST_F(WidgetTest, AnUnencodableTextGivesAGreyOutlineNotACrash)
{
    SuratQrCodeWidget widget(QString(8000, QLatin1Char('x')), 62, window.get());
    const QImage image = rendered(widget, 1);
    // Inside the padding: the outline's grey at the symbol area's edge, white in its middle.
    const QRgb edge = image.pixel(40 + 3, 40 + 30);
    EXPECT_LT(qRed(edge), 200);
    EXPECT_EQ(image.pixel(40 + 31, 40 + 31), qRgb(255, 255, 255));
    QImage canvas(56, 56, QImage::Format_RGB32);
    QPainter p(&canvas);
    EXPECT_FALSE(BarcodeQrPainter(widget.qrData()).paint(p, QSizeF(56, 56)));
}
