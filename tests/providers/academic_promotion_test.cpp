/*
 * Tests moving a class's students into the next school year, from loading the classes on offer,
 * through a worklist with one decision per student, to carrying it out. Decisions go to a fake
 * server first; if it is out of reach they are written to the local student rows as pending and
 * leave with a later push. A refusal changes neither the rows nor the worklist. Tests call
 * loadAll() first, then fetch the students of a source class, adjust decisions and execute.
 * Several tests watch that a server id and a local row id of the same value are not confused.
 */
#include <gtest/gtest.h>

#include "core/sync/sync_engine.h"
#include "providers/academic_provider.h"
#include "support/await.h"
#include "support/sync_fixtures.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace velto;
using velto::test::await;
using velto::test::FakeReply;
using velto::test::localStudent;
using velto::test::serverStudent;

namespace {

// Two years; class 4 (VII A, year 1) moves into 7 (VIII A, year 2).
class PromotionTest : public velto::test::SyncServerTest
{
protected:
    // Only the server is filled here; nothing is local until a test calls loadAll(). All three
    // students sit in class 4, so class 8 can serve both as a second target and as an empty
    // source.
    void SetUp() override
    {
        SyncServerTest::SetUp();
        server.setRecords("academic_years",
                          QJsonArray{QJsonObject{{"id", 1}, {"year_name", "2025/2026"}, {"is_current", true}},
                                     QJsonObject{{"id", 2}, {"year_name", "2026/2027"}}});
        server.setRecords("classes", QJsonArray{schoolClass(4, "VII A", 1), schoolClass(7, "VIII A", 2),
                                                schoolClass(8, "VIII B", 2)});
        server.setRecords("students", QJsonArray{serverStudent(21, "Ayu", 4), serverStudent(22, "Bima", 4),
                                                 serverStudent(23, "Citra", 4)});
    }

    static QJsonObject schoolClass(qint64 id, const QString &name, qint64 year)
    {
        return QJsonObject{{"id", id}, {"class_name", name}, {"academic_year_id", year}, {"grade_level", "VII"}};
    }

    // The holder with the server's classes and years in its lists and the
    // local register holding the server's students.
    void loadAll()
    {
        // Brings in classes and years, then the students, then the promotion context for source
        // year 1 and target year 2. The log is cleared at the end, so tests count only what they
        // cause themselves.
        await(academic.loadAllAcademicData());
        await(SyncEngine::instance().pullStudents());
        await(academic.loadPromotionContext(1, 2));
        server.clearLog();
    }

    // Returns the decisions of the latest promotion request, or an empty array if none was sent,
    // so a missing request fails a size check instead of reading past an empty list.
    QJsonArray sentPromotions()
    {
        const auto sent = server.requests("POST", "/promotions/execute");
        return sent.isEmpty() ? QJsonArray() : sent.last().body.toObject().value("promotions").toArray();
    }

    // Looks a student up by the server's number, not by the local row id. An unknown number gives
    // an empty row.
    Row studentRow(qint64 serverId)
    {
        const Rows found = rows("students", "server_id = ?", {serverId});
        return found.isEmpty() ? Row() : found.first();
    }

    AcademicProvider academic;
};

TEST_F(PromotionTest, ContextComesFromTheServerElseFromTheLocalClassesOfTheYear)
{
    loadAll();
    ASSERT_EQ(academic.sourceClasses().size(), 1);
    EXPECT_EQ(academic.sourceClasses().first().name, "VII A");
    EXPECT_EQ(academic.targetClasses().size(), 2);
    EXPECT_EQ(server.requests("GET", "/promotions/context").size(), 0); // log cleared after it

    // One context request fails with 503, so the lists must come from the local classes. Source
    // year 2 gives classes 7 and 8, hence two entries starting with VIII A.
    server.failNext("GET", "/promotions/context", 1, 503);
    await(academic.loadPromotionContext(2, 9));
    ASSERT_EQ(academic.sourceClasses().size(), 2);
    EXPECT_EQ(academic.sourceClasses().first().name, "VIII A");
    // No class of year 9: every class is offered.
    EXPECT_EQ(academic.targetClasses().size(), 3);
    EXPECT_FALSE(academic.isPromotionLoading());
}

// When the server takes the promotion it is the server that moves the students. The test checks
// the exact request, then that the worklist is emptied and no local row is marked as waiting.
TEST_F(PromotionTest, OnlinePromotionSendsEachDecisionAndChangesNoLocalRow)
{
    loadAll();
    // The second argument becomes the target of each student in the new worklist, and the action
    // starts as Promote.
    await(academic.fetchStudentsInSourceClass(4, 7));
    ASSERT_EQ(academic.promotionStudents().size(), 3);
    for (const PromotionStudentItem &item : academic.promotionStudents()) {
        EXPECT_EQ(item.action, PromotionAction::Promote);
        EXPECT_EQ(item.targetClassId, 7);
    }
    academic.updateStudentAction(22, PromotionAction::Repeat, std::nullopt);
    academic.updateStudentAction(23, PromotionAction::Graduate, std::nullopt);
    // "promote" with no target at all is sent as null.
    academic.setAllPromotionAction(PromotionAction::Promote, std::nullopt);
    // The call for all students has just overwritten both single decisions and cleared the
    // targets, so they are made again. Student 22 now repeats with no target, and the request
    // fills in the source class, 4.
    academic.updateStudentAction(22, PromotionAction::Repeat, std::nullopt);
    academic.updateStudentAction(23, PromotionAction::Graduate, std::nullopt);

    EXPECT_TRUE(await(academic.executePromotion(4, 2)));

    const auto sent = server.requests("POST", "/promotions/execute");
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().body.toObject();
    EXPECT_EQ(body.value("source_class_id").toInt(), 4);
    EXPECT_EQ(body.value("target_year_id").toInt(), 2);
    const QJsonArray p = body.value("promotions").toArray();
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].toObject().value("student_id").toInt(), 21);
    EXPECT_TRUE(p[0].toObject().value("target_class_id").isNull());
    EXPECT_EQ(p[1].toObject().value("action").toString(), "repeat");
    EXPECT_EQ(p[1].toObject().value("target_class_id").toInt(), 4); // stays in the source class
    EXPECT_EQ(p[2].toObject().value("action").toString(), "graduate");
    EXPECT_FALSE(p[2].toObject().contains("target_class_id"));

    EXPECT_TRUE(academic.promotionStudents().isEmpty());
    EXPECT_FALSE(academic.isPromotionLoading());
    // A pending row here would be pushed later and repeat a change the server has already made.
    EXPECT_EQ(countRows("students", "sync_status = 'pending'"), 0);
    EXPECT_GE(server.count("GET", "/classes"), 1); // the reload ran

    // Running it again on the same class does nothing: the worklist is gone.
    EXPECT_FALSE(await(academic.executePromotion(4, 2)));
    EXPECT_EQ(server.count("POST", "/promotions/execute"), 1);
}

// A 201 is treated like the refusals even though its body says success is true. In each case the
// rows stay as they were and all three decisions remain, so the user can try again without
// entering them anew.
TEST_F(PromotionTest, ARefusalOrAnOddSuccessIsAFailureAppliedNowhere)
{
    for (const int status : {422, 403, 201}) {
        SCOPED_TRACE(status);
        // Each round loads and fetches afresh, so it starts with a full worklist and its own
        // snapshot of the rows.
        loadAll();
        await(academic.fetchStudentsInSourceClass(4, 7));
        academic.setAllPromotionAction(PromotionAction::Graduate);
        const Rows before = rows("students");
        if (status == 201)
            server.scriptNext("POST", "/promotions/execute", FakeReply::json(201, QJsonObject{{"success", true}}));
        else
            server.scriptNext("POST", "/promotions/execute", FakeReply::error(status, "Ditolak"));

        EXPECT_FALSE(await(academic.executePromotion(4, 2)));
        EXPECT_EQ(rows("students"), before);
        EXPECT_EQ(academic.promotionStudents().size(), 3);
        EXPECT_FALSE(academic.isPromotionLoading());
    }
}

// Follows one promotion through a whole outage: decisions written locally, a pull that must not
// undo them, and a push that delivers them.
TEST_F(PromotionTest, OutOfReachTheDecisionsWaitOnTheLocalRowsAndThePushCarriesTheGraduation)
{
    loadAll();
    await(academic.fetchStudentsInSourceClass(4, 8));
    // No target is given, so student 22 keeps the 8 set by the fetch. That is why the row below
    // ends in class 8 and not in source class 4, unlike the online test, where the target had been
    // cleared first.
    academic.updateStudentAction(22, PromotionAction::Repeat, std::nullopt);
    academic.updateStudentAction(23, PromotionAction::Graduate, std::nullopt);
    server.failNext("POST", "/promotions/execute", 1, 503);

    EXPECT_TRUE(await(academic.executePromotion(4, 2)));

    EXPECT_EQ(studentRow(21).value("class_id").toLongLong(), 8);
    // The name has to move along with the id, because the local register can also match a student
    // to a class by name alone.
    EXPECT_EQ(studentRow(21).value("class_name").toString(), "VIII B");
    EXPECT_EQ(studentRow(22).value("class_id").toLongLong(), 8); // repeat with its own target
    EXPECT_EQ(studentRow(23).value("is_alumni").toInt(), 1);
    EXPECT_EQ(studentRow(23).value("is_active").toInt(), 0);
    EXPECT_EQ(countRows("students", "sync_status = 'pending'"), 3);
    EXPECT_TRUE(academic.promotionStudents().isEmpty());

    // A pull before the push keeps the waiting changes.
    await(SyncEngine::instance().pullStudents());
    // The server still has these students in class 4 and not graduated. If the pull overwrote
    // pending rows, the decisions would be lost before they were ever sent.
    EXPECT_EQ(studentRow(23).value("is_alumni").toInt(), 1);
    EXPECT_EQ(studentRow(21).value("class_id").toLongLong(), 8);

    server.clearLog();
    await(SyncEngine::instance().pushPendingStudents());
    const auto puts = server.requests("PUT", "/students/23");
    ASSERT_EQ(puts.size(), 1);
    // The graduate goes out as no longer active; the alumni mark stays here.
    EXPECT_FALSE(puts.first().body.toObject().contains("is_alumni"));
    EXPECT_EQ(puts.first().body.toObject().value("is_active").toInt(), 0);
    EXPECT_EQ(server.requests("PUT", "/students/21").first().body.toObject().value("class_id").toInt(), 8);
}

// With no server, the worklist is built from local rows, matched by class id or by class name.
// Alumni and students of other classes must stay out.
TEST_F(PromotionTest, WithTheServerGoneTheClassComesFromTheLocalRegister)
{
    loadAll();
    // A local student of the class by name only, one without a server id,
    // an alumnus and a student of another class.
    Row byName = localStudent("Dodi");
    // Dodi has no class id at all and is found only through this name, which must equal that of
    // class 4.
    byName.insert("class_name", "VII A");
    const qint64 dodi = insertRow("students", byName);
    Row alumnus = localStudent("Eka", 31, "synced");
    alumnus.insert("class_id", 4);
    alumnus.insert("is_alumni", 1);
    insertRow("students", alumnus);
    Row other = localStudent("Fajar", 32, "synced");
    other.insert("class_id", 7);
    insertRow("students", other);
    // Stopped only now, because loadAll() needed the server to fill the local tables.
    server.stop();

    await(academic.fetchStudentsInSourceClass(4, std::nullopt));
    QStringList names;
    for (const PromotionStudentItem &item : academic.promotionStudents())
        names.append(item.name);
    EXPECT_EQ(names, (QStringList{"Ayu", "Bima", "Citra", "Dodi"}));
    const PromotionStudentItem &local = academic.promotionStudents().last();
    // Dodi has no server id, so the item carries the local row id, and this flag says which kind
    // of number it is.
    EXPECT_FALSE(local.idIsServerId);
    EXPECT_EQ(local.id, dodi);

    academic.setAllPromotionAction(PromotionAction::Graduate);
    EXPECT_TRUE(await(academic.executePromotion(4, 2)));
    // Four from the worklist plus Eka, who was an alumnus before.
    EXPECT_EQ(countRows("students", "is_alumni = 1"), 5);
    // Only the student's own row changed, not the server student whose id has the same number.
    EXPECT_EQ(rows("students", "id = ?", {dodi}).first().value("is_alumni").toInt(), 1);
    EXPECT_EQ(countRows("students", "name = 'Fajar' AND is_alumni = 0"), 1);
}

// Server ids and local row ids are separate number ranges that can overlap. Here 22 means Bima on
// the server and Dodi in the local table, so a decision found by number alone could land on the
// wrong student.
TEST_F(PromotionTest, ADecisionForALocalStudentLeavesTheServerStudentOfTheSameNumberAlone)
{
    loadAll();
    // A student kept only here whose row id is a server student's id.
    Row twin = localStudent("Dodi");
    twin.insert("id", 22);
    twin.insert("class_id", 4);
    ASSERT_EQ(insertRow("students", twin), 22);
    server.stop();
    await(academic.fetchStudentsInSourceClass(4, 7));
    ASSERT_EQ(academic.promotionStudents().size(), 4);

    // Passes the whole item and not just its id, so the kind of number travels with it and only
    // Dodi's entry is changed.
    for (const PromotionStudentItem &item : academic.promotionStudents())
        if (item.name == "Dodi")
            academic.updateStudentAction(item, PromotionAction::Graduate, std::nullopt);
    for (const PromotionStudentItem &item : academic.promotionStudents()) {
        EXPECT_EQ(item.action, item.name == "Dodi" ? PromotionAction::Graduate : PromotionAction::Promote)
            << item.name.toStdString();
    }
}

// One worklist can mix students the server knows with students kept only here. The promotion is
// then split: the known ones go into the request, the others are changed in the local table and
// wait for a push.
TEST_F(PromotionTest, StudentsUnknownToTheServerAreMovedLocallyNotNamedInTheRequest)
{
    loadAll();
    Row fresh = localStudent("Gita");
    fresh.insert("class_id", 4);
    const qint64 gita = insertRow("students", fresh);
    // Failing this one request makes the worklist come from the local rows, which is how Gita gets
    // into it. The server answers normally again afterwards, so the promotion itself goes through
    // online.
    server.failNext("GET", "/classes/4/members", 1, 500);
    await(academic.fetchStudentsInSourceClass(4, 7));
    ASSERT_EQ(academic.promotionStudents().size(), 4);

    EXPECT_TRUE(await(academic.executePromotion(4, 2)));

    const QJsonArray sent = sentPromotions();
    EXPECT_EQ(sent.size(), 3);
    for (const QJsonValue &p : sent)
        EXPECT_NE(p.toObject().value("student_id").toInt(), gita);
    const Row row = rows("students", "id = ?", {gita}).first();
    EXPECT_EQ(row.value("class_id").toLongLong(), 7);
    EXPECT_EQ(row.value("sync_status").toString(), "pending");
    // Only Gita's row waits. The three others were handled by the server and must not be marked as
    // well.
    EXPECT_EQ(countRows("students", "sync_status = 'pending'"), 1);
}

// Class 8 has no students. An empty worklist ends the promotion before any request is sent and is
// reported as a failure, not as a success with nothing to do.
TEST_F(PromotionTest, AnEmptyClassGivesAnEmptyWorklistAndNoPromotion)
{
    loadAll();
    await(academic.fetchStudentsInSourceClass(8, 7));
    EXPECT_TRUE(academic.promotionStudents().isEmpty());
    EXPECT_FALSE(await(academic.executePromotion(8, 2)));
    EXPECT_EQ(server.count("POST", "/promotions/execute"), 0);
}

TEST_F(PromotionTest, DecisionsChangeInPlace)
{
    loadAll();
    await(academic.fetchStudentsInSourceClass(4, std::nullopt));
    // Attached after the loading, so that only signals caused by the decisions are counted.
    QSignalSpy spy(&academic, &AcademicProvider::changed);

    // Nobody in the worklist has id 999, so nothing changes and no signal may be sent.
    academic.updateStudentAction(999, PromotionAction::Graduate, 7);
    EXPECT_EQ(spy.count(), 0);

    academic.updateStudentAction(21, PromotionAction::Repeat, 7);
    academic.updateStudentAction(21, PromotionAction::Promote, std::nullopt); // none keeps the target
    EXPECT_EQ(academic.promotionStudents().first().targetClassId, 7);
    EXPECT_EQ(spy.count(), 2);

    academic.setAllPromotionAction(PromotionAction::Graduate);
    academic.setAllPromotionAction(PromotionAction::Promote, 8); // every student, whatever they were
    for (const PromotionStudentItem &item : academic.promotionStudents()) {
        EXPECT_EQ(item.action, PromotionAction::Promote);
        EXPECT_EQ(item.targetClassId, 8);
    }
    // Passing no target means something else here than in updateStudentAction: for a single
    // student it leaves the target alone, for all students it clears it. The 8 set just before is
    // therefore gone.
    academic.setAllPromotionAction(PromotionAction::Promote, std::nullopt);
    EXPECT_FALSE(academic.promotionStudents().first().targetClassId.has_value());
}

} // namespace
