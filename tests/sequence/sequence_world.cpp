/*
 * Runs the app's providers against a fake server and compares what the clerk was told with what
 * the local database, the providers and the server hold. Building a World resets the services,
 * seeds the server, signs in and waits for background work to settle; destroying it undoes this in
 * a fitting order. The expected state lives in records, marks and the identity fields, and check()
 * holds each place against it. check() also changes that state: it moves waiting entries to saved
 * or failed and binds new server ids to keys. Its result therefore depends on the earlier checks
 * as well as on the current data.
 */
#include "sequence/sequence_world.h"

#include "core/database/local_database.h"
#include "core/database/sqlite_database.h"
#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/security/credential_vault.h"
#include "core/support/clock.h"
#include "models/student_attendance_model.h"
#include "providers/academic_provider.h"
#include "providers/app_provider.h"
#include "providers/attendance_provider.h"
#include "providers/billing_provider.h"
#include "providers/employee_provider.h"
#include "providers/letter_provider.h"
#include "providers/settings_provider.h"
#include "providers/student_provider.h"
#include "support/await.h"
#include "support/fresh_services.h"
#include "core/support/async.h"

#include <QElapsedTimer>

#include <rapidcheck.h>

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QRegularExpression>
#include <QThreadPool>

namespace velto::test::sequence {

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

Database *db()
{
    return await(LocalDatabase::database());
}

// Matches the day the constructor puts on the clock. checkMarks looks at this date alone, and
// tick() adds a minute a time from 07:00, so 1020 ticks reach the next day.
const QString classDate = QStringLiteral("2026-12-14");

} // namespace

// The enum value is the row index, so the rows must stay in the order of Kind. The columns are the
// name prefix, the server collection, the local table and the server's name field; classes differ
// between the two sides in both table and field.
const KindInfo &info(Kind kind)
{
    static const KindInfo kinds[kindCount] = {
        {"Siswa", "students", "students", "name"},
        {"Pegawai", "employees", "employees", "name"},
        {"Rombel", "classes", "academic_classes", "class_name"},
        {"Mapel", "subjects", "subjects", "name"},
    };
    return kinds[int(kind)];
}

// The key stays with a record for life and the version tells its renames apart: student 2 at
// version 0 is "Siswa 2.0". keyOf reads the same form back, so the two must change together.
QString World::nameOf(Kind kind, int key, int version)
{
    return QStringLiteral("%1 %2.%3").arg(QLatin1String(info(kind).prefix)).arg(key).arg(version);
}

// "Siswa 2.5" asked for as a student gives {2, 5}. Another kind's prefix gives nothing, and
// neither does a name outside the scheme such as "Kelas 7A", which is how the checks pass over
// that seeded class.
std::optional<std::pair<int, int>> World::keyOf(const QString &name, Kind kind)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\S+) (\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(name.trimmed());
    if (!m.hasMatch() || m.captured(1) != QLatin1String(info(kind).prefix))
        return std::nullopt;
    return std::pair{m.captured(2).toInt(), m.captured(3).toInt()};
}

// The kind plays no part because the local tables all call the column "name"; only the server's
// field name varies.
QString World::localName(const QVariantMap &row, Kind) const
{
    return row.value(QStringLiteral("name")).toString();
}

// The order matters: the server must be running before its address can go into the vault, and it
// is seeded before the sign-in so that the first synchronisation already finds data. A failed
// start or sign-in throws, so no test runs on a half-built world.
World::World()
{
    FreshServices::reset();
    m_now = QDateTime(QDate(2026, 12, 14), QTime(7, 0, 0));
    Clock::setForTests(m_now);
    if (!server.start())
        throw std::runtime_error("the fake server did not start");
    // checkServerBindings ties a server id to one key for good, so an id given out again after a
    // deletion would look like a record that changed hands.
    server.setIdsNeverReused(true);
    server.setUniqueField(QStringLiteral("students"), QStringLiteral("nisn"), QStringLiteral("NISN sudah terdaftar."));
    // checkMarks keeps one status per student for the day, the last one read winning, so a second
    // mark has to replace the first and not stand beside it.
    server.setAttendanceReplacesDay(true);
    seed();
    FakeAccount clerk;
    clerk.email = QStringLiteral("tu@sekolah.id");
    clerk.password = QStringLiteral("rahasia");
    const QString token = server.addAccount(clerk);
    FakeAccount other;
    other.email = QStringLiteral("wali@sekolah.id");
    other.password = QStringLiteral("rahasia");
    server.addAccount(other);
    await(CredentialVault::instance().setServerBaseUrl(server.baseUrl()));
    await(CredentialVault::instance().updateAuthToken(token, server.baseUrl()));
    ApiClient::instance().resetClient();
    user = clerk.email;
    connectivity = std::make_shared<FakeConnectivitySource>();
    startScope();
    // Signed in with a token only: a password makes offline sign-in possible.
    const SignInOutcome in = await(scope->get<AppProvider>().login(user, clerk.password));
    if (!in.success)
        throw std::runtime_error("the first sign-in failed: " + text(in.message));
    // Whatever the sign-in set going must end here, or it would run on into the first step.
    quiesce();
}

// The scope goes first, while the server can still answer the requests that endScope waits for.
// Only then are the server, the client and the test clock put away.
World::~World()
{
    endScope();
    server.stop();
    ApiClient::instance().resetClient();
    Clock::resetForTests();
}

// Each record that follows the naming scheme needs a Truth beside it, or checkServerBindings
// reports it as made by nobody.
void World::seed()
{
    server.setSchool(QJsonObject{{"id", 1}, {"school_name", "SMP Uji"}, {"district", "Awal"}, {"address", "Jl. Uji 1"}});
    identity = QStringLiteral("Awal");
    identityTold = Told::saved;
    // The written set holds values that were sent at some time, the may set those the server can
    // hold now. A confirmed save narrows the second to one value and leaves the first alone.
    identityWritten = {identity};
    identityServerMay = {identity};
    server.addRecord(QStringLiteral("academic_years"),
                     QJsonObject{{"id", 1}, {"name", "2026/2027"}, {"is_current", true}, {"is_active", true},
                                 {"periods", QJsonArray{QJsonObject{{"id", 1}, {"name", "Ganjil"}, {"is_active", true}}}}});
    server.addRecord(QStringLiteral("classes"), QJsonObject{{"id", 1},
                                                            {"class_name", "Kelas 7A"},
                                                            {"academic_year_id", 1},
                                                            {"grade_level", "VII"},
                                                            {"capacity", 32},
                                                            {"status", "active"}});
    // What another desktop entered before this one first synchronised.
    {
        Truth t;
        t.kind = Kind::klass;
        // All kinds share the one records map, so a key must be unique across kinds: the class
        // takes 3 because the students below take 1 and 2.
        t.key = 3;
        t.byOtherDesktop = true;
        t.value = nameOf(Kind::klass, 3, 0);
        t.written = {t.value};
        t.serverMay = {t.value};
        const QJsonObject added = server.addRecord(QStringLiteral("classes"), QJsonObject{{"id", 2},
                                                                                          {"class_name", t.value},
                                                                                          {"academic_year_id", 1},
                                                                                          {"grade_level", "VIII"},
                                                                                          {"capacity", 30},
                                                                                          {"status", "active"}});
        // The id is taken from the record the server returns, not from the one passed in. Binding
        // it now means that even the first check notices if this id turns up under another key.
        boundIds[QStringLiteral("classes")].insert(added.value("id").toInteger(), 3);
        records.insert(3, t);
    }
    for (int key = 1; key <= 2; ++key) {
        Truth t;
        t.kind = Kind::student;
        t.key = key;
        t.byOtherDesktop = true;
        t.value = nameOf(Kind::student, key, 0);
        // Padding the key to eight digits behind "00" gives ten: key 1 becomes "0000000001". The
        // Truth keeps it so that checkServerBindings can compare it later.
        t.nisn = QStringLiteral("00%1").arg(key, 8, 10, QLatin1Char('0'));
        t.written = {t.value};
        t.serverMay = {t.value};
        const QJsonObject added = server.addRecord(
            QStringLiteral("students"), QJsonObject{{"name", t.value},
                                                    {"nis", QStringLiteral("2400%1").arg(key)},
                                                    {"nisn", t.nisn},
                                                    {"gender", key % 2 ? "L" : "P"},
                                                    {"class_id", 1},
                                                    {"class_name", "Kelas 7A"},
                                                    {"is_active", true}});
        boundIds[QStringLiteral("students")].insert(added.value("id").toInteger(), key);
        records.insert(key, t);
    }
}

// Waits until requests, the database worker and the global thread pool are idle. After 20 seconds
// it returns without an error even if something is still running.
void World::quiesce()
{
    int quiet = 0;
    QElapsedTimer waited;
    waited.start();
    // One idle reading proves little, since a finished reply may be about to start database work.
    // Three in a row are needed and a busy round starts the count again: idle, idle, busy, idle,
    // idle, idle ends after six rounds.
    while (quiet < 3 && waited.elapsed() < 20000) {
        spin(5);
        // Qt holds back deleteLater() objects until control returns to a suitable event loop, so
        // they are flushed by hand here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool busy = HttpClient::requestsInFlight() > 0 || SqliteDatabase::worker().activeThreadCount() > 0
                          || QThreadPool::globalInstance()->activeThreadCount() > 0;
        quiet = busy ? 0 : quiet + 1;
    }
}

void World::startScope()
{
    scope = std::make_unique<AppScope>();
    // The factory captures this copy of the shared pointer and not the World. The same source thus
    // serves each new scope, and a connectivity state set earlier outlives a restart.
    auto source = connectivity;
    // Registration has to come before the first get, which would otherwise not use this source.
    // The hook starts initApp without waiting for it; the quiesce at the end gives it time to
    // finish.
    scope->registerHolder<AppProvider>([source] { return std::make_unique<AppProvider>(source); },
                                       [](AppProvider &p) { detach(p.initApp(), "[test] initApp"); });
    // The billing holder's alerts would reach for the desktop's notifier.
    scope->registerHolder<BillingProvider>([] { return std::make_unique<BillingProvider>(); }, {});
    scope->get<AppProvider>();
    // The holders the screens use, created as the main window creates them.
    scope->get<StudentProvider>();
    scope->get<EmployeeProvider>();
    scope->get<AcademicProvider>();
    scope->get<AttendanceProvider>();
    scope->get<LetterProvider>();
    quiesce();
}

// Does nothing without a scope, so the destructor may follow an earlier call. The first wait lets
// running work finish while its providers still exist, the second clears up what their destruction
// leaves behind.
void World::endScope()
{
    if (!scope)
        return;
    quiesce();
    scope.reset();
    quiesce();
}

// Test time moves only through this call, a minute at a time, so a sequence gets the same times on
// every run.
void World::tick()
{
    m_now = m_now.addSecs(60);
    Clock::setForTests(m_now);
}

// The count of faults is cleared together with the scripts, so that it does not outlast them.
void World::heal()
{
    server.clearScripts();
    faultsLeft = 0;
}

// Returns every match instead of the first, because checkRecord has to see duplicates.
QList<QVariantMap> World::localRows(Kind kind, int key)
{
    QueryOptions options;
    options.where = QStringLiteral("name LIKE ?");
    // The dot ends the key, so "Siswa 2.%" finds all versions of student 2 but not "Siswa 21.0".
    // The last percent sign has no digit after it, so arg() leaves it in place as the LIKE
    // wildcard.
    options.whereArgs = {QStringLiteral("%1 %2.%").arg(QLatin1String(info(kind).prefix)).arg(key)};
    const Rows rows = await(db()->query(QString::fromLatin1(info(kind).table), options));
    QList<QVariantMap> out;
    for (const Row &row : rows)
        if (keyOf(row.value(QStringLiteral("name")).toString(), kind))
            out.append(row);
    return out;
}

QList<QJsonObject> World::serverRecords(Kind kind, int key)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : server.records(QString::fromLatin1(info(kind).collection))) {
        const QJsonObject o = v.toObject();
        const auto k = keyOf(o.value(QLatin1String(info(kind).serverName)).toString(), kind);
        if (k && k->first == key)
            out.append(o);
    }
    return out;
}

// The step text serves only to say in a failure message when things went wrong. The file itself is
// tested first, since the later checks would mean little on a damaged database.
void World::check(const QString &step)
{
    const Rows integrity = await(db()->rawQuery(QStringLiteral("PRAGMA integrity_check")));
    RC_ASSERT(!integrity.isEmpty());
    // SQLite answers with the single row "ok" when the file is sound and with a list of problems
    // otherwise, so the first value decides.
    RC_ASSERT(integrity.first().values().value(0).toString() == QStringLiteral("ok"));
    // Taken by reference because checkRecord moves the state of the entry on.
    for (Truth &truth : records)
        checkRecord(truth, step);
    checkLists(step);
    checkServerBindings(step);
    checkIdentity(step);
    checkLetters(step);
    checkMarks(step);
    // The list is not emptied here, so each check reads again what was heard before.
    for (const Heard &h : heard) {
        // The clerk reads Indonesian, never the database's own words.
        if (h.message.contains(QLatin1String("constraint"), Qt::CaseInsensitive)
            || h.message.contains(QLatin1String("statement failed")))
            RC_FAIL("after " + text(step) + ": " + text(h.what) + " showed raw database text: " + text(h.message));
    }
}

// Works in a fixed order: duplicates, then changes of state, then promises. Duplicates come first
// because the rest looks at the first match only, and states move before the promises so that a
// change just confirmed is held to the stricter rules at once. A record told as failed carries no
// promise.
void World::checkRecord(Truth &t, const QString &step)
{
    const QList<QVariantMap> local = localRows(t.kind, t.key);
    const QList<QJsonObject> remote = serverRecords(t.kind, t.key);
    const std::string who = text(nameOf(t.kind, t.key, 0)) + " (after " + text(step) + ")";
    if (local.size() > 1)
        RC_FAIL(who + ": listed twice here");
    if (remote.size() > 1)
        RC_FAIL(who + ": twice on the server");
    const std::optional<QString> here =
        local.isEmpty() ? std::nullopt : std::optional(local.first().value(QStringLiteral("name")).toString());
    const std::optional<QString> there =
        remote.isEmpty() ? std::nullopt
                         : std::optional(remote.first().value(QLatin1String(info(t.kind).serverName)).toString());

    // The exact value on the server is the proof of arrival; an absent record never equals it. If
    // "Siswa 2.1" was waiting and is now there, serverMay shrinks to that name, and a later return
    // to "Siswa 2.0" fails.
    if (t.told == Told::waiting && !t.deletedHere && there == t.value) {
        // Sent: from now on it is the server's.
        t.told = Told::saved;
        t.confirmed = t.value;
        t.serverMay = {t.value};
    }
    // For a deletion, absence is the proof. A record already gone from the server for another
    // reason proves nothing, so it stays waiting.
    if (t.told == Told::waiting && t.deletedHere && !there && !t.goneFromServer) {
        t.told = Told::saved;
    }
    // A retired record is still tested for duplicates above, but no promise about its value or
    // presence is kept.
    if (t.retired)
        return;
    // A missing row counts as different too. Without stepFailed the same difference falls through
    // and fails below, because a waiting change may not vanish unannounced.
    if (t.told == Told::waiting && !t.deletedHere && here != t.value && stepFailed) {
        // Refused later, and the clerk was told: the copy here follows the server.
        t.told = Told::failed;
        return;
    }

    if ((t.told == Told::saved || t.told == Told::waiting) && !t.deletedHere) {
        if (!here)
            RC_FAIL(who + ": told " + (t.told == Told::saved ? "saved" : "waiting") + " as " + text(t.value)
                    + ", but gone from this computer");
        // A waiting change must show exactly as entered. A saved one may also show another value
        // listed in serverMay.
        if (t.told == Told::waiting && *here != t.value)
            RC_FAIL(who + ": waiting as " + text(t.value) + ", but this computer now shows " + text(*here));
        if (t.told == Told::saved && *here != t.value && !t.serverMay.contains(*here))
            RC_FAIL(who + ": saved as " + text(t.value) + ", but this computer shows " + text(*here));
    }
    // Only a saved record is held against the server; a waiting one may rightly be absent or old
    // there.
    if (t.told == Told::saved && !t.deletedHere && !t.goneFromServer) {
        if (!there)
            RC_FAIL(who + ": told saved as " + text(t.value) + ", but the server does not have it");
        if (*there != t.value && !t.serverMay.contains(*there))
            RC_FAIL(who + ": told saved as " + text(t.value) + ", but the server holds " + text(*there));
    }
    // A deletion hides the record here from the moment it is accepted, but the server must have
    // dropped it only once it counts as saved.
    if (t.deletedHere && (t.told == Told::saved || t.told == Told::waiting)) {
        if (here)
            RC_FAIL(who + ": told deleted, but it is back on this computer as " + text(*here));
        if (t.told == Told::saved && there && !t.goneFromServer)
            RC_FAIL(who + ": told deleted, but the server still has it");
    }
}

// What the registers show: no record listed twice.
void World::checkLists(const QString &step)
{
    // Reads the providers' lists and not the tables, so it catches a doubled entry in memory that
    // localRows would miss. The prefixes keep the four kinds apart in one list.
    QStringList names;
    for (const StudentModel &s : scope->get<StudentProvider>().students())
        names << s.name;
    for (const EmployeeModel &e : scope->get<EmployeeProvider>().employees())
        names << e.name;
    for (const ClassModel &c : scope->get<AcademicProvider>().classes())
        names << c.name;
    for (const SubjectModel &s : scope->get<AcademicProvider>().subjects())
        names << s.name;
    QSet<QString> seen;
    for (const QString &name : std::as_const(names)) {
        static const QRegularExpression version(QStringLiteral("\\.\\d+$"));
        QString key = name;
        // Without the version, "Siswa 2.0" and "Siswa 2.1" both become "Siswa 2", so an old and a
        // new copy of one record side by side count as a double.
        key.remove(version);
        if (seen.contains(key))
            RC_FAIL("after " + text(step) + ": " + text(name) + " is listed twice");
        seen.insert(key);
    }
}

// Starts from the server's records, where checkRecord starts from the expected ones, and so finds
// records that no Truth accounts for.
void World::checkServerBindings(const QString &step)
{
    for (int k = 0; k < kindCount; ++k) {
        const Kind kind = Kind(k);
        const QString collection = QString::fromLatin1(info(kind).collection);
        QHash<qint64, int> &bound = boundIds[collection];
        for (const QJsonValue &v : server.records(collection)) {
            const QJsonObject o = v.toObject();
            const QString name = o.value(QLatin1String(info(kind).serverName)).toString();
            const auto key = keyOf(name, kind);
            if (!key)
                continue;
            const qint64 id = o.value(QStringLiteral("id")).toInteger();
            const auto found = bound.constFind(id);
            // An id is bound to a key at first sight and must keep it. If id 5 held "Siswa 4.0",
            // then "Siswa 4.2" is a rename and passes, while "Siswa 6.0" means one record was
            // written over another.
            if (found == bound.constEnd()) {
                bound.insert(id, key->first);
            } else if (*found != key->first) {
                RC_FAIL("after " + text(step) + ": the server's " + text(collection) + " " + std::to_string(id)
                        + " belonged to " + text(nameOf(kind, *found, 0)) + " and now holds " + text(name));
            }
            const auto truth = records.constFind(key->first);
            // The key alone is not enough, as the map is shared by all kinds: a subject with a
            // student's key is also unknown.
            if (truth == records.constEnd() || truth->kind != kind) {
                RC_FAIL("after " + text(step) + ": the server holds " + text(name) + ", which nobody made");
            }
            // An outdated name passes here as long as it was once sent; whether it may still be
            // there is for checkRecord to judge.
            if (!truth->written.contains(name))
                RC_FAIL("after " + text(step) + ": the server holds " + text(name) + ", which nobody sent");
            // Catches a record that has the right name but carries another student's number.
            if (kind == Kind::student && o.value(QStringLiteral("nisn")).toString() != truth->nisn)
                RC_FAIL("after " + text(step) + ": the server's " + text(name) + " has NISN "
                        + text(o.value(QStringLiteral("nisn")).toString()) + ", not " + text(truth->nisn));
        }
    }
}

// Follows the stages of checkRecord for the one district value. The server's side can be judged
// before the school is loaded, so the early return comes only after that part.
void World::checkIdentity(const QString &step)
{
    const std::optional<SchoolModel> &school = scope->get<AppProvider>().school();
    const QString here = school ? school->district.value_or(QString()) : QString();
    const QString there = server.school().value(QStringLiteral("district")).toString();
    if (identityTold == Told::waiting && there == identity) {
        identityTold = Told::saved;
        identityServerMay = {identity};
    }
    // The school must be loaded, or an empty value from a new scope would pass for a refusal. Once
    // refused, the value now shown becomes the expected one.
    if (identityTold == Told::waiting && school && school->district.value_or(QString()) != identity && stepFailed) {
        // Refused later, and the clerk was told: the copy here follows the server.
        identityTold = Told::failed;
        identity = school->district.value_or(QString());
        identityServerMay.insert(identity);
    }
    if (!identityServerMay.contains(there) && !identityWritten.contains(there))
        RC_FAIL("after " + text(step) + ": the server's district is " + text(there) + ", which nobody sent");
    if (!school)
        return; // not read yet (a new scope before its first load)
    if (identityTold == Told::waiting && here != identity)
        RC_FAIL("after " + text(step) + ": the district waits as " + text(identity) + ", but shows " + text(here));
    if (identityTold == Told::saved && here != identity && !identityServerMay.contains(here))
        RC_FAIL("after " + text(step) + ": the district was saved as " + text(identity) + ", but shows " + text(here));
    if (identityTold == Told::saved && there != identity && !identityServerMay.contains(there))
        RC_FAIL("after " + text(step) + ": the district was saved as " + text(identity) + ", but the server has "
                + text(there));
}

// Marks are kept by record key but the server files attendance under its own student id, so each
// key is first turned into an id through the student's server record. A student who is retired or
// absent from the server is skipped.
void World::checkMarks(const QString &step)
{
    QHash<qint64, QString> onServer; // by the student's server id
    for (const QJsonValue &v : server.records(QStringLiteral("student_attendance"))) {
        const QJsonObject o = v.toObject();
        // The server's status is translated into the app's wording, otherwise it could not be
        // compared with the mark.
        if (o.value(QStringLiteral("date")).toString() == classDate)
            onServer.insert(o.value(QStringLiteral("student_id")).toInteger(),
                            StudentAttendanceModel::statusFromServer(o.value(QStringLiteral("status")).toString()));
    }
    for (auto it = marks.begin(); it != marks.end(); ++it) {
        const auto truth = records.constFind(it.key());
        if (truth == records.constEnd() || truth->retired)
            continue;
        const QList<QJsonObject> student = serverRecords(Kind::student, it.key());
        if (student.isEmpty())
            continue;
        const qint64 id = student.first().value(QStringLiteral("id")).toInteger();
        Mark &mark = it.value();
        // A missing entry reads as an empty string, so it neither confirms a waiting mark with a
        // status nor satisfies a saved one.
        if (mark.told == Told::waiting && onServer.value(id) == mark.status)
            mark.told = Told::saved;
        if (mark.told == Told::saved && onServer.value(id) != mark.status)
            RC_FAIL("after " + text(step) + ": " + text(student.first().value(QStringLiteral("name")).toString())
                    + " was marked " + text(mark.status) + ", but the server has "
                    + (onServer.contains(id) ? text(onServer.value(id)) : std::string("no mark")));
    }
}

// Relies on the states that checkMarks moves on, so it tells how things stood at the last check.
// With no marks at all it is true.
bool World::marksWaitingSent()
{
    for (const Mark &mark : std::as_const(marks))
        if (mark.told == Told::waiting)
            return false;
    return true;
}

void World::checkLetters(const QString &step)
{
    // Letters without a number are left out, whether empty or NULL, since several may share that
    // state.
    const Rows rows = await(db()->rawQuery(QStringLiteral(
        "SELECT reference_number, COUNT(*) AS n FROM correspondence WHERE reference_number <> '' "
        "GROUP BY reference_number HAVING COUNT(*) > 1")));
    if (!rows.isEmpty())
        RC_FAIL("after " + text(step) + ": letter " + text(rows.first().value(QStringLiteral("reference_number")).toString())
                + " is in the register " + text(rows.first().value(QStringLiteral("n")).toString()) + " times");
    QMap<QString, int> numbers;
    // The count is raised before the comparison, so the second letter with the same number brings
    // it to 2 and fails.
    for (const QJsonValue &v : server.records(QStringLiteral("letters")))
        if (++numbers[v.toObject().value(QStringLiteral("reference_number")).toString()] > 1)
            RC_FAIL("after " + text(step) + ": the server holds letter "
                    + text(v.toObject().value(QStringLiteral("reference_number")).toString()) + " twice");
}

} // namespace velto::test::sequence
