/*
 * Runs SyncEngine::pullHtmlTemplates() against a test server and temporary folders, and checks
 * which source ends up in the templates table. The candidates are the server's list, a manifest in
 * the resource folder, manifests in two program folders, and the shipped templates. The tests vary
 * how many entries each source offers, with 30 as the size that settles the choice, then compare
 * the returned count with the stored rows. The folder locations are shared state outside the
 * fixture, so they are set before each test and reset after it.
 */
#include <gtest/gtest.h>

#include "core/support/resource_paths.h"
#include "core/sync/sync_engine.h"
#include "support/await.h"
#include "support/sync_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace velto;
using velto::test::await;

namespace {

// Writes a manifest with `count` entries (and their bodies) into `folder`.
void writeManifest(const QString &folder, int count, const QString &prefix)
{
    // QFile does not create missing folders, so the path has to exist before the first body is
    // opened.
    QDir().mkpath(folder);
    // With a count of 0 the loop is skipped and the manifest is still valid JSON holding an empty
    // list, which is different from having no manifest.
    QJsonArray entries;
    for (int i = 1; i <= count; ++i) {
        const QString file = QStringLiteral("%1_%2.html").arg(prefix).arg(i);
        // Each body file is closed, and so flushed, when it goes out of scope at the end of the
        // iteration; the manifest is closed the same way on return. A pull started afterwards
        // therefore reads complete files.
        QFile body(QDir(folder).filePath(file));
        EXPECT_TRUE(body.open(QIODevice::WriteOnly));
        // For prefix "manifest" and entry 7 this writes "<p>manifest nomor 7 untuk
        // {{nama_siswa}}</p>", the exact text one of the tests expects back.
        body.write(QStringLiteral("<p>%1 nomor %2 untuk {{nama_siswa}}</p>").arg(prefix).arg(i).toUtf8());
        entries.append(QJsonObject{{"file", file},
                                   {"title", QStringLiteral("%1 %2").arg(prefix).arg(i)},
                                   {"category", "Surat Siswa"},
                                   {"placeholders", QJsonArray{"nama_siswa"}}});
    }
    QFile manifest(QDir(folder).filePath("template-manifest.json"));
    EXPECT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(QJsonDocument(QJsonObject{{"templates", entries}}).toJson());
}

// Ids start at 501, and id equals server_id, so a test can look a row up by one and check the
// other.
QJsonArray serverTemplates(int count)
{
    QJsonArray templates;
    for (int i = 1; i <= count; ++i)
        templates.append(QJsonObject{{"id", 500 + i},
                                     {"server_id", 500 + i},
                                     {"name", QStringLiteral("Server %1").arg(i)},
                                     {"file", QStringLiteral("server_%1.html").arg(i)},
                                     {"format", "html"},
                                     {"category", "Surat Dinas"},
                                     {"content", "<p>{{nama_sekolah}}</p>"}});
    return templates;
}

class TemplatePullTest : public velto::test::SyncServerTest
{
protected:
    void SetUp() override
    {
        SyncServerTest::SetUp();
        resourceDir = QDir(tmp.path()).filePath("resources");
        programDir = QDir(tmp.path()).filePath("program");
        QDir().mkpath(resourceDir);
        QDir().mkpath(programDir);
        // This override outlives the fixture object, which is why TearDown has to undo it. The
        // temporary folder itself is deleted only when the fixture is destroyed, after TearDown,
        // so the override never points at a removed folder.
        resources::setFoldersForTests(resourceDir, programDir);
    }
    void TearDown() override
    {
        resources::setFoldersForTests({}, {});
        SyncServerTest::TearDown();
    }
    QString resourceTemplates() const { return QDir(resourceDir).filePath("templates/surat_html"); }
    QString firstProgramFolder() const { return QDir(programDir).filePath("data/assets/templates/surat_html"); }
    QString secondProgramFolder() const { return QDir(programDir).filePath("templates/surat_html"); }
    QStringList htmlNames()
    {
        QStringList names;
        for (const Row &row : rows("templates", "format = 'html'"))
            names.append(row.value("name").toString());
        return names;
    }

    QTemporaryDir tmp;
    QString resourceDir;
    QString programDir;
};

// All three sources compete here: 40 server templates, a full manifest of 30, and an old local
// row. Only the server's 40 may remain, so the pull replaces existing html rows instead of adding
// to them.
TEST_F(TemplatePullTest, ServerWithThirtyOrMoreIsTakenAlone)
{
    server.setRecords("templates", serverTemplates(40));
    writeManifest(resourceTemplates(), 30, "manifest");
    insertRow("templates", Row{{"name", "Lama"}, {"format", "html"}});

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 40);
    const QStringList names = htmlNames();
    EXPECT_EQ(names.size(), 40);
    EXPECT_FALSE(names.contains("Lama"));
    EXPECT_FALSE(names.contains("manifest 1"));
    const Row first = rows("templates", "server_id = ?", {501}).value(0);
    EXPECT_EQ(first.value("id").toLongLong(), 501);
    const auto request = server.lastRequest();
    // Stops the test before the dereferences below if no request was recorded.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->query.value("format"), "html");
    EXPECT_EQ(request->query.value("include_content"), "true");
}

// Ten server templates are too few to be taken alone, so the 30 manifest entries replace them
// entirely; the result is 30, not a merged 40.
TEST_F(TemplatePullTest, ResourceManifestReplacesAShortServerList)
{
    server.setRecords("templates", serverTemplates(10));
    writeManifest(resourceTemplates(), 30, "manifest");

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 30);
    const QStringList names = htmlNames();
    EXPECT_EQ(names.size(), 30);
    EXPECT_FALSE(names.contains("Server 1"));
    const Row row = rows("templates", "name = ?", {"manifest 7"}).value(0);
    EXPECT_EQ(row.value("content").toString(), "<p>manifest nomor 7 untuk {{nama_siswa}}</p>");
    EXPECT_EQ(row.value("category").toString(), "Surat Siswa");
    // The row comes from the manifest, which carries no server id, so the column has to stay null.
    EXPECT_TRUE(row.value("server_id").isNull());
}

TEST_F(TemplatePullTest, ShortServerListStaysWithoutLocalManifests)
{
    server.setRecords("templates", serverTemplates(10));
    writeManifest(resourceTemplates(), 0, "kosong"); // an empty manifest changes nothing

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 10);
    EXPECT_EQ(htmlNames().size(), 10);
}

// Unlike the resource manifest, a program folder's manifest replaces the current candidate even
// when it is empty. The 5 entries of the first folder give way to the 0 of the second, the pull
// returns 0, and with nothing to write the old row is left in place.
TEST_F(TemplatePullTest, FolderManifestsReplaceEachOtherEvenWhenEmpty)
{
    server.stop();
    insertRow("templates", Row{{"name", "Lama"}, {"format", "html"}});
    writeManifest(firstProgramFolder(), 5, "pertama");
    writeManifest(secondProgramFolder(), 0, "kedua");

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 0);
    EXPECT_EQ(htmlNames(), QStringList{"Lama"});
}

// The first folder reaches 30, so the second is not consulted; otherwise its 3 entries would have
// replaced them.
TEST_F(TemplatePullTest, FolderManifestWithThirtyEndsTheSearch)
{
    writeManifest(firstProgramFolder(), 30, "pertama");
    writeManifest(secondProgramFolder(), 3, "kedua");

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 30);
    EXPECT_TRUE(htmlNames().contains("pertama 30"));
}

// The truncated manifest does not discard the 4 server templates, and it also ends the search: the
// second folder's 2 valid entries would otherwise have taken over.
TEST_F(TemplatePullTest, BrokenFolderManifestKeepsTheEarlierCandidate)
{
    server.setRecords("templates", serverTemplates(4));
    QDir().mkpath(firstProgramFolder());
    QFile broken(QDir(firstProgramFolder()).filePath("template-manifest.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"templates\": [");
    // Closing flushes the text, so the pull sees the truncated JSON and not an empty file.
    broken.close();
    writeManifest(secondProgramFolder(), 2, "kedua");

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 4);
    EXPECT_TRUE(htmlNames().contains("Server 1"));
}

// An entry that names only a file still becomes a row. Its name, title and category fall back to
// defaults, and a body file that does not exist gives empty content without dropping the entry
// from the count.
TEST_F(TemplatePullTest, EntryDefaultsAndMissingBodies)
{
    QDir().mkpath(resourceTemplates());
    QFile manifest(QDir(resourceTemplates()).filePath("template-manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"templates": [{"file": "tidak_ada.html"}, {"file": "../../rahasia.txt", "title": "Luar"}]})");
    manifest.close();
    QFile outside(QDir(tmp.path()).filePath("rahasia.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("bukan template");
    outside.close();

    EXPECT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 2);
    const Rows written = rows("templates");
    // The checks below index the rows directly, so a wrong count has to end the test here.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].value("name").toString(), "Template Surat");
    EXPECT_EQ(written[0].value("title").toString(), "Template Surat");
    EXPECT_EQ(written[0].value("category").toString(), "A. Surat Dinas");
    EXPECT_EQ(written[0].value("content").toString(), "");
    // A body is read only from the manifest's own folder.
    EXPECT_EQ(written[1].value("content").toString(), "");
}

TEST_F(TemplatePullTest, OtherFormatsStayAndOverlappingPullsLeaveNoDuplicates)
{
    resources::setFoldersForTests({}, programDir); // the shipped templates
    insertRow("templates", Row{{"name", "Surat Word"}, {"format", "docx"}, {"file", "a.docx"}});

    // Both pulls are started before either is awaited, so they can overlap. Each reports 11, yet
    // the table must hold 11 html rows and not 22, and the docx row must survive both
    // replacements.
    auto first = SyncEngine::instance().pullHtmlTemplates();
    auto second = SyncEngine::instance().pullHtmlTemplates();
    const int a = await(std::move(first));
    const int b = await(std::move(second));
    // This is the number of shipped templates; adding or removing one means updating the figure
    // here and in the next test.
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 11);
    EXPECT_EQ(countRows("templates", "format = 'html'"), 11);
    EXPECT_EQ(countRows("templates", "format = 'docx'"), 1);
}

TEST_F(TemplatePullTest, ShippedTemplatesCarryTheirBodiesAndPlaceholders)
{
    resources::setFoldersForTests({}, programDir);
    server.stop();
    ASSERT_EQ(await(SyncEngine::instance().pullHtmlTemplates()), 11);
    for (const Row &row : rows("templates")) {
        const QString content = row.value("content").toString();
        EXPECT_TRUE(content.startsWith("<!DOCTYPE html>")) << row.value("name").toString().toStdString();
        EXPECT_TRUE(content.contains("{{nama_sekolah}}"));
        // The placeholders column holds a JSON array as text, so it is parsed before its names are
        // compared.
        const QJsonArray placeholders =
            QJsonDocument::fromJson(row.value("placeholders").toString().toUtf8()).array();
        EXPECT_TRUE(placeholders.contains(QJsonValue("nama_kepsek")));
        // Each listed name must occur in the body in double braces. The reverse is not checked: a
        // placeholder used in the body but absent from the list passes unnoticed.
        for (const QJsonValue &name : placeholders)
            EXPECT_TRUE(content.contains("{{" + name.toString() + "}}")) << name.toString().toStdString();
    }
    EXPECT_EQ(rows("templates", "title = ?", {"Surat Keterangan Aktif Siswa"}).size(), 1);
}

} // namespace
