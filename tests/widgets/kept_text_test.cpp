/*
 * Compares text drawn through kept_text with the same text drawn by Qt, pixel by pixel. The first
 * test paints each case once with QPainter and twice with kept_text::draw onto equal blank images,
 * so that both a fresh and a kept layout are checked. The second test applies KeptTextStyle and
 * plain Fusion to pairs of identical widgets and compares their pictures. The expected images are
 * drawn on the spot and not stored, so the tests follow the fonts of the machine they run on.
 */
#include "widget_fixture.h"

#include "widgets/kept_text.h"
#include "widgets/labels.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QToolButton>

#include <functional>

using namespace velto;

namespace {

// Long enough to wrap in the boxes below. Its "&" must be drawn as it stands, since the cases with
// this text set no mnemonic flag.
const QString kParagraph = QStringLiteral(
    "Informasi paket layanan aktif, kuota kapasitas siswa & guru, serta riwayat faktur pembayaran institusi.");

// Each call starts from a white image and the same pen, so two results can differ only through
// what the callback draws.
QImage painted(QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0x20, 0x30, 0x60));
    paint(painter);
    return image;
}

// One text with its box and flags. The size is 10 points and the weight regular unless a case says
// otherwise, and the description is printed when a comparison fails.
struct Case
{
    const char *what;
    QString text;
    QRect box;
    int flags;
    qreal pointSize = 10;
    bool bold = false;
};

// The kept layouts must draw every box exactly as QPainter does: a line
// off by a pixel, a wrong break or a missing clip shows here.
TEST(KeptText, DrawsEveryBoxExactlyAsQPainter)
{
    // Pairs of cases isolate single rules. The two paragraphs in a box of 160 by 30 differ in
    // Qt::TextDontClip alone, so the lines below the box must be cut in one and drawn in the
    // other.
    const Case cases[] = {
        {"one line, top left", QStringLiteral("PESERTA DIDIK"), {4, 4, 200, 30}, Qt::AlignLeft | Qt::AlignTop},
        {"centred in a tab", QStringLiteral("TAGIHAN"), {0, 0, 97, 34}, Qt::AlignCenter | Qt::TextShowMnemonic, 9, true},
        {"right and bottom", QStringLiteral("Rp 1.250.000"), {10, 10, 150, 40}, Qt::AlignRight | Qt::AlignBottom},
        {"vertically centred, odd height", QStringLiteral("Segarkan"), {3, 2, 120, 27}, Qt::AlignLeft | Qt::AlignVCenter},
        {"wrapped paragraph", kParagraph, {6, 6, 230, 120}, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        {"wrapped and centred", kParagraph, {0, 0, 180, 140}, Qt::AlignCenter | Qt::TextWordWrap, 11, true},
        {"wrapped, right aligned", kParagraph, {2, 0, 210, 130}, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap},
        {"wrapped into a box too short", kParagraph, {0, 0, 160, 30}, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        {"too short, centred", kParagraph, {0, 0, 160, 45}, Qt::AlignCenter | Qt::TextWordWrap},
        {"small wrapped text", kParagraph, {0, 0, 150, 200}, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, 7.5},
        {"large wrapped text", kParagraph, {0, 0, 260, 300}, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, 17,
         true},
        {"too short, not clipped", kParagraph, {0, 0, 160, 30},
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip},
        {"wider than its box", QStringLiteral("Kapasitas pendidik dan staf sekolah"), {5, 5, 60, 20},
         Qt::AlignHCenter | Qt::AlignVCenter},
        {"line breaks", QStringLiteral("Baris pertama\nBaris kedua"), {0, 0, 200, 60}, Qt::AlignLeft | Qt::AlignTop},
        {"line breaks on one line", QStringLiteral("Baris pertama\nBaris kedua"), {0, 0, 240, 30},
         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine},
        {"a mnemonic, left to QPainter", QStringLiteral("&Simpan"), {0, 0, 120, 30},
         Qt::AlignCenter | Qt::TextShowMnemonic},
        {"an ampersand without mnemonics", QStringLiteral("AKADEMIK & KELAS"), {0, 0, 160, 30}, Qt::AlignCenter},
        {"a doubled ampersand in a tab", QStringLiteral("LABEL && AMPLOP"), {0, 0, 150, 34},
         Qt::AlignCenter | Qt::TextShowMnemonic, 9, true},
        {"a hidden mnemonic", QStringLiteral("&Batal && Tutup&"), {0, 0, 200, 30}, Qt::AlignCenter | Qt::TextHideMnemonic},
        {"a label's flags", kParagraph, {0, 0, 220, 160},
         Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute | Qt::TextWordWrap | Qt::TextExpandTabs
             | Qt::TextForceLeftToRight},
        {"trailing spaces", QStringLiteral("Nama   "), {0, 0, 120, 24}, Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const Case &c : cases) {
        QFont font = labels::font(QApplication::font(), labels::Size::body, labels::Weight::regular);
        // Size and weight replace those of the body font, so the case decides them and the rest of
        // the font comes from labels.
        font.setPointSizeF(c.pointSize);
        font.setBold(c.bold);
        // The image reaches past the box, so text drawn outside it is compared too. A box at 4, 4
        // of 200 by 30 ends at 203, 33 and gives an image of 243 by 93.
        const QSize size(c.box.right() + 40, c.box.bottom() + 60);
        const QImage expected = painted(size, [&](QPainter &p) {
            p.setFont(font);
            p.drawText(c.box, c.flags, c.text);
        });
        // Twice: the second draw comes from the kept layout.
        for (int round = 0; round < 2; ++round) {
            const QImage actual = painted(size, [&](QPainter &p) {
                p.setFont(font);
                kept_text::draw(&p, c.box, c.flags, c.text);
            });
            // A failure in round 0 points at the layout itself, a failure in round 1 alone at the
            // way it was kept.
            EXPECT_TRUE(actual == expected) << c.what << ", round " << round;
        }
    }
}

// The style draws widgets' texts as Fusion does, in their palette's colours.
TEST_F(WidgetTest, KeptTextStyleDrawsWidgetsAsFusion)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    auto *kept = new kept_text::KeptTextStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // These are functions and not widgets because each comparison needs two separate but identical
    // ones.
    const std::function<QWidget *()> widgets[] = {
        [] {
            auto *label = new QLabel(kParagraph);
            label->setWordWrap(true);
            // The fixed width makes the paragraph wrap, so the style has to draw several lines.
            label->setFixedWidth(220);
            return label;
        },
        [] {
            auto *label = new QLabel(QStringLiteral("Nomor induk"));
            // Brings in the disabled text colour of the palette.
            label->setEnabled(false);
            return label;
        },
        [] {
            auto *button = new QToolButton;
            button->setText(QStringLiteral("KEPEGAWAIAN"));
            return button;
        },
    };
    for (const auto &make : widgets) {
        std::unique_ptr<QWidget> plain(make());
        std::unique_ptr<QWidget> ours(make());
        plain->setStyle(fusion.get());
        // QWidget::setStyle does not take ownership, so both styles have to outlive the widgets,
        // which are destroyed at the end of each round.
        ours->setStyle(kept);
        plain->adjustSize();
        // Takes over the plain widget's size, so this compares the drawing alone; a different size
        // hint would not show here.
        ours->resize(plain->size());
        EXPECT_TRUE(ours->grab().toImage() == plain->grab().toImage()) << plain->metaObject()->className();
    }
    // Deleted after the loop, when no widget uses it any more.
    delete kept;
}

} // namespace
