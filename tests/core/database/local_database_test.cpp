/*
 * Drives the local database against real SQLite files in a temporary folder and checks what an
 * open does to them. Most tests build or damage a file, open it through LocalDatabase, then
 * compare schema, version and rows, with a reset between opens because the database object is
 * shared by the whole process. Older releases are imitated by writing their tables and version
 * number with the C library. Other tests look at the sharing of one open among callers, the lock
 * that keeps a second program out, the folder rules and the file's permissions.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/database/sqlite_database.h"
#include "models/school_model.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QSysInfo>
#include <QSet>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

// Readable failure output for Qt strings.
using velto::Database;
using velto::DatabaseError;
using velto::LocalDatabase;
using velto::Rows;
using velto::SqliteDatabase;
using velto::test::await;
using velto::test::ScopedEnv;

namespace {

// Builds fixture files with the C library directly, outside our layer.
void writeFixture(const QString &path, int userVersion, const QStringList &statements)
{
    // sqlite3_open creates a missing file but not its folder. An existing file is opened as it is,
    // which lets a test change a file the program made.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QStringList all = statements;
    // Last, so that the version is set once the tables stand.
    all << QStringLiteral("PRAGMA user_version = %1").arg(userVersion);
    for (const QString &sql : all) {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << sql.toStdString() << ": " << (error ? error : "");
    }
    sqlite3_close(db);
}

// One profile, one letter and one setting, so that an upgrade which drops or repeats rows shows in
// the counts.
const QStringList kVersion1 = {
    // The first release's profile lacks the eleven columns added later.
    "CREATE TABLE school_profiles (id INTEGER PRIMARY KEY, name TEXT NOT NULL, school_code TEXT, "
    "subdomain TEXT, level TEXT, address TEXT, phone TEXT, email TEXT, website TEXT, logo_url TEXT, "
    "kop_line1 TEXT, kop_line2 TEXT, principal_name TEXT, principal_nip TEXT, api_token TEXT, created_at TEXT)",
    "CREATE TABLE correspondence (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT UNIQUE, "
    "subject TEXT NOT NULL, date TEXT NOT NULL)",
    "CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE templates (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
    "CREATE TABLE numberings (id INTEGER PRIMARY KEY AUTOINCREMENT, last_number INTEGER DEFAULT 0)",
    "CREATE TABLE sync_logs (id INTEGER PRIMARY KEY AUTOINCREMENT, message TEXT)",
    "INSERT INTO school_profiles (id, name) VALUES (7, 'SMK Negeri 1')",
    "INSERT INTO correspondence (uuid, subject, date) VALUES ('u-1', 'Undangan', '2024-01-02')",
    "INSERT INTO app_settings VALUES ('last_synced_at', '2024-01-02T08:00:00')",
};

const QStringList kVersion2Extra = {
    "CREATE TABLE students (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER UNIQUE, "
    "name TEXT NOT NULL, nis TEXT, gender TEXT DEFAULT 'L', sync_status TEXT DEFAULT 'synced')",
    "INSERT INTO students (name, nis) VALUES ('Budi', '1001')",
    "CREATE TABLE employees (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
    "CREATE TABLE academic_classes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
    "CREATE TABLE academic_years (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
    "CREATE TABLE subjects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
    "CREATE TABLE student_attendances (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL)",
    "CREATE TABLE employee_attendances (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL)",
};

// The 18 tables of the current schema: 6 are in kVersion1, 7 in kVersion2Extra, and the last 5 in
// neither. Grouped, not alphabetical, so compare through sorted().
const QStringList kAllTables = {
    "school_profiles", "correspondence", "templates", "numberings", "app_settings", "sync_logs",
    "students", "employees", "academic_classes", "academic_years", "subjects", "student_attendances",
    "employee_attendances", "school_year_periods", "schedule_categories", "schedule_periods",
    "schedules", "student_achievements",
};

// Each test works on a database in its own temporary folder, found through APPDATA. The reset on
// both sides keeps an open or a failed open from reaching the next test, and lets go of the file
// before the folder is deleted.
class LocalDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        LocalDatabase::resetForTests();
    }
    void TearDown() override { LocalDatabase::resetForTests(); }

    QString dbPath() const { return LocalDatabase::databasePath(); }

    Database *open() { return await(LocalDatabase::database()); }

    // SQLite's own tables are left out: AUTOINCREMENT creates sqlite_sequence, which is no part of
    // our schema.
    QStringList tables(Database *db)
    {
        QStringList names;
        for (const auto &row : await(db->rawQuery(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
            names << row.value("name").toString();
        names.sort();
        return names;
    }

    // column → declared default, in table order
    QList<QPair<QString, QString>> columns(Database *db, const QString &table)
    {
        QList<QPair<QString, QString>> result;
        for (const auto &row : await(db->rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table))))
            result.append({row.value("name").toString(), row.value("dflt_value").toString()});
        return result;
    }

    QStringList columnNames(Database *db, const QString &table)
    {
        QStringList names;
        for (const auto &c : columns(db, table))
            names << c.first;
        return names;
    }

    // -1 when no value comes back, which no expected version equals.
    qint64 userVersion(Database *db) { return await(db->firstIntValue("PRAGMA user_version")).value_or(-1); }

    QTemporaryDir m_dir;
    // Initialized after m_dir, whose path it uses; keep this order.
    ScopedEnv m_appData{"APPDATA", m_dir.path().toUtf8()};
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// A missing file must come out complete from one open, and a second open must leave it alone.
TEST_F(LocalDatabaseTest, NewFileHasTheWholeSchemaAtVersion3)
{
    Database *db = open();
    EXPECT_TRUE(QFile::exists(dbPath()));
    // Equality, so a surplus table fails as well as a missing one.
    EXPECT_EQ(tables(db), sorted(kAllTables));
    EXPECT_EQ(userVersion(db), 3);

    // Repair columns land at the end of their tables, with single-quoted defaults.
    struct Case { const char *table; const char *column; const char *defaultValue; };
    // Defaults are compared as SQLite reports them, in the text of the declaration: 'masuk' keeps
    // its quotes, 36 has none, and an empty string stands for no default.
    const Case cases[] = {
        {"students", "residence_type", ""},
        {"employees", "is_user_linked", "1"},
        {"student_attendances", "session_type", "'masuk'"},
        {"student_attendances", "time_out", ""},
        {"employee_attendances", "method", "'1-Klik Velto Admin'"},
        {"academic_classes", "capacity", "36"},
        {"academic_classes", "status", "'active'"},
        {"subjects", "is_active", "1"},
        {"schedules", "category_name", ""},
        {"numberings", "offline_max_number", "0"},
    };
    for (const Case &c : cases) {
        // Without this flag a missing column would pass, since the comparison inside would not
        // run.
        bool found = false;
        for (const auto &[name, dflt] : columns(db, c.table)) {
            if (name == QLatin1String(c.column)) {
                found = true;
                EXPECT_EQ(dflt, QLatin1String(c.defaultValue)) << c.table << "." << c.column;
            }
        }
        EXPECT_TRUE(found) << c.table << "." << c.column;
    }
    EXPECT_TRUE(columnNames(db, "students").contains("push_sent_at"));
    EXPECT_TRUE(await(db->query("students")).isEmpty()); // no seed rows

    // Reopening an up-to-date file changes nothing.
    QMap<QString, QStringList> before;
    for (const QString &table : kAllTables)
        before.insert(table, columnNames(db, table));
    LocalDatabase::resetForTests();
    db = open();
    EXPECT_EQ(tables(db), sorted(kAllTables));
    // The lists are in table order, so a moved column fails too.
    for (const QString &table : kAllTables)
        EXPECT_EQ(columnNames(db, table), before.value(table)) << table.toStdString();
}

// A new file takes the later columns in its CREATE statements instead of
// adding them one ALTER TABLE at a time; it must end with exactly the columns
// (order, type, default) and the indexes that the repair gives an older file.
TEST_F(LocalDatabaseTest, NewFileHasTheColumnsTheRepairGivesAnOlderOne)
{
    // One text per column in table order, then the table's index definitions. For a column such as
    // capacity the text holds name, type, not-null flag, default and key position, so a difference
    // in one of them shows.
    const auto describe = [&](Database *db) {
        QMap<QString, QStringList> layout;
        for (const QString &table : kAllTables) {
            for (const auto &row : await(db->rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table))))
                layout[table] << QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(row.value("name").toString(), row.value("type").toString(),
                                          row.value("notnull").toString(), row.value("dflt_value").toString(),
                                          row.value("pk").toString());
            QStringList indexes;
            // Indexes SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL text and are left
            // out.
            for (const auto &row : await(db->rawQuery(
                     QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql "
                                    "IS NOT NULL"),
                     {table})))
                indexes << row.value("sql").toString();
            // Both ways of building the file may create indexes in a different order, which does
            // not matter.
            indexes.sort();
            layout[table] << indexes;
        }
        return layout;
    };
    Database *created = open();
    const QMap<QString, QStringList> fresh = describe(created);
    // A release before the indexes had none.
    QStringList drops;
    // These statements must come before the column drops: SQLite refuses to drop a column that an
    // index uses.
    for (const auto &row :
         await(created->rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))))
        drops << QStringLiteral("DROP INDEX %1").arg(row.value("name").toString());
    LocalDatabase::resetForTests();

    // The same file as a release before the repaired columns had it.
    const struct {
        const char *table;
        QStringList columns; // in the order the repair adds them
    } later[] = {
        {"students", {"email", "nik", "phone", "father_name", "mother_name", "guardian_name", "previous_school",
                      "kip_number", "transportation", "residence_type", "push_sent_at"}},
        {"employees", {"subject", "join_date", "birth_place", "birth_date", "address", "user_account", "is_user_linked"}},
        {"student_attendances", {"student_name", "nis", "nisn", "class_name", "session_type", "time_in", "time_out"}},
        {"employee_attendances", {"employee_name", "nip", "method"}},
        {"academic_classes", {"grade_level_id", "grade_order", "academic_year", "homeroom_teacher_nip", "capacity", "status"}},
        {"subjects", {"description", "teachers", "teacher_name", "is_active"}},
        {"schedules", {"category_name"}},
        {"numberings", {"offline_max_number"}},
    };
    for (const auto &t : later) {
        ASSERT_TRUE(fresh.value(QLatin1String(t.table)).size() > t.columns.size()) << t.table;
        for (const QString &column : t.columns) {
            // Checks the list above against the new schema before anything is dropped. The added
            // space ends the name, so subject does not match a longer name such as subject_id.
            EXPECT_TRUE(fresh.value(QLatin1String(t.table)).join(QLatin1Char('\n')).contains(column + QLatin1Char(' ')))
                << t.table << "." << column.toStdString();
            drops << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(t.table), column);
        }
    }
    // Stamped 3, the current version, so no version upgrade is due and the columns have to come
    // back through the repair that runs at an open.
    writeFixture(dbPath(), 3, drops);

    // Order counts: the repair appends, so the CREATE statements of a new file must have these
    // columns at the end, in the same order.
    EXPECT_EQ(describe(open()), fresh);
}

TEST_F(LocalDatabaseTest, OlderFilesEndAtVersion3WithTheirRows)
{
    struct Case
    {
        int version;
        QStringList statements;
        bool upgraded; // true: the later table groups are created
    };
    const Case cases[] = {
        {1, kVersion1, true},
        {2, kVersion1 + kVersion2Extra, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        LocalDatabase::resetForTests();
        // After the reset, so that the last case's file is no longer in use; if it stayed, the
        // fixture's CREATE statements would meet existing tables.
        QFile::remove(dbPath());
        writeFixture(dbPath(), c.version, c.statements);

        Database *db = open();
        EXPECT_EQ(userVersion(db), 3);
        const QStringList names = tables(db);
        EXPECT_TRUE(names.contains("student_achievements"));
        if (c.upgraded) {
            EXPECT_EQ(names, sorted(kAllTables));
            // The upgraded profile takes every column the profile record writes.
            const QStringList profileColumns = columnNames(db, "school_profiles");
            // Taken from the record itself, so a field added to SchoolModel without its column
            // fails here.
            for (const QString &column : velto::SchoolModel{}.toMap().keys())
                EXPECT_TRUE(profileColumns.contains(column)) << column.toStdString();
            const Rows profile = await(db->query("school_profiles"));
            ASSERT_EQ(profile.size(), 1);
            EXPECT_EQ(profile.first().value("name").toString(), "SMK Negeri 1");
            EXPECT_EQ(profile.first().value("id").toLongLong(), 7);
            EXPECT_EQ(await(db->firstIntValue("SELECT COUNT(*) FROM correspondence")), 1);
            EXPECT_EQ(await(db->firstIntValue("SELECT COUNT(*) FROM app_settings")), 1);
        }
        // Version 1 had no students, so there is no row of theirs to look for.
        if (c.version >= 2) {
            const Rows students = await(db->query("students"));
            ASSERT_EQ(students.size(), 1);
            EXPECT_TRUE(columnNames(db, "students").contains("residence_type"));
        }
    }
}

TEST_F(LocalDatabaseTest, RepairAddsMissingColumnsAndEachStepFailsAlone)
{
    // Version 3 with gaps: the version says nothing is due, so what changes below comes from steps
    // that do not depend on it.
    writeFixture(dbPath(), 3, {
        // email is present already and must be skipped without an error
        "CREATE TABLE students (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, email TEXT)",
        "INSERT INTO students (name, email) VALUES ('Ani', 'ani@contoh.id')",
        // a view cannot take columns: this step fails, the others still run
        "CREATE TABLE people (id INTEGER, name TEXT)",
        "CREATE VIEW employees AS SELECT id, name FROM people",
        // student_attendances is missing: the step ends before employee_attendances
        "CREATE TABLE employee_attendances (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL)",
        "CREATE TABLE academic_classes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
        "CREATE TABLE subjects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
        "CREATE TABLE schedules (id INTEGER PRIMARY KEY AUTOINCREMENT, semester INTEGER DEFAULT 1, notes TEXT)",
        "CREATE TABLE numberings (id INTEGER PRIMARY KEY AUTOINCREMENT, last_number INTEGER DEFAULT 0)",
    });

    Database *db = open();
    // email stays third, where the fixture put it, and the ten missing columns follow in the order
    // of the repair.
    EXPECT_EQ(columnNames(db, "students"),
              QStringList({"id", "name", "email", "nik", "phone", "father_name", "mother_name",
                           "guardian_name", "previous_school", "kip_number", "transportation",
                           "residence_type", "push_sent_at"}));
    EXPECT_EQ(await(db->query("students")).first().value("email").toString(), "ani@contoh.id");
    EXPECT_EQ(columnNames(db, "employees"), QStringList({"id", "name"}));
    EXPECT_EQ(columnNames(db, "employee_attendances"), QStringList({"id", "date"}));
    EXPECT_EQ(columnNames(db, "academic_classes").size(), 2 + 6);
    EXPECT_EQ(columnNames(db, "subjects").size(), 2 + 4);
    EXPECT_EQ(columnNames(db, "schedules"), QStringList({"id", "semester", "notes", "category_name"}));
    EXPECT_TRUE(columnNames(db, "numberings").contains("offline_max_number"));
    // Absent from the fixture and created although the version was already 3.
    EXPECT_TRUE(tables(db).contains("student_achievements"));
}

TEST_F(LocalDatabaseTest, ConcurrentFirstCallersShareOneOpen)
{
    // Both are asked for before either is awaited, so the second caller does not depend on the
    // first having finished.
    auto first = LocalDatabase::database();
    auto second = LocalDatabase::database();
    Database *a = await(std::move(first));
    Database *b = await(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_EQ(await(LocalDatabase::database()), a);
}

// Start-up decides "nobody signed in" without waiting while a first start
// is still creating the file; never once the file existed or the open is done.
TEST_F(LocalDatabaseTest, BeingCreatedOnlyWhileTheFirstOpenOfAMissingFileRuns)
{
    EXPECT_FALSE(LocalDatabase::isBeingCreated()); // not asked for yet

    // The worker is held, so the open is still queued when it is asked.
    QSemaphore hold;
    // The semaphore starts at zero, so this task blocks the worker, and the open queued behind it
    // cannot begin until the release.
    SqliteDatabase::worker().start([&hold] { hold.acquire(); });
    auto opening = LocalDatabase::database();
    EXPECT_TRUE(LocalDatabase::isBeingCreated());
    // Has to come before the wait, which would otherwise last forever.
    hold.release();
    await(std::move(opening));
    EXPECT_FALSE(LocalDatabase::isBeingCreated());

    // The same file again: it exists, so it may hold a session.
    LocalDatabase::resetForTests();
    // The first task used up the one permit, so the worker blocks again.
    SqliteDatabase::worker().start([&hold] { hold.acquire(); });
    auto reopening = LocalDatabase::database();
    EXPECT_FALSE(LocalDatabase::isBeingCreated());
    hold.release();
    // Also makes sure the held task is past the semaphore before the semaphore goes out of scope.
    await(std::move(reopening));
}

TEST_F(LocalDatabaseTest, ResetLetsTheWorkAlreadyQueuedFinishFirst)
{
    Database *db = open();
    const auto uiThread = QThread::currentThread();
    // Still running on the worker when the reset comes.
    auto body = [uiThread](velto::Transaction &txn) {
        // Long enough for the reset below to come while the transaction is still running.
        QThread::msleep(300);
        txn.execute("INSERT INTO students (name) VALUES ('Terlambat')");
        EXPECT_NE(QThread::currentThread(), uiThread);
    };
    // Not awaited yet: the reset has to meet unfinished work.
    auto write = db->transaction<void>(body);
    LocalDatabase::resetForTests();
    EXPECT_NO_THROW(await(std::move(write)));

    db = open();
    // Read from a new open, so the late row did reach the file.
    EXPECT_EQ(await(db->firstIntValue("SELECT COUNT(*) FROM students")), 1);
}

TEST_F(LocalDatabaseTest, BrokenFileFailsTheOpenAndKeepsTheFile)
{
    enum Kind { FolderInTheWay, NoFolder };
    struct Case { const char *name; Kind kind; const char *message; };
    const Case cases[] = {
        {"folder where the file should be", FolderInTheWay, "Gagal membuka database"},
        {"folder cannot be made", NoFolder, "Gagal membuat folder database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalDatabase::resetForTests();
        // Clears away the obstacle of the last case; the temporary folder goes too and is made
        // again.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        if (c.kind == NoFolder) {
            // The database folder is Velto/velto_desktop under APPDATA, so a plain file named
            // Velto blocks its creation.
            QFile blocker(QDir(m_dir.path()).filePath("Velto")); // a file where a folder must go
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else {
            QDir().mkpath(LocalDatabase::databaseFolder());
            QDir().mkpath(dbPath());
        }

        // Static because the handler is a plain function pointer and its lambda can capture
        // nothing. It outlives a case, hence the clear.
        static QStringList warnings;
        warnings.clear();
        auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type == QtWarningMsg)
                warnings << msg;
        });
        EXPECT_THROW(open(), DatabaseError);
        // The failed open is kept: a later caller gets the error too, no retry.
        try {
            open();
            ADD_FAILURE() << "second open succeeded";
        } catch (const DatabaseError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.message)) << e.what();
        }
        // Put back before the ASSERT, which may leave the test.
        qInstallMessageHandler(previous);
        // Two opens but one warning: the second caller got the stored error without another
        // attempt.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("[LocalDatabase] ") + c.message));

    }
}

// Two programs on one profile waited on each other's write locks until
// "database is locked"; the second one must not open the file at all.
TEST_F(LocalDatabaseTest, ASecondProgramOnTheProfileDoesNotOpenTheDatabase)
{
    // QLockFile does not create the folder its file goes in.
    QDir().mkpath(LocalDatabase::databaseFolder());
    const QString lockPath = QDir(LocalDatabase::databaseFolder()).filePath("velto_desktop.lock");
    {
        // The other program: a live process holds the profile's lock.
        QLockFile other(lockPath);
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_EQ(LocalDatabase::claimProfile(), velto::ProfileClaim::inUse);
        try {
            open();
            ADD_FAILURE() << "the database opened beside another program";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), LocalDatabase::profileInUseMessage());
        }
        EXPECT_FALSE(QFileInfo::exists(dbPath()));
    }

    // Once it is gone the profile is ours, and stays ours while we run.
    Database *db = open();
    // No reset lies between the refusal and this open, so a busy profile is not remembered the way
    // a broken file is.
    await(db->execute("INSERT INTO app_settings (key, value) VALUES ('a', 'b')"));
    QLockFile late(lockPath);
    EXPECT_FALSE(late.tryLock(0));

    // A lock left by a program that crashed is taken over.
    LocalDatabase::resetForTests();
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Process id, program name and host name, as QLockFile writes them. No Linux process has so
    // high an id, and with our own host name the lock can be judged stale.
    stale.write("2147483600\nvelto_desktop\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    EXPECT_EQ(LocalDatabase::claimProfile(), velto::ProfileClaim::claimed);
    // The row from before the reset proves that the same file was opened, not a new one.
    EXPECT_EQ(await(open()->firstIntValue("SELECT COUNT(*) FROM app_settings WHERE key = 'a'")), 1);
}

TEST(LocalDatabasePath, FollowsTheEnvironmentRules)
{
    const QString docs = "/home/guru/Documents/velto_desktop";
    struct Case
    {
        const char *name;
        // nullopt unsets the variable, an empty value sets it to nothing; the rules tell the two
        // apart. With USERPROFILE at /p, an unset APPDATA leads to /p/Velto/velto_desktop, but an
        // empty one goes straight to the documents folder.
        std::optional<QByteArray> appData, userProfile, home;
        QString expected; // empty: the current folder
    };
    const Case cases[] = {
        {"appdata", "/p/AppData/Roaming", "/p", "/home/guru", "/p/AppData/Roaming/Velto/velto_desktop"},
        {"appdata unset", std::nullopt, "/p", "/home/guru", "/p/Velto/velto_desktop"},
        {"appdata empty skips userprofile", "", "/p", "/home/guru", docs},
        {"userprofile empty", std::nullopt, "", "/home/guru", docs},
        {"nothing usable", "", std::nullopt, std::nullopt, {}},
    };
    // On Linux, Qt finds the documents folder through a file under XDG_CONFIG_HOME; clearing it
    // leaves HOME to decide.
    ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv noXdgDocs("XDG_DOCUMENTS_DIR", std::nullopt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv appData("APPDATA", c.appData);
        ScopedEnv userProfile("USERPROFILE", c.userProfile);
        ScopedEnv home("HOME", c.home);
        const QString expected = c.expected.isEmpty() ? QDir::current().filePath("velto_desktop") : c.expected;
        EXPECT_EQ(LocalDatabase::databaseFolder(), expected);
        EXPECT_EQ(LocalDatabase::databasePath(), expected + "/velto_desktop.db");
    }
}

// The file holds the vault and the session: nobody but its owner may read it.
TEST_F(LocalDatabaseTest, FileIsReadableByItsOwnerOnly)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
    struct Case { const char *name; bool existing; };
    for (const Case &c : {Case{"new file", false}, Case{"file left readable by an older release", true}}) {
        SCOPED_TRACE(c.name);
        LocalDatabase::resetForTests();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        if (c.existing) {
            // An empty file is a valid empty database to SQLite, so the open takes it over and
            // fills it.
            QDir().mkpath(LocalDatabase::databaseFolder());
            QFile file(dbPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
        }
        Database *db = open();
        // A real write first, so that the permissions are checked on a file in use.
        await(db->insert("app_settings", {{"key", "k"}, {"value", "v"}}));
        const QFileDevice::Permissions permissions = QFileInfo(dbPath()).permissions();
        EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
        EXPECT_TRUE(permissions & QFileDevice::WriteOwner);
        // Fails if even one bit of the mask is set, not just when all of them are.
        EXPECT_FALSE(permissions & others) << Qt::hex << int(permissions);
    }
}
