/*
 * Runs student exports end to end against a scripted server, a temporary profile folder and a
 * fixed clock, then reads back the files they leave. An export asks the server for a spreadsheet
 * or PDF; when the reply cannot be used, a CSV or HTML file is built from the local students table
 * instead. The fixture seeds that table, so the expected local rows depend on its four students
 * plus whatever a test inserts. Tests script or stop the server before they call the export, and
 * then check the outcome, the file name, the folder and the content. The CSV writer is also
 * compared directly with the plain field quoting.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/support/csv_text.h"
#include "services/student_export.h"
#include "support/await.h"
#include "support/server_scope.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QDir>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>

using namespace velto;
using velto::test::await;
using velto::test::FakeReply;

namespace {

// Shared set-up for the export tests. The profile is declared before the environment override, so
// the override is destroyed first and the folder it names is removed last.
class StudentExportTest : public test::ServerScope
{
protected:
    // The home folder and the clock are set before the base class starts, so whatever it brings up
    // already sees both. A fatal failure there ends the set-up before the database is touched.
    void SetUp() override
    {
        ASSERT_TRUE(profile.isValid());
        home.emplace("USERPROFILE", profile.path().toUtf8());
        // File names and the printed date come from this moment: 09:05:07 on 16 December 2026
        // gives the ending 2026-12-16_090507.
        Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 5, 7)));
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
        db = await(LocalDatabase::database());
        const auto add = [this](Row row) { await(db->insert(QStringLiteral("students"), row)); };
        // Quotes in the name test the escaping in CSV and HTML; a NIS that starts with an equals
        // sign tests the guard against spreadsheet formulas.
        add({{"name", "Budi \"Bebek\" Santoso"}, {"nis", "=1+2"}, {"gender", "L"}, {"class_name", "Kelas 7 A"},
             {"parent_name", "Pak Budi"}, {"parent_phone", "0812"}});
        // Differs from the first student in the letter case of the class and in the spelling of
        // the gender, and is an alumna, yet must still be exported with class 7 A.
        add({{"name", "<b>Ani</b>"}, {"nis", "2602"}, {"gender", "female"}, {"class_name", "kelas 7 a"}, {"is_alumni", 1}});
        add({{"name", "Cici Tidak Aktif"}, {"gender", "P"}, {"class_name", "Kelas 7 A"}, {"is_active", 0}});
        // The only seeded student of another class: absent when 7 A is chosen, present when all
        // classes are.
        add({{"name", "Dodi"}, {"gender", "L"}, {"class_name", "Kelas 8 B"}});
    }
    void TearDown() override
    {
        ServerScope::TearDown();
        Clock::resetForTests();
    }

    // Takes the local id and the server's id apart, because only the latter may go into a request;
    // nullopt stands for a class the server has not been told of.
    ClassModel schoolClass(qint64 id, std::optional<qint64> serverId, const QString &name)
    {
        ClassModel c;
        c.id = id;
        c.serverId = serverId;
        c.name = name;
        return c;
    }

    // Waits for the export to finish, so the file can be read as soon as this returns. The
    // defaults mean no gender filter, no search and no known classes.
    ExportResult run(QString format, QString classFilter, QString gender = QStringLiteral("Semua Gender"),
                               QString search = {}, QList<ClassModel> classes = {})
    {
        student_export::Request request{std::move(format), std::move(classFilter), std::move(gender), std::move(search)};
        return await(student_export::exportStudents(request, classes));
    }

    // A file that cannot be opened reads as empty, so a missing export fails the content checks
    // that follow.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir profile;
    std::optional<test::ScopedEnv> home;
    Database *db = nullptr;
};

// The values chosen on screen must be translated for the server: the class name into its server
// id, the gender label into an English word, and the search text trimmed.
TEST_F(StudentExportTest, ServerFileWithTheFiltersAsQuery)
{
    const QList<ClassModel> classes = {schoolClass(7, 70, QStringLiteral("Kelas 7 A"))};
    const auto result = run("Excel", "Kelas 7 A", "Perempuan", "  ani ", classes);
    ASSERT_TRUE(result.outcome.success) << result.outcome.message.toStdString();
    EXPECT_EQ(result.made, ExportMade::serverFile);
    EXPECT_EQ(QFileInfo(result.path).fileName(), "data-siswa-Kelas-7-A-2026-12-16_090507.xlsx");
    EXPECT_EQ(QFileInfo(result.path).absolutePath(), QDir(profile.path()).filePath("Downloads"));
    // An XLSX file is a ZIP archive, and those start with the letters PK.
    EXPECT_TRUE(read(result.path).startsWith("PK"));
    // The local file made meanwhile is dropped, not written.
    waitAnswered("GET", "/students/export/excel");
    EXPECT_EQ(QDir(QFileInfo(result.path).absolutePath()).entryList(QDir::Files),
              QStringList{QFileInfo(result.path).fileName()});
    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/students/export/excel");
    // The server's id 70, not the local id 7.
    EXPECT_EQ(request->query.value("class_id"), "70");
    EXPECT_EQ(request->query.value("gender"), "female");
    // The same trimmed search text is sent under both names, q and search.
    EXPECT_EQ(request->query.value("q"), "ani");
    EXPECT_EQ(request->query.value("search"), "ani");

    // Every class, or a class the server does not know: no class id.
    for (const auto &[filter, known] : {std::pair<QString, QList<ClassModel>>{"Semua Kelas", classes},
                                        {"Kelas 7 A", {schoolClass(1000000001, std::nullopt, "Kelas 7 A")}},
                                        {"Tak Ada", classes}}) {
        // Three ways to end without a class id: all classes chosen, a class without a server id,
        // and a name that is not in the list.
        run("pdf", filter, "Semua Gender", {}, known);
        EXPECT_FALSE(server.lastRequest()->query.contains("class_id")) << filter.toStdString();
        EXPECT_FALSE(server.lastRequest()->query.contains("gender"));
    }
}

TEST_F(StudentExportTest, LocalCsvWhenTheServerCannotDeliver)
{
    // An empty 200 counts as no file, as do errors and silence.
    const FakeReply replies[] = {FakeReply::rawText(200, QByteArray(), "application/octet-stream"),
                                 FakeReply::error(500)};
    for (const FakeReply &reply : replies) {
        // Scripted anew in each round, just before the export that is to receive it.
        server.scriptNext("GET", "/students/export/excel", reply);
        const auto result = run("excel", "Kelas 7 A");
        ASSERT_TRUE(result.outcome.success) << result.outcome.message.toStdString();
        EXPECT_EQ(result.made, ExportMade::localCsv);
        EXPECT_TRUE(result.path.endsWith("data-siswa-Kelas-7-A-2026-12-16_090507.csv"));
        const QByteArray csv = read(result.path);
        // The CSV opens with the three-byte UTF-8 mark, which the comparison below skips. Rows
        // come by name, not by insertion: the name starting with "<" precedes Budi although it was
        // added later. The NIS =1+2 gains an apostrophe so that a spreadsheet shows it as text,
        // while 0812 stays as it is.
        EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
        // Active students of the class in any letter case, alumni included, the inactive left out.
        EXPECT_EQ(QString::fromUtf8(csv.mid(3)),
                  "No,Nama Lengkap,NIS,NISN,Kelas,Jenis Kelamin,Status,Nama Orang Tua,No HP Ortu\n"
                  "\"1\",\"<b>Ani</b>\",\"2602\",\"\",\"kelas 7 a\",\"P\",\"Aktif\",\"\",\"\"\n"
                  "\"2\",\"Budi \"\"Bebek\"\" Santoso\",\"'=1+2\",\"\",\"Kelas 7 A\",\"L\",\"Aktif\",\"Pak Budi\",\"0812\"\n");
    }
}

// A proxy or a signed-out session answers the file request with a page of
// its own: that is no spreadsheet, and the local file is made instead.
TEST_F(StudentExportTest, APageInsteadOfTheFileIsNotTakenForIt)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        bool said; // the clerk is told the server's file was not usable
    };
    // An empty body falls back without a word; a body with the wrong content falls back too, but
    // with a message.
    const Case cases[] = {
        {"HTML page", FakeReply::rawText(200, "<!DOCTYPE html><html><body>Login</body></html>", "text/html"), true},
        {"JSON message", FakeReply::json(200, QJsonObject{{"success", false}, {"message", "Sesi habis"}}), true},
        {"empty body", FakeReply::rawText(200, QByteArray(), "application/octet-stream"), false},
        {"a PDF asked as XLSX", FakeReply::rawText(200, "%PDF-1.4\n%%EOF\n", "application/pdf"), true},
    };
    for (const char *format : {"excel", "pdf"}) {
        for (const Case &c : cases) {
            // A PDF is the right answer to a PDF request, so that case only makes sense for the
            // spreadsheet.
            const bool excel = QLatin1String(format) == QLatin1String("excel");
            if (!excel && QLatin1String(c.name) == QLatin1String("a PDF asked as XLSX"))
                continue;
            SCOPED_TRACE(std::string(format) + ": " + c.name);
            const QString folder = QDir(profile.path()).filePath("Downloads");
            // With the clock fixed, rounds of the same format would reuse one file name. Starting
            // without the folder means that the listing at the end shows this round's output
            // alone, and that the export has to make the folder itself.
            QDir(folder).removeRecursively();
            server.scriptNext("GET", QStringLiteral("/students/export/") + QLatin1String(format), c.reply);
            const auto result = run(format, "Kelas 7 A");
            ASSERT_TRUE(result.outcome.success) << result.outcome.message.toStdString();
            EXPECT_EQ(result.made, excel ? ExportMade::localCsv : ExportMade::localHtml);
            EXPECT_EQ(!result.serverFileProblem.isEmpty(), c.said) << result.serverFileProblem.toStdString();
            if (c.said) {
                // The message names the format that was asked for, not the one that arrived.
                EXPECT_EQ(result.serverFileProblem,
                          QStringLiteral("Berkas dari server tidak dapat dipakai (bukan berkas %1), jadi berkas dibuat "
                                         "dari data di komputer ini.")
                              .arg(excel ? "XLSX" : "PDF"));
            }
            // Only the local file is there: nothing named .xlsx or .pdf holds the page.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(result.path).fileName()});
        }
    }
}

// The father's name fills the parent column only when no parent is stored: Gita has both and keeps
// Bu Gita. A missing gender comes out as L, while "perempuan" and " FEMALE " both become P,
// whatever their case or outer spaces.
TEST_F(StudentExportTest, LocalCsvTakesTheFatherWithoutAParentAndReadsEveryStoredGender)
{
    const auto add = [this](Row row) { await(db->insert(QStringLiteral("students"), row)); };
    add({{"name", QStringLiteral("\u00c9lan \"Z\"")}, {"gender", "perempuan"}, {"class_name", "Kelas 9 C"},
         {"father_name", QStringLiteral("Pak \u00c9lan")}});
    add({{"name", "Gita"}, {"class_name", "Kelas 9 C"}, {"parent_name", "Bu Gita"}, {"father_name", "Pak Gita"},
         {"parent_phone", "=0812"}});
    add({{"name", "Hadi"}, {"gender", " FEMALE "}, {"class_name", "Kelas 9 C"}});
    server.scriptNext("GET", "/students/export/excel", FakeReply::error(500));
    const auto result = run("excel", "Kelas 9 C");
    ASSERT_TRUE(result.outcome.success) << result.outcome.message.toStdString();
    ASSERT_EQ(result.made, ExportMade::localCsv);
    // Section 1 onwards leaves out the header line. Élan comes last although inserted first, since
    // É sorts after the plain letters by its bytes.
    EXPECT_EQ(QString::fromUtf8(read(result.path).mid(3)).section(QLatin1Char('\n'), 1),
              QStringLiteral("\"1\",\"Gita\",\"\",\"\",\"Kelas 9 C\",\"L\",\"Aktif\",\"Bu Gita\",\"'=0812\"\n"
                             "\"2\",\"Hadi\",\"\",\"\",\"Kelas 9 C\",\"P\",\"Aktif\",\"\",\"\"\n"
                             "\"3\",\"\u00c9lan \"\"Z\"\"\",\"\",\"\",\"Kelas 9 C\",\"P\",\"Aktif\",\"Pak \u00c9lan\",\"\"\n"));
}

// The file is written from the stored bytes: text that is no valid UTF-8
// and numbers given to text columns come out as the values read would show.
TEST_F(StudentExportTest, LocalCsvWritesEveryStoredFormAsItsValue)
{
    // The name is given in hex because SQL text held in a QString cannot carry a broken byte. Its
    // last byte, C3, opens a two-byte letter that never ends, so it reads as the replacement
    // character. The parent -7 gets the apostrophe guard, and the gender 2 counts as L.
    await(db->execute(QStringLiteral("INSERT INTO students (name, nis, nisn, gender, class_name, parent_name) "
                                     "VALUES (CAST(X'4275646920C3' AS TEXT), 2603, 1.5, 2, 'Kelas 9 D', -7)")));
    // An explicit NULL parent also falls back to the father, whose quotes are doubled on the way
    // out.
    await(db->execute(QStringLiteral("INSERT INTO students (name, gender, class_name, parent_name, father_name) "
                                     "VALUES ('Eka', 'Perempuan', 'Kelas 9 D', NULL, 'Pak \"Eka\"')")));
    server.scriptNext("GET", "/students/export/excel", FakeReply::error(500));
    const auto result = run("excel", "Kelas 9 D");
    ASSERT_TRUE(result.outcome.success) << result.outcome.message.toStdString();
    ASSERT_EQ(result.made, ExportMade::localCsv);
    EXPECT_EQ(QString::fromUtf8(read(result.path).mid(3)).section(QLatin1Char('\n'), 1),
              QStringLiteral("\"1\",\"Budi \ufffd\",\"2603\",\"1.5\",\"Kelas 9 D\",\"L\",\"Aktif\",\"'-7\",\"\"\n"
                             "\"2\",\"Eka\",\"\",\"\",\"Kelas 9 D\",\"P\",\"Aktif\",\"Pak \"\"Eka\"\"\",\"\"\n"));
}

// The document is written as bytes; every value must come out as the
// plain field quoting writes it, also past the first non-ASCII letter.
TEST(StudentExportCsv, FieldsAsThePlainQuotingWritesThem)
{
    // Covers the empty value, leading characters that may need the formula guard, quotes before
    // and after non-ASCII letters, and a character that takes two UTF-16 units. None holds a line
    // break, since the check below cuts the document at line ends.
    const QString values[] = {QString(),
                              QStringLiteral("-"),
                              QStringLiteral("-5"),
                              QStringLiteral("@ani"),
                              QStringLiteral("\tTab"),
                              QStringLiteral("Siti \"Ani\""),
                              QStringLiteral("Zo\u00eb \"Z\" Ang\u00e9l"),
                              QStringLiteral("=\u00c9 \"x\""),
                              QString::fromUtf8("Putri \xF0\x9F\x98\x80 \"\""),
                              QStringLiteral("\u00e9")};
    for (const QString &value : values) {
        StudentModel s;
        s.name = value;
        s.nis = value;
        s.parentName = value;
        s.gender = QStringLiteral("L");
        const QByteArray csv = student_export::csvDocument({s});
        const QString line = QString::fromUtf8(csv).section(QLatin1Char('\n'), 1, 1);
        // The expected text comes from the shared quoting function, so this test holds the two
        // writers equal and does not fix the quoting rules themselves.
        const QString f = csv_text::field(value);
        // Nine columns in header order; NISN, class and phone are unset and must still appear as
        // quoted empty fields.
        EXPECT_EQ(line, QStringList({QStringLiteral("\"1\""), f, f, QStringLiteral("\"\""), QStringLiteral("\"\""),
                                     QStringLiteral("\"L\""), QStringLiteral("\"Aktif\""), f, QStringLiteral("\"\"")})
                            .join(QLatin1Char(',')))
            << value.toStdString();
    }
}

TEST_F(StudentExportTest, LocalHtmlEscapesEveryValue)
{
    // With the server stopped the request gets no answer at all, and the export must still succeed
    // from local data.
    server.stop();
    const auto result = run("pdf", "Semua Kelas", "Laki-laki");
    ASSERT_TRUE(result.outcome.success) << result.outcome.message.toStdString();
    EXPECT_EQ(result.made, ExportMade::localHtml);
    EXPECT_TRUE(result.path.endsWith("data-siswa-Semua-Kelas-2026-12-16_090507.html"));
    const QString html = QString::fromUtf8(read(result.path));
    // The title uses the label made for file names, with dashes, while the heading shows the
    // filter as it was chosen.
    EXPECT_TRUE(html.contains("<title>Data Siswa - Semua-Kelas</title>"));
    EXPECT_TRUE(html.contains("Rombel: Semua Kelas | Dicetak pada: 16 Desember 2026 09:05"));
    // The month must be the Indonesian Desember, not the English name.
    EXPECT_FALSE(html.contains("December"));
    EXPECT_TRUE(html.contains("<b>Budi &quot;Bebek&quot; Santoso</b>"));
    EXPECT_TRUE(html.contains("<b>Dodi</b>"));
    EXPECT_FALSE(html.contains("Ani")); // female
    EXPECT_TRUE(html.contains("Cetak / Simpan PDF"));

    // No student is in this class, yet a document is still made, and the filter text is escaped in
    // its heading.
    const auto marked = run("pdf", "<script>");
    ASSERT_TRUE(marked.outcome.success);
    EXPECT_TRUE(QString::fromUtf8(read(marked.path)).contains("Rombel: &lt;script&gt;"));
}

TEST_F(StudentExportTest, FileNamesFromClassNamesStayInTheFolder)
{
    // Each unsuitable character becomes one dash, so "C:\" turns into "C--". A dot is replaced at
    // the start but kept further in: "../../etc/X" gives "-.-..-etc-X".
    const std::pair<const char *, const char *> cases[] = {
        {"Semua Kelas", "Semua-Kelas"},
        {"Kelas 7 A", "Kelas-7-A"},
        {"../../etc/X", "-.-..-etc-X"},
        {"C:\\Windows", "C--Windows"},
        {"a*b?c\"d<e>f|g", "a-b-c-d-e-f-g"},
        // Bidirectional controls would show "7A\u202Efdp.exe" as "7Aexe.pdf".
        {"7A\u202Efdp.exe", "7A-fdp.exe"},
        {"\u2066IX\u2069 \u200EB\u200F", "-IX---B-"},
    };
    for (const auto &[filter, label] : cases)
        EXPECT_EQ(student_export::classChoice(QString::fromUtf8(filter), {}).label, QString::fromUtf8(label)) << filter;

    server.stop();
    // The same rule through a whole export: the path must still end directly in Downloads.
    const auto result = run("excel", "../../x");
    ASSERT_TRUE(result.outcome.success);
    EXPECT_EQ(QFileInfo(result.path).absolutePath(), QDir(profile.path()).filePath("Downloads"));
}

TEST_F(StudentExportTest, AFolderThatCannotBeMadeIsAFailure)
{
    // A plain file already holds the folder's name, so the folder cannot be created and no export
    // can be stored; the user must get a message with the failure.
    QFile blocker(QDir(profile.path()).filePath("Downloads"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const auto result = run("excel", "Semua Kelas");
    EXPECT_FALSE(result.outcome.success);
    EXPECT_FALSE(result.outcome.message.isEmpty());
}

} // namespace
