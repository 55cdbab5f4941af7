/*
 * Gives coroutine callers access to one SqliteConnection without blocking their thread. Each
 * operation packs copies of its arguments into a job, submit queues it on the single worker
 * thread, and the awaited outcome carries either a value or an exception, which unwrap returns or
 * rethrows to the caller. Jobs run in the order they were submitted, so a batch or a transaction
 * body, being one job, has no other job between its statements.
 */
#include "core/database/sqlite_database.h"

namespace velto {

QThreadPool &SqliteDatabase::worker()
{
    // The initializer runs once, even when several threads arrive together, and the pool is never
    // deleted, so no static destructor waits for its thread at exit.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // One thread is what keeps jobs apart: with two, statements of one job could land inside
        // another job's open transaction on the same connection.
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1); // keep the one thread for the whole process
        p->setObjectName(QStringLiteral("velto-database"));
        return p;
    }();
    return *pool;
}

QCoro::Task<Rows> SqliteDatabase::query(QString table, QueryOptions options)
{
    auto future = submit([table, options](SqliteConnection &c) { return c.query(table, options); });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<Rows> SqliteDatabase::rawQuery(QString sql, QVariantList args)
{
    auto future = submit([sql, args](SqliteConnection &c) { return c.rawQuery(sql, args); });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<qint64> SqliteDatabase::insert(QString table, Row values, ConflictAlgorithm conflict)
{
    auto future = submit(
        [table, values, conflict](SqliteConnection &c) { return c.insert(table, values, conflict); });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<int> SqliteDatabase::update(QString table, Row values, QString where, QVariantList whereArgs,
                                        ConflictAlgorithm conflict)
{
    auto future = submit([table, values, where, whereArgs, conflict](SqliteConnection &c) {
        return c.update(table, values, where, whereArgs, conflict);
    });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<int> SqliteDatabase::remove(QString table, QString where, QVariantList whereArgs)
{
    auto future = submit(
        [table, where, whereArgs](SqliteConnection &c) { return c.remove(table, where, whereArgs); });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<> SqliteDatabase::execute(QString sql, QVariantList args)
{
    auto future = submit([sql, args](SqliteConnection &c) { c.execute(sql, args); });
    auto outcome = co_await future;
    unwrap(std::move(outcome));
}

QCoro::Task<std::optional<qint64>> SqliteDatabase::firstIntValue(QString sql, QVariantList args)
{
    auto future = submit([sql, args](SqliteConnection &c) { return c.firstIntValue(sql, args); });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<> SqliteDatabase::batch(QList<Statement> statements)
{
    // A statement that throws ends the loop and undoes the earlier ones: if the third of five
    // fails, the first two are rolled back.
    auto future = submit([statements](SqliteConnection &c) {
        c.inTransaction("BEGIN IMMEDIATE", [&statements](Transaction &txn) {
            for (const Statement &s : statements)
                txn.execute(s.sql, s.args);
        });
    });
    auto outcome = co_await future;
    unwrap(std::move(outcome));
}

QCoro::Task<Table> SqliteDatabase::rawTable(QString sql, QVariantList args)
{
    auto future = submit([sql, args](SqliteConnection &c) { return c.rawTable(sql, args); });
    auto outcome = co_await future;
    co_return unwrap(std::move(outcome));
}

QCoro::Task<> SqliteDatabase::scan(QString sql, QVariantList args, std::function<void(const RowCursor &)> visit)
{
    // The visitor runs on the worker thread, so it must not block waiting for another job of this
    // database, which could not start until it returns.
    auto future = submit([sql, args, visit](SqliteConnection &c) { c.scan(sql, args, visit); });
    auto outcome = co_await future;
    unwrap(std::move(outcome));
}

QCoro::Task<> SqliteDatabase::runTransaction(std::function<void(Transaction &)> body)
{
    // The body returns nothing, so results leave it through its captures. IMMEDIATE takes the
    // write lock at BEGIN instead of at the first write.
    auto future = submit([body](SqliteConnection &c) { c.inTransaction("BEGIN IMMEDIATE", body); });
    auto outcome = co_await future;
    unwrap(std::move(outcome));
}

} // namespace velto
