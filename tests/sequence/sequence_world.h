#pragma once

// The system a sequence drives: the fake school server (with a second
// desktop that changes it behind the clerk's back), the program's holders in
// one scope over one profile, and what the clerk was told about each change.
// After every step `check()` compares what was told with what the local
// tables and the server hold.

#include "core/support/outcome.h"
#include "core/sync/sync_result.h"
#include "providers/app_scope.h"
#include "providers/fake_connectivity.h"
#include "support/fake_school_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velto::test::sequence {

// The records the clerk changes through a register's holder.
enum class Kind { student, staff, klass, subject };
constexpr int kindCount = 4;

struct KindInfo
{
    const char *prefix;     // the first word of every name of this kind
    const char *collection; // the server's
    const char *table;      // the local one
    const char *serverName; // the server's name field
};
const KindInfo &info(Kind kind);

// Told: what the clerk heard of the last change of a record.
enum class Told { nothing, saved, waiting, failed };

// What one record should be, from what the clerk was told.
struct Truth
{
    Kind kind = Kind::student;
    int key = 0;
    bool byOtherDesktop = false;
    Told told = Told::nothing;
    QString value;            // the name last told saved or waiting
    std::optional<QString> confirmed; // the name last known on the server
    QString nisn;             // students
    QSet<QString> written;    // every name any desktop ever sent for it
    QSet<QString> serverMay;  // names the server may hold now
    bool deletedHere = false; // the clerk's delete was told done
    bool goneFromServer = false;
    // The server will refuse it for ever (its NISN is another's, or the
    // other desktop deleted the record): every run must say it failed.
    bool doomed = false;
    // Taken by a restore of the server: no claim is left about it.
    bool retired = false;
};

// A student's attendance mark of the day, as last told.
struct Mark
{
    QString status;
    Told told = Told::nothing;
};

// What the clerk saw of a step that is worth keeping for later checks.
struct Heard
{
    QString what;
    bool success = true;
    QString message;
};

class World
{
public:
    World();
    ~World();
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    FakeSchoolServer server;
    std::unique_ptr<AppScope> scope;
    std::shared_ptr<FakeConnectivitySource> connectivity;

    QMap<int, Truth> records; // by key
    QString user;             // signed in as, empty when signed out
    QString identity;         // the district last told saved or waiting
    Told identityTold = Told::nothing;
    QSet<QString> identityWritten;
    QSet<QString> identityServerMay;
    // Attendance of the day, by student key.
    QMap<int, Mark> marks;
    QString letterToken; // typed in the letter being written this session
    QList<Heard> heard;
    // Server ids bound to the record they were first seen holding.
    QHash<QString, QHash<qint64, int>> boundIds;
    int faultsLeft = 0; // scripted answers not yet used
    bool stepFailed = false; // the step told the clerk of a failure
    SyncResult lastSync;

    // Runs the event loop until no request is open and the database, the
    // pool and the event queue are quiet.
    static void quiesce();
    // A new scope over the same profile (the holders' first loads run).
    void startScope();
    void endScope();
    // Ticks the clock a minute: a later change gets a later stamp.
    void tick();

    // --- the oracle -----------------------------------------------------
    // Throws (through RC_ASSERT) at the first broken rule.
    void check(const QString &step);
    // The server answers normally again.
    void heal();
    // No mark waits to be sent.
    bool marksWaitingSent();

    // The local row of a record (by the key in its name), and how many.
    QList<QVariantMap> localRows(Kind kind, int key);
    QList<QJsonObject> serverRecords(Kind kind, int key);
    static std::optional<std::pair<int, int>> keyOf(const QString &name, Kind kind);
    static QString nameOf(Kind kind, int key, int version);
    QString localName(const QVariantMap &row, Kind kind) const;

private:
    void checkRecord(Truth &truth, const QString &step);
    void checkServerBindings(const QString &step);
    void checkIdentity(const QString &step);
    void checkLetters(const QString &step);
    void checkMarks(const QString &step);
    void checkLists(const QString &step);
    void seed();
    QDateTime m_now;
};

} // namespace velto::test::sequence
