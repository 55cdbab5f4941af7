#pragma once

// One SQLite connection driven synchronously. Used only on the database
// worker thread: by the async Database and directly inside transaction bodies.

#include "core/database/database.h"

#include <QHash>
#include <QMutex>
#include <QVarLengthArray>

#include <algorithm>

#include <atomic>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace velto {

class SqliteConnection final : public Transaction
{
public:
    SqliteConnection() = default;
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens (creating when missing) the file; throws DatabaseError.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // The primary SQLite result code of the last failed call (SQLITE_CORRUPT,
    // SQLITE_FULL, ...); 0 when closed.
    int lastErrorCode() const;

    Rows query(const QString &table, const QueryOptions &options = {}) override;
    Rows rawQuery(const QString &sql, const QVariantList &args = {}) override;
    qint64 insert(const QString &table, const Row &values,
                  ConflictAlgorithm conflict = ConflictAlgorithm::None) override;
    int update(const QString &table, const Row &values, const QString &where = {},
               const QVariantList &whereArgs = {},
               ConflictAlgorithm conflict = ConflictAlgorithm::None) override;
    int remove(const QString &table, const QString &where = {},
               const QVariantList &whereArgs = {}) override;
    void execute(const QString &sql, const QVariantList &args = {}) override;
    std::optional<qint64> firstIntValue(const QString &sql, const QVariantList &args = {}) override;

    // Runs `body` between BEGIN <mode> and COMMIT; rolls back and rethrows on
    // any exception.
    void inTransaction(const char *beginSql, const std::function<void(Transaction &)> &body);

    // Hands back the page cache and the kept statements (after a big write;
    // both fill again on use).
    void releaseMemory();

    // The rows of the last statement of `sql` as value lists.
    Table rawTable(const QString &sql, const QVariantList &args = {});
    // Every row of `sql` handed to `visit` where SQLite keeps it.
    void scan(const QString &sql, const QVariantList &args,
              const std::function<void(const RowCursor &)> &visit) override;

    // Each job on the worker is bracketed by these: the stamps of the
    // tables a job changed move once per job.
    void beginJob();
    void endJob();
    quint64 changeStamp(const QString &table) const;

private:
    // A prepared statement kept per SQL text: preparing costs far more than
    // binding and stepping, and pulls run the same few texts thousands of times.
    struct CachedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        quint64 lastUse = 0;
        bool busy = false;
    };

    // Runs every statement of `sql`; rows of the last one that returns rows.
    Rows run(const QString &sql, const QVariantList &args, QStringList *columnNames = nullptr);
    // The kept statement of `sql` with `args` bound.
    sqlite3_stmt *boundStatement(const QString &sql, const QVariantList &args, QVarLengthArray<QByteArray, 16> &texts);
    // Binds args from `nextArg` on and steps `stmt` to its end.
    Rows step(sqlite3_stmt *stmt, const QVariantList &args, int &nextArg, QStringList *columnNames,
              bool *returnsRows);
    // Steps a statement whose values are bound to its end.
    Rows stepBound(sqlite3_stmt *stmt, QStringList *columnNames, bool *returnsRows);
    // The prepared statement of a one-statement text, kept for its next use.
    sqlite3_stmt *keptStatement(const QString &sql);
    qint64 insertWith(sqlite3_stmt *stmt, const Row &values);
    static bool sameKeys(const QStringList &columns, const Row &values);
    void cacheStatement(const QString &sql, sqlite3_stmt *stmt);
    void clearStatements();
    [[noreturn]] void fail(const QString &what) const;
    sqlite3 *handle() const;

    static void rowChanged(void *self, int op, const char *database, const char *table, long long rowid);
    void markChanged(const char *table);

    sqlite3 *m_db = nullptr;
    // Change stamps: per table, and one for every table (a change the row
    // hook does not see, such as a DELETE without WHERE).
    mutable QMutex m_stampsLock;
    QHash<QString, quint64> m_tableStamps;
    std::atomic<quint64> m_everyTableStamp{0};
    // Worker only: the tables already stamped in this job.
    QList<std::string> m_stampedThisJob;
    long long m_changesAtJobStart = 0;
    long long m_rowsHookedThisJob = 0;
    QHash<QString, CachedStatement> m_statements;
    QString m_insertText;
    // The statement of the last insert and what it was made for; it stays
    // one of the kept statements.
    struct LastInsert
    {
        QString table;
        ConflictAlgorithm conflict = ConflictAlgorithm::None;
        QStringList columns;
        sqlite3_stmt *stmt = nullptr;
    };
    LastInsert m_lastInsert;
    quint64 m_uses = 0;
};

} // namespace velto
