#pragma once

// The process-wide owner of the application's one SQLite connection: finds
// the file in the user's profile, opens it at schema version 3, creates,
// upgrades and repairs the schema.

#include "core/database/database.h"

#include <QString>

namespace velto {

class SqliteConnection;

// A database file this program must not use: damaged, written by a newer
// release, or on a disk with no space left. Carries what the clerk reads.
class UnusableDatabase : public DatabaseError
{
public:
    enum class Kind { damaged, newerVersion, diskFull };
    UnusableDatabase(Kind kind, QString title, QString details);
    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString details() const { return m_details; }

private:
    Kind m_kind;
    QString m_title;
    QString m_details;
};

// What a start finds of the profile's lock.
enum class ProfileClaim {
    claimed,  // ours for this run (or no lock can be written for a reason other than space)
    inUse,    // a running program holds it
    diskFull, // the stale lock cannot be replaced: no space left
};

class LocalDatabase
{
public:
    static LocalDatabase &instance();

    // Prepares the SQLite engine and its worker; call once before any use.
    static void initFfi();

    // The open connection; the first call opens the file, concurrent first
    // callers share that one open. Throws DatabaseError when opening fails.
    static QCoro::Task<Database *> database();

    // True while this process's first open is still creating a file that did
    // not exist: it holds no row yet (no school, no session, no letter).
    static bool isBeingCreated();

    // Lets the open connection hand back its caches, on its worker; nothing
    // when none is open.
    static QCoro::Task<> releaseMemory();

    // The folder that holds "velto_desktop.db", by the environment rules.
    static QString databaseFolder();
    static QString databasePath();

    // One program per profile: a lock file in the database folder, held
    // while this process runs (a crashed holder's lock is taken over). Not
    // claimed while another running program holds it, or when the disk has
    // no room for the lock; database() then refuses to open.
    static ProfileClaim claimProfile();
    static QString profileInUseTitle();
    static QString profileInUseMessage();
    // The failure a start shows on a disk with no space left at `folder`.
    static UnusableDatabase diskFullProblem(const QString &folder);

    // Test seam: closes the connection so the next database() opens afresh.
    static void resetForTests();

    // The schema version stamped in "PRAGMA user_version".
    static constexpr int kSchemaVersion = 3;

private:
    // Runs on the database worker: folder, open, version check, repair.
    static void _initDB(SqliteConnection &connection, const QString &folder);

    // Create and upgrade hooks, run inside one exclusive transaction.
    static void _createDB(Transaction &db, int version);
    static void _onUpgradeDB(Transaction &db, int oldVersion, int newVersion);
    static void _createCoreTables(Transaction &db);
    static void _createSchoolManagementTables(Transaction &db);
    static void _createSchedulesAndIdentityTables(Transaction &db);

    // The column repair of every open, in the transaction of the version step
    // or in one of its own; each step is guarded as a whole.
    static void _onOpenDB(Transaction &db);
    static void _ensureProfileColumns(Transaction &db);
    static void _ensureStudentColumns(Transaction &db);
    static void _ensureEmployeeColumns(Transaction &db);
    static void _ensureAttendanceColumns(Transaction &db);
    static void _ensureAchievementTable(Transaction &db);
    static void _ensureAcademicColumns(Transaction &db);
    static void _ensureNumberingColumns(Transaction &db);
    static void _ensureStudentPushColumns(Transaction &db);
};

} // namespace velto
