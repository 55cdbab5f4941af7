#pragma once

// The open SQLite connection. Every statement runs on the database's one
// worker thread; the UI thread only awaits. Values are always bound with "?";
// table and column names come from code, never from outside input.

#include <QByteArrayView>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velto {

// One row: column name → value (NULL is an invalid QVariant).
using Row = QVariantMap;
using Rows = QList<Row>;

class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ConflictAlgorithm { None, Rollback, Abort, Fail, Ignore, Replace };

struct QueryOptions
{
    QStringList columns;      // empty: all columns
    QString where;            // e.g. "sync_status = ? AND name LIKE ?"
    QVariantList whereArgs;
    QString groupBy;
    QString orderBy;          // e.g. "name ASC"
    std::optional<int> limit;
    std::optional<int> offset;
};

// Rows read as plain value lists.
struct Table
{
    QStringList columns;
    QList<QVariantList> rows;
    int column(const QString &name) const { return int(columns.indexOf(name)); }
};

// One row of a scan, read where SQLite keeps it: valid only during the
// call that hands it over, on the database worker.
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    // The stored UTF-8 bytes of a TEXT value; nullopt for any other type.
    virtual std::optional<QByteArrayView> text(int column) const = 0;
    // The value as rawTable gives it.
    virtual QVariant value(int column) const = 0;
};

// The columns of a scan by name, looked up once for all of its rows.
class ScanColumns
{
public:
    explicit ScanColumns(const RowCursor &cursor);
    // -1 for a column the statement lacks.
    int indexOf(const QString &column) const;

private:
    QHash<QString, int> m_at;
};

// One row of a scan read by column name as a Row reads it (a column the
// statement lacks is an invalid QVariant), so that records are made straight
// from the rows without a map for each.
class NamedRow
{
public:
    NamedRow(const RowCursor &cursor, const ScanColumns &columns) : m_cursor(cursor), m_columns(columns) {}
    QVariant value(const QString &column) const;

private:
    const RowCursor &m_cursor;
    const ScanColumns &m_columns;
};

// One statement of a batch.
struct Statement
{
    QString sql;
    QVariantList args;
};

// Synchronous operations on the worker thread, for transaction bodies.
// Each throws DatabaseError on failure, which rolls the transaction back.
class Transaction
{
public:
    virtual ~Transaction() = default;
    virtual Rows query(const QString &table, const QueryOptions &options = {}) = 0;
    virtual Rows rawQuery(const QString &sql, const QVariantList &args = {}) = 0;
    virtual qint64 insert(const QString &table, const Row &values,
                          ConflictAlgorithm conflict = ConflictAlgorithm::None) = 0;
    virtual int update(const QString &table, const Row &values, const QString &where = {},
                       const QVariantList &whereArgs = {},
                       ConflictAlgorithm conflict = ConflictAlgorithm::None) = 0;
    virtual int remove(const QString &table, const QString &where = {},
                       const QVariantList &whereArgs = {}) = 0;
    virtual void execute(const QString &sql, const QVariantList &args = {}) = 0;
    virtual std::optional<qint64> firstIntValue(const QString &sql, const QVariantList &args = {}) = 0;
    // Every row of `sql` handed to `visit` where SQLite keeps it, as
    // Database::scan does.
    virtual void scan(const QString &sql, const QVariantList &args,
                      const std::function<void(const RowCursor &)> &visit) = 0;
};

// The SELECT that `query(table, options)` runs, with the values it binds
// after `options.whereArgs` (the limit and offset) appended to `args`.
QString selectSql(const QString &table, const QueryOptions &options, QVariantList &args);

class Database
{
public:
    virtual ~Database() = default;

    virtual QCoro::Task<Rows> query(QString table, QueryOptions options = {}) = 0;
    virtual QCoro::Task<Rows> rawQuery(QString sql, QVariantList args = {}) = 0;
    // Returns the row id of the inserted row.
    virtual QCoro::Task<qint64> insert(QString table, Row values,
                                       ConflictAlgorithm conflict = ConflictAlgorithm::None) = 0;
    // Return the number of changed rows.
    virtual QCoro::Task<int> update(QString table, Row values, QString where = {},
                                    QVariantList whereArgs = {},
                                    ConflictAlgorithm conflict = ConflictAlgorithm::None) = 0;
    virtual QCoro::Task<int> remove(QString table, QString where = {}, QVariantList whereArgs = {}) = 0;
    virtual QCoro::Task<> execute(QString sql, QVariantList args = {}) = 0;
    // The first column of the first row as an integer; nullopt when there is none.
    virtual QCoro::Task<std::optional<qint64>> firstIntValue(QString sql, QVariantList args = {}) = 0;
    // Runs the statements in one transaction; all or nothing.
    virtual QCoro::Task<> batch(QList<Statement> statements) = 0;
    // Rows as value lists in `columns`' order: no name → value map per row,
    // for reads of many rows and few columns.
    virtual QCoro::Task<Table> rawTable(QString sql, QVariantList args = {}) = 0;
    // Hands every row of `sql` to `visit` on the worker, in order, without
    // making a value of any cell: for reads that turn many rows straight
    // into something else (a file). What `visit` makes is its own to keep.
    virtual QCoro::Task<> scan(QString sql, QVariantList args, std::function<void(const RowCursor &)> visit) = 0;

    // A stamp that moves whenever rows of `table` may have changed: a reader
    // that keeps what it read with the stamp reads again only after a change.
    // Callable from any thread; never the same for two connections.
    virtual quint64 changeStamp(const QString &table) const = 0;

    // Runs `body` on the worker inside BEGIN IMMEDIATE … COMMIT; any exception
    // rolls back and reaches the awaiting caller.
    // In a coroutine, name the body before awaiting:
    //     auto body = [rows](Transaction &txn) { ... };
    //     co_await db->transaction<void>(body);
    template<typename T>
    QCoro::Task<T> transaction(std::function<T(Transaction &)> body);

protected:
    // Runs the erased body on the worker in one transaction.
    virtual QCoro::Task<> runTransaction(std::function<void(Transaction &)> body) = 0;
};

template<typename T>
QCoro::Task<T> Database::transaction(std::function<T(Transaction &)> body)
{
    if constexpr (std::is_void_v<T>) {
        co_await runTransaction(std::move(body));
    } else {
        auto result = std::make_shared<std::optional<T>>();
        std::function<void(Transaction &)> erased = [body = std::move(body), result](Transaction &txn) {
            result->emplace(body(txn));
        };
        co_await runTransaction(std::move(erased));
        co_return std::move(**result);
    }
}

} // namespace velto
