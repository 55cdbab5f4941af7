/*
 * Runs the sync engine's pulls against a scripted server, then reads the local tables to see what
 * each pull wrote, kept or removed. Local rows are put in with insertRow before the pull, while
 * setRecords, setHandler or script decides what the server answers. Return values are checked
 * together with the rows, because a count of 0 can mean an empty list as well as a failed pull.
 * Where the reason for a failure matters, the test goes through runFullSync, whose result carries
 * a message.
 */
#include <gtest/gtest.h>

#include "core/support/clock.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_json.h"
#include "core/network/api_client.h"
#include "support/await.h"
#include "support/sync_fixtures.h"

#include <QJsonDocument>

using namespace velto;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::localStudent;
using velto::test::serverStudent;

namespace {

class RegisterPullTest : public velto::test::SyncServerTest
{
};

TEST_F(RegisterPullTest, ThreePagesReplaceSyncedRowsOnceAndKeepLocalWork)
{
    // 2500 items at 1000 a page make two full pages and one of 500, hence the three requests
    // expected below.
    QJsonArray students;
    for (int i = 1; i <= 2500; ++i)
        students.append(serverStudent(i, QStringLiteral("Siswa %1").arg(i)));
    server.setRecords("students", students);
    insertRow("students", localStudent("Lama Tersinkron", 9001, "synced"));
    insertRow("students", localStudent("Baru Lokal"));                 // never acknowledged
    insertRow("students", localStudent("Diubah Lokal", 7, "pending")); // local change of server item 7

    // 2500 items arrive, but item 7 has a pending local change and is not overwritten, so 2499 are
    // counted as written.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 2499);

    const auto gets = server.requests("GET", "/students");
    ASSERT_EQ(gets.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gets[i].query.value("page"), QString::number(i + 1));
        EXPECT_EQ(gets[i].query.value("per_page"), "1000");
        EXPECT_EQ(gets[i].query.value("all"), "1");
    }
    // 2499 written rows, plus the pending row of item 7, plus the local row without a server id,
    // make 2501. The synced row 9001 is missing from the server's list and is removed.
    EXPECT_EQ(countRows("students"), 2501);
    EXPECT_EQ(countRows("students", "server_id = 9001"), 0);
    EXPECT_EQ(countRows("students", "name = 'Baru Lokal' AND server_id IS NULL"), 1);
    // Exactly one row may carry server id 7: the pull must neither overwrite the local edit nor
    // add the server's version beside it.
    const Rows seven = rows("students", "server_id = 7");
    ASSERT_EQ(seven.size(), 1);
    EXPECT_EQ(seven[0].value("name").toString(), "Diubah Lokal");
    EXPECT_EQ(seven[0].value("sync_status").toString(), "pending");
    EXPECT_EQ(countRows("students", "server_id = 2500 AND sync_status = 'synced'"), 1);
}

TEST_F(RegisterPullTest, UnconvertibleItemsAreSkippedAndTheRestLand)
{
    // Still an object with the other student fields, so only the text in place of a numeric id
    // makes it unusable.
    QJsonObject badId = serverStudent(2, "Id Teks");
    badId.insert("id", "dua");
    QJsonObject badUser = QJsonObject{{"id", 3}, {"name", "Pegawai"}, {"user", "bukan objek"}};
    server.setRecords("students", QJsonArray{serverStudent(1, "Ani"), badId, QJsonValue("teks"), serverStudent(4, "Budi")});
    server.setRecords("employees", QJsonArray{velto::test::serverEmployee(1, "Bu Sri"), badUser});

    // Four items are sent; the one with a text id and the bare string drop out, which leaves 1 and
    // 4.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 2);
    EXPECT_EQ(countRows("students"), 2);
    EXPECT_EQ(await(SyncEngine::instance().pullEmployees()), 1);
    EXPECT_EQ(countRows("employees", "name = 'Bu Sri'"), 1);
}

// A list of which no item could be read is not an empty register: the run
// fails and names the register, and the local rows stay.
TEST_F(RegisterPullTest, AListWithNoReadableItemFailsTheRunNamingItsRegister)
{
    // The collection is the server's name for the register and the table is the local one; they
    // differ for classes, which land in academic_classes. The named text is the part of the
    // message that must identify the register.
    struct Case
    {
        const char *collection;
        QJsonArray items;
        const char *table;
        QString named;
    };
    QJsonObject textId = serverStudent(2, "Id Teks");
    textId.insert("id", "dua");
    // The number at the end of each text is the length of the list sent, so items that are not
    // even objects, such as 42 or null, count too.
    const Case cases[] = {
        {"students", QJsonArray{textId, QJsonValue("teks"), QJsonObject{{"name", "Tanpa id"}}}, "students", "data siswa: tidak satu pun dari 3"},
        {"employees", QJsonArray{QJsonObject{{"id", 3}, {"name", "Pegawai"}, {"user", "bukan objek"}}}, "employees", "data pegawai: tidak satu pun dari 1"},
        {"classes", QJsonArray{42, QJsonValue::Null}, "academic_classes", "data kelas: tidak satu pun dari 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.collection);
        server.setRecords(c.collection, c.items);
        // Compared with the count after the run, so the check does not depend on what an earlier
        // round left in the table.
        const qint64 before = countRows(c.table);
        const SyncResult result = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(result.success());
        EXPECT_TRUE(result.message().contains(c.named)) << result.message().toStdString();
        EXPECT_EQ(countRows(c.table), before);
        // An empty list is a valid answer, so this register no longer fails and the next round can
        // only fail through its own.
        server.setRecords(c.collection, QJsonArray{});
    }
    // One readable item among bad ones: the pull stands.
    server.setRecords("students", QJsonArray{textId, serverStudent(4, "Budi")});
    // One readable item out of two is enough: the unreadable one is skipped and the pull does not
    // fail.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 1);
}

TEST_F(RegisterPullTest, FailedLaterPageWritesNothing)
{
    QJsonArray students;
    for (int i = 1; i <= 1500; ++i)
        students.append(serverStudent(i, QStringLiteral("Siswa %1").arg(i)));
    server.setRecords("students", students);
    insertRow("students", localStudent("Lama Tersinkron", 9001, "synced"));
    // Page 1 is a good answer that announces a second page, and page 2 fails. A pull that wrote
    // page by page would have stored rows before it met the error.
    server.setHandler("GET", "/students", [students](const velto::test::RecordedRequest &request) {
        if (request.query.value("page") == "2")
            return FakeReply::error(500, "Basis data server penuh");
        return FakeReply::json(200, QJsonObject{{"success", true}, {"data", students}, {"current_page", 1}, {"last_page", 2}});
    });

    // The 0 alone would also fit an empty register. The checks below tell the two apart, since the
    // synced row 9001 is still there and nothing came in beside it.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 0);
    // Two requests prove that the pull did go on to page 2, so the failure under test really took
    // place.
    EXPECT_EQ(server.count("GET", "/students"), 2);
    EXPECT_EQ(countRows("students"), 1);
    EXPECT_EQ(countRows("students", "server_id = 9001"), 1);
}

// Later pages are asked for while earlier ones are read; what counts is
// still decided page by page, in order.
TEST_F(RegisterPullTest, PagesCountInTheirOrderWhateverArrivesLater)
{
    // One scripted page. A status other than 200 sends an error, a negative item count sends text
    // where the list belongs, and lastPage is what the page claims as the end of the list.
    struct Answer
    {
        int status = 200;
        int items = 0;
        int lastPage = 0;
    };
    // The position in pages is the page number less one; written is both the pull's return value
    // and the number of rows left in the table.
    struct Case
    {
        const char *name;
        QList<Answer> pages;
        int written;
    };
    // In the first case page 2 is empty, so only the 1000 items of page 1 count, and neither the
    // error on page 3 nor the 5 items of page 4 matters. In the second, page 1 claims two pages
    // but page 2 claims three, so page 3 is read as well: 1000 + 1000 + 7 = 2007.
    const QList<Case> cases = {
        {"an empty page ends the list; a failure after it counts for nothing", {{200, 1000, 4}, {200, 0, 4}, {500}, {200, 5, 4}}, 1000},
        {"a later page that names more pages is followed", {{200, 1000, 2}, {200, 1000, 3}, {200, 7, 3}}, 2007},
        {"a failure before the end writes nothing", {{200, 1000, 3}, {200, 1000, 3}, {500}}, 0},
        {"a page that is no list fails the pull", {{200, 1000, 2}, {200, -1, 2}}, 0},
    };
    // Shared with the handler, which is set once and reads the list anew at each request.
    // Assigning a new list in the loop below is therefore enough to switch cases.
    auto current = std::make_shared<QList<Answer>>();
    server.setHandler("GET", "/students", [current](const velto::test::RecordedRequest &request) {
        const QList<Answer> &pages = *current;
        const int number = request.query.value("page").toInt();
        // A request past the scripted pages gets a valid empty list, so asking ahead is not itself
        // an error. It also keeps the index below in range.
        if (number < 1 || number > pages.size())
            return FakeReply::json(200, QJsonObject{{"success", true}, {"data", QJsonArray()}});
        const Answer &answer = pages[number - 1];
        if (answer.status != 200)
            return FakeReply::error(answer.status, "Gagal");
        // The status is 200 and the body is valid JSON, so only the type of data can tell the pull
        // that this is no list.
        if (answer.items < 0)
            return FakeReply::json(200, QJsonObject{{"success", true}, {"data", "bukan daftar"}});
        QJsonArray items;
        // The page number is part of the id, so pages never share one: item 1 of page 2 is 20001.
        // With at most 1000 items a page the ranges stay apart, and the row count equals the sum
        // of the pages.
        for (int i = 1; i <= answer.items; ++i)
            items.append(serverStudent(number * 10000 + i, QStringLiteral("Siswa %1-%2").arg(number).arg(i)));
        return FakeReply::json(200, QJsonObject{{"success", true}, {"data", items}, {"current_page", number},
                                               {"last_page", answer.lastPage}});
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case so that the row count can be compared with the number written
        // by this pull alone.
        await(db()->execute(QStringLiteral("DELETE FROM students")));
        *current = c.pages;
        EXPECT_EQ(await(SyncEngine::instance().pullStudents()), c.written);
        EXPECT_EQ(countRows("students"), c.written);
    }
}

// The list may come under data, under the register's own key or as a bare array. Paging goes by
// current_page: without it the last_page of 5 is not followed, and a single request is made.
TEST_F(RegisterPullTest, ListShapesAndSinglePageWithoutPaging)
{
    // No current_page: one page only, read from the `students` key.
    server.script("GET", "/students",
                  FakeReply::json(200, QJsonObject{{"students", QJsonArray{serverStudent(1, "A"), serverStudent(2, "B")}},
                                                   {"last_page", 5}}));
    // The whole body is the array here, with no object around it.
    server.script("GET", "/classes", FakeReply::json(200, QJsonArray{velto::test::serverClass(12, "VII A")}));
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 2);
    EXPECT_EQ(server.count("GET", "/students"), 1);

    EXPECT_EQ(await(SyncEngine::instance().pullClasses()), 1);
    const Rows classes = rows("academic_classes");
    ASSERT_EQ(classes.size(), 1);
    // For a class the local id is the server's id, not a number the table hands out.
    EXPECT_EQ(classes[0].value("id").toLongLong(), 12);
    EXPECT_EQ(classes[0].value("server_id").toLongLong(), 12);
}

TEST_F(RegisterPullTest, SubjectsAreReplacedOnlyByANonEmptyList)
{
    // One row came from the server and one was made here; the server id is what tells them apart
    // when the list is replaced.
    insertRow("subjects", Row{{"server_id", 40}, {"name", "Lama dari server"}, {"code", "LM"}});
    insertRow("subjects", Row{{"name", "Muatan Lokal Sendiri"}, {"code", "ML"}});

    server.setRecords("subjects", QJsonArray{});
    // An empty subject list removes nothing, not even the row that came from the server.
    EXPECT_EQ(await(SyncEngine::instance().pullSubjects()), 0);
    EXPECT_EQ(countRows("subjects"), 2);

    server.setRecords("subjects", QJsonArray{QJsonObject{{"id", 41}, {"subject_name", "Matematika"}, {"subject_code", "MTK"}}});
    EXPECT_EQ(await(SyncEngine::instance().pullSubjects()), 1);
    // Only one subject has a server id, so 41 has come in and 40 has gone, while the row without a
    // server id is untouched.
    EXPECT_EQ(countRows("subjects", "server_id IS NOT NULL"), 1);
    EXPECT_EQ(countRows("subjects", "server_id = 41 AND name = 'Matematika'"), 1);
    EXPECT_EQ(countRows("subjects", "name = 'Muatan Lokal Sendiri'"), 1);

    server.setRecords("schedules", QJsonArray{QJsonObject{{"id", 3}, {"day", "Senin"}, {"subject_name", "IPA"}}});
    EXPECT_EQ(await(SyncEngine::instance().pullSchedules()), 1);
    // Read directly after the schedules pull, so the last request is that pull's own.
    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->query.value("all_categories"), "1");
}

TEST_F(RegisterPullTest, SchoolYearsCarryTheirSemesters)
{
    server.setRecords("academic_years",
                      QJsonArray{QJsonObject{{"id", 3},
                                             {"school_id", 9},
                                             {"year_name", "2026/2027"},
                                             {"status", "active"},
                                             {"periods", QJsonArray{QJsonObject{{"id", 31}, {"name", "Ganjil"}, {"semester", 1}, {"is_active", true}},
                                                                    QJsonObject{{"id", 32}, {"name", "Genap"}, {"semester", "2"}}}}},
                                  // A year the server sends without an id: its semester hangs on the new row.
                                  QJsonObject{{"year_name", "2025/2026"}, {"periods", QJsonArray{QJsonObject{{"id", 21}, {"name", "Genap"}}}}}});
    // Counts the years only; the three semesters inside them are not added to the number.
    EXPECT_EQ(await(SyncEngine::instance().pullAcademicYears()), 2);
    const Rows years = rows("academic_years");
    ASSERT_EQ(years.size(), 2);
    const Rows older = rows("school_year_periods", "server_id = 21");
    ASSERT_EQ(older.size(), 1);
    // The semester must point at the local id its year was given on insertion, as the server sent
    // none to use.
    EXPECT_EQ(older[0].value("academic_year_id").toLongLong(), years[1].value("id").toLongLong());
    EXPECT_EQ(years[0].value("id").toLongLong(), 3);
    // Derived from the status text "active", since the year itself carries no is_active field.
    EXPECT_EQ(years[0].value("is_active").toInt(), 1);
    const Rows periods = rows("school_year_periods", "server_id IN (31, 32)");
    ASSERT_EQ(periods.size(), 2);
    for (const Row &period : periods) {
        EXPECT_EQ(period.value("academic_year_id").toLongLong(), 3);
        // The semesters name no school of their own, so the 9 comes from the year that holds them.
        EXPECT_EQ(period.value("school_id").toLongLong(), 9);
    }
    // The server sent this semester as the text "2"; it has to arrive as a number.
    EXPECT_EQ(periods[1].value("semester").toInt(), 2);
    EXPECT_EQ(periods[0].value("is_active").toInt(), 1);
}

// Later records point at local ids (attendance, letters, promotions): a
// pull updates rows in place, adds the new and drops the gone.
TEST_F(RegisterPullTest, LocalIdsStayPutAcrossPulls)
{
    server.setRecords("students", QJsonArray{serverStudent(1, "Ani"), serverStudent(2, "Budi"), serverStudent(3, "Citra")});
    server.setRecords("subjects", QJsonArray{QJsonObject{{"id", 41}, {"subject_name", "Matematika"}},
                                             QJsonObject{{"id", 42}, {"subject_name", "IPA"}}});
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 3);
    EXPECT_EQ(await(SyncEngine::instance().pullSubjects()), 2);
    // Gives -1 when there is no such row or more than one, so a duplicate counts as a failure just
    // like a missing row.
    const auto localId = [this](const char *table, qint64 serverId) {
        const Rows found = rows(table, "server_id = ?", {serverId});
        return found.size() == 1 ? found[0].value("id").toLongLong() : -1;
    };
    const qint64 budi = localId("students", 2);
    const qint64 citra = localId("students", 3);
    const qint64 ipa = localId("subjects", 42);

    // Each round renames student 2, keeps student 3 and brings one new id from 10 to 14, while the
    // new student of the round before is no longer listed. Every pull thus has a row to update,
    // one to add and one to drop.
    for (int run = 0; run < 5; ++run) {
        QJsonObject renamed = serverStudent(2, QStringLiteral("Budi Santoso %1").arg(run));
        server.setRecords("students", QJsonArray{renamed, serverStudent(3, "Citra"), serverStudent(10 + run, "Baru")});
        server.setRecords("subjects", QJsonArray{QJsonObject{{"id", 42}, {"subject_name", "IPA Terpadu"}}});
        EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 3);
        EXPECT_EQ(await(SyncEngine::instance().pullSubjects()), 1);
    }
    EXPECT_EQ(localId("students", 2), budi);
    EXPECT_EQ(localId("students", 3), citra);
    EXPECT_EQ(localId("subjects", 42), ipa);
    // The last round is number 4. Looking the row up by the remembered id also catches the case
    // where localId gave -1 both before and after, which the equality checks above would accept.
    EXPECT_EQ(countRows("students", "id = ? AND name = 'Budi Santoso 4'", {budi}), 1);
    EXPECT_EQ(countRows("subjects", "id = ? AND name = 'IPA Terpadu'", {ipa}), 1);
    // Gone from the server, gone here; one new row per pull, not a renumbered table.
    EXPECT_EQ(countRows("students"), 3);
    EXPECT_EQ(countRows("students", "server_id IN (1, 10, 11, 12, 13)"), 0);
    EXPECT_EQ(countRows("subjects"), 1);
    // Three students at first and one new one in each of five pulls use at most ids 1 to 8.
    // Deleting and inserting all three rows at every pull would need up to 18 ids.
    EXPECT_LE(await(db()->firstIntValue("SELECT MAX(id) FROM students")).value_or(0), 8);
}

// An item the server sends without a change stamp takes the pull's time
// only when something in it changed: a pull that brings the same values
// again rewrites no row and leaves the tables' change stamps alone, so
// the screens reading them need not read them again.
TEST_F(RegisterPullTest, UnchangedItemsWithoutAStampKeepTheirRows)
{
    // Builds the same item for the same arguments, so two pulls can send identical values. Without
    // a stamp the updated_at key is left out altogether rather than sent empty.
    const auto lesson = [](int id, const QString &notes, const QString &stamp = {}) {
        QJsonObject item{{"id", id}, {"class_id", 1}, {"subject_name", "Matematika"}, {"day_of_week", 1 + id % 6},
                         {"start_time", "07:00"}, {"end_time", "07:40"}, {"notes", notes}};
        if (!stamp.isEmpty())
            item.insert("updated_at", stamp);
        return item;
    };
    // The year has no stamp, nor has its semester, and only the semester's name can vary. A change
    // in the child row can so be told from one in its year.
    const auto year = [](const QString &semesterName) {
        return QJsonObject{{"id", 3}, {"year_name", "2026/2027"}, {"status", "active"},
                           {"periods", QJsonArray{QJsonObject{{"id", 31}, {"name", semesterName}, {"semester", 1}}}}};
    };
    // Both counts cover the items received, so they are the same whether or not a row had to be
    // rewritten.
    const auto pull = [this](const QJsonArray &lessons, const QJsonObject &schoolYear) {
        server.setRecords("schedules", lessons);
        server.setRecords("academic_years", QJsonArray{schoolYear});
        EXPECT_EQ(await(SyncEngine::instance().pullSchedules()), lessons.size());
        EXPECT_EQ(await(SyncEngine::instance().pullAcademicYears()), 1);
    };
    const QStringList tables{"schedules", "academic_years", "school_year_periods"};
    // The list follows the order of tables, so index 0 is the schedules table in the last check.
    const auto stamps = [this, &tables] {
        QList<quint64> list;
        for (const QString &table : tables)
            list.append(db()->changeStamp(table));
        return list;
    };
    // Gives empty text when there is not exactly one matching row, which is why the first value
    // read is asserted to be non-empty before others are compared with it.
    const auto changedAt = [this](const QString &table, qint64 serverId) {
        const Rows found = rows(table, "server_id = ?", {serverId});
        return found.size() == 1 ? found[0].value("updated_at").toString() : QString();
    };

    const QString serverStamp = QStringLiteral("2026-12-01T08:00:00.000");
    // With the clock held still, the rows without a server stamp all take the same time in the
    // first pull. One value, first, can therefore stand for lessons, year and semester alike.
    Clock::setForTests(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    pull({lesson(1, "Lab"), lesson(2, "Kelas"), lesson(3, "Aula", serverStamp)}, year("Ganjil"));
    const QString first = changedAt("schedules", 1);
    ASSERT_FALSE(first.isEmpty());
    const QList<quint64> before = stamps();
    // A rewrite now would carry another time.
    Clock::advanceForTests(60'000);

    pull({lesson(1, "Lab"), lesson(2, "Kelas"), lesson(3, "Aula", serverStamp)}, year("Ganjil"));
    // Stronger than comparing updated_at: a rewrite with identical values would leave the columns
    // equal but move a table's change stamp.
    EXPECT_EQ(stamps(), before);
    const QList<std::pair<QString, qint64>> unchanged{
        {"schedules", 1}, {"schedules", 2}, {"academic_years", 3}, {"school_year_periods", 31}};
    for (const auto &[table, id] : unchanged)
        EXPECT_EQ(changedAt(table, id), first) << table.toStdString() << " " << id;
    // This lesson never takes the pull's time, because the server supplies its stamp.
    EXPECT_EQ(changedAt("schedules", 3), serverStamp);

    // A change is written with the time of its pull; the server's own stamp stays the server's.
    pull({lesson(1, "Lab Komputer"), lesson(2, "Kelas"), lesson(3, "Aula Utama", serverStamp)}, year("Gasal"));
    EXPECT_EQ(countRows("schedules", "server_id = 1 AND notes = 'Lab Komputer'"), 1);
    EXPECT_EQ(countRows("schedules", "server_id = 3 AND notes = 'Aula Utama'"), 1);
    EXPECT_EQ(countRows("school_year_periods", "server_id = 31 AND period_name = 'Gasal'"), 1);
    EXPECT_NE(changedAt("schedules", 1), first);
    EXPECT_NE(changedAt("school_year_periods", 31), first);
    EXPECT_EQ(changedAt("schedules", 2), first);
    // Only the semester was renamed, so its year keeps the old time even though both came in one
    // item.
    EXPECT_EQ(changedAt("academic_years", 3), first);
    // The notes of lesson 3 did change, yet its updated_at is what the server sent and not the
    // time of this pull.
    EXPECT_EQ(changedAt("schedules", 3), serverStamp);
    EXPECT_NE(db()->changeStamp("schedules"), before[0]);
}

// A student created here whose answer never arrived is found again by its
// national number (else its school number), not added a second time.
TEST_F(RegisterPullTest, ServerStudentTakesOverTheLocalRowWithItsNumber)
{
    Row created = localStudent("Dewi (diketik di kantor)");
    created.insert("nisn", "0099887766");
    created.insert("nis", "249901");
    created.insert("push_sent_at", "2026-12-01T08:00:05.000000"); // its create went out
    // The local ids are kept so that the checks can follow each row, whatever server id it is
    // given.
    const qint64 pendingId = insertRow("students", created);
    // Has no server id although it is marked synced. Its national number is empty text, so only
    // the school number 249902 can match it.
    Row imported = localStudent("Eko", std::nullopt, "synced");
    imported.insert("nisn", "");
    imported.insert("nis", "249902");
    const qint64 importedId = insertRow("students", imported);
    // Shares its school number with a server student below but has a national number of its own,
    // so it must not be linked.
    Row other = localStudent("Fajar");
    other.insert("nisn", "0011111111");
    other.insert("nis", "249903");
    const qint64 otherId = insertRow("students", other);

    QJsonObject dewi = serverStudent(70, "Dewi Lestari");
    dewi.insert("nisn", "0099887766");
    dewi.insert("nis", "249999"); // the NISN decides
    QJsonObject eko = serverStudent(71, "Eko Prasetyo");
    eko.insert("nisn", QJsonValue::Null);
    eko.insert("nis", "249902");
    QJsonObject stranger = serverStudent(72, "Gita");
    stranger.insert("nis", "249903"); // has its own NISN: no match by NIS
    server.setRecords("students", QJsonArray{dewi, eko, stranger});

    // All three count: Dewi's row is linked to 70, Eko's row is linked and updated, and Gita is
    // inserted as a new row.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 3);
    // Once linked, the pending row waits for its push like any other.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 2);

    // Three local rows and one for Gita. A fifth would mean that a match was missed and a student
    // was added twice.
    EXPECT_EQ(countRows("students"), 4);
    const Rows pending = rows("students", "id = ?", {pendingId});
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].value("server_id").toLongLong(), 70);
    // Its local edits wait for the push.
    EXPECT_EQ(pending[0].value("sync_status").toString(), "pending");
    EXPECT_EQ(pending[0].value("name").toString(), "Dewi (diketik di kantor)");
    // Unlike the pending row, this one was synced and holds no local edits, so it takes the
    // server's name along with the id.
    EXPECT_EQ(countRows("students", "id = ? AND server_id = 71 AND name = 'Eko Prasetyo'", {importedId}), 1);
    EXPECT_EQ(countRows("students", "id = ? AND server_id IS NULL", {otherId}), 1);
    EXPECT_EQ(countRows("students", "server_id = 72"), 1);
}

// Years and semesters the server sends without ids are matched by the year
// and the name, not inserted again at every pull.
TEST_F(RegisterPullTest, SchoolYearsWithoutServerIdsDoNotPileUp)
{
    server.setRecords("academic_years",
                      QJsonArray{QJsonObject{{"year_name", "2025/2026"},
                                             {"periods", QJsonArray{QJsonObject{{"name", "Ganjil"}, {"semester", 1}},
                                                                    QJsonObject{{"name", "Genap"}, {"semester", 2}}}}},
                                 QJsonObject{{"id", 4},
                                             {"year_name", "2026/2027"},
                                             {"periods", QJsonArray{QJsonObject{{"name", "Ganjil"}, {"semester", 1}}}}}});
    // The first run inserts and the next two must find the same rows, so the count of 2 is years
    // handled, not years added.
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(await(SyncEngine::instance().pullAcademicYears()), 2);
    EXPECT_EQ(countRows("academic_years"), 2);
    // Two semesters in the first year and one in the second. "Ganjil" occurs in both, so a name
    // has to be matched within its own year and not across the table.
    EXPECT_EQ(countRows("school_year_periods"), 3);
    EXPECT_EQ(countRows("school_year_periods", "academic_year_id = 4"), 1);

    // The server's later changes land on the same rows.
    server.setRecords("academic_years",
                      QJsonArray{QJsonObject{{"year_name", "2025/2026"},
                                             {"start_date", "2025-07-14"},
                                             {"periods", QJsonArray{QJsonObject{{"name", "Genap"}, {"semester", 2}, {"is_active", true}}}}}});
    EXPECT_EQ(await(SyncEngine::instance().pullAcademicYears()), 1);
    // The second answer leaves out 2026/2027, and the semester Ganjil of 2025/2026 as well. Both
    // stay: what is missing from this list is not deleted, unlike students gone from the server.
    EXPECT_EQ(countRows("academic_years"), 2);
    EXPECT_EQ(countRows("academic_years", "name = '2025/2026' AND start_date = '2025-07-14'"), 1);
    EXPECT_EQ(countRows("school_year_periods"), 3);
    EXPECT_EQ(countRows("school_year_periods", "period_name = 'Genap' AND is_active = 1"), 1);
}

TEST_F(RegisterPullTest, SettingsReplaceTheOneProfileRow)
{
    // The profile has id 0, so a pull that always wrote row 1 would leave two profiles behind.
    insertRow("school_profiles", Row{{"id", 0}, {"name", "Dari Tarik Surat"}});
    server.setSchool(QJsonObject{{"id", 55}, {"school_name", "SMP Negeri 1 Imogiri"}, {"phone", "0274-111"}});
    server.setSettings(QJsonObject{{"phone", "0274-999"}, {"headmaster_name", "Drs. Parjiyo"}});

    EXPECT_TRUE(await(SyncEngine::instance().pullSchoolSettings()));
    const Rows profiles = rows("school_profiles");
    ASSERT_EQ(profiles.size(), 1);
    // The existing row keeps its id; the server's school id 55 does not replace it.
    EXPECT_EQ(profiles[0].value("id").toLongLong(), 0);
    EXPECT_EQ(profiles[0].value("name").toString(), "SMP Negeri 1 Imogiri");
    // Both answers give a phone and the school's wins over the one in the settings. The settings
    // supply what the school lacks, here the headmaster's name.
    EXPECT_EQ(profiles[0].value("phone").toString(), "0274-111");
    EXPECT_EQ(profiles[0].value("principal_name").toString(), "Drs. Parjiyo");
}

TEST_F(RegisterPullTest, SettingsWithoutAProfileWriteRowOne)
{
    server.setSchool(QJsonObject{{"name", "SD Negeri Jetis"}});
    EXPECT_TRUE(await(SyncEngine::instance().pullSchoolSettings()));
    const Rows profiles = rows("school_profiles");
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles[0].value("id").toLongLong(), 1);
    // The answer says nothing about the level, so this is the value written when none is given.
    EXPECT_EQ(profiles[0].value("level").toString(), "SMP/MTs");
}

// A list answer past the client's limit or cut short on the way is no list:
// the pull fails with the reason, and no local row goes.
TEST_F(RegisterPullTest, ACappedOrCutListDeletesNothingAndFailsTheRun)
{
    ApiTimeouts limits;
    // 65536 bytes. The long names matter: 600 items pass the limit only if they average more than
    // about 109 bytes each.
    limits.answerLimitBytes = 64 * 1024;
    ApiClient::instance().setTimeouts(limits);
    ApiClient::instance().resetClient();
    QJsonArray students;
    for (int i = 1; i <= 600; ++i)
        students.append(serverStudent(i, QStringLiteral("Siswa dengan nama panjang nomor %1").arg(i)));
    // The register the server holds fits the limit; 600 of them do not.
    server.setRecords("students", QJsonArray{serverStudent(1, "Ani"), serverStudent(2, "Budi")});
    // One row the server is meant to know and one it has never seen. A failed pull must spare
    // both, though only the first would be dropped by a valid list that lacks it.
    insertRow("students", localStudent("Tersinkron", 9001, "synced"));
    insertRow("students", localStudent("Belum Terkirim"));
    // A value far past what a field may hold would go in with its item.
    QJsonObject huge = serverStudent(5, QString(sync_json::kFieldLimitChars + 1, QLatin1Char('x')));

    // The reason is a fragment of the message the full run must show, so the two kinds of failure
    // stay distinguishable for the user.
    struct Case
    {
        const char *what;
        FakeReply reply;
        const char *reason;
    };
    const Case cases[] = {
        {"over the limit", FakeReply::json(200, QJsonObject{{"data", students}}), "terlalu besar"},
        {"cut short", FakeReply::cutShort(200), "terputus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the answer of the previous case, so that only this one is served.
        server.clearScripts();
        server.script("GET", "/students", c.reply);
        EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 0);
        EXPECT_EQ(countRows("students"), 2);
        EXPECT_EQ(countRows("students", "server_id = 9001"), 1);
        // The pull above reports a failure only as 0 rows; the full run is where its reason
        // becomes visible. It meets the same scripted answer, so the message must name that cause.
        const SyncResult run = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(run.success());
        EXPECT_TRUE(run.message().startsWith("Gagal sinkronisasi: ")) << run.message().toStdString();
        EXPECT_TRUE(run.message().contains(QString::fromUtf8(c.reason))) << run.message().toStdString();
        EXPECT_EQ(countRows("students", "name IN ('Tersinkron', 'Belum Terkirim')"), 2);
    }

    // Within the limits, an item with an absurd field is left out alone.
    server.clearScripts();
    // Default limits again, so that the oversized item arrives whole and is judged by its field
    // length, not by the size of the answer.
    ApiClient::instance().setTimeouts({});
    ApiClient::instance().resetClient();
    server.setRecords("students", QJsonArray{serverStudent(4, "Ani"), huge});
    // The name of student 5 is one character over the field limit. That costs this item its place
    // but not student 4, who came in the same list.
    EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 1);
    EXPECT_EQ(countRows("students", "server_id = 4"), 1);
    EXPECT_EQ(countRows("students", "server_id = 5"), 0);
}

// Answers a pull cannot use: each fails the pull and leaves the tables alone.
TEST_F(RegisterPullTest, BadAnswersChangeNoLocalData)
{
    insertRow("students", localStudent("Tetap", 9001, "synced"));
    insertRow("school_profiles", Row{{"id", 1}, {"name", "Profil Lama"}});
    struct Case { const char *what; FakeReply reply; bool badSchool; };
    // Each reply is sent to both pulls. The array of numbers holds no object that could be a
    // student and is no settings object either, and the last two are valid JSON that lacks only
    // the school or its name.
    const Case cases[] = {
        {"malformed JSON", FakeReply::rawText(200, "{\"data\": [", "application/json"), true},
        {"HTML page", FakeReply::rawText(200, "<html><body>Bad Gateway</body></html>", "text/html"), true},
        {"HTML error page", FakeReply::rawText(502, "<html><body>Bad Gateway</body></html>", "text/html"), true},
        {"list where an object is expected", FakeReply::json(200, QJsonArray{1, 2}), true},
        // An answer that names no school would put placeholders over the profile.
        {"wrong type of data", FakeReply::json(200, QJsonObject{{"data", "semua siswa"}}), true},
        {"settings without a school", FakeReply::json(200, QJsonObject{{"success", true}, {"settings", QJsonObject{{"phone", "0274"}}}}), true},
        {"school without a name", FakeReply::json(200, QJsonObject{{"school", QJsonObject{{"id", 1}, {"phone", "0274"}}}}), true},
    };
    for (const Case &c : cases) {
        server.clearScripts();
        // Both paths get the same reply, so one table of cases covers the list pull and the
        // settings pull.
        server.script("GET", "/students", c.reply);
        server.script("GET", "/settings", c.reply);
        EXPECT_EQ(await(SyncEngine::instance().pullStudents()), 0) << c.what;
        EXPECT_EQ(countRows("students", "name = 'Tetap'"), 1) << c.what;
        if (!c.badSchool)
            continue;
        // The settings pull reports failure by its return value, and the profile must still be the
        // old one and the only one.
        EXPECT_FALSE(await(SyncEngine::instance().pullSchoolSettings())) << c.what;
        const Rows profiles = rows("school_profiles");
        ASSERT_EQ(profiles.size(), 1) << c.what;
        EXPECT_EQ(profiles[0].value("name").toString(), "Profil Lama") << c.what;
    }
}

} // namespace
