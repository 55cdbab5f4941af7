#pragma once

// The process-wide owner of the application's one SQLite connection: finds
// the file in the user's profile, opens it at schema version 3, creates,
// upgrades and repairs the schema.

#include "core/database/database.h"

#include <QString>

namespace velto {

class SqliteConnection;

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
    // while this process runs (a crashed holder's lock is taken over). False
    // when another running program holds it; database() then refuses to open.
    static bool claimProfile();
    static QString profileInUseTitle();
    static QString profileInUseMessage();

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
    static void _ensureStudentColumns(Transaction &db);
    static void _ensureEmployeeColumns(Transaction &db);
    static void _ensureAttendanceColumns(Transaction &db);
    static void _ensureAchievementTable(Transaction &db);
    static void _ensureAcademicColumns(Transaction &db);
    static void _ensureNumberingColumns(Transaction &db);
    static void _ensureStudentPushColumns(Transaction &db);
};

} // namespace velto
