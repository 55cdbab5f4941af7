#pragma once

// The process-wide owner of the application's one SQLite connection: finds
// the file in the user's profile, opens it at schema version 3, creates,
// upgrades and repairs the schema.

#include "core/database/database.h"

#include <QString>

namespace velto {

class LocalDatabase
{
public:
    static LocalDatabase &instance();

    // Prepares the SQLite engine and its worker; call once before any use.
    static void initFfi();

    // The open connection; the first call opens the file, concurrent first
    // callers share that one open. Throws DatabaseError when opening fails.
    static QCoro::Task<Database *> database();

    // The folder that holds "velto_desktop.db", by the environment rules.
    static QString databaseFolder();
    static QString databasePath();

    // Test seam: closes the connection so the next database() opens afresh.
    static void resetForTests();
};

} // namespace velto
