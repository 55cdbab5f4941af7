#include "core/database/sqlite_database.h"

namespace velto {

QThreadPool &SqliteDatabase::worker()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1); // keep the one thread for the whole process
        p->setObjectName(QStringLiteral("velto-database"));
        return p;
    }();
    return *pool;
}

QCoro::Task<Rows> SqliteDatabase::query(QString table, QueryOptions options)
{
    co_return co_await onWorker([table, options](SqliteConnection &c) { return c.query(table, options); });
}

QCoro::Task<Rows> SqliteDatabase::rawQuery(QString sql, QVariantList args)
{
    co_return co_await onWorker([sql, args](SqliteConnection &c) { return c.rawQuery(sql, args); });
}

QCoro::Task<qint64> SqliteDatabase::insert(QString table, Row values, ConflictAlgorithm conflict)
{
    co_return co_await onWorker(
        [table, values, conflict](SqliteConnection &c) { return c.insert(table, values, conflict); });
}

QCoro::Task<int> SqliteDatabase::update(QString table, Row values, QString where, QVariantList whereArgs,
                                        ConflictAlgorithm conflict)
{
    co_return co_await onWorker([table, values, where, whereArgs, conflict](SqliteConnection &c) {
        return c.update(table, values, where, whereArgs, conflict);
    });
}

QCoro::Task<int> SqliteDatabase::remove(QString table, QString where, QVariantList whereArgs)
{
    co_return co_await onWorker(
        [table, where, whereArgs](SqliteConnection &c) { return c.remove(table, where, whereArgs); });
}

QCoro::Task<> SqliteDatabase::execute(QString sql, QVariantList args)
{
    co_await onWorker([sql, args](SqliteConnection &c) { c.execute(sql, args); });
}

QCoro::Task<std::optional<qint64>> SqliteDatabase::firstIntValue(QString sql, QVariantList args)
{
    co_return co_await onWorker([sql, args](SqliteConnection &c) { return c.firstIntValue(sql, args); });
}

QCoro::Task<> SqliteDatabase::batch(QList<Statement> statements)
{
    co_await onWorker([statements](SqliteConnection &c) {
        c.inTransaction("BEGIN IMMEDIATE", [&statements](Transaction &txn) {
            for (const Statement &s : statements)
                txn.execute(s.sql, s.args);
        });
    });
}

QCoro::Task<> SqliteDatabase::runTransaction(std::function<void(Transaction &)> body)
{
    co_await onWorker([body](SqliteConnection &c) { c.inTransaction("BEGIN IMMEDIATE", body); });
}

} // namespace velto
