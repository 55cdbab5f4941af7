/*
 * Checks the printed mailings from input to finished document: envelopes, sheets of address
 * labels, QR identity cards and the reprint of a registered letter, with the text cleaning and the
 * choice of fonts beneath them. The tests call the service's generate, print and save routes and
 * read back the PDF, the job name or the file name. MailingTest supplies a fixed clock, a
 * temporary profile folder and a font address where nobody listens, so names and layouts repeat.
 * The service object and its font source are shared by the whole process, so SetUp and TearDown
 * must bracket the tests that use them.
 */
#include <gtest/gtest.h>

#include "services/direct_print_service.h"

#include "core/support/clock.h"
#include "services/pdf_check.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "support/fake_process_launcher.h"
#include "support/fake_school_server.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>

using namespace velto;
using velto::test::await;
using velto::test::FakeBinding;
using velto::test::FakePrinting;
using velto::test::FakeProcessLauncher;
using velto::test::FakeReply;
using velto::test::FakeSchoolServer;
using velto::test::PdfCheck;
using velto::test::ScopedEnv;

namespace {

// Leaves email, village and principal unset on purpose of the expectations below: the envelope
// then prints "Email: -" and the letter falls back to "Kota" as its place. Tests needing those
// fields set them on their own copy.
SchoolModel school()
{
    SchoolModel s;
    // The mixed case matters: printed headings show "SMP CONTOH", while file names keep
    // "SMP_Contoh".
    s.name = QStringLiteral("SMP Contoh");
    s.address = QStringLiteral("Jl. Merdeka 1");
    s.phone = QStringLiteral("0374-1");
    return s;
}

// The class defaults to 7A; passing a null QString gives a student without a class, as one QR card
// case does.
StudentModel student(QString name, QString nis, QString nisn, QString className = QStringLiteral("7A"))
{
    StudentModel s;
    s.name = std::move(name);
    s.nis = std::move(nis);
    s.nisn = std::move(nisn);
    s.className = std::move(className);
    return s;
}

// QString::count also counts overlapping matches, so search for texts that cannot overlap
// themselves. The cast lets the result be compared with plain int literals.
int occurrences(const QString &text, const QString &what)
{
    return int(text.count(what));
}

class MailingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Set here rather than in the member list because the folder must first be known to be
        // valid. The member is declared after root, so it is destroyed before the folder is.
        profile.emplace("USERPROFILE", root.path().toUtf8());
        // No web fonts in tests unless a test serves them.
        DirectPrintService::setWebFontSourceForTests(QStringLiteral("http://127.0.0.1:1/css"), 2000);
        // Label job names contain the clock's milliseconds; with the clock held still, a test can
        // compute the same name itself.
        Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The font source is static and outlives the fixture, so it is handed back here; otherwise
        // a later test could ask for the address of a server that has already gone.
        DirectPrintService::setWebFontSourceForTests(QString(), 0);
        Clock::resetForTests();
    }

    QTemporaryDir root;
    std::optional<ScopedEnv> profile;
    FakeBinding binding;
    FakePrinting printing{binding};
    FakeProcessLauncher launcher;
    // One instance serves the whole process, so whatever it keeps, such as a loaded font, can
    // still be there when the next test begins.
    DirectPrintService &service = DirectPrintService::instance();
};

} // namespace

TEST(MailingText, PrintTextIsCleaned)
{
    // Zero-width characters and control characters vanish without leaving a gap, so the tab in the
    // third case joins "Budi" and "Santoso", while the soft hyphen stays. A no-break space turns
    // into a plain one, and the Turkish dotted capital and dotless small i become the ordinary
    // letters. Text made of joiners alone ends up empty.
    const struct {
        QString in, out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("  Budi  "), QStringLiteral("Budi")},
        {QStringLiteral("Bu\u200Bdi\tSan\u00ADtoso"), QStringLiteral("BudiSan\u00ADtoso")},
        {QStringLiteral("\uFEFFAni\u00A0Lestari\u0085"), QStringLiteral("Ani Lestari")},
        {QStringLiteral("\u0130stanbul \u0131rmak"), QStringLiteral("Istanbul irmak")},
        {QStringLiteral("\u200C\u200D"), QString()},
    };
    // Qt compares a null and an empty QString as equal, so these checks do not tell the two apart.
    for (const auto &c : cases)
        EXPECT_EQ(DirectPrintService::_sanitizePrintText(c.in), c.out) << c.in.toStdString();
}

// The empty string is the recipient's name and the missing values are address, second line and
// letter number, so this shows what the envelope prints when nothing but the school is known.
TEST_F(MailingTest, EnvelopeWithDefaults)
{
    EXPECT_EQ(await(service.printEnvelope11x23(std::nullopt, QString(), std::nullopt, std::nullopt, school())),
              PrintStatus::Printed);
    ASSERT_EQ(printing.jobs().size(), 1);
    const auto &job = printing.jobs().at(0);
    EXPECT_EQ(job.name, QStringLiteral("Amplop_Penerima.pdf"));
    EXPECT_FALSE(job.dynamicLayout);
    // 230 mm / 25.4 * 72 = 651.97 points, and 110 mm gives 311.81 the same way. The size proposed
    // to the printer is held to a hundredth of a point, the finished page to one point.
    EXPECT_NEAR(job.proposed.width(), 651.97, 0.01);
    EXPECT_NEAR(job.proposed.height(), 311.81, 0.01);
    PdfCheck pdf(job.pdf);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.size().width(), 651.97, 1);
    EXPECT_NEAR(pdf.size().height(), 311.81, 1);
    // The missing email keeps its place as a dash and the missing name becomes the general form of
    // address. The letter number behaves differently: without one its whole line is left out,
    // which the last check covers.
    const QString text = pdf.text();
    for (const QString &expected :
         {QStringLiteral("PEMERINTAH DAERAH"), QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"),
          QStringLiteral("SMP CONTOH"), QStringLiteral("Jl. Merdeka 1 | Telp: 0374-1 | Email: -"),
          QStringLiteral("Kepada Yth."), QStringLiteral("BAPAK / IBU WALI MURID"), QStringLiteral("di - Tempat")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n in: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("No. Surat")));
}

TEST_F(MailingTest, EnvelopeTextsAndTheA4Sheet)
{
    const PdfDocument plain = await(service.generateEnvelope11x23Pdf(
        false, QString(), QStringLiteral("Bu\u200Bdi \u0130brahim"), QStringLiteral("Kelas 7A"),
        QStringLiteral("421/002/SMP/XII/2026"), school()));
    const QString text = PdfCheck(plain.bytes).text();
    EXPECT_TRUE(text.contains(QStringLiteral("BUDI IBRAHIM"))) << text.toStdString();
    // The second line keeps its own case, unlike the name above it.
    EXPECT_TRUE(text.contains(QStringLiteral("Kelas 7A")));
    EXPECT_TRUE(text.contains(QStringLiteral("No. Surat: 421/002/SMP/XII/2026")));
    // An empty address stays empty; only a missing one says "di - Tempat".
    EXPECT_FALSE(text.contains(QStringLiteral("di - Tempat")));

    // The leading true asks for the A4 sheet. Upright A4 is 210 mm wide, less than the 230 mm
    // envelope, so the page has to lie on its side: 297 mm leaves room for 230 + 2 * 20 = 270 mm.
    const PdfDocument a4 = await(service.generateEnvelope11x23Pdf(true, std::nullopt, QStringLiteral("Budi"),
                                                                 std::nullopt, std::nullopt, school()));
    PdfCheck sheet(a4.bytes);
    // Turned A4: the 230 mm outline fits between 20 mm margins.
    EXPECT_NEAR(sheet.size().width(), 841.89, 1);
    EXPECT_NEAR(sheet.size().height(), 595.28, 1);
    EXPECT_TRUE(sheet.text().contains(QStringLiteral("di - Tempat")));

    printing.jobs();
    // For printing, the sheet choice is the last argument instead of the first. The proposed paper
    // must follow it, or the printer would be offered envelope paper for an A4 page.
    await(service.printEnvelope11x23(std::nullopt, QStringLiteral("Budi"), std::nullopt, std::nullopt, school(), true));
    ASSERT_EQ(printing.jobs().size(), 1);
    EXPECT_NEAR(printing.jobs().at(0).proposed.width(), 841.89, 0.01);
}

TEST_F(MailingTest, EnvelopeSavesUnderTheRecipientsName)
{
    // Each unsuitable character is replaced by one underscore and runs are not merged: in "Budi S:
    // Wali/Murid" the colon and the space after it become two, the slash one. A slash left in
    // place would name a folder.
    const QString path = await(service.saveEnvelope11x23Pdf(false, std::nullopt, QStringLiteral("Budi S: Wali/Murid"),
                                                            std::nullopt, std::nullopt, school()));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Amplop_Budi_S__Wali_Murid.pdf"));
    EXPECT_TRUE(QFile::exists(path));
    // An empty name takes the same "Penerima" that the print job uses, so the file name does not
    // end in a bare underscore.
    const QString fallback =
        await(service.saveEnvelope11x23Pdf(false, std::nullopt, QString(), std::nullopt, std::nullopt, school()));
    EXPECT_EQ(QFileInfo(fallback).fileName(), QStringLiteral("Amplop_Penerima.pdf"));
    // A name of invisible characters only is no name, on the envelope and in its file name.
    const QString invisible = QStringLiteral("\u200B\uFEFF\u200D");
    const QString unseen =
        await(service.saveEnvelope11x23Pdf(false, std::nullopt, invisible, std::nullopt, std::nullopt, school()));
    // A file called Amplop_Penerima.pdf was saved a moment ago in this test, so only the beginning
    // of the new name is compared. The job name below involves no file and can be compared in
    // full.
    EXPECT_TRUE(QFileInfo(unseen).fileName().startsWith(QStringLiteral("Amplop_Penerima"))) << unseen.toStdString();
    EXPECT_EQ(DirectPrintService::envelopeJobName(invisible), QStringLiteral("Amplop_Penerima.pdf"));
    // The printed face has to agree with the file name: both must judge the name after cleaning,
    // not by the length of the raw text.
    const QString face = PdfCheck(await(service.generateEnvelope11x23Pdf(false, std::nullopt, invisible, std::nullopt,
                                                                         std::nullopt, school()))
                                      .bytes)
                             .text();
    EXPECT_TRUE(face.contains(QStringLiteral("BAPAK / IBU WALI MURID"))) << face.toStdString();
    // A right-to-left override would show the name reversed after it.
    const QString bidi = await(service.saveEnvelope11x23Pdf(false, std::nullopt, QString::fromUtf8("Budi\u202Efdp.exe"),
                                                            std::nullopt, std::nullopt, school()));
    // The override character is replaced by a single underscore, and ".pdf" is appended even
    // though the name seems to bring an extension of its own.
    EXPECT_EQ(QFileInfo(bidi).fileName(), QStringLiteral("Amplop_Budi_fdp.exe.pdf"));
}

TEST_F(MailingTest, LabelsFillSheetsOfTwelve)
{
    // 25 labels are two full sheets and one more, 12 + 12 + 1, which tests both the page break and
    // a sheet that is nearly empty.
    QList<AddressLabel> labels;
    // Label 25 has an empty second line, so on the last page its address must follow the name
    // directly, with no gap or dash between them.
    for (int i = 1; i <= 25; ++i)
        labels << AddressLabel{QStringLiteral("Wali Murid: Siswa %1").arg(i), i == 25 ? QString() : QStringLiteral("Kelas 7A"),
                               QStringLiteral("di - Tempat")};
    // False selects the small label sheet, true the A4 page.
    const PdfDocument doc = await(service.generateSticker103Pdf(labels, false));
    PdfCheck pdf(doc.bytes);
    ASSERT_EQ(pdf.pages(), 3);
    for (int p = 0; p < 3; ++p) {
        // The 165 x 210 mm sheet, turned so the 198 mm grid fits on it.
        EXPECT_NEAR(pdf.size(p).width(), 595.28, 1);
        // 165 mm / 25.4 * 72 = 467.72 points high, and the 210 mm side gives the width of 595.28.
        EXPECT_NEAR(pdf.size(p).height(), 467.72, 1);
    }
    // The salutation appears once per label, so counting it counts the labels. The single hit on
    // the third page shows that a started sheet is not filled up with placeholders.
    EXPECT_EQ(occurrences(pdf.text(0), QStringLiteral("Kepada Yth.")), 12);
    EXPECT_EQ(occurrences(pdf.text(1), QStringLiteral("Kepada Yth.")), 12);
    EXPECT_EQ(occurrences(pdf.text(2), QStringLiteral("Kepada Yth.")), 1);
    EXPECT_TRUE(pdf.text(2).contains(QStringLiteral("WALI MURID: SISWA 25 di - Tempat"))) << pdf.text(2).toStdString();
    // The text after the number is part of the search, because "SISWA 1" alone would also be found
    // in labels 10, 11 and 12.
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("WALI MURID: SISWA 1 Kelas 7A di - Tempat")));
}

TEST_F(MailingTest, NoLabelsGiveTwelvePlaceholders)
{
    // An empty list is not an empty document: it yields one sheet filled with the general address.
    // Here it is printed on upright A4.
    const PdfDocument doc = await(service.generateSticker103Pdf({}, true));
    // Written in the theme's faces (Helvetica's stand-in here), not a fallback.
    EXPECT_TRUE(doc.bytes.contains("LiberationSans"));
    EXPECT_FALSE(doc.bytes.contains("DejaVu"));
    PdfCheck pdf(doc.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.size().width(), 595.28, 1);
    EXPECT_NEAR(pdf.size().height(), 841.89, 1);
    EXPECT_EQ(occurrences(pdf.text(), QStringLiteral("BAPAK / IBU WALI MURID")), 12);
    // A label without an address prints the usual one.
    PdfCheck missing(await(service.generateSticker103Pdf({AddressLabel{QStringLiteral("Ani"), {}, std::nullopt}}, false)).bytes);
    EXPECT_TRUE(missing.text().contains(QStringLiteral("ANI di - Tempat")));
}

TEST_F(MailingTest, LabelJobsAndFiles)
{
    // An empty list is printable too, so the job must arrive like any other.
    await(service.printSticker103({}, false));
    ASSERT_EQ(printing.jobs().size(), 1);
    // The name holds the time of printing. SetUp has stopped the clock, so reading it again here
    // gives the very number the service used.
    EXPECT_EQ(printing.jobs().at(0).name,
              QStringLiteral("Stiker_Label_103_%1.pdf").arg(Clock::currentMSecsSinceEpoch()));
    EXPECT_FALSE(printing.jobs().at(0).dynamicLayout);
    EXPECT_NEAR(printing.jobs().at(0).proposed.width(), 595.28, 0.01);
    EXPECT_NEAR(printing.jobs().at(0).proposed.height(), 467.72, 0.01);
    // The caller gives the name without an extension; spaces become underscores and ".pdf" is
    // added.
    const QString path = await(service.saveSticker103Pdf(QStringLiteral("Label_Stiker_103_Kelas 7 A"), {}, false));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Label_Stiker_103_Kelas_7_A.pdf"));
}

TEST_F(MailingTest, WebFontsAreFetchedOnceAndKept)
{
    FakeSchoolServer server(QString{});
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    // The stylesheet is deliberately uneven: the italic face comes first, two addresses are
    // relative and one is absolute. The loader must therefore go by style and weight, not by
    // order, and resolve the relative addresses against the stylesheet's own.
    const QByteArray css =
        "@font-face { font-family: 'Roboto'; font-style: italic; font-weight: 400; src: url(/f/i.ttf) format('truetype'); }\n"
        "@font-face { font-family: 'Roboto'; font-style: normal; font-weight: 400; src: url(/f/r.ttf) format('truetype'); }\n"
        "@font-face { font-family: 'Roboto'; font-style: normal; font-weight: 700; src: url(" + base.toUtf8()
        + "/f/b.ttf) format('truetype'); }\n";
    server.script(QStringLiteral("GET"), QStringLiteral("/css"), FakeReply::rawText(200, css, "text/css"));
    // An ASSERT inside a lambda leaves only the lambda. If a font file is missing on the machine,
    // the test is marked as failed but still runs on to the checks below.
    auto serveFont = [&](const char *path, const char *file) {
        QFile f(QStringLiteral("/usr/share/fonts/truetype/liberation2/") + QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server.script(QStringLiteral("GET"), QString::fromLatin1(path), FakeReply::rawText(200, f.readAll(), "font/ttf"));
    };
    // Serif faces are served because the fallback is a sans face; the two can then be told apart
    // in the finished PDF.
    serveFont("/f/r.ttf", "LiberationSerif-Regular.ttf");
    serveFont("/f/b.ttf", "LiberationSerif-Bold.ttf");
    serveFont("/f/i.ttf", "LiberationSerif-Italic.ttf");
    // Replaces the dead address from SetUp. It must come before the first theme is built, since a
    // loaded font is kept.
    DirectPrintService::setWebFontSourceForTests(base + QStringLiteral("/css"), 5000);

    const pdf::FontTheme theme = await(service._buildPdfTheme());
    EXPECT_TRUE(theme.webFont);
    // The family is the one named inside the font file, not the "Roboto" that the stylesheet
    // announces.
    EXPECT_EQ(theme.families.value(0), QStringLiteral("Liberation Serif"));
    // One stylesheet and the three font files it lists make four requests.
    EXPECT_EQ(server.requests().size(), 4);
    // Kept for the process: no second fetch.
    EXPECT_TRUE(await(service._buildPdfTheme()).webFont);
    EXPECT_EQ(server.requests().size(), 4);
    // Goes through a real document as well, to show that the kept theme reaches the page and does
    // not stay a mere setting.
    const PdfDocument doc = await(service.generateSticker103Pdf({}, false));
    EXPECT_TRUE(doc.bytes.contains("LiberationSerif"));
    EXPECT_TRUE(PdfCheck(doc.bytes).text().contains(QStringLiteral("BAPAK / IBU WALI MURID")));
}

TEST_F(MailingTest, WithoutWebFontsHelveticaPrints)
{
    // Nobody listens: at once.
    pdf::FontTheme theme = await(service._buildPdfTheme());
    EXPECT_FALSE(theme.webFont);
    EXPECT_EQ(theme.families.value(0), QStringLiteral("Helvetica"));

    // A server too slow to answer: the limit ends the waiting.
    FakeSchoolServer server(QString{});
    ASSERT_TRUE(server.start());
    FakeReply slow = FakeReply::rawText(200, "@font-face {}", "text/css");
    // Three numbers work together: the answer would take 3000 ms, the limit is 300 ms, and the
    // check allows 2500 ms. That leaves a slow machine ample time, yet still fails if the full
    // answer was awaited.
    slow.delayMs = 3000;
    server.script(QStringLiteral("GET"), QStringLiteral("/css"), slow);
    DirectPrintService::setWebFontSourceForTests(server.baseUrl() + QStringLiteral("/css"), 300);
    QElapsedTimer timer;
    timer.start();
    theme = await(service._buildPdfTheme());
    EXPECT_FALSE(theme.webFont);
    EXPECT_LT(timer.elapsed(), 2500);
    // The slow server is still the font source here, so this also shows that a document gets
    // printed when its fonts cannot be had.
    PdfCheck pdf(await(service.generateEnvelope11x23Pdf(false, std::nullopt, QStringLiteral("Ani"), std::nullopt,
                                                        std::nullopt, school())).bytes);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("ANI")));
}

// --- QR identity cards -----------------------------------------------------

TEST_F(MailingTest, QrCardsPaperAndColumns)
{
    // The students cover the choice of QR content: Ani has a NIS, Budi only a NISN, Citra neither,
    // and Dodi a NIS of spaces. Gita has no class, which must not stop her card.
    const QList<StudentModel> seven{student("Ani", "1001", ""), student("Budi", "", "0099"),
                                    student("Citra", "", ""),   student("Dodi", "   ", "0077"),
                                    student("Eka", "1005", ""), student("Fajar", "1006", ""),
                                    student("Gita", "1007", "", QString())};
    // Four columns are not offered, so the first case must come out with three, and the header
    // must name the number really used. The second shows that the paper name is matched regardless
    // of case; F4 is 215 x 330 mm, which is 609.45 x 935.43 points.
    const struct {
        int columns;
        QString paper;
        QSizeF size;
        QString header;
    } cases[] = {
        {4, QStringLiteral("A4"), pdf::kA4Portrait, QStringLiteral("Kertas: A4 (3 Kolom)")},
        {2, QStringLiteral("f4"), QSizeF(609.45, 935.43), QStringLiteral("Kertas: F4 (Folio) (2 Kolom)")},
    };
    for (const auto &c : cases) {
        PdfCheck pdf(DirectPrintService::generateStudentQrCodesPdf(QStringLiteral("Kelas 7 A"), c.columns, c.paper,
                                                                   school(), seven)
                         .bytes);
        ASSERT_EQ(pdf.pages(), 1);
        EXPECT_NEAR(pdf.size().width(), c.size.width(), 1);
        EXPECT_NEAR(pdf.size().height(), c.size.height(), 1);
        const QString text = pdf.text();
        EXPECT_TRUE(text.contains(QStringLiteral("KARTU QR CODE IDENTITAS PESERTA DIDIK - SMP CONTOH")));
        EXPECT_TRUE(text.contains(QStringLiteral("Filter: Kelas 7 A | Total: 7 Siswa | ") + c.header))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Hal 1/1")));
        // Citra's card: both numbers are missing and each gets its own dash. The next check is
        // Budi's card, where the NISN stands beside a missing NIS.
        EXPECT_TRUE(text.contains(QStringLiteral("NIS: - / NISN: -")));
        EXPECT_TRUE(text.contains(QStringLiteral("NIS: - / NISN: 0099")));
    }
    PdfCheck pdf(DirectPrintService::generateStudentQrCodesPdf(QStringLiteral("Kelas 7 A"), 3, QStringLiteral("A4"),
                                                               school(), seven)
                     .bytes);
    // Without the decoder this test fails instead of being skipped, so the contents of the codes
    // cannot go unchecked unnoticed.
    ASSERT_TRUE(velto::test::hasZbar());
    QStringList codes = velto::test::decodeQr(pdf.render(0, 4));
    // Sorted so that the comparison does not depend on the order in which the codes are found on
    // the page. Digits sort before letters, which puts "Citra" last.
    codes.sort();
    // NIS, else NISN (a NIS of spaces counts as none), else the name.
    EXPECT_EQ(codes, (QStringList{"0077", "0099", "1001", "1005", "1006", "1007", "Citra"}));
}

TEST_F(MailingTest, QrCardRowsAreNeverSplit)
{
    // 13 cards in three columns need five rows, the fifth holding one card. Four rows take 12
    // cards, so student 13 must be the first one on page two.
    QList<StudentModel> many;
    for (int i = 0; i < 13; ++i)
        many << student(QStringLiteral("Siswa %1").arg(i + 1), QStringLiteral("%1").arg(2000 + i), QString());
    // Four rows of three fit an A4 page below the header; the fifth row turns the page.
    PdfCheck pdf(DirectPrintService::generateStudentQrCodesPdf(QStringLiteral("7A"), 3, QStringLiteral("A4"), school(),
                                                               many)
                     .bytes);
    ASSERT_EQ(pdf.pages(), 2);
    // The page total already stands on the first page, so the number of pages has to be known
    // before that page is finished.
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("Hal 1/2")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("Hal 2/2")));
    EXPECT_TRUE(pdf.text(0).contains(QStringLiteral("SISWA 12")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("SISWA 13")));
}

TEST_F(MailingTest, QrCardsPrintAndSaveUnderTheirNames)
{
    SchoolModel s = school();
    const QList<StudentModel> one{student("Ani", "1001", "")};
    // The name joins filter and school, with underscores for the spaces. Columns and paper do not
    // enter it, so the save below, with two columns on F4, gets the same name.
    await(service.printStudentQrCodes(QStringLiteral("Kelas 7 A"), 3, QStringLiteral("A4"), s, one));
    ASSERT_EQ(printing.jobs().size(), 1);
    EXPECT_EQ(printing.jobs().at(0).name, QStringLiteral("Kartu_QR_Siswa_Kelas_7_A_SMP_Contoh.pdf"));
    // The slash in the class filter becomes an underscore as well, so it cannot split the name
    // into a folder and a file.
    const QString path = await(service.saveStudentQrCodesPdf(QStringLiteral("Kelas 7/A"), 2, QStringLiteral("F4"), s, one));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Kartu_QR_Siswa_Kelas_7_A_SMP_Contoh.pdf"));
}

// --- register letter reprint ------------------------------------------------

TEST_F(MailingTest, ReprintUsesTheRegisterAndTheProfile)
{
    // Only subject and date are filled in, so nearly everything the letter shows comes from the
    // school profile or from the standard wording.
    LetterModel letter;
    letter.subject = QStringLiteral("Undangan Rapat");
    // A date that cannot be read as one is printed as it was written, after the place: "Kota,
    // kemarin sore".
    letter.date = QStringLiteral("kemarin sore");
    SchoolModel s = school();
    s.principalName = QStringLiteral("Drs. Ahmad");
    s.principalNip = QStringLiteral("1965");
    await(service.printLetterDocument(letter, s));
    ASSERT_EQ(printing.jobs().size(), 1);
    // The job is named after the letter's subject, with the space replaced.
    EXPECT_EQ(printing.jobs().at(0).name, QStringLiteral("Undangan_Rapat.pdf"));
    PdfCheck pdf(printing.jobs().at(0).pdf);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.size().height(), 841.89, 1);
    const QString text = pdf.text();
    for (const QString &expected :
         {QStringLiteral("PEMERINTAH PROVINSI"), QStringLiteral("Nomor : ---"), QStringLiteral("Lampiran : -"),
          QStringLiteral("Perihal : Undangan Rapat"), QStringLiteral("Kota, kemarin sore"),
          QStringLiteral("Bapak / Ibu"), QStringLiteral("di - Tempat"), QStringLiteral("Dengan hormat,"),
          QStringLiteral("Dalam rangka pelaksanaan kegiatan kedinasan sekolah"), QStringLiteral("Drs. Ahmad"),
          QStringLiteral("NIP. 1965"), QStringLiteral("Kepala Sekolah")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n in: " << text.toStdString();
}

// A principal's name or NIP kept as empty text prints like a missing one:
// never a bare "NIP." under the signature.
TEST_F(MailingTest, ReprintTreatsEmptyProfileSignerFieldsAsMissing)
{
    LetterModel letter;
    letter.subject = QStringLiteral("Undangan Rapat");
    letter.date = QStringLiteral("2026-03-05");
    // Each case pairs what the profile holds with what must be printed. An empty text, one of
    // spaces and std::nullopt are to give the same result; a missing name becomes "Kepala Sekolah"
    // and a missing NIP a dash.
    const struct {
        std::optional<QString> name, nip;
        QString printedName, printedNip;
    } cases[] = {
        {QStringLiteral("Drs. Ahmad"), QStringLiteral(""), QStringLiteral("Drs. Ahmad"), QStringLiteral("-")},
        {QStringLiteral("Drs. Ahmad"), QStringLiteral("   "), QStringLiteral("Drs. Ahmad"), QStringLiteral("-")},
        {QStringLiteral(""), std::nullopt, QStringLiteral("Kepala Sekolah"), QStringLiteral("-")},
        {std::nullopt, QStringLiteral("1965"), QStringLiteral("Kepala Sekolah"), QStringLiteral("NIP. 1965")},
    };
    for (const auto &c : cases) {
        SchoolModel s = school();
        s.principalName = c.name;
        s.principalNip = c.nip;
        // Builds the document directly, without a print job, since only the text matters here.
        const QString text = PdfCheck(DirectPrintService::buildLetterDocument(letter, s).bytes).text();
        const std::string what = c.nip.value_or(QStringLiteral("(none)")).toStdString();
        EXPECT_TRUE(text.contains(c.printedName)) << what;
        EXPECT_TRUE(text.contains(c.printedNip)) << what;
        // "NIP." only ever stands before a number.
        static const QRegularExpression bareNip(QStringLiteral("NIP\\.(?!\\s*\\d)"));
        EXPECT_FALSE(text.contains(bareNip)) << what << "\n in: " << text.toStdString();
    }
}

TEST_F(MailingTest, ReprintSignerValuesFromTheTemplateData)
{
    LetterModel letter;
    letter.subject = QStringLiteral("Surat Tugas");
    letter.date = QStringLiteral("2026-03-05");
    letter.referenceNumber = QStringLiteral("800/01/SMP/III/2026");
    // Values from the template data take the place of the defaults seen in the other reprint
    // tests. Two of them are JSON numbers, which must print as plain digits, 19800101 and 2, just
    // as text would.
    letter.templateData = QJsonObject{{"NAMA_PENANDATANGAN", "Siti Aminah"},
                                      {"NIP_PENANDATANGAN", 19800101},
                                      {"LAMPIRAN", 2},
                                      {"ALAMAT_PENERIMA", "Jl. Kenanga 3"}};
    SchoolModel s = school();
    // With a village set, the place before the date is its name instead of "Kota". The ISO date is
    // written out in Indonesian without a leading zero: 2026-03-05 becomes "5 Maret 2026".
    s.village = QStringLiteral("Wanoru");
    PdfCheck pdf(DirectPrintService::buildLetterDocument(letter, s).bytes);
    const QString text = pdf.text();
    for (const QString &expected :
         {QStringLiteral("Siti Aminah"), QStringLiteral("19800101"), QStringLiteral("Lampiran : 2"),
          QStringLiteral("Jl. Kenanga 3"), QStringLiteral("Wanoru, 5 Maret 2026"),
          QStringLiteral("Nomor : 800/01/SMP/III/2026")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n in: " << text.toStdString();

    // A signer value that is neither text nor number is refused.
    letter.templateData = QJsonObject{{"JABATAN_PENANDATANGAN", QJsonObject{{"a", 1}}}};
    // printOutcome turns the failed print into an Outcome whose message can be shown to the user,
    // so the test needs no exception check. No job may have reached the printer by then.
    const Outcome outcome = await(printOutcome(service.printLetterDocument(letter, s)));
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Gagal mencetak: "))) << outcome.message.toStdString();
    EXPECT_TRUE(printing.jobs().isEmpty());
}
