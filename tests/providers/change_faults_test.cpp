// Every change of the staff, attendance and settings holders against the
// answers a proxy or a broken server gives: nothing is shown as done that
// the server did not take, and nothing is lost here.

#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/support/clock.h"
#include "core/support/json_read.h"
#include "providers/app_provider.h"
#include "providers/attendance_provider.h"
#include "providers/employee_provider.h"
#include "providers/fake_connectivity.h"
#include "support/await.h"
#include "support/server_scope.h"
#include "support/outcome_printers.h"
#include "support/qt_printers.h"

#include <QJsonArray>

using velto::AppProvider;
using velto::AttendanceProvider;
using velto::Clock;
using velto::EmployeeAttendanceModel;
using velto::EmployeeModel;
using velto::EmployeeProvider;
using velto::LocalDatabase;
using velto::Outcome;
using velto::OutcomeKind;
using velto::QueryOptions;
using velto::Row;
using velto::Rows;
using velto::SchoolModel;
using velto::test::await;
using velto::test::FakeReply;

namespace {

// Pairs one scripted answer with the verdict the holder must reach. The tests loop over the whole
// list and pass `name` to SCOPED_TRACE, so a failed expectation says which answer caused it.
struct Fault
{
    const char *name;
    FakeReply reply;
    // Also picks the branch in each test: `refused` expects the server's no to be reported as
    // final, `unreachable` expects the change to be reported as waiting or out of reach.
    OutcomeKind kind; // what the holder must make of it
};

// The answers that must never count as done: an HTML page, an empty body
// and `success: false` with status 200, a refusal, a server error.
QList<Fault> faults()
{
    // Four of the five are refusals, three of them with status 200, so the status alone never
    // decides. Only the 500 counts as unreachable. What a refusal does to local data differs by
    // holder: staff saves and the school identity go back to the old state, attendance marks stay
    // stored as pending.
    return {
        {"HTML 200", FakeReply::rawText(200, "<html><body>Login proxy</body></html>", "text/html"),
         OutcomeKind::refused},
        {"empty 200", FakeReply::rawText(200, "", "application/json"), OutcomeKind::refused},
        {"success false", FakeReply::json(200, QJsonObject{{"success", false}, {"message", "Operasi gagal di server."}}),
         OutcomeKind::refused},
        {"422", FakeReply::json(422, QJsonObject{{"message", "Data tidak valid."}}), OutcomeKind::refused},
        {"500", FakeReply::error(500, "Kesalahan internal."), OutcomeKind::unreachable},
    };
}

// Asks for the shared database on each call rather than keeping a reference between tests. The
// pointer is dereferenced unchecked, so call it only where the database can be opened.
velto::Database &db()
{
    return *await(LocalDatabase::database());
}

// An empty `where` reads the whole table. Ordering by id keeps `first()` and row-by-row
// comparisons the same from run to run.
Rows rowsOf(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    QueryOptions options;
    options.where = where;
    options.whereArgs = args;
    options.orderBy = QStringLiteral("id ASC");
    return await(db().query(table, options));
}

// A missing id gives an empty Row, so a later `value(...)` comparison fails as a plain mismatch
// instead of `first()` being called on an empty list.
Row rowById(const QString &table, qint64 id)
{
    const Rows rows = rowsOf(table, QStringLiteral("id = ?"), {id});
    return rows.isEmpty() ? Row{} : rows.first();
}

// Neither a plain success nor silence: the clerk is told.
void expectNotShownAsDone(const Outcome &outcome, const Fault &fault)
{
    // These are EXPECTs, so one bad answer does not keep the rest of the list from being tried.
    EXPECT_NE(outcome.kind, OutcomeKind::done) << outcome.message.toStdString();
    if (fault.kind == OutcomeKind::refused) {
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.kind, OutcomeKind::refused);
    } else {
        // Either state will do here, because holders may report a server error as a stored change
        // that waits or as a server out of reach. The `success` flag is left unasserted in this
        // branch.
        EXPECT_TRUE(outcome.waitsForServer() || outcome.outOfReach()) << outcome.message.toStdString();
    }
    EXPECT_FALSE(outcome.message.trimmed().isEmpty());
}

// Sets neither a local id nor a server id, so saving the result is a create and goes out as POST
// /employees. The account name equals the NIP.
EmployeeModel member(const QString &name, const QString &nip)
{
    EmployeeModel e;
    e.name = name;
    e.nip = nip;
    e.employmentType = QStringLiteral("PNS");
    e.position = QStringLiteral("Guru Mapel");
    e.userAccount = nip;
    e.isUserLinked = true;
    return e;
}

} // namespace

// Signs in against the fake server through ServerScope and adds a fixed clock. Tests script an
// answer first, then call the holder, then compare three things: the returned outcome, the local
// rows and the server's records.
class ChangeFaultsTest : public velto::test::ServerScope
{
protected:
    ChangeFaultsTest() : ServerScope(Access::signedIn) {}
    void SetUp() override
    {
        // Set before the base class starts, so set-up already runs under the fixed time. Whatever
        // is dated through Clock then stays on one day, even if the run crosses midnight.
        Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(7, 15, 0)));
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the scope is closed while the clock is still fixed, and the
        // clock is released last so that no later test inherits this date.
        ServerScope::TearDown();
        Clock::resetForTests();
    }

    // A member the server holds, stored here as synced.
    qint64 syncedMember(const QString &name, const QString &nip)
    {
        // The server record comes first because its id is needed for the local `server_id`. The
        // function returns the local row id, which need not equal the server's; callers read
        // `server_id` from the row when they build a request path.
        QJsonObject item{{"name", name}, {"nip", nip}, {"employment_type", "PNS"}, {"position", "Guru Mapel"}};
        item = server.addRecord("employees", item);
        return await(db().insert("employees", {{"name", name},
                                               {"nip", nip},
                                               {"employment_type", "PNS"},
                                               {"position", "Guru Mapel"},
                                               {"server_id", item.value("id").toInt()},
                                               {"sync_status", "synced"},
                                               {"is_active", 1}}));
    }
};

// A refused create must leave no local row at all, while a server error must leave exactly one,
// pending and without a server id. Each round uses a new provider and an emptied table, so the
// counts belong to that round alone.
TEST_F(ChangeFaultsTest, StaffCreateIsTakenBackOnARefusalAndWaitsWhenTheServerFails)
{
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        EmployeeProvider staff;
        await(db().remove("employees"));
        // The server's records are not cleared between rounds, so the check at the end compares
        // with this count instead of with zero.
        const int before = server.records("employees").size();
        server.scriptNext("POST", "/employees", fault.reply);
        const Outcome outcome = await(staff.saveEmployeeOutcome(member("Rina", "1980")));
        expectNotShownAsDone(outcome, fault);
        const Rows stored = rowsOf("employees");
        if (fault.kind == OutcomeKind::refused) {
            // Nothing applied here; the form keeps what was typed.
            EXPECT_TRUE(stored.isEmpty());
        } else {
            // Has to be an ASSERT: the lines after it call `first()`, which is not allowed on an
            // empty list.
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored.first().value("sync_status").toString(), "pending");
            EXPECT_TRUE(velto::read::isAbsent(stored.first().value("server_id")));
        }
        // Holds for all five answers: a scripted reply takes the place of the server's own
        // handling, so nothing may be stored there.
        EXPECT_EQ(server.records("employees").size(), before);
    }
}

TEST_F(ChangeFaultsTest, StaffEditIsNeverMarkedSyncedUnlessTheServerTookIt)
{
    const qint64 id = syncedMember("Dewi", "1975");
    const qint64 serverId = rowById("employees", id).value("server_id").toLongLong();
    const QString path = QStringLiteral("/employees/%1").arg(serverId);
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        EmployeeProvider staff;
        // Puts the row back to its synced state, because a round with a server error leaves the
        // new position and `pending` behind. Without this the refused branch could compare against
        // a leftover edit.
        await(db().update("employees", {{"position", "Guru Mapel"}, {"sync_status", "synced"}}, "id = ?", {id}));
        // Built from the stored row, so the model carries both the local id and the server id.
        // That makes the save an update by PUT to `path` rather than a create.
        EmployeeModel edited = EmployeeModel::fromMap(rowById("employees", id));
        edited.position = QStringLiteral("Wakasek Kurikulum");
        server.scriptNext("PUT", path, fault.reply);
        const Outcome outcome = await(staff.saveEmployeeOutcome(edited));
        expectNotShownAsDone(outcome, fault);
        const Row row = rowById("employees", id);
        if (fault.kind == OutcomeKind::refused) {
            // The stored record is as it was before the refused edit.
            EXPECT_EQ(row.value("position").toString(), "Guru Mapel");
            EXPECT_EQ(row.value("sync_status").toString(), "synced");
        } else {
            EXPECT_EQ(row.value("position").toString(), "Wakasek Kurikulum");
            EXPECT_EQ(row.value("sync_status").toString(), "pending");
        }
        // The server's copy keeps the old position in every round, also where the local row
        // already shows the new one as pending.
        EXPECT_EQ(server.record("employees", serverId)->value("position").toString(), "Guru Mapel");
    }
}

TEST_F(ChangeFaultsTest, AccountActionsShowNoSuccessAndChangeNothing)
{
    const qint64 id = syncedMember("Sari", "1988");
    // A known account name, so that any overwrite by a failed link shows up in the check at the
    // end of each round.
    await(db().update("employees", {{"user_account", "lama"}}, "id = ?", {id}));
    const EmployeeModel employee = EmployeeModel::fromMap(rowById("employees", id));
    // The optional may be dereferenced because syncedMember() always writes a `server_id`.
    const qint64 serverId = *employee.serverId;
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        EmployeeProvider staff;
        server.scriptNext("POST", QStringLiteral("/employees/%1/reset-password").arg(serverId), fault.reply);
        const Outcome reset = await(staff.resetEmployeePassword(employee));
        // Both actions need the server's consent, so even the 500 gives `success == false`; there
        // is no stored-and-waiting result as there is for a save.
        EXPECT_FALSE(reset.success);
        EXPECT_TRUE(reset.message.startsWith("Gagal mereset kata sandi: ")) << reset.message.toStdString();
        EXPECT_FALSE(reset.message.contains("berhasil"));

        server.scriptNext("POST", QStringLiteral("/employees/%1/connect-user").arg(serverId), fault.reply);
        const EmployeeProvider::AccountLink link = await(staff.connectUser(employee));
        EXPECT_FALSE(link.success);
        // The link result wraps a full Outcome, so the exact verdict can be compared here, not
        // just the flag and the text.
        EXPECT_EQ(link.outcome.kind, fault.kind);
        EXPECT_TRUE(link.message.startsWith("Gagal menghubungkan akun: ")) << link.message.toStdString();
        EXPECT_FALSE(link.message.contains("berhasil"));
        EXPECT_EQ(rowById("employees", id).value("user_account").toString(), "lama");
    }
}

// Unlike a staff save, a refused mark is not taken back: it stays stored as pending for all five
// answers. The table is not emptied between rounds, so finding one row after the fifth round also
// shows that recording again replaces the employee's mark instead of adding another.
TEST_F(ChangeFaultsTest, QuickStaffRecordStaysPendingUntilTheServerTookIt)
{
    const qint64 id = syncedMember("Budi", "1970");
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        AttendanceProvider attendance;
        EmployeeAttendanceModel row;
        // This is the local row id, the same one the later queries use for `employee_id`.
        row.employeeId = id;
        row.employeeName = QStringLiteral("Budi");
        row.nip = QStringLiteral("1970");
        server.scriptNext("POST", "/employee-attendance", fault.reply);
        const Outcome outcome = await(attendance.quickRecordEmployeeAttendanceOutcome(row, QStringLiteral("Izin")));
        expectNotShownAsDone(outcome, fault);
        const Rows stored = rowsOf("employee_attendances", "employee_id = ?", {id});
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().value("status").toString(), "Izin");
        EXPECT_EQ(stored.first().value("sync_status").toString(), "pending");
    }
    // The next visit sends it.
    AttendanceProvider visit;
    // Every scripted answer has been used up by now, so the fake server handles this request
    // itself and stores the mark.
    EXPECT_TRUE(await(visit.sendPendingStaffMarks()).success);
    EXPECT_EQ(rowsOf("employee_attendances", "employee_id = ?", {id}).first().value("sync_status").toString(), "synced");
    // The status changes its spelling on the way out: `Izin` in the local row, `izin` at the
    // server.
    EXPECT_EQ(server.records("employee_attendance").last().toObject().value("status").toString(), "izin");
}

TEST_F(ChangeFaultsTest, AttendanceSaveKeepsTheMarksAndTheirStatusesPending)
{
    // The class has the same id on both sides, but the students get local ids from the insert and
    // carry 101 and 102 only as `server_id`. Sending the marks therefore needs a translation from
    // one to the other.
    await(db().insert("academic_classes", {{"id", 10}, {"server_id", 10}, {"name", "VII A"}, {"grade_level", "7"}}));
    server.setRecords("classes", QJsonArray{QJsonObject{{"id", 10}, {"name", "VII A"}}});
    server.setRecords("students", QJsonArray{QJsonObject{{"id", 101}, {"full_name", "Ani"}, {"nis", "1001"}, {"class_id", 10}},
                                             QJsonObject{{"id", 102}, {"full_name", "Bayu"}, {"nis", "1002"}, {"class_id", 10}}});
    await(db().insert("students", {{"server_id", 101}, {"name", "Ani"}, {"nis", "1001"}, {"class_id", 10},
                                   {"class_name", "VII A"}, {"is_active", 1}}));
    await(db().insert("students", {{"server_id", 102}, {"name", "Bayu"}, {"nis", "1002"}, {"class_id", 10},
                                   {"class_name", "VII A"}, {"is_active", 1}}));
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        // Starts each round without marks, so the statuses seen afterwards can only come from this
        // round.
        await(db().remove("student_attendances"));
        AttendanceProvider attendance;
        attendance.setSelectedClass(10, QStringLiteral("VII A"));
        // Selecting a class starts a load that is not awaited. The list must be complete first,
        // since the updates below address students by position.
        ASSERT_TRUE(velto::test::waitUntil([&] { return !attendance.isLoadingStudents(); }));
        ASSERT_EQ(attendance.studentAttendances().size(), 2);
        attendance.updateStudentStatus(0, QStringLiteral("Sakit"));
        attendance.updateStudentStatus(1, QStringLiteral("Izin"));
        server.scriptNext("POST", "/student-attendance", fault.reply);
        const Outcome outcome = await(attendance.saveStudentAttendancesOutcome());
        expectNotShownAsDone(outcome, fault);
        // Checks the state of each stored row, for refusals and server errors alike. That both
        // marks were kept is shown by the reopened list further down.
        for (const Row &row : rowsOf("student_attendances"))
            EXPECT_EQ(row.value("sync_status").toString(), "pending");

        // Read again: the server holds nothing, the marks made here show.
        AttendanceProvider reopened;
        reopened.setSelectedClass(10, QStringLiteral("VII A"));
        ASSERT_TRUE(velto::test::waitUntil([&] { return !reopened.isLoadingStudents(); }));
        QStringList shown;
        for (const auto &row : reopened.studentAttendances())
            shown << row.status;
        EXPECT_EQ(shown, (QStringList{"Sakit", "Izin"}));
    }
    // The next chance sends them, under the students' server ids.
    AttendanceProvider visit;
    EXPECT_TRUE(await(visit.sendPendingStudentMarks()).success);
    for (const Row &row : rowsOf("student_attendances"))
        EXPECT_EQ(row.value("sync_status").toString(), "synced");
    // The log also holds the requests of the five failed rounds, so the last one is the visit's.
    // `Sakit` set at position 0 travels as `sick`.
    const QJsonArray sent = server.requests("POST", "/student-attendance").last().body.toObject().value("attendance").toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).toObject().value("status").toString(), "sick");
}

TEST_F(ChangeFaultsTest, SchoolIdentityIsNeverShownSavedWhenTheServerDidNotTakeIt)
{
    auto connectivity = std::make_shared<velto::test::FakeConnectivitySource>();
    SchoolModel old;
    old.id = 1;
    old.name = QStringLiteral("SMP Negeri 1 Lama");
    old.principalName = QStringLiteral("Drs. Lama");
    await(db().insert("school_profiles", old.toMap()));
    for (const Fault &fault : faults()) {
        SCOPED_TRACE(fault.name);
        await(db().remove("school_profiles"));
        await(db().insert("school_profiles", old.toMap()));
        // Drops the note of an unsent identity that a round with a server error may leave, so that
        // one round cannot send another's change.
        await(db().remove("app_settings", "key = ?", {"school_profile_unsent"}));
        AppProvider app(connectivity);
        // Loads the old identity into the provider before the edit; the refused branch then checks
        // that this in-memory copy is kept as well as the stored one.
        await(app.reloadSchoolProfile());
        SchoolModel typed = old;
        typed.name = QStringLiteral("SMP Negeri 1 Baru");
        server.scriptNext("POST", "/settings", fault.reply);
        const Outcome outcome = await(app.updateSchoolProfileOutcome(typed));
        expectNotShownAsDone(outcome, fault);
        EXPECT_NE(outcome.message, "Pengaturan identitas sekolah berhasil disimpan!");
        const QString stored = rowsOf("school_profiles").first().value("name").toString();
        if (fault.kind == OutcomeKind::refused) {
            EXPECT_EQ(stored, "SMP Negeri 1 Lama");
            // The stored row and the provider's copy must agree, otherwise a screen would show the
            // refused name until the next reload.
            EXPECT_EQ(app.school()->name, "SMP Negeri 1 Lama");
        } else {
            EXPECT_EQ(stored, "SMP Negeri 1 Baru");
            // Sent before the next synchronisation, so its pull cannot put the
            // server's older name back.
            EXPECT_TRUE(await(app.sendUnsentSchoolProfile()).success);
            EXPECT_EQ(server.requests("POST", "/settings").last().body.toObject().value("school_name").toString(),
                      "SMP Negeri 1 Baru");
        }
    }
}
