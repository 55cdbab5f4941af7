/*
 * Turns a filter, an order and a page number into SQL and runs it on the database. pageQuery
 * builds the count statement and the read options, and the coroutines pass these to a Database.
 * The filter text goes into the SQL unchanged, so `args` must hold one value for each of its
 * placeholders.
 */
#include "core/database/register_page.h"

namespace velto::register_page {

QString allOf(const QStringList &clauses)
{
    return clauses.join(QStringLiteral(" AND "));
}

PageQuery pageQuery(const QString &table, const QString &where, const QVariantList &args, const QString &orderBy,
                    int page, int pageSize)
{
    PageQuery asked;
    asked.countSql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        asked.countSql += QStringLiteral(" WHERE ") + where;
    asked.options.where = where;
    asked.options.whereArgs = args;
    asked.options.orderBy = orderBy;
    asked.options.limit = pageSize;
    // Pages count from 1: page 3 of 20 rows skips 40.
    asked.options.offset = (page - 1) * pageSize;
    return asked;
}

QCoro::Task<int> countMatching(Database *db, QString table, QString where, QVariantList args)
{
    // Only countSql is used here, so the page and size are placeholders.
    const PageQuery asked = pageQuery(table, where, args, QString(), 1, 0);
    const std::optional<qint64> matching = co_await db->firstIntValue(asked.countSql, args);
    co_return int(matching.value_or(0));
}

QCoro::Task<Rows> readPage(Database *db, QString table, QString where, QVariantList args, QString orderBy, int page,
                           int pageSize)
{
    const PageQuery asked = pageQuery(table, where, args, orderBy, page, pageSize);
    co_return co_await db->query(std::move(table), asked.options);
}

QCoro::Task<CountedPage> countAndReadPage(Database *db, QString table, QString where, QVariantList args,
                                          QString orderBy, int page, int pageSize)
{
    const PageQuery asked = pageQuery(table, where, args, orderBy, page, pageSize);
    // Captured by copy for the job; count and rows come from one transaction, so they agree.
    std::function<CountedPage(Transaction &)> body = [asked, table](Transaction &txn) {
        CountedPage result;
        result.total = int(txn.firstIntValue(asked.countSql, asked.options.whereArgs).value_or(0));
        result.rows = txn.query(table, asked.options);
        return result;
    };
    co_return co_await db->transaction<CountedPage>(body);
}

int pageCount(int total, int pageSize)
{
    // Rounds up, and needs a pageSize above 0: 41 rows by 20 give 60 / 20 = 3, 40 give 59 / 20 =
    // 2.
    return qMax(1, (total + pageSize - 1) / pageSize);
}

} // namespace velto::register_page
