// Every academic change against the answers a server gives when it does not
// do the job: nothing is shown as done that did not happen, and nothing the
// holder had is lost or overwritten here.

#include <gtest/gtest.h>

#include "core/database/tables.h"
#include "core/network/api_client.h"
#include "core/sync/sync_engine.h"
#include "providers/academic_provider.h"
#include "support/await.h"
#include "support/sync_fixtures.h"

#include <QJsonArray>

#include <functional>

using velto::AcademicProvider;
using velto::Outcome;
using velto::test::await;
using velto::test::FakeReply;
namespace tables = velto::tables;

namespace {

// One bad way for the server to answer. The reply is scripted onto an operation's route, and
// outOfReach is what the resulting Outcome must then report, so a refusal and an unreachable
// server stay apart.
struct Fault
{
    const char *name;
    FakeReply reply;
    bool outOfReach; // a server error: the change is not applied all the same
};

// The first three carry HTTP status 200, so a provider that went by the status alone would take
// them as done: an HTML page, an empty body, and JSON whose success is false. The 422 is a plain
// refusal. Only the 500 counts as out of reach. It stands last, which matters to the promotion
// test below, where that pass changes local rows.
std::vector<Fault> faults()
{
    return {
        {"HTML 200", FakeReply::rawText(200, "<html><body>Maintenance</body></html>", "text/html"), false},
        {"kosong 200", FakeReply::rawText(200, "", "application/json"), false},
        {"success:false", FakeReply::json(200, QJsonObject{{"success", false}, {"message", "Operasi gagal di server."}}),
         false},
        {"422", FakeReply::error(422, "Data ditolak server."), false},
        {"500", FakeReply::error(500, "Server sedang sibuk."), true},
    };
}

// One academic change with the route it must use. The method and path serve both to script the
// fault and to count requests, so they have to name the very route that run ends up calling;
// otherwise the fault is never met and the count does not move.
struct Operation
{
    const char *name;
    QString method;
    QString path;  // the route the fault answers
    QString table; // the local rows that must stay as they were
    // Called only inside the test loop, after the provider has been reloaded, so the list entries
    // a lambda picks are the ones held at that moment and not those of an earlier pass.
    std::function<QCoro::Task<Outcome>(AcademicProvider &)> run;
};

// Gives each test a provider already filled from the sample school and a request log that starts
// empty.
class AcademicFaultsTest : public velto::test::SyncServerTest
{
protected:
    // The order counts: the school is seeded before anything is pulled, the pulls fill the local
    // tables, and the provider loads after them. The log is cleared last so that the requests of
    // this preparation do not enter a test's counts.
    void SetUp() override
    {
        SyncServerTest::SetUp();
        server.seedSampleSchool();
        await(velto::SyncEngine::instance().pullSchedulePeriods());
        await(velto::SyncEngine::instance().pullStudents());
        await(provider.loadAllAcademicData());
        // Every operation below picks the first entry of a list.
        ASSERT_FALSE(provider.subjects().isEmpty());
        // The lambdas in operations() call first() and dereference the id without checking. A
        // fatal failure here keeps the test body from running, so an empty list shows up as a
        // failed setup and not as a crash inside an operation.
        ASSERT_FALSE(provider.scheduleCategories().isEmpty());
        ASSERT_FALSE(provider.schedulePeriods().isEmpty());
        ASSERT_FALSE(provider.schedules().isEmpty());
        server.clearLog();
    }

    AcademicProvider provider;
};

// Has no id, which is what makes saveSubjectOutcome send a POST. The case that edits a subject
// starts from a loaded one, so its id is set and the same method sends a PUT.
velto::SubjectModel newSubject()
{
    velto::SubjectModel s;
    s.code = "PKN";
    s.name = "Pendidikan Pancasila";
    s.category = "Umum";
    return s;
}

// The cases cover creating, changing, deleting and switching status. Fixed numbers such as class 2
// or year 2 refer to the sample school, so a change to that seed can break cases here. A new case
// needs its route and the table whose rows would show a wrongly applied change.
std::vector<Operation> operations()
{
    using P = AcademicProvider;
    return {
        {"rombel baru", "POST", "/classes", tables::academicClasses,
         [](P &p) { return p.createClassOutcome(2, 30, "7Z", 7, 1, "active"); }},
        {"ubah rombel", "PUT", "/classes/{id}", tables::academicClasses,
         [](P &p) { return p.updateClassOutcome(2, 40, 1, "7A Baru", 7, 2, "active"); }},
        {"hapus rombel", "DELETE", "/classes/{id}", tables::academicClasses,
         [](P &p) { return p.deleteClassOutcome(3); }},
        {"mapel baru", "POST", "/subjects", tables::subjects, [](P &p) { return p.saveSubjectOutcome(newSubject()); }},
        {"ubah mapel", "PUT", "/subjects/{id}", tables::subjects,
         [](P &p) {
             // A copy, so the new name reaches the provider only through the save and the
             // provider's own list is not edited by the test.
             velto::SubjectModel s = p.subjects().first();
             s.name = "Nama Baru";
             return p.saveSubjectOutcome(s);
         }},
        {"adopsi katalog", "POST", "/subjects", tables::subjects,
         [](P &p) { return p.adoptMasterSubjectsOutcome({101, 103}); }},
        {"adopsi satu", "POST", "/subjects", tables::subjects, [](P &p) { return p.adoptSingleSubjectOutcome(102); }},
        {"guru mapel", "POST", "/subject-teachers", tables::subjects,
         [](P &p) { return p.assignSubjectTeacherOutcome(std::nullopt, *p.subjects().first().id, 3); }},
        {"kategori baru", "POST", "/schedule-categories", tables::scheduleCategories,
         [](P &p) {
             velto::ScheduleCategoryModel c;
             c.name = "Ujian";
             return p.saveScheduleCategoryOutcome(c);
         }},
        {"status kategori", "PATCH", "/schedule-categories/{id}/toggle-status", tables::scheduleCategories,
         [](P &p) { return p.toggleScheduleCategoryStatusOutcome(*p.scheduleCategories().first().id); }},
        {"slot baru", "POST", "/schedule-periods", tables::schedulePeriods,
         [](P &p) {
             velto::SchedulePeriodModel s;
             s.scheduleCategoryId = 1;
             s.dayOfWeek = "Selasa";
             s.startTime = "07:00";
             s.endTime = "07:40";
             return p.saveSchedulePeriodOutcome(s);
         }},
        {"hapus slot", "DELETE", "/schedule-periods/{id}", tables::schedulePeriods,
         [](P &p) { return p.deleteSchedulePeriodOutcome(*p.schedulePeriods().first().id); }},
        {"jadwal baru", "POST", "/schedules", tables::schedules,
         [](P &p) {
             P::LessonInput l;
             l.classId = 1;
             l.dayOfWeek = 2;
             l.startTime = "08:00";
             l.endTime = "08:40";
             l.scheduleCategoryId = 1;
             l.subjectTeacherId = 2;
             return p.createScheduleOutcome(l);
         }},
        {"ubah jadwal", "PUT", "/schedules/{id}", tables::schedules,
         [](P &p) {
             // The lesson keeps its weekday and moves to 09:00. It is addressed by serverId, since
             // the route needs the server's number and not that of the local row.
             const velto::ScheduleModel s = p.schedules().first();
             P::LessonInput l;
             l.classId = 1;
             l.dayOfWeek = s.dayOfWeek;
             l.startTime = "09:00";
             l.endTime = "09:40";
             l.subjectTeacherId = 1;
             return p.updateScheduleOutcome(*s.serverId, l);
         }},
        {"hapus jadwal", "DELETE", "/schedules/{id}", tables::schedules,
         [](P &p) { return p.deleteScheduleOutcome(*p.schedules().first().serverId); }},
        {"tahun baru", "POST", "/academic-years", tables::academicYears,
         [](P &p) {
             velto::AcademicYearModel y;
             y.name = "2027/2028";
             return p.saveAcademicYearOutcome(y);
         }},
        {"aktifkan tahun", "POST", "/academic-years/{id}/activate", tables::academicYears,
         [](P &p) { return p.toggleAcademicYearStatusOutcome(1); }},
        {"semester baru", "POST", "/academic-years/{id}/periods", tables::schoolYearPeriods,
         [](P &p) {
             velto::AcademicYearPeriodModel s;
             s.periodName = "Semester Pendek";
             s.semester = 3;
             s.isActive = true;
             return p.savePeriodOutcome(2, s);
         }},
        {"aktifkan semester", "PATCH", "/academic-years/{id}/periods/{periodId}/toggle-status",
         tables::schoolYearPeriods,
         [](P &p) {
             // The method takes the local id of the period, while the seed is known by server ids.
             // The loop translates: it looks through the periods of all years for server id 4 and
             // takes that entry's local id. If none matched, local would stay 0.
             qint64 local = 0;
             for (const velto::AcademicYearModel &y : p.academicYears())
                 for (const velto::AcademicYearPeriodModel &s : y.periods)
                     if (s.serverId == 4)
                         local = *s.id;
             return p.togglePeriodStatusOutcome(2, local);
         }},
    };
}

// Runs every operation against every fault, 19 by 5, so 95 passes on one provider and one server.
// Each pass takes its own snapshot and request count, so it does not depend on what earlier passes
// left in the log.
TEST_F(AcademicFaultsTest, AChangeTheServerDidNotTakeIsNeitherShownAsDoneNorAppliedHere)
{
    for (const Operation &op : operations()) {
        for (const Fault &fault : faults()) {
            SCOPED_TRACE(std::string(op.name) + " / " + fault.name);
            // Reloaded before the snapshot, so that rows written by the loading itself are already
            // in it and cannot be mistaken for an effect of the operation.
            await(provider.loadAllAcademicData());
            const velto::Rows before = rows(op.table);
            const int sentBefore = server.count(op.method, op.path);
            server.scriptNext(op.method, op.path, fault.reply);
            const Outcome outcome = await(op.run(provider));
            // Without this the checks below could pass for the wrong reason: an operation that
            // gave up before sending would also fail and leave the rows alone, and its unused
            // fault would wait for a later request. More than one request is wrong as well. Being
            // an ASSERT, it ends the whole test and not just this pass.
            ASSERT_EQ(server.count(op.method, op.path), sentBefore + 1) << "the request was not sent";
            EXPECT_FALSE(outcome.success) << outcome.message.toStdString();
            EXPECT_EQ(outcome.outOfReach(), fault.outOfReach) << outcome.message.toStdString();
            EXPECT_FALSE(outcome.message.trimmed().isEmpty());
            // Pins the full sentence shown to the user: the verb handed in by the caller, then the
            // server's own text, then the status in brackets.
            if (QString(fault.name) == "422") {
                EXPECT_EQ(outcome.failureText("menyimpan"), "Gagal menyimpan: Data ditolak server. (HTTP 422)");
            }
            // The status is 200 here, so the reason can only come from the body. It must reach the
            // message and not be replaced by a general text.
            if (QString(fault.name) == "success:false") {
                EXPECT_TRUE(outcome.message.contains("Operasi gagal di server.")) << outcome.message.toStdString();
            }
            // Compares the whole table, so an added, removed or altered row is caught, whichever
            // entry the operation was aimed at.
            EXPECT_EQ(rows(op.table), before) << "the local rows changed";
        }
    }
}

// Promotion differs from the operations above: when the server is out of reach it is applied to
// the local rows and reported as a success. The other four faults must leave the students and the
// worklist untouched.
TEST_F(AcademicFaultsTest, APromotionTheServerDidNotTakeMovesNoStudent)
{
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        await(provider.loadAllAcademicData());
        await(velto::SyncEngine::instance().pullStudents());
        await(provider.loadPromotionContext(2, 2));
        await(provider.fetchStudentsInSourceClass(1, 2));
        // An empty worklist makes the promotion fail without sending anything, and the refusal
        // checks below would then hold without the fault ever being met.
        ASSERT_FALSE(provider.promotionStudents().isEmpty());
        const velto::Rows before = rows(tables::students);
        server.scriptNext("POST", "/promotions/execute", fault.reply);
        const Outcome outcome = await(provider.executePromotionOutcome(1, 2));
        if (fault.outOfReach) {
            // The decisions wait on the local rows for the next push, and the message says so.
            EXPECT_TRUE(outcome.success);
            EXPECT_TRUE(outcome.message.contains("tidak dapat dijangkau")) << outcome.message.toStdString();
            // The checks below are for refusals. In this pass the rows are meant to change, so
            // comparing them with the snapshot would fail.
            continue;
        }
        EXPECT_FALSE(outcome.success) << outcome.message.toStdString();
        EXPECT_EQ(rows(tables::students), before);
        EXPECT_FALSE(provider.promotionStudents().isEmpty()) << "the worklist was dropped";
    }
}

// An empty list alone could also mean that the subject has no teacher. The outcome returned beside
// the items tells the two apart.
TEST_F(AcademicFaultsTest, ALessonWhoseAssignmentsCannotBeReadSaysTheServerIsOutOfReach)
{
    const qint64 subject = *provider.subjects().first().id;
    server.scriptNext("GET", "/subject-teachers", FakeReply::error(503));
    const AcademicProvider::Assignments failed = await(provider.subjectTeacherAssignments(subject));
    EXPECT_TRUE(failed.outcome.outOfReach());
    EXPECT_TRUE(failed.items.isEmpty());
    // The 503 was scripted for one request only, so the same call now gets the real answer. This
    // shows that the earlier empty list came from the failure and that the failure does not stick.
    const AcademicProvider::Assignments read = await(provider.subjectTeacherAssignments(subject));
    EXPECT_TRUE(read.outcome.success);
    EXPECT_FALSE(read.items.isEmpty());
}

// Covers the doubtful case in which the server stored a record but its answer never arrived.
// Sending again blindly would make a second record, so a repeated create has to look first.
TEST_F(AcademicFaultsTest, ACreateWhoseAnswerWasLostIsLookedUpBeforeItIsSentAgain)
{
    // Describes one kind of record: how to create it from a tag and how to recognise that tag in
    // the server's JSON. The tag is the class name in one case and the start time in the other.
    struct Case
    {
        const char *name;
        QString path;
        QString records; // the server's collection
        std::function<QCoro::Task<Outcome>(AcademicProvider &, const QString &)> create; // by its tag
        std::function<bool(const QJsonObject &, const QString &)> tagged;
        QString lostTag, refusedTag; // what tells the two records of a case apart
    };
    const Case cases[] = {
        {"rombel", "/classes", "classes",
         [](AcademicProvider &p, const QString &tag) { return p.createClassOutcome(2, 30, tag, 7, std::nullopt, "active"); },
         [](const QJsonObject &o, const QString &tag) { return o.value("class_name").toString() == tag; }, "7H", "7J"},
        {"jadwal", "/schedules", "schedules",
         [](AcademicProvider &p, const QString &tag) {
             AcademicProvider::LessonInput l;
             l.classId = 1;
             l.dayOfWeek = 4;
             l.startTime = tag;
             l.endTime = "13:40";
             l.subjectTeacherId = 2;
             return p.createScheduleOutcome(l);
         },
         [](const QJsonObject &o, const QString &tag) { return o.value("start_time").toString() == tag; }, "13:00",
         "14:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the server's records that carry the tag; each match adds 1. It reads the server's
        // data directly, so a duplicate shows even if the provider hides it.
        const auto onServer = [&](const QString &tag) {
            int n = 0;
            for (const QJsonValue &v : server.records(c.records))
                n += c.tagged(v.toObject(), tag);
            return n;
        };
        server.clearLog();
        // Stored, then the connection dropped: the clerk hears it was not saved.
        server.scriptNext("POST", c.path, FakeReply::storedThenDropped());
        const Outcome lost = await(c.create(provider, c.lostTag));
        EXPECT_FALSE(lost.success) << lost.message.toStdString();
        EXPECT_TRUE(lost.outOfReach());
        // The record exists although the outcome was a failure. If it had not been stored, the
        // second attempt would rightly send a POST and the rest of the case would prove nothing.
        ASSERT_EQ(onServer(c.lostTag), 1);

        // The same again: found on the server, not made twice, and listed once.
        const Outcome again = await(c.create(provider, c.lostTag));
        EXPECT_TRUE(again.success) << again.message.toStdString();
        // The log was last cleared before the lost attempt, so this 1 is that attempt's own POST.
        // The second try succeeded without adding another.
        EXPECT_EQ(server.count("POST", c.path), 1);
        EXPECT_EQ(onServer(c.lostTag), 1);

        // A refused create looks nothing up: it is simply sent again.
        server.scriptNext("POST", c.path, FakeReply::error(422, "Data tidak valid."));
        EXPECT_FALSE(await(c.create(provider, c.refusedTag)).success);
        // Drops the refused POST from the log, so that the count below is the retry alone.
        server.clearLog();
        EXPECT_TRUE(await(c.create(provider, c.refusedTag)).success);
        EXPECT_EQ(server.count("POST", c.path), 1);
        EXPECT_EQ(onServer(c.refusedTag), 1);
    }
    // Checks the local side: the record found by lookup is stored here once, neither missing after
    // the lost answer nor doubled by the repeat.
    EXPECT_EQ(countRows(tables::academicClasses, "name = '7H'"), 1);
    EXPECT_EQ(countRows(tables::schedules, "start_time = '13:00'"), 1);
}

} // namespace
