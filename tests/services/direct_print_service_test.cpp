/*
 * Drives the direct print service from input values to finished output. Letters, schools and
 * students built here go to the service, which returns PDF bytes, saves a file or prints through
 * the fake dialog. PdfCheck then reads the resulting bytes back for page count, size and text. The
 * service is one shared instance, so a fixture supplies what surrounds it: a temporary profile
 * folder, a fixed clock, a recording launcher and a fake printing add-on. Asset folders, the
 * channel's reply limit and the current folder are process-wide too, and a test that changes one
 * sets it again before it ends.
 */
#include <gtest/gtest.h>

#include "services/direct_print_service.h"

#include "platform/channel_call.h"

#include "core/support/clock.h"
#include "core/support/resource_paths.h"
#include "services/pdf_check.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "support/fake_process_launcher.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>

using namespace velto;
using velto::test::await;
using velto::test::FakeBinding;
using velto::test::FakePrinting;
using velto::test::FakeProcessLauncher;
using velto::test::PdfCheck;
using velto::test::ScopedEnv;

namespace {

// The parts are uneven in a way the letterhead test relies on: village and district already carry
// their kind word, while state is the bare "Bima", from which the letter prints both "PEMERINTAH
// KABUPATEN BIMA" and "Kab. Bima".
SchoolModel sampleSchool()
{
    SchoolModel s;
    s.name = QStringLiteral("SMP Negeri 3 Contoh");
    s.address = QStringLiteral("Jl. Pendidikan No. 1");
    s.village = QStringLiteral("desa Maju");
    s.district = QStringLiteral("Kecamatan Utara");
    s.state = QStringLiteral("Bima");
    s.province = QStringLiteral("Nusa Tenggara Barat");
    s.phone = QStringLiteral("0374-123");
    s.email = QStringLiteral("tu@smpn3.sch.id");
    s.principalName = QStringLiteral("Drs. Ahmad");
    s.principalNip = QStringLiteral("196501011990031001");
    return s;
}

// Everything follows from n, so a test can tell which row it finds on a page. letter(7) has the
// number 421/007/SMK/XII/2026 and the subject "Undangan Rapat 7".
LetterModel letter(int n)
{
    LetterModel l;
    l.id = n;
    l.uuid = QStringLiteral("u-%1").arg(n);
    l.referenceNumber = QStringLiteral("421/%1/SMK/XII/2026").arg(n, 3, 10, QLatin1Char('0'));
    l.subject = QStringLiteral("Undangan Rapat %1").arg(n);
    l.recipient = QStringLiteral("Orang Tua %1").arg(n);
    // n % 9 + 1 stays within 1 to 9, so the fixed leading zero gives a valid day for any positive
    // n. letter(1) falls on 2026-12-02, letter(9) on 2026-12-01.
    l.date = QStringLiteral("2026-12-0%1").arg(n % 9 + 1);
    // Odd letters are synced and even ones pending, so any two neighbours put both states on a
    // page.
    l.syncStatus = n % 2 ? QStringLiteral("synced") : QStringLiteral("pending");
    return l;
}

// An ordinary letter with two signers: considerations, legalBases and decisions stay unset. Tests
// copy it and change single fields to reach the other forms.
OfficialLetter officialLetter()
{
    OfficialLetter l;
    l.title = QStringLiteral("Surat Keterangan Aktif");
    l.letterNumber = QStringLiteral("421.5/007/SMK/III/2025");
    l.recipientHeading = QStringLiteral("Kepada Yth.\nOrang Tua Siswa");
    l.identityBlock = QStringLiteral("Nama : Budi Santoso");
    l.openingText = QStringLiteral("Yang bertanda tangan di bawah ini menerangkan dengan sebenarnya bahwa siswa "
                                   "tersebut di atas adalah benar siswa aktif pada sekolah kami tahun pelajaran ini.");
    l.details = {{QStringLiteral("Kelas"), QStringLiteral("9A")}, {QStringLiteral("NIS"), QStringLiteral("2301")}};
    l.closingText = QStringLiteral("Demikian surat keterangan ini dibuat untuk dipergunakan sebagaimana mestinya.");
    l.placeAndDate = QStringLiteral("Bima, 5 Maret 2025");
    l.signerLeftTitle = QStringLiteral("Kepala Sekolah");
    l.signerLeftName = QStringLiteral("Drs. Ahmad");
    l.signerLeftNip = QStringLiteral("196501011990031001");
    l.signerRightTitle = QStringLiteral("Wali Kelas");
    l.signerRightName = QStringLiteral("Siti Aminah");
    // With no number for the right signer, the two-signer form prints "Staf Administrasi Resmi";
    // the single-signer form does not.
    l.signerRightNip = QString();
    // The letter's QR code must decode to exactly this text.
    l.qrData = QStringLiteral("https://verify.velto.id/verify/doc/4215007SMKIII2025");
    l.school = sampleSchool();
    return l;
}

// Own profile folders, the fake printing add-on and the fake launcher.
class DirectPrintTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test saves anything without its
    // own folder.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("profile"));
        // Set only once the folder exists. Saved files then land below the temporary root and not
        // in the real user's documents.
        profile.emplace("USERPROFILE", QDir(root.path()).filePath("profile").toUtf8());
        // The printed stamps are compared as text, "2026-12-16 09:30:05", so the time must be
        // fixed down to the second.
        Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)));
    }
    // The clock is shared by the whole process; without this, later tests would still run at the
    // fixed time.
    void TearDown() override { Clock::resetForTests(); }

    // Where a save must end up while USERPROFILE points at the fixture's profile folder.
    QString documents() const { return QDir(root.path()).filePath("profile/Documents/VeltoDesktop"); }

    // Declared before the environment override, so it is destroyed after it: the folder outlives
    // the variable that names it.
    QTemporaryDir root;
    std::optional<ScopedEnv> profile;
    // Must stay above printing, which is constructed with a reference to it and is destroyed
    // first.
    FakeBinding binding;
    FakePrinting printing{binding};
    FakeProcessLauncher launcher;
    // The instance is not rebuilt for each test, so anything a test changes in it would carry over
    // to the next.
    DirectPrintService &service = DirectPrintService::instance();
};

} // namespace

// Each forbidden or control character becomes one underscore, spaces stay, and trailing dots go. A
// reserved device name gets an underscore in front, in either case and with an extension too, but
// CONTOH, which merely begins with CON, is left alone. "../../etc" loses only its two slashes,
// giving ".._.._etc", which is a single name and no longer a path. An empty name becomes
// "Dokumen".
TEST(DirectPrintNames, FileNamesAreCleaned)
{
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Budi/Ani: 10?"), QStringLiteral("Budi_Ani_ 10_")},
        {QStringLiteral("a\\b*c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g")},
        {QStringLiteral("tab\there\nnext"), QStringLiteral("tab_here_next")},
        {QStringLiteral("Laporan..."), QStringLiteral("Laporan")},
        {QStringLiteral("CON"), QStringLiteral("_CON")},
        {QStringLiteral("nul.txt"), QStringLiteral("_nul.txt")},
        {QStringLiteral("CONTOH"), QStringLiteral("CONTOH")},
        {QStringLiteral("../../etc"), QStringLiteral(".._.._etc")},
        {QString(), QStringLiteral("Dokumen")},
        // Shown right to left from the override on, the name would read "Surat_Budiexe.pdf".
        {QStringLiteral("Surat_Budi\u202Efdp.exe"), QStringLiteral("Surat_Budi_fdp.exe")},
        {QStringLiteral("\u2067Ani\u2069 \u200FX"), QStringLiteral("_Ani_ _X")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DirectPrintService::cleanFileName(c.in), c.out) << c.in.toStdString();
}

TEST_F(DirectPrintTest, SaveWritesIntoTheDocumentsFolderAndOpensIt)
{
    PdfDocument doc = DirectPrintService::buildAgendaTable({letter(1)}, sampleSchool(), Clock::now());
    // The raw title goes in: the service itself cleans it and adds ".pdf".
    const QString path = await(service.saveWordLetterPdfNative(doc, QStringLiteral("Budi/Ani: 10?")));
    EXPECT_EQ(path, QDir(documents()).filePath(QStringLiteral("Budi_Ani_ 10_.pdf")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must hold the document's bytes unchanged, not a second rendering.
    EXPECT_EQ(file.readAll(), doc.bytes);
    // Opened with its default application; the file manager is asked to
    // show it when a session bus tool is there.
    ASSERT_GE(launcher.calls.size(), 1);
    // Opening comes first among the launches, so its index does not depend on whether a reveal
    // follows.
    EXPECT_EQ(launcher.calls.at(0).program, QStringLiteral("xdg-open"));
    EXPECT_EQ(launcher.calls.at(0).arguments, QStringList{path});
}

TEST_F(DirectPrintTest, SaveOverwritesAndRevealsTheFile)
{
    // With this tool present, each save launches two programs, one to open the file and one to
    // reveal it.
    launcher.installed.insert(QStringLiteral("dbus-send"));
    PdfDocument first = DirectPrintService::buildAgendaTable({letter(1)}, sampleSchool(), Clock::now());
    PdfDocument second = DirectPrintService::buildAgendaTable({letter(1), letter(2)}, sampleSchool(), Clock::now());
    await(service.saveWordLetterPdfNative(first, QStringLiteral("Agenda")));
    const QString path = await(service.saveWordLetterPdfNative(second, QStringLiteral("Agenda")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), second.bytes);
    // Two saves of two launches each: indexes 0 and 1 belong to the first, 2 and 3 to the second,
    // so index 3 is the reveal of the overwritten file.
    ASSERT_EQ(launcher.calls.size(), 4);
    EXPECT_EQ(launcher.calls.at(3).program, QStringLiteral("/usr/bin/dbus-send"));
    // The address may sit inside a longer argument, so the arguments are joined and searched
    // rather than compared one by one.
    EXPECT_TRUE(launcher.calls.at(3).arguments.join(' ').contains(QStringLiteral("file://") + path));
}

TEST_F(DirectPrintTest, WithoutProfileFoldersSavesBelowTheCurrentFolder)
{
    // Overrides the fixture's own value for this test; HOME goes as well, so neither variable
    // offers a folder.
    ScopedEnv noProfile("USERPROFILE", std::nullopt);
    ScopedEnv noHome("HOME", std::nullopt);
    // The current folder belongs to the process and must be put back, or later tests would run
    // inside a folder that is deleted with the fixture.
    const QString old = QDir::currentPath();
    QDir::setCurrent(root.path());
    PdfDocument doc = DirectPrintService::buildAgendaTable({letter(1)}, sampleSchool(), Clock::now());
    QString path;
    // An exception must not skip the restore below. It is not lost: a save that threw leaves no
    // file, and the check at the end then fails.
    try {
        path = await(service.saveWordLetterPdfNative(doc, QStringLiteral("Agenda")));
    } catch (...) {
    }
    QDir::setCurrent(old);
    EXPECT_TRUE(QFile::exists(QDir(root.path()).filePath("Documents/VeltoDesktop/Agenda.pdf"))) << path.toStdString();
}

TEST_F(DirectPrintTest, AFailedSaveIsAFailureAndOpensNothing)
{
    // The profile "folder" is a file: the documents folder cannot be made.
    const QString blocker = QDir(root.path()).filePath("blocker");
    // Opening for writing creates the empty file on disk; a path that did not exist could simply
    // be made into a folder.
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ScopedEnv badProfile("USERPROFILE", blocker.toUtf8());
    PdfDocument doc = DirectPrintService::buildAgendaTable({letter(1)}, sampleSchool(), Clock::now());
    // saveOutcome turns the failing save into a message for the clerk, so the failure arrives here
    // as a value and not as an exception.
    const Outcome outcome = await(saveOutcome(service.saveWordLetterPdfNative(doc, QStringLiteral("Agenda"))));
    EXPECT_FALSE(outcome.success);
    // Only the fixed beginning is compared; the cause follows it.
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Gagal menyimpan PDF: "))) << outcome.message.toStdString();
    EXPECT_TRUE(launcher.calls.isEmpty());
}

TEST_F(DirectPrintTest, OfficialLetterLaysOutOneA4PageWithItsCode)
{
    const OfficialLetter input = officialLetter();
    const PdfDocument doc = await(service.generateWordLetterPdfDoc(input));
    PdfCheck pdf(doc.bytes);
    ASSERT_TRUE(pdf.ok());
    EXPECT_EQ(pdf.pages(), 1);
    // A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89. One point of
    // tolerance leaves room for rounding in the PDF.
    EXPECT_NEAR(pdf.size().width(), 595.28, 1);
    EXPECT_NEAR(pdf.size().height(), 841.89, 1);
    // The document title joins the letter's title and number with " - ".
    EXPECT_EQ(pdf.title(), QStringLiteral("Surat Keterangan Aktif - 421.5/007/SMK/III/2025"));
    const QString text = pdf.text();
    for (const QString &expected : {
             QStringLiteral("PEMERINTAH KABUPATEN BIMA"),
             QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"),
             QStringLiteral("SMP NEGERI 3 CONTOH"),
             // "desa" and "Kecamatan" already name their kind; the province always gets "- ".
             QStringLiteral("Alamat : Jl. Pendidikan No. 1 desa Maju Kecamatan Utara Kab. Bima - Nusa Tenggara Barat"),
             QStringLiteral("E-mail : tu@smpn3.sch.id | Telp. 0374-123"),
             QStringLiteral("SURAT KETERANGAN AKTIF"),
             QStringLiteral("Nomor: 421.5/007/SMK/III/2025"),
             QStringLiteral("Nama : Budi Santoso"),
             QStringLiteral("Mengetahui,"),
             QStringLiteral("NIP. 196501011990031001"),
             QStringLiteral("Staf Administrasi Resmi"),
         })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n in: " << text.toStdString();
    // This heading belongs to the decree form, which a letter without considerations must not
    // take.
    EXPECT_FALSE(text.contains(QStringLiteral("Menimbang")));
    // A missing decoder fails the test instead of letting the code go unchecked.
    ASSERT_TRUE(velto::test::hasZbar());
    // Enlarged four times so the code's modules are sharp enough to decode. Comparing whole lists
    // also demands exactly one code on the page.
    EXPECT_EQ(velto::test::decodeQr(pdf.render(0, 4)), QStringList{input.qrData});
}

TEST_F(DirectPrintTest, DecreeAndSingleSignerForms)
{
    OfficialLetter input = officialLetter();
    // A filled list here is what turns the letter into a decree.
    input.considerations = QStringList{QStringLiteral("bahwa perlu ditetapkan panitia ujian;")};
    input.legalBases = QStringList{QStringLiteral("Undang-Undang Nomor 20 Tahun 2003;")};
    input.decisions = QStringList{QStringLiteral("Menetapkan susunan panitia ujian sekolah.")};
    input.openingText = QStringLiteral("KEPALA SMP NEGERI 3 CONTOH");
    input.isSingleSigner = true;
    // The number already carries its label, so it must print as it stands and not as "NIP. NIP
    // 1970".
    input.signerRightNip = QStringLiteral("NIP 1970");
    PdfCheck pdf(await(service.generateWordLetterPdfDoc(input)).bytes);
    const QString text = pdf.text();
    // A decree prints its closing ("Ditetapkan di …") as the page shows it.
    for (const QString &expected : {QStringLiteral("Menimbang"), QStringLiteral("Mengingat"),
                                    QStringLiteral("MEMUTUSKAN:"), QStringLiteral("NIP 1970"),
                                    QStringLiteral("Demikian surat")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // A decree prints no recipient, identity or details.
    for (const QString &absent : {QStringLiteral("Orang Tua Siswa"), QStringLiteral("Budi Santoso"),
                                  QStringLiteral("Mengetahui,"),
                                  QStringLiteral("NIP. NIP")})
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();

    // An empty list of considerations is an ordinary letter; one signer with
    // no NIP prints "-".
    input.considerations = QStringList{};
    input.signerRightNip.clear();
    // legalBases and decisions are still filled at this point, so empty considerations alone are
    // enough to bring back the ordinary form.
    PdfCheck ordinary(await(service.generateWordLetterPdfDoc(input)).bytes);
    EXPECT_FALSE(ordinary.text().contains(QStringLiteral("Menimbang")));
    EXPECT_TRUE(ordinary.text().contains(QStringLiteral("Budi Santoso")));
    EXPECT_FALSE(ordinary.text().contains(QStringLiteral("Staf Administrasi Resmi")));
}

TEST_F(DirectPrintTest, LetterheadFallbacksAndNoContactLine)
{
    OfficialLetter input = officialLetter();
    // A blank school leaves e-mail and phone empty, and neither label may then be printed.
    // kopLine1 supplies the first letterhead line itself, shown in capitals.
    input.school = SchoolModel();
    input.school.name = QStringLiteral("SMP Kosong");
    input.school.kopLine1 = QStringLiteral("Pemerintah Kota Contoh");
    PdfCheck pdf(await(service.generateWordLetterPdfDoc(input)).bytes);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("PEMERINTAH KOTA CONTOH")));
    EXPECT_FALSE(pdf.text().contains(QStringLiteral("E-mail")));
    EXPECT_FALSE(pdf.text().contains(QStringLiteral("Telp.")));
}

TEST_F(DirectPrintTest, LogoSources)
{
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("assets/images"));
    const QString assets = QDir(program.path()).filePath("assets");
    // Red is the bundled fallback and blue is what each usable source holds, so a single pixel
    // tells which one was taken.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(assets).filePath("images/logo_sekolah.png")));
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString ownFile = QDir(program.path()).filePath("blue.png");
    ASSERT_TRUE(blue.save(ownFile));
    QTemporaryDir elsewhere;
    const QString foreignFile = QDir(elsewhere.path()).filePath("blue.png");
    ASSERT_TRUE(blue.save(foreignFile));
    // Two folders are allowed, the assets and the program's own; ownFile lies in the second and
    // foreignFile in neither.
    resources::setFoldersForTests(assets, program.path());
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        blue.save(&b, "PNG");
    }
    const QString resource = QStringLiteral("assets/images/logo_sekolah.png");
    enum Expect { None, Red, Blue };
    // Most unusable sources fall back to the bundled logo: none given, an empty payload, a file
    // outside, a network share, a web address. A payload that is present but cannot be decoded
    // gives no image at all.
    const struct {
        std::optional<QString> source;
        Expect expect;
    } cases[] = {
        {std::nullopt, Red},
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), Blue},
        {QStringLiteral("data:image/png;base64,"), Red},
        {QStringLiteral("data:image/png;base64,@@@not-base64@@@"), None},
        {ownFile, Blue},
        {foreignFile, Red}, // outside the program's folders: not read
        {QStringLiteral("\\\\server\\share\\logo.png"), Red},
        {QStringLiteral("https://example.org/logo.png"), Red},
    };
    for (const auto &c : cases) {
        const auto image = DirectPrintService::_resolveLogo(c.source, resource);
        // Shortened because a data address holds the whole image and would flood the failure
        // message.
        const std::string what = c.source.value_or(QStringLiteral("(none)")).left(40).toStdString();
        if (c.expect == None) {
            EXPECT_FALSE(image) << what;
            continue;
        }
        ASSERT_TRUE(image) << what;
        EXPECT_EQ(image->pixelColor(0, 0), c.expect == Red ? QColor(Qt::red) : QColor(Qt::blue)) << what;
    }
    resources::setFoldersForTests(QString(), QString());
    // When the fallback file is missing too, the result is empty and not an error.
    EXPECT_FALSE(DirectPrintService::_resolveLogo(std::nullopt, QStringLiteral("assets/images/none.png")));
}

// A school without logos of its own prints the two emblems the program
// ships: both letterhead boxes carry a coloured drawing, not an empty box.
TEST_F(DirectPrintTest, ShippedEmblemsStandInForMissingLogos)
{
    resources::setFoldersForTests(QStringLiteral(VELTO_SOURCE_ASSETS), QString());
    OfficialLetter input = officialLetter();
    input.school.logoUrl.reset();
    input.school.regencyLogoUrl.reset();
    const PdfDocument doc = await(service.generateWordLetterPdfDoc(input));
    // Reset before the first assertion that can end the test early, so the folders do not stay set
    // for later tests.
    resources::setFoldersForTests(QString(), QString());
    PdfCheck pdf(doc.bytes);
    ASSERT_TRUE(pdf.ok());
    constexpr double scale = 3;
    const QImage page = pdf.render(0, scale);
    // Takes a box in points and returns the share of its pixels that are clearly coloured. Black,
    // white and grey have saturation 0, so text does not count. The box at 40, 30 of 60 by 80
    // points becomes pixels 120 to 300 by 90 to 330, both ends included: 181 * 241 = 43621 pixels,
    // of which 15 percent is about 6543.
    const auto colouredIn = [&page](QRectF pt) {
        int coloured = 0;
        const QRect px(QPoint(int(pt.left() * scale), int(pt.top() * scale)),
                       QPoint(int(pt.right() * scale), int(pt.bottom() * scale)));
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                coloured += page.pixelColor(x, y).hsvSaturation() > 100 ? 1 : 0;
        return coloured / double(px.width() * px.height());
    };
    // Left: the regional shield, right: the school badge (58 and 55 pt boxes
    // at the margins, in the letterhead row under the 34 pt top margin).
    EXPECT_GT(colouredIn(QRectF(40, 30, 60, 80)), 0.15);
    // Measured from the right edge: 595.28 - 40 - 57 puts the box's left side at 498.28 points.
    EXPECT_GT(colouredIn(QRectF(595.28 - 40 - 57, 30, 57, 80)), 0.15);
    // Between them only the letterhead's black text.
    EXPECT_LT(colouredIn(QRectF(120, 30, 350, 80)), 0.01);
}

// At the 20 pt minimum row height a landscape page holds 24 letters below
// its header: 48 letters fill two pages, the register's 50 (or 51) three.
TEST_F(DirectPrintTest, AgendaRepeatsItsHeadersOnEveryPage)
{
    // 24 and 48 sit exactly on a page's limit and must not start a further page; 51 is 24 + 24 + 3
    // and needs a third.
    for (const auto &[count, pages] : {std::pair{24, 1}, std::pair{48, 2}, std::pair{51, 3}}) {
        QList<LetterModel> letters;
        for (int i = 1; i <= count; ++i)
            letters << letter(i);
        // Rows 2 to 4 carry the exceptions, so they are on the first page for every count. A
        // missing value prints "---", and a date that is not in year-month-day order is printed as
        // it came.
        letters[1].referenceNumber.reset();
        letters[2].recipient.reset();
        letters[3].date = QStringLiteral("01/12/2025");
        const PdfDocument doc = DirectPrintService::buildAgendaTable(letters, sampleSchool(), Clock::now());
        PdfCheck pdf(doc.bytes);
        // Fatal, because the loop below reads pages by number and would ask for ones that do not
        // exist.
        ASSERT_EQ(pdf.pages(), pages) << count;
        for (int p = 0; p < pages; ++p) {
            EXPECT_NEAR(pdf.size(p).width(), 841.89, 1);
            EXPECT_NEAR(pdf.size(p).height(), 595.28, 1);
            const QString text = pdf.text(p);
            EXPECT_TRUE(text.contains(QStringLiteral("BUKU AGENDA PERSURATAN - SMP NEGERI 3 CONTOH")));
            EXPECT_TRUE(text.contains(QStringLiteral("Halaman %1 dari %2").arg(p + 1).arg(pages))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Dicetak pada: 2026-12-16 09:30:05")));
            // The table's header row again on every page.
            EXPECT_TRUE(text.contains(QStringLiteral("Nomor Surat")));
            EXPECT_TRUE(text.contains(QStringLiteral("Tujuan / Penerima")));
        }
        const QString first = pdf.text(0);
        EXPECT_TRUE(first.contains(QStringLiteral("---")));
        EXPECT_TRUE(first.contains(QStringLiteral("01/12/2025")));
        // From letter(1), whose stored date is 2026-12-02.
        EXPECT_TRUE(first.contains(QStringLiteral("2 Desember 2026")));
        // The state in the register's own words, not the stored codes.
        EXPECT_TRUE(first.contains(QStringLiteral("MENUNGGU SINKRONISASI")));
        EXPECT_TRUE(first.contains(QStringLiteral("TERSINKRON")));
        EXPECT_FALSE(first.contains(QStringLiteral("PENDING")));
        EXPECT_FALSE(first.contains(QStringLiteral("SYNCED")));
        // The highest number occurs on the last page only; finding it there shows that no row was
        // dropped at a page break.
        const QString last = QStringLiteral("Undangan Rapat %1").arg(count);
        EXPECT_TRUE(pdf.text(pages - 1).contains(last));
        // With a single page, first and last are the same and the check would contradict the one
        // above.
        if (pages > 1) {
            EXPECT_FALSE(pdf.text(0).contains(last));
        }
    }
}

TEST_F(DirectPrintTest, AgendaPrintsThroughTheDialog)
{
    SchoolModel school = sampleSchool();
    // Each of the two spaces becomes its own underscore in the job name; runs are not merged.
    school.name = QStringLiteral("SMP  Dua Spasi");
    const PrintStatus status = await(service.printAgendaTable({letter(1), letter(2)}, school));
    EXPECT_EQ(status, PrintStatus::Printed);
    ASSERT_EQ(printing.jobs().size(), 1);
    const auto &job = printing.jobs().at(0);
    EXPECT_EQ(job.name, QStringLiteral("Buku_Agenda_Persuratan_SMP__Dua_Spasi.pdf"));
    EXPECT_TRUE(job.dynamicLayout);
    // Proposed on the book's own landscape A4, so it prints unscaled.
    EXPECT_NEAR(job.proposed.width(), 841.89, 0.01);
    EXPECT_NEAR(job.proposed.height(), 595.28, 0.01);
    PdfCheck pdf(job.pdf);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Undangan Rapat 2")));
}

TEST_F(DirectPrintTest, PrintFailuresAndCancellations)
{
    printing.setOutcome(FakePrinting::Outcome::Cancel);
    // Cancelling is an ordinary status, returned without an error, so callers can tell it from a
    // printer that failed.
    EXPECT_EQ(await(service.printAgendaTable({letter(1)}, sampleSchool())), PrintStatus::Cancelled);

    printing.setOutcome(FakePrinting::Outcome::Fail);
    const Outcome failed = await(printOutcome(service.printAgendaTable({letter(1)}, sampleSchool())));
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message, QStringLiteral("Gagal mencetak: printer tidak dapat mencetak dokumen"));
}

// A clerk may look at the system print dialog for a minute: no road waits
// for it with the channel's reply limit, and the job is still there when
// the dialog asks for its pages.
TEST_F(DirectPrintTest, EveryPrintRoadWaitsForTheDialogPastTheReplyLimit)
{
    // The dialog stays open for 250 ms against a limit of 60 ms, so a print call still bound by
    // the limit would give up long before the answer.
    setDefaultChannelReplyLimitMsForTests(60);
    printing.setDialogMs(250);
    StudentModel student;
    student.name = QStringLiteral("Budi");
    student.nis = QStringLiteral("2601");
    const SchoolModel school = sampleSchool();
    AddressLabel label = DirectPrintService::placeholderLabel();
    // The calls are wrapped, not started: each print begins when the loop reaches it, so the jobs
    // come one after another. The lambdas refer to the locals above, which must outlive the loop.
    const struct {
        const char *road;
        std::function<QCoro::Task<PrintStatus>()> print;
    } roads[] = {
        {"letter", [&] { return service.printWordLetterNative(DirectPrintService::buildAgendaTable({letter(1)}, school,
                                                                                                   Clock::now()),
                                                              QStringLiteral("Surat")); }},
        {"envelope", [&] { return service.printEnvelope11x23(QStringLiteral("Jl. Merdeka 1"), QStringLiteral("Pak Budi"),
                                                             std::nullopt, std::nullopt, school); }},
        {"labels", [&] { return service.printSticker103({label}, false); }},
        {"agenda", [&] { return service.printAgendaTable({letter(1)}, school); }},
        {"register", [&] { return service.printStudentList(QStringLiteral("Semua Kelas"), school, {student}); }},
        {"cards", [&] { return service.printStudentQrCodes(QStringLiteral("7A"), 2, QStringLiteral("A4"), school,
                                                           {student}); }},
        {"reprint", [&] { return service.printLetterDocument(letter(1), school); }},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.road);
        // Jobs pile up in the fake across the roads, so each one is judged by the growth of the
        // list and by its last entry.
        const qsizetype before = printing.jobs().size();
        const Outcome printed = await(printOutcome(r.print()));
        EXPECT_TRUE(printed.success) << printed.message.toStdString();
        ASSERT_EQ(printing.jobs().size(), before + 1);
        EXPECT_TRUE(printing.jobs().last().pdf.startsWith("%PDF-")) << "the job was forgotten meanwhile";
    }
    setDefaultChannelReplyLimitMsForTests(0);
}

TEST_F(DirectPrintTest, PrintWithoutThePrintingAddOnFails)
{
    // Created after the fixture's binding and in use while it lives, so the print call reaches
    // this one and not the fixture's printing add-on.
    FakeBinding bare; // a binding with no printing add-on behind it
    const Outcome failed = await(printOutcome(service.printAgendaTable({letter(1)}, sampleSchool())));
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("Gagal mencetak: "))) << failed.message.toStdString();
}

TEST_F(DirectPrintTest, StudentListShowsItsFallbacks)
{
    StudentModel a;
    a.name = QStringLiteral("Budi Santoso");
    a.nis = QStringLiteral("2301");
    a.className = QStringLiteral("7A");
    // The second student has no class and is inactive, which brings out "Tanpa Rombel" and
    // "Non-Aktif".
    StudentModel b;
    b.name = QStringLiteral("Ani Lestari");
    b.gender = QStringLiteral("P");
    b.isActive = false;
    const PdfDocument doc =
        DirectPrintService::buildStudentList(QStringLiteral("Semua Kelas"), sampleSchool(), {a, b}, Clock::now());
    PdfCheck pdf(doc.bytes);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.size().width(), 595.28, 1);
    EXPECT_NEAR(pdf.size().height(), 841.89, 1);
    const QString text = pdf.text();
    for (const QString &expected :
         {QStringLiteral("DAFTAR INDUK PESERTA DIDIK - SMP NEGERI 3 CONTOH"),
          QStringLiteral("Filter Rombel: Semua Kelas | Dicetak: 2026-12-16 09:30:05"), QStringLiteral("Hal 1/1"),
          QStringLiteral("Tanpa Rombel"), QStringLiteral("Non-Aktif"), QStringLiteral("Aktif"),
          QStringLiteral("Nama Siswa"), QStringLiteral("L/P")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n in: " << text.toStdString();
    // Spaces turn into underscores while the name keeps its case, unlike the page heading, which
    // is in capitals.
    EXPECT_EQ(DirectPrintService::studentListJobName(sampleSchool()), QStringLiteral("Daftar_Siswa_SMP_Negeri_3_Contoh.pdf"));
}

TEST_F(DirectPrintTest, LongListsRepeatTheHeaderOnEveryPage)
{
    QList<StudentModel> students;
    // Students with nothing but a name must still each get a row.
    for (int i = 0; i < 120; ++i) {
        StudentModel s;
        s.name = QStringLiteral("Siswa Nomor %1").arg(i + 1);
        students << s;
    }
    PdfCheck pdf(DirectPrintService::buildStudentList(QStringLiteral("7A"), sampleSchool(), students, Clock::now()).bytes);
    // At least three pages, so the loop also covers a middle page, neither first nor last. The
    // exact number is left open.
    ASSERT_GE(pdf.pages(), 3);
    for (int p = 0; p < pdf.pages(); ++p) {
        // The total stands on the first page already, so it has to be known before that page's
        // text is final.
        EXPECT_TRUE(pdf.text(p).contains(QStringLiteral("Hal %1/%2").arg(p + 1).arg(pdf.pages())));
        EXPECT_TRUE(pdf.text(p).contains(QStringLiteral("Nama Siswa")));
    }
    // The last student must survive all the page breaks.
    EXPECT_TRUE(pdf.allText().contains(QStringLiteral("Siswa Nomor 120")));
}
