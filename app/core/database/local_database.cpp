#include "core/database/local_database.h"

#include "core/database/sqlite_database.h"
#include "core/support/error_text.h"
#include "platform/environment.h"
#include "platform/known_folders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSemaphore>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace velto {

namespace {

// The folder between the profile folder and "velto_desktop".
const QString kVendorFolder = QStringLiteral("Velto");
const QString kAppFolder = QStringLiteral("velto_desktop");
const QString kFileName = QStringLiteral("velto_desktop.db");
const QString kLockName = QStringLiteral("velto_desktop.lock");

// The profile lock this process holds, and the folder it belongs to.
QMutex s_lockMutex;
std::unique_ptr<QLockFile> s_profileLock;
QString s_lockedFolder;

struct OpenOutcome
{
    SqliteDatabase *database = nullptr;
    QString error; // empty on success
};

// The connection once opened, and the one open that every first caller
// shares. A failed open stays cached: later callers get the same error.
SqliteDatabase *s_database = nullptr;
std::optional<QFuture<OpenOutcome>> s_openFuture;
// Bumped by resetForTests so an open that finishes afterwards is not cached.
int s_generation = 0;
// Whether the file was missing when this process's open began.
bool s_fileWasMissing = false;
// Connections are never freed: a task still holding one after a reset gets
// "database is closed" instead of a dangling pointer. Not even at exit: the
// worker may still be running a statement when static destructors run, and
// closing or freeing the connection under it from the main thread is a race.
std::vector<std::unique_ptr<SqliteDatabase>> &connections()
{
    static auto *list = new std::vector<std::unique_ptr<SqliteDatabase>>();
    return *list;
}

// The file holds the session and the vault: only its owner may read it.
// A new file is created that way (SQLite gives its journals the same mode);
// an older, wider one is narrowed.
void restrictToOwner(const QString &path)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) && !file.exists())
            throw DatabaseError(file.errorString().toStdString());
        file.close();
        return;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFileInfo(path).isFile() && (file.permissions() & others)) {
        if (!file.setPermissions(file.permissions() & ~others))
            qWarning().noquote() << "[LocalDatabase] Could not restrict" << path << "to its owner";
    }
}

int readUserVersion(Transaction &db)
{
    return int(db.firstIntValue(QStringLiteral("PRAGMA user_version")).value_or(0));
}

} // namespace

LocalDatabase &LocalDatabase::instance()
{
    static LocalDatabase database;
    return database;
}

void LocalDatabase::initFfi()
{
    // SQLite's memory figures are never read here, and keeping them takes a
    // global lock on every allocation. Only takes effect before the first
    // initialisation, which the library does itself at the first open, on
    // the database worker.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    SqliteDatabase::worker();
}

QString LocalDatabase::databaseFolder()
{
    // An APPDATA that is set, even to "", is the answer; only an unset one
    // falls back to USERPROFILE.
    std::optional<QString> base = platform::environmentValue("APPDATA");
    if (!base)
        base = platform::environmentValue("USERPROFILE");
    if (base && !base->isEmpty())
        return QDir::cleanPath(QDir(*base).filePath(kVendorFolder + QLatin1Char('/') + kAppFolder));
    if (const auto documents = platform::documentsFolder())
        return QDir::cleanPath(QDir(*documents).filePath(kAppFolder));
    return QDir::cleanPath(QDir::current().filePath(kAppFolder));
}

QString LocalDatabase::databasePath()
{
    return QDir(databaseFolder()).filePath(kFileName);
}

QCoro::Task<> LocalDatabase::releaseMemory()
{
    SqliteDatabase *db = s_database;
    if (!db)
        co_return;
    auto future = db->submit([](SqliteConnection &c) { c.releaseMemory(); });
    auto outcome = co_await future;
    SqliteDatabase::unwrap(std::move(outcome));
}

bool LocalDatabase::isBeingCreated()
{
    // Every job reaches the connection through a finished open, so nothing
    // can have been written before the open is done.
    return s_openFuture && s_fileWasMissing && !s_openFuture->isFinished();
}

bool LocalDatabase::claimProfile()
{
    const QString folder = databaseFolder();
    QMutexLocker locker(&s_lockMutex);
    if (s_profileLock && s_lockedFolder == folder)
        return true;
    s_profileLock.reset();
    QDir().mkpath(folder);
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockName));
    // Held for the whole run: never taken over for its age, only when its
    // process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // A folder where no lock can be written has no second program
            // to guard against; the open reports what is wrong with it.
            qDebug().noquote() << "[LocalDatabase] profile lock could not be written in" << folder;
            return true;
        }
        qint64 pid = 0;
        QString host, app;
        lock->getLockInfo(&pid, &host, &app);
        qWarning().noquote() << "[LocalDatabase] profile" << folder << "is in use by process" << pid;
        return false;
    }
    s_profileLock = std::move(lock);
    s_lockedFolder = folder;
    return true;
}

QString LocalDatabase::profileInUseTitle()
{
    return QStringLiteral("Velto Desktop sudah berjalan");
}

QString LocalDatabase::profileInUseMessage()
{
    return QStringLiteral("Velto Desktop sudah dibuka di komputer ini untuk profil pengguna yang sama. "
                          "Gunakan jendela yang sudah terbuka, atau tutup jendela itu lalu jalankan kembali.");
}

QCoro::Task<Database *> LocalDatabase::database()
{
    if (s_database)
        co_return s_database;
    if (!s_openFuture) {
        // A second program on the same profile never opens the file: two
        // writers would wait on each other's locks.
        if (!claimProfile())
            throw DatabaseError(profileInUseMessage().toStdString());
        initFfi();
        const QString folder = databaseFolder();
        s_fileWasMissing = !QFileInfo::exists(QDir(folder).filePath(kFileName));
        connections().push_back(std::make_unique<SqliteDatabase>());
        SqliteDatabase *db = connections().back().get();
        s_openFuture = QtConcurrent::run(&SqliteDatabase::worker(), [db, folder]() {
            OpenOutcome outcome;
            try {
                _initDB(db->connection(), folder);
                outcome.database = db;
            } catch (const std::exception &e) {
                outcome.error = errorText(e);
            }
            return outcome;
        });
    }
    const int generation = s_generation;
    QFuture<OpenOutcome> future = *s_openFuture;
    const OpenOutcome outcome = co_await future;
    if (!outcome.error.isEmpty())
        throw DatabaseError(outcome.error.toStdString());
    if (generation == s_generation && !s_database) {
        s_database = outcome.database;
        qDebug().noquote() << "[LocalDatabase] Opened" << databasePath();
    }
    co_return outcome.database;
}

void LocalDatabase::_initDB(SqliteConnection &connection, const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        const QString message = QStringLiteral("Gagal membuat folder database: %1").arg(folder);
        qWarning().noquote() << "[LocalDatabase]" << message;
        throw DatabaseError(message.toStdString());
    }
    const QString path = QDir(folder).filePath(kFileName);
    try {
        restrictToOwner(path);
        connection.open(path);
        const int version = readUserVersion(connection);
        if (version != kSchemaVersion) {
            // Creation, stamp and column repair commit together: one disk
            // sync on a first start instead of one per statement.
            connection.inTransaction("BEGIN EXCLUSIVE", [version](Transaction &db) {
                if (version == 0)
                    _createDB(db, kSchemaVersion);
                else if (version < kSchemaVersion)
                    _onUpgradeDB(db, version, kSchemaVersion);
                // A newer file is left as it is and stamped with our version.
                db.execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
                _onOpenDB(db);
            });
            return;
        }
    } catch (const std::exception &e) {
        connection.close();
        const QString message = QStringLiteral("Gagal membuka database %1: %2")
                                    .arg(QDir::toNativeSeparators(path), errorText(e));
        qWarning().noquote() << "[LocalDatabase]" << message;
        throw DatabaseError(message.toStdString());
    }
    // An up-to-date file: the repair only reads, unless a column is missing;
    // the missing ones are added in one transaction. Its failure never fails
    // the open.
    try {
        connection.inTransaction("BEGIN", [](Transaction &db) { _onOpenDB(db); });
    } catch (const std::exception &e) {
        qWarning().noquote() << "[LocalDatabase] Column repair not saved:" << e.what();
    }
}

void LocalDatabase::resetForTests()
{
    ++s_generation;
    // The worker runs jobs in order: queued work finishes before the close.
    // Waited for with a semaphore, not QFuture::waitForFinished(), which
    // would take the queued job and run it here, on this thread, while the
    // worker may still be inside a statement.
    std::vector<SqliteConnection *> open;
    for (auto &db : connections())
        open.push_back(&db->connection());
    QSemaphore closed;
    SqliteDatabase::worker().start([open, &closed] {
        for (SqliteConnection *connection : open)
            connection->close();
        closed.release();
    });
    closed.acquire();
    s_database = nullptr;
    s_openFuture.reset();
    s_fileWasMissing = false;
    QMutexLocker locker(&s_lockMutex);
    s_profileLock.reset();
    s_lockedFolder.clear();
}

} // namespace velto
