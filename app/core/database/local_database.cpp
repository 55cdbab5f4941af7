#include "core/database/local_database.h"

#include "core/database/sqlite_database.h"
#include "core/support/clock.h"
#include "core/support/error_text.h"
#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/process_launcher.h"

#include <QDebug>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSemaphore>
#include <QSysInfo>
#include <QStorageInfo>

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
    std::exception_ptr error; // null on success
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

// Below this a disk that refuses a write of a few bytes is full, not locked
// for another reason.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;
// Below this a start could not write a page and its journal: the disk is
// full, even when a stale lock's room was enough for the new one.
constexpr qint64 kNoRoomBytes = 64 * 1024;

bool below(const QString &folder, qint64 bytes)
{
    QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < bytes;
}

bool nearlyFull(const QString &folder)
{
    return below(folder, kNearlyFullBytes);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

UnusableDatabase damagedProblem(const QString &path, const QString &copy)
{
    const QString kept = copy.isEmpty()
        ? QStringLiteral("Salinan cadangannya tidak dapat dibuat; jangan hapus berkas itu.")
        : QStringLiteral("Salinannya disimpan sebagai %1.").arg(shown(copy));
    return UnusableDatabase(
        UnusableDatabase::Kind::damaged, QStringLiteral("Database lokal rusak"),
        QStringLiteral("Berkas database %1 rusak, mungkin karena listrik padam atau disk bermasalah. "
                       "Velto Desktop tidak mengubah berkas itu dan tidak menyinkronkan apa pun darinya, "
                       "agar data yang belum terkirim tidak hilang. %2\n"
                       "Tutup aplikasi, lalu pulihkan berkas itu dari cadangan atau minta bantuan petugas TI sekolah. "
                       "Jika berkas itu dipindahkan ke folder lain, Velto Desktop membuat database baru dan "
                       "menarik data sekolah dari server pada sinkronisasi berikutnya.")
            .arg(shown(path), kept));
}

UnusableDatabase newerProblem(const QString &path, int version)
{
    return UnusableDatabase(
        UnusableDatabase::Kind::newerVersion, QStringLiteral("Database dari Velto Desktop versi lebih baru"),
        QStringLiteral("Berkas database %1 dibuat oleh Velto Desktop versi yang lebih baru (skema %2; versi ini "
                       "memakai skema %3). Velto Desktop ini tidak mengubah berkas itu, agar datanya tetap utuh.\n"
                       "Jalankan Velto Desktop versi terbaru di komputer ini, atau minta petugas TI sekolah "
                       "memasangnya.")
            .arg(shown(path))
            .arg(version)
            .arg(LocalDatabase::kSchemaVersion));
}

// A copy of a damaged file beside it, before anyone tries to mend it; its
// path, or empty when it could not be made.
QString copyAside(const QString &path)
{
    const QString copy = path + QStringLiteral(".rusak-")
                         + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::exists(copy) || !QFile::copy(path, copy)) {
        QFile::remove(copy);
        qWarning().noquote() << "[LocalDatabase] could not copy the damaged file aside to" << copy;
        return {};
    }
    return copy;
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

ProfileClaim LocalDatabase::claimProfile()
{
    const QString folder = databaseFolder();
    QMutexLocker locker(&s_lockMutex);
    if (s_profileLock && s_lockedFolder == folder)
        return ProfileClaim::claimed;
    s_profileLock.reset();
    QDir().mkpath(folder);
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockName));
    // Held for the whole run: never taken over for its age, only when its
    // process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, app;
        const bool named = lock->getLockInfo(&pid, &host, &app);
        if (named && (host.isEmpty() || host == QSysInfo::machineHostName()) && platform::isProcessRunning(pid)) {
            qWarning().noquote() << "[LocalDatabase] profile" << folder << "is in use by process" << pid;
            return ProfileClaim::inUse;
        }
        // Left by a program that is gone (Qt could not take it over itself:
        // that needs room for a second file). An unreadable lock was cut
        // short by a full disk.
        if (named && !host.isEmpty() && host != QSysInfo::machineHostName()) {
            qWarning().noquote() << "[LocalDatabase] profile" << folder << "is in use on" << host;
            return ProfileClaim::inUse;
        }
        lock->removeStaleLockFile();
        lock->tryLock(0);
    }
    if (!lock->isLocked()) {
        if (nearlyFull(folder)) {
            qWarning().noquote() << "[LocalDatabase] no space left for the profile lock in" << folder;
            return ProfileClaim::diskFull;
        }
        // A folder where no lock can be written has no second program
        // to guard against; the open reports what is wrong with it.
        qDebug().noquote() << "[LocalDatabase] profile lock could not be written in" << folder;
        return ProfileClaim::claimed;
    }
    if (below(folder, kNoRoomBytes)) {
        qWarning().noquote() << "[LocalDatabase] no room left on the disk of" << folder;
        return ProfileClaim::diskFull;
    }
    s_profileLock = std::move(lock);
    s_lockedFolder = folder;
    return ProfileClaim::claimed;
}

UnusableDatabase LocalDatabase::diskFullProblem(const QString &folder)
{
    return UnusableDatabase(
        UnusableDatabase::Kind::diskFull, QStringLiteral("Ruang disk penuh"),
        QStringLiteral("Velto Desktop tidak dapat menulis ke folder datanya (%1): ruang disk pada drive itu sudah "
                       "habis. Data yang tersimpan di komputer ini tidak diubah.\n"
                       "Kosongkan sebagian ruang disk (hapus berkas yang tidak diperlukan atau kosongkan Recycle "
                       "Bin), lalu jalankan kembali Velto Desktop.")
            .arg(shown(folder)));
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
        switch (claimProfile()) {
        case ProfileClaim::claimed:
            break;
        case ProfileClaim::inUse:
            throw DatabaseError(profileInUseMessage().toStdString());
        case ProfileClaim::diskFull:
            throw diskFullProblem(databaseFolder());
        }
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
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
    }
    const int generation = s_generation;
    QFuture<OpenOutcome> future = *s_openFuture;
    const OpenOutcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (generation == s_generation && !s_database) {
        s_database = outcome.database;
        qDebug().noquote() << "[LocalDatabase] Opened" << databasePath();
    }
    co_return outcome.database;
}

void LocalDatabase::_initDB(SqliteConnection &connection, const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        if (nearlyFull(QFileInfo(folder).absolutePath()))
            throw diskFullProblem(folder);
        const QString message = QStringLiteral("Gagal membuat folder database: %1").arg(folder);
        qWarning().noquote() << "[LocalDatabase]" << message;
        throw DatabaseError(message.toStdString());
    }
    const QString path = QDir(folder).filePath(kFileName);
    const bool existed = QFileInfo(path).size() > 0;
    // What a failed statement says about the file itself.
    auto unusable = [&connection, &path, &folder](const QString &detail) -> std::optional<UnusableDatabase> {
        const int code = connection.lastErrorCode();
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
            qWarning().noquote() << "[LocalDatabase] damaged file" << path << ":" << detail;
            return damagedProblem(path, copyAside(path));
        }
        if (code == SQLITE_FULL) {
            qWarning().noquote() << "[LocalDatabase] disk full at" << path << ":" << detail;
            return diskFullProblem(folder);
        }
        return std::nullopt;
    };
    try {
        restrictToOwner(path);
        connection.open(path);
        if (existed) {
            // Before anything reads or writes the file's rows: a damaged page
            // found later fails a sync midway, after its pushes went out.
            const Rows found = connection.rawQuery(QStringLiteral("PRAGMA quick_check"));
            QStringList faults;
            for (const Row &row : found) {
                const QString line = row.isEmpty() ? QString() : row.begin().value().toString();
                if (line != QLatin1String("ok"))
                    faults << line;
            }
            if (!faults.isEmpty()) {
                qWarning().noquote() << "[LocalDatabase] quick_check of" << path << "found:" << faults.join("; ");
                connection.close();
                throw damagedProblem(path, copyAside(path));
            }
        }
        const int version = readUserVersion(connection);
        if (version > kSchemaVersion) {
            // A later release's file is never written by this one.
            qWarning().noquote() << "[LocalDatabase]" << path << "has schema version" << version;
            connection.close();
            throw newerProblem(path, version);
        }
        if (version != kSchemaVersion) {
            // Creation, stamp and column repair commit together: one disk
            // sync on a first start instead of one per statement.
            connection.inTransaction("BEGIN EXCLUSIVE", [version](Transaction &db) {
                if (version == 0)
                    _createDB(db, kSchemaVersion);
                else
                    _onUpgradeDB(db, version, kSchemaVersion);
                db.execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
                _onOpenDB(db);
            });
            return;
        }
    } catch (const UnusableDatabase &) {
        throw;
    } catch (const std::exception &e) {
        std::optional<UnusableDatabase> problem = unusable(QString::fromUtf8(e.what()));
        connection.close();
        if (problem)
            throw *problem;
        const QString message = QStringLiteral("Gagal membuka database %1: %2").arg(shown(path), errorText(e));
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

UnusableDatabase::UnusableDatabase(Kind kind, QString title, QString details)
    : DatabaseError(details.toStdString()), m_kind(kind), m_title(std::move(title)), m_details(std::move(details))
{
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
