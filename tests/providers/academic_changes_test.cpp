/*
 * Drives AcademicProvider against a test server and checks each change in three places: the
 * request sent, the rows stored here and the lists the provider shows. Records can carry two
 * numbers, a local id and a server id. Callers pass local ids, requests must name server ids, and
 * ids from localOnlyIdStart upwards mark records numbered on this machine. The fixture fills the
 * server, loads everything once and clears the request log, so the counts in a test cover its own
 * requests. Rows inserted directly become visible to the provider after the next load.
 */
#include <gtest/gtest.h>

#include "core/database/tables.h"
#include "core/sync/sync_engine.h"
#include "providers/academic_provider.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/sync_fixtures.h"

#include <QJsonArray>

using velto::AcademicProvider;
using velto::test::await;
using velto::test::FakeReply;
namespace tables = velto::tables;

class AcademicChangesTest : public velto::test::SyncServerTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base class prepares the server, the sample school must be there
        // before the first load, and the log is cleared last so that the load's own requests are
        // not counted.
        SyncServerTest::SetUp();
        server.seedSampleSchool();
        await(provider.loadAllAcademicData());
        server.clearLog();
    }

    QJsonObject lastBody(const QString &method, const QString &path) const
    {
        // Without a matching request an empty object is returned, so a test fails on a value
        // comparison instead of reading past an empty list.
        const auto found = server.requests(method, path);
        return found.isEmpty() ? QJsonObject() : found.last().body.toObject();
    }

    AcademicProvider provider;
};

TEST_F(AcademicChangesTest, NewClassTakesItsRoadByTheServersAnswer)
{
    struct Case
    {
        const char *name;
        int status; // 0: the server's answer as it comes
        bool result;
    };
    // Only what the server took is written here: the class table keeps no
    // pending state a later pull would respect.
    const Case cases[] = {
        {"Online", 0, true},
        {"Gangguan", 503, false},
        {"Ditolak", 422, false},
        {"Terlarang", 403, false},
    };
    for (const Case &c : cases) {
        // The failure is set for one request, so each case has to ask for its own and the next
        // case starts clean.
        if (c.status)
            server.failNext("POST", "/classes", 1, c.status);
        const bool result = await(provider.createClass(2, 30, c.name, 7, 1, "active"));
        EXPECT_EQ(result, c.result) << c.name;
        // The stored row must match the answer: one row after success, none after an outage or a
        // refusal.
        EXPECT_EQ(countRows(tables::academicClasses, "name = ?", {c.name}), c.result ? 1 : 0) << c.name;
    }
    // The last case was refused, yet its request is in the log. It shows that the class was sent
    // in full and turned down by the server, not held back here.
    const QJsonObject body = lastBody("POST", "/classes");
    EXPECT_EQ(body.value("class_name").toString(), "Terlarang");
    EXPECT_EQ(body.value("academic_year_id").toInt(), 2);
    EXPECT_EQ(body.value("homeroom_teacher_id").toInt(), 1);
    EXPECT_EQ(body.value("capacity").toInt(), 30);

    // A class an older version kept here shows the names of the grade and year it was given.
    insertRow(tables::academicClasses, {{"id", AcademicProvider::localOnlyIdStart}, {"name", "Lama"},
                                        {"grade_level_id", 7}, {"academic_year_id", 2}});
    // The row was written behind the provider's back with bare ids, so it takes a reload to show
    // it and to look up the names for grade 7 and year 2.
    await(provider.loadAllAcademicData());
    const auto local = std::find_if(provider.classes().begin(), provider.classes().end(),
                                    [](const velto::ClassModel &c) { return c.name == "Lama"; });
    ASSERT_NE(local, provider.classes().end());
    EXPECT_EQ(local->gradeLevel, "Kelas 7");
    EXPECT_EQ(local->academicYear, "2026/2027");
}

TEST_F(AcademicChangesTest, ALocalYearIsNeverNamedInAClassRequest)
{
    // The year has no server id. Its local number would mean nothing to the server, or name some
    // other year.
    insertRow(tables::academicYears, {{"id", AcademicProvider::localOnlyIdStart}, {"name", "2030/2031"}});
    await(provider.loadAllAcademicData());
    server.clearLog();
    ASSERT_TRUE(await(provider.createClass(AcademicProvider::localOnlyIdStart, 32, "10A", std::nullopt,
                                           std::nullopt, "active")));
    // The class is still created; the year and the missing grade go out as null.
    const QJsonObject body = lastBody("POST", "/classes");
    EXPECT_TRUE(body.value("academic_year_id").isNull());
    EXPECT_TRUE(body.value("grade_level_id").isNull());
}

TEST_F(AcademicChangesTest, ClassChangesAndDeletionsNameTheServerIdOrStayHere)
{
    // A class of the server: changed there.
    ASSERT_TRUE(await(provider.updateClass(2, 40, 1, "7A Baru", 7, 2, "active")));
    // The path carries the id of the class, while the year, capacity, name, grade, teacher and
    // status are passed alongside it.
    EXPECT_EQ(lastBody("PUT", "/classes/1").value("class_name").toString(), "7A Baru");
    EXPECT_EQ(provider.classes().first().name, "7A Baru");

    // Refused: nothing changes here either.
    server.failNext("PUT", "/classes/{id}", 1, 422);
    EXPECT_FALSE(await(provider.updateClass(2, 40, 2, "8A Salah", 8, 2, "active")));
    // The row is read from the database, not from the provider's list, to show that the refused
    // name was not stored.
    EXPECT_EQ(rows(tables::academicClasses, "id = 2").first().value("name").toString(), "8A");

    // A class written only here (by an older version) is changed here without a request.
    const qint64 localId = AcademicProvider::localOnlyIdStart;
    insertRow(tables::academicClasses, {{"id", localId}, {"name", "7C"}, {"academic_year_id", 2}});
    await(provider.loadAllAcademicData());
    // The updates above have already sent PUT requests, so the log is emptied before counting that
    // none follow.
    server.clearLog();
    ASSERT_TRUE(await(provider.updateClass(2, 31, localId, "7C", 7, std::nullopt, "inactive")));
    EXPECT_EQ(server.count("PUT", "/classes/{id}"), 0);
    // The change is still made here, in the stored row, although no request went out.
    EXPECT_EQ(rows(tables::academicClasses, "id = ?", {localId}).first().value("status").toString(), "inactive");
    ASSERT_TRUE(await(provider.deleteClass(localId)));
    EXPECT_EQ(server.count("DELETE", "/classes/{id}"), 0);
    EXPECT_EQ(countRows(tables::academicClasses, "id = ?", {localId}), 0);

    // A deletion refused or unanswered keeps the class here and there; one
    // the server no longer has goes.
    for (const int status : {403, 500}) {
        // A refusal (403) and a server error (500) are treated alike: the call says no and the row
        // stays.
        server.failNext("DELETE", "/classes/{id}", 1, status);
        EXPECT_FALSE(await(provider.deleteClass(3))) << status;
        EXPECT_EQ(countRows(tables::academicClasses, "id = 3"), 1) << status;
    }
    // A 404 means that the class is already gone on the server, so the deletion counts as done.
    server.failNext("DELETE", "/classes/{id}", 1, 404);
    // The list request fails too, so a reload cannot be what removes the row; the deletion itself
    // has to do it.
    server.failNext("GET", "/classes", 1, 500);
    ASSERT_TRUE(await(provider.deleteClass(3)));
    EXPECT_EQ(countRows(tables::academicClasses, "id = 3"), 0);
}

TEST_F(AcademicChangesTest, LocalFirstRecordsLearnTheirServerIdAndAreNotDoubled)
{
    velto::SubjectModel subject;
    subject.code = "PKN";
    subject.name = "Pendidikan Pancasila";
    ASSERT_TRUE(await(provider.saveSubject(subject)));
    EXPECT_EQ(countRows(tables::subjects, "code = 'PKN'"), 1);
    // The one row found above must also carry the server's id. A second row from a later pull
    // would show that the saved record was not recognised.
    EXPECT_EQ(countRows(tables::subjects, "code = 'PKN' AND server_id IS NOT NULL"), 1);

    velto::AcademicYearModel year;
    year.name = "2027/2028";
    ASSERT_TRUE(await(provider.saveAcademicYear(year)));
    const velto::Rows years = rows(tables::academicYears, "name = '2027/2028'");
    ASSERT_EQ(years.size(), 1);
    // The new year keeps its local id after the save, and the server's number goes into its own
    // column. Other rows may therefore go on pointing to the local id.
    EXPECT_GE(years.first().value("id").toLongLong(), AcademicProvider::localOnlyIdStart);
    EXPECT_FALSE(years.first().value("server_id").isNull());
    const qint64 yearId = years.first().value("id").toLongLong();

    velto::AcademicYearPeriodModel semester;
    semester.periodName = "Semester 1";
    semester.isActive = true;
    ASSERT_TRUE(await(provider.savePeriod(yearId, semester)));
    // The caller passes the local year id, but the path must hold the server's. Comparing with a
    // JSON true also makes sure that the flag goes out as a boolean and not as 1.
    EXPECT_EQ(lastBody("POST", QStringLiteral("/academic-years/%1/periods").arg(years.first().value("server_id").toLongLong()))
                  .value("is_active"),
              QJsonValue(true));
    // The reload brings the same year and semester back from the server. They must be matched to
    // the rows already here, or each would appear twice.
    await(provider.loadAllAcademicData());
    EXPECT_EQ(countRows(tables::academicYears, "name = '2027/2028'"), 1);
    // A semester could be filed under either number of the year, so both are searched; a copy
    // under the other number would make the count 2.
    EXPECT_EQ(countRows(tables::schoolYearPeriods, "academic_year_id = ? OR academic_year_id = ?",
                        {yearId, years.first().value("server_id")}),
              1);
    const auto shown = std::find_if(provider.academicYears().begin(), provider.academicYears().end(),
                                    [](const velto::AcademicYearModel &y) { return y.name == "2027/2028"; });
    ASSERT_NE(shown, provider.academicYears().end());
    EXPECT_EQ(shown->periods.size(), 1);

    // Offline nothing is stored that the next reload would silently drop or
    // never send: the operation says no and the clerk keeps the dialog.
    server.stop();
    velto::ScheduleCategoryModel category;
    category.name = "Ujian";
    const velto::Outcome offline = await(provider.saveScheduleCategoryOutcome(category));
    // The outcome tells an unreachable server apart from a refusal; the plain variant below
    // reduces both to false.
    EXPECT_TRUE(offline.outOfReach());
    EXPECT_FALSE(await(provider.saveScheduleCategory(category)));
    EXPECT_EQ(countRows(tables::scheduleCategories, "name = 'Ujian'"), 0);
}

TEST_F(AcademicChangesTest, YearActivationAndSemesterToggles)
{
    // Not in the list: no flag changes.
    EXPECT_FALSE(await(provider.toggleAcademicYearStatus(404)));
    EXPECT_EQ(countRows(tables::academicYears, "is_active = 1"), 1);

    ASSERT_TRUE(await(provider.toggleAcademicYearStatus(1)));
    EXPECT_EQ(server.count("POST", "/academic-years/1/activate"), 1);
    // The row is checked as well as the request, so the activation has to arrive in the local
    // table too.
    EXPECT_EQ(rows(tables::academicYears, "id = 1").first().value("is_active").toInt(), 1);

    // A pulled semester is named by its server id, not its local id.
    const velto::Rows semester = rows(tables::schoolYearPeriods, "server_id = 4");
    ASSERT_EQ(semester.size(), 1);
    // The toggle takes the local id of the semester. The path checked below must end in the
    // server's number, 4.
    const qint64 localId = semester.first().value("id").toLongLong();
    ASSERT_TRUE(await(provider.togglePeriodStatus(2, localId)));
    EXPECT_EQ(server.count("PATCH", "/academic-years/2/periods/4/toggle-status"), 1);
    // Exactly one semester of the year is active after the toggle, so switching one on must not
    // leave another on beside it.
    EXPECT_EQ(countRows(tables::schoolYearPeriods, "academic_year_id = 2 AND is_active = 1"), 1);

    // Saving an inactive semester leaves the others alone.
    velto::AcademicYearPeriodModel extra;
    extra.periodName = "Semester Pendek";
    extra.semester = 3;
    // The new semester is not set active, so the count of active ones must still be 1 afterwards.
    ASSERT_TRUE(await(provider.savePeriod(2, extra)));
    EXPECT_EQ(countRows(tables::schoolYearPeriods, "academic_year_id = 2 AND is_active = 1"), 1);
}

TEST_F(AcademicChangesTest, CategoryToggleTwiceRestoresItAndSendsTwice)
{
    // This is a copy, not a reference into the list, so its ids stay usable if a toggle replaces
    // the list.
    const auto regular = provider.scheduleCategories().first();
    ASSERT_TRUE(regular.id.has_value());
    ASSERT_TRUE(await(provider.toggleScheduleCategoryStatus(*regular.id)));
    ASSERT_TRUE(await(provider.toggleScheduleCategoryStatus(*regular.id)));
    EXPECT_EQ(server.count("PATCH", QStringLiteral("/schedule-categories/%1/toggle-status").arg(*regular.serverId)), 2);
    // An id that is not in the list is answered with no.
    EXPECT_FALSE(await(provider.toggleScheduleCategoryStatus(987654)));
}

TEST_F(AcademicChangesTest, LessonsAndAssignmentsLiveOnTheServerOnly)
{
    AcademicProvider::LessonInput lesson;
    lesson.classId = 1;
    lesson.dayOfWeek = 2;
    lesson.startTime = "08:00";
    lesson.endTime = "08:40";
    lesson.scheduleCategoryId = 1;
    lesson.subjectTeacherId = 2;
    ASSERT_TRUE(await(provider.createScheduleDirect(lesson)));
    const QJsonObject body = lastBody("POST", "/schedules");
    EXPECT_EQ(body.value("class_id").toInt(), 1);
    EXPECT_EQ(body.value("schedule_category_id").toInt(), 1);
    // The new lesson must show in the provider's list straight after the save, without the test
    // asking for a reload.
    EXPECT_EQ(provider.schedules().size(), 3);

    // Out of reach or refused: no, and nothing written here.
    server.failNext("POST", "/schedules", 1, 500);
    EXPECT_FALSE(await(provider.createScheduleDirect(lesson)));
    // The table is counted here, not the list: the failed lesson must not be left behind as a
    // stored row.
    EXPECT_EQ(countRows(tables::schedules), 3);

    // An empty selection fails before anything is sent, so the request count stays 0.
    EXPECT_FALSE(await(provider.adoptMasterSubjects({})));
    EXPECT_EQ(server.count("POST", "/subjects"), 0);
    ASSERT_TRUE(await(provider.adoptMasterSubjects({101, 103})));
    EXPECT_EQ(provider.subjects().size(), 6);

    // The subject is named by its server id.
    const auto found = std::find_if(provider.subjects().begin(), provider.subjects().end(),
                                    [](const velto::SubjectModel &s) { return s.code == "MTK"; });
    ASSERT_NE(found, provider.subjects().end());
    const std::optional<velto::SubjectModel> math = *found; // the reload replaces the list
    ASSERT_TRUE(await(provider.assignSubjectTeacher(2, *math->id, 3)));
    // The subject was passed by its local id and must be translated on the way out. The query for
    // the assignments below follows the same rule.
    EXPECT_EQ(lastBody("POST", "/subject-teachers").value("subject_id").toInt(), *math->serverId);
    const QList<velto::SubjectTeacherAssignment> assignments = await(provider.loadSubjectTeacherAssignments(*math->id));
    EXPECT_EQ(assignments.size(), 2);
    EXPECT_EQ(server.requests("GET", "/subject-teachers").last().query.value("subject_id"),
              QString::number(*math->serverId));
}

TEST_F(AcademicChangesTest, AYearMadeHereFiltersTheClassesTheServerFiledUnderIt)
{
    velto::AcademicYearModel year;
    year.name = "2027/2028";
    ASSERT_TRUE(await(provider.saveAcademicYearOutcome(year)).success);
    const auto found = std::find_if(provider.academicYears().begin(), provider.academicYears().end(),
                                    [](const velto::AcademicYearModel &y) { return y.name == "2027/2028"; });
    ASSERT_NE(found, provider.academicYears().end());
    // A copy: the class created below reloads the list the iterator points into.
    const std::optional<velto::AcademicYearModel> made = *found;
    // The server id is known right after the save. Both numbers are needed below, one to call with
    // and one to compare.
    ASSERT_TRUE(made->id && made->serverId);
    // The class dialog offers the year by its local id; the server files the class under its own.
    ASSERT_TRUE(await(provider.createClassOutcome(made->id, 32, "7Z", 7, std::nullopt, "active")).success);
    EXPECT_EQ(lastBody("POST", "/classes").value("academic_year_id").toInteger(), *made->serverId);

    // The filter's value is the year's local id, as the year picker offers it.
    provider.setClassYearFilter(velto::ClassYearFilter{made->id});
    QStringList shown;
    for (const velto::ClassModel &c : provider.filteredClasses())
        shown.append(c.name);
    EXPECT_EQ(shown, QStringList{"7Z"});
    // Filtering by the server's number gives the same single class.
    provider.setClassYearFilter(velto::ClassYearFilter{made->serverId});
    EXPECT_EQ(provider.filteredClasses().size(), 1);
    // The sample year still shows three classes, so 7Z has not slipped in there.
    provider.setClassYearFilter(velto::ClassYearFilter{2});
    EXPECT_EQ(provider.filteredClasses().size(), 3);
}

TEST_F(AcademicChangesTest, AClassTheServerAnswersWithBareIdsShowsItsGradeYearAndTeacherNames)
{
    // The teachers' names come from the employees, so these are pulled before a class refers to
    // one by a bare id.
    await(velto::SyncEngine::instance().pullEmployees());
    ASSERT_TRUE(await(provider.createClassOutcome(2, 30, "7Y", 7, 2, "active")).success);
    // One an older version kept here carries the same bare ids.
    insertRow(tables::academicClasses, {{"id", AcademicProvider::localOnlyIdStart}, {"name", "7X"},
                                        {"grade_level_id", 8}, {"academic_year_id", 2}, {"homeroom_teacher_id", 1}});
    // The reload must fill in names for both kinds of class, the one the server answered and the
    // one inserted directly.
    await(provider.loadAllAcademicData());
    struct Case
    {
        const char *name;
        const char *grade;
        const char *teacher;
    };
    // The two cases use different grades and teachers, so a name taken from the wrong class would
    // show.
    for (const Case c : {Case{"7Y", "Kelas 7", "Budi Santoso, S.Pd."}, Case{"7X", "Kelas 8", "Siti Rahmawati, S.Pd."}}) {
        const auto found = std::find_if(provider.classes().begin(), provider.classes().end(),
                                        [&](const velto::ClassModel &m) { return m.name == c.name; });
        ASSERT_NE(found, provider.classes().end()) << c.name;
        EXPECT_EQ(found->gradeLevel, c.grade) << c.name;
        EXPECT_EQ(found->academicYear, "2026/2027") << c.name;
        // A missing teacher name becomes empty text here, so it fails as a plain mismatch naming
        // the class.
        EXPECT_EQ(found->homeroomTeacherName.value_or(""), c.teacher) << c.name;
    }
}
