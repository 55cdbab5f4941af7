// The files a school's computer meets: one damaged by a power cut, one from
// an older or a newer release, one on a disk with no space left. None of them
// may lose the clerk's pending rows.

#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/sync/sync_engine.h"
#include "models/school_model.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace velto;
using velto::test::await;
using velto::test::ScopedEnv;

namespace {

// An unreadable or missing file gives an empty array, so comparing two results proves something
// just where one is known to have content.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Statements run with the C library directly, outside our layer.
void runRaw(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString &sql : statements) {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << sql.toStdString() << ": " << (error ? error : "");
    }
    sqlite3_close(db);
}

// Reads one number past our layer. The result stays -1 unless the statement both prepares and
// returns a row, so a missing table or unreadable file gives -1 rather than 0. The read-only open
// keeps the check from creating or changing the file under test.
qint64 countRaw(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    // Finalizing comes before closing, since sqlite3_close refuses a connection with open
    // statements; a null statement is accepted.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

const char *const kPendingLetters = "SELECT COUNT(*) FROM correspondence WHERE sync_status = 'pending'";
const char *const kPendingStudents = "SELECT COUNT(*) FROM students WHERE sync_status = 'pending'";

// Gives each test a profile folder of its own by pointing APPDATA at a temporary folder. The
// database object is shared by the whole process, so it is reset before a test, to forget the last
// one's, and after it, before the folder is deleted.
class DatabaseFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        LocalDatabase::resetForTests();
    }
    void TearDown() override { LocalDatabase::resetForTests(); }

    QString dbPath() const { return LocalDatabase::databasePath(); }

    // A profile of this release with the clerk's work in it: a register long
    // enough to span many pages, some letters and students not yet sent.
    void makeProfile(int students = 400)
    {
        // The first open creates the file with the current schema; the rows then go in as one
        // transaction.
        Database *db = await(LocalDatabase::database());
        std::function<void(Transaction &)> fill = [students](Transaction &txn) {
            // Rows 0, 50, 100 and so on are pending: 8 of the default 400 students, 4 of 200.
            for (int i = 0; i < students; ++i)
                txn.insert("students", {{"name", QStringLiteral("Siswa %1 dengan nama yang cukup panjang").arg(i)},
                                        {"nis", QString::number(10000 + i)},
                                        {"sync_status", i % 50 == 0 ? "pending" : "synced"}});
            // No sync_status is given: these three letters count as pending through the column's
            // default.
            for (int i = 0; i < 3; ++i)
                txn.insert("correspondence", {{"uuid", QStringLiteral("u-%1").arg(i)},
                                              {"subject", "Undangan"},
                                              {"date", "2026-12-01"}});
        };
        await(db->transaction<void>(fill));
        // Lets the caller read or damage the file directly and makes the next open start from what
        // is on disk.
        LocalDatabase::resetForTests();
    }

    // The failure of the next open, which must be a file the program will not use.
    std::optional<UnusableDatabase> openFailure()
    {
        try {
            await(LocalDatabase::database());
        } catch (const UnusableDatabase &e) {
            return e;
        } catch (const std::exception &e) {
            // A different standard exception, or a successful open, is reported as a failure and
            // gives nullopt, so callers assert on the result before reading it.
            ADD_FAILURE() << "another failure: " << e.what();
            return std::nullopt;
        }
        ADD_FAILURE() << "the file opened";
        return std::nullopt;
    }

    // File names alone, without the folder, of the copies the open left beside the database.
    QStringList copiesAside() const
    {
        return QDir(LocalDatabase::databaseFolder()).entryList({"velto_desktop.db.rusak-*"}, QDir::Files);
    }

    QTemporaryDir m_dir;
    ScopedEnv m_appData{"APPDATA", m_dir.path().toUtf8()};
};

} // namespace

// Damages a good file in three ways and expects the same answer to each: the open fails as
// damaged, the file keeps its bytes and one identical copy lies beside it.
TEST_F(DatabaseFileTest, ADamagedFileIsNamedKeptAsItIsAndCopiedAside)
{
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    // SQLite's default page size, so that the damage falls on page boundaries.
    const int page = 4096;
    const Case cases[] = {
        {"a page in the middle overwritten", [page](QByteArray &file) {
             // A file of 10 pages gets page index 5 overwritten, bytes 20480 to 24575. The header
             // stays good, so checking the start of the file would miss this damage. The cut below
             // uses the same sum and keeps the first 5 pages.
             const int middle = int(file.size() / page / 2);
             file.replace(middle * page, page, QByteArray(page, '\xa5'));
         }},
        {"the header overwritten", [](QByteArray &file) { file.replace(0, 100, QByteArray(100, 'x')); }},
        {"cut off at half by a power cut", [page](QByteArray &file) { file.truncate(file.size() / page / 2 * page); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalDatabase::resetForTests();
        // Removes the last case's database and copies, so that the count of one below belongs to
        // this case. The temporary folder goes with them and has to be made again.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        makeProfile();
        QByteArray damaged = bytesOf(dbPath());
        // More than 8 pages, so that there is a real middle to overwrite and a real half to cut.
        ASSERT_GT(damaged.size(), 8 * page);
        c.damage(damaged);
        {
            // The block closes the file, which writes out the bytes before the open reads them.
            QFile file(dbPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }

        const std::optional<UnusableDatabase> problem = openFailure();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->kind(), UnusableDatabase::Kind::damaged);
        EXPECT_EQ(problem->title(), "Database lokal rusak");
        EXPECT_TRUE(problem->details().contains(QDir::toNativeSeparators(dbPath()))) << problem->details().toStdString();
        EXPECT_TRUE(problem->details().contains("pulihkan berkas itu dari cadangan")) << problem->details().toStdString();

        // Untouched, and a copy beside it for whoever mends it.
        EXPECT_EQ(bytesOf(dbPath()), damaged);
        const QStringList copies = copiesAside();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(bytesOf(QDir(LocalDatabase::databaseFolder()).filePath(copies.first())), damaged);
        EXPECT_TRUE(problem->details().contains(copies.first()));

        // Nothing runs on it: the sync stops at its first step and says why.
        const SyncResult sync = await(SyncEngine::instance().runFullSync());
        EXPECT_FALSE(sync.success());
        EXPECT_TRUE(sync.message().contains("rusak")) << sync.message().toStdString();
        EXPECT_EQ(bytesOf(dbPath()), damaged);
        // The sync met the same file again; it must not leave a second copy.
        EXPECT_EQ(copiesAside().size(), 1);
    }
}

TEST_F(DatabaseFileTest, EachOlderReleasesFileTakesEveryColumnAndKeepsItsRows)
{
    // The profile as the first release made it, and what each later release
    // added before the column repair ran at every open.
    const QStringList firstProfile = {
        "CREATE TABLE school_profiles (id INTEGER PRIMARY KEY, name TEXT NOT NULL, school_code TEXT, "
        "subdomain TEXT, level TEXT, address TEXT, phone TEXT, email TEXT, website TEXT, logo_url TEXT, "
        "kop_line1 TEXT, kop_line2 TEXT, principal_name TEXT, principal_nip TEXT, api_token TEXT, created_at TEXT)",
        "CREATE TABLE correspondence (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER, uuid TEXT UNIQUE, "
        "subject TEXT NOT NULL, date TEXT NOT NULL, sync_status TEXT DEFAULT 'pending')",
        "CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT)",
        "CREATE TABLE numberings (id INTEGER PRIMARY KEY AUTOINCREMENT, last_number INTEGER DEFAULT 0)",
        "INSERT INTO school_profiles (id, name) VALUES (7, 'SMK Negeri 1')",
        "INSERT INTO correspondence (uuid, subject, date) VALUES ('u-1', 'Undangan', '2024-01-02')",
        "INSERT INTO correspondence (uuid, subject, date) VALUES ('u-2', 'Edaran', '2024-01-03')",
    };
    const QStringList registers = {
        "CREATE TABLE students (id INTEGER PRIMARY KEY AUTOINCREMENT, server_id INTEGER UNIQUE, "
        "name TEXT NOT NULL, nis TEXT, sync_status TEXT DEFAULT 'synced')",
        "INSERT INTO students (name, nis, sync_status) VALUES ('Budi', '1001', 'pending')",
        "CREATE TABLE employees (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
        "CREATE TABLE academic_classes (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
        "CREATE TABLE subjects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL)",
        "CREATE TABLE student_attendances (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL)",
        "CREATE TABLE employee_attendances (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL)",
    };
    const QStringList schedules = {
        "CREATE TABLE schedules (id INTEGER PRIMARY KEY AUTOINCREMENT, semester INTEGER DEFAULT 1, notes TEXT)",
    };
    struct Case
    {
        const char *name;
        int version;
        QStringList statements;
    };
    const Case cases[] = {
        {"version 1", 1, firstProfile},
        {"version 2", 2, firstProfile + registers},
        // Stamped 3 by the release that added the schedules, before the
        // profile columns were repaired at every open.
        {"version 3 of an early release", 3, firstProfile + registers + schedules},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalDatabase::resetForTests();
        QFile::remove(dbPath());
        QDir().mkpath(LocalDatabase::databaseFolder());
        runRaw(dbPath(), c.statements + QStringList{QStringLiteral("PRAGMA user_version = %1").arg(c.version)});
        // Version 1 had no students table; -1 marks that and skips the check at the end.
        const qint64 students = c.version >= 2 ? 1 : -1;
        ASSERT_EQ(countRaw(dbPath(), kPendingLetters), 2);

        Database *db = await(LocalDatabase::database());
        QStringList profileColumns;
        for (const Row &row : await(db->rawQuery("PRAGMA table_info(school_profiles)")))
            profileColumns << row.value("name").toString();
        // The keys of an empty record's map are the columns a sync writes, so a field added to
        // SchoolModel is covered here without editing the test.
        for (const QString &column : SchoolModel{}.toMap().keys())
            EXPECT_TRUE(profileColumns.contains(column)) << column.toStdString();
        // What a sync writes into the profile goes in.
        SchoolModel school;
        school.id = 7;
        school.name = "SMK Negeri 1";
        school.acronym = "SMKN1";
        // Id 7 is the fixture's own row, so this replaces it; a column still missing would make
        // the insert throw.
        EXPECT_NO_THROW(await(db->insert("school_profiles", school.toMap(), ConflictAlgorithm::Replace)));
        EXPECT_EQ(await(db->firstIntValue("PRAGMA user_version")), 3);
        LocalDatabase::resetForTests();

        // Read past our layer again: the rows must be in the file itself, still pending.
        EXPECT_EQ(countRaw(dbPath(), kPendingLetters), 2);
        if (students > 0) {
            EXPECT_EQ(countRaw(dbPath(), kPendingStudents), students);
        }
    }
}

TEST_F(DatabaseFileTest, ANewerReleasesFileIsNeverWritten)
{
    // 4 is the first version above the current 3, 9 one well beyond.
    for (const int version : {4, 9}) {
        SCOPED_TRACE(version);
        LocalDatabase::resetForTests();
        QFile::remove(dbPath());
        QDir().mkpath(LocalDatabase::databaseFolder());
        runRaw(dbPath(), {"CREATE TABLE students (id INTEGER PRIMARY KEY, name TEXT NOT NULL, new_column TEXT)",
                          "INSERT INTO students (name) VALUES ('Siti')",
                          QStringLiteral("PRAGMA user_version = %1").arg(version)});
        // Taken after the fixture is closed, so a change of even one byte by the open shows.
        const QByteArray before = bytesOf(dbPath());

        const std::optional<UnusableDatabase> problem = openFailure();
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->kind(), UnusableDatabase::Kind::newerVersion);
        EXPECT_TRUE(problem->details().contains("dibuat oleh Velto Desktop versi yang lebih baru")) << problem->details().toStdString();
        EXPECT_TRUE(problem->details().contains(QStringLiteral("skema %1").arg(version))) << problem->details().toStdString();
        EXPECT_TRUE(problem->details().contains(QDir::toNativeSeparators(dbPath())));
        EXPECT_EQ(bytesOf(dbPath()), before);
        EXPECT_EQ(countRaw(dbPath(), "PRAGMA user_version"), version);
    }
}

namespace {

// A small disk of its own: a tmpfs mounted over a folder of the case, when
// this process may mount one.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        // Mounting needs privileges; a refusal is remembered, not reported, so the test can skip
        // itself.
        m_mounted = ::mount("tmpfs", folder.toUtf8().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData())
                    == 0;
    }
    ~SmallDisk()
    {
        // Detaches even while a file on the disk is open, so that the temporary folder beneath can
        // be removed afterwards.
        if (m_mounted)
            ::umount2(m_folder.toUtf8().constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

    // Takes every byte left but `keep` with one file.
    void fill(qint64 keep = 0)
    {
        QFile filler(QDir(m_folder).filePath("filler"));
        // Unbuffered, so that a full disk shows in the count write returns rather than at a later
        // flush.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // Gives back keep bytes by shortening the filler; a filler smaller than that becomes
        // empty.
        if (keep > 0)
            filler.resize(std::max<qint64>(0, filler.size() - keep));
        QStorageInfo disk(m_folder);
        disk.refresh();
        // One block of 4096 bytes is allowed on top, for rounding.
        ASSERT_LE(disk.bytesAvailable(), keep + 4096);
    }
    void empty() { QFile::remove(QDir(m_folder).filePath("filler")); }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

TEST_F(DatabaseFileTest, AFullDiskIsSaidAsSuchAndTheStaleLockIsNoRunningProgram)
{
    const QString disk = QDir(m_dir.path()).filePath("disk");
    SmallDisk small(disk, 2048);
    if (!small.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Overrides the fixture's value, so that the profile lands on the 2 MiB disk.
    ScopedEnv appData("APPDATA", disk.toUtf8());
    makeProfile(200);
    ASSERT_EQ(countRaw(dbPath(), kPendingLetters), 3);
    // The last run ended without removing its lock.
    const QString lockPath = QDir(LocalDatabase::databaseFolder()).filePath("velto_desktop.lock");
    {
        QFile stale(lockPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QLockFile's format: process id, program name, host name. The id lies above what Linux
        // hands out, and the host name is ours, so the lock can be recognised as stale.
        stale.write("2147483600\nvelto_desktop\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    small.fill();

    // The stale lock must not be taken for a running program: the answer is the missing space.
    EXPECT_EQ(LocalDatabase::claimProfile(), ProfileClaim::diskFull);
    const std::optional<UnusableDatabase> problem = openFailure();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind(), UnusableDatabase::Kind::diskFull);
    EXPECT_EQ(problem->title(), "Ruang disk penuh");
    EXPECT_TRUE(problem->details().contains(QDir::toNativeSeparators(LocalDatabase::databaseFolder())));

    // With room again the profile is ours, and nothing of the clerk's is gone.
    small.empty();
    // Forgets the failed open, which would otherwise be given to later callers too.
    LocalDatabase::resetForTests();
    EXPECT_EQ(LocalDatabase::claimProfile(), ProfileClaim::claimed);
    Database *db = await(LocalDatabase::database());
    EXPECT_EQ(await(db->firstIntValue(kPendingLetters)), 3);
    EXPECT_EQ(await(db->firstIntValue(kPendingStudents)), 4);

    // With a little room the program starts, a write that does not fit fails
    // on its own, and the rows are all there afterwards.
    LocalDatabase::resetForTests();
    small.fill(256 * 1024);
    db = await(LocalDatabase::database());
    // 300 subjects of 2000 characters are about 600,000 bytes, more than the 262,144 left free.
    std::function<void(Transaction &)> big = [](Transaction &txn) {
        for (int i = 0; i < 300; ++i)
            txn.insert("correspondence", {{"uuid", QStringLiteral("besar-%1").arg(i)},
                                          {"subject", QString(2000, 'x')},
                                          {"date", "2026-12-02"}});
    };
    EXPECT_THROW(await(db->transaction<void>(big)), DatabaseError);
    // The transaction failed as a whole, leaving none of its rows.
    EXPECT_EQ(await(db->firstIntValue(kPendingLetters)), 3);
    small.empty();
    EXPECT_NO_THROW(await(db->transaction<void>(big)));
    // 3 from the profile and 300 new ones, pending by default.
    EXPECT_EQ(await(db->firstIntValue(kPendingLetters)), 303);
}
