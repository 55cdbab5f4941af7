#include "core/database/register_page.h"

namespace velto::register_page {

QString allOf(const QStringList &clauses)
{
    return clauses.join(QStringLiteral(" AND "));
}

QCoro::Task<int> countMatching(Database *db, QString table, QString where, QVariantList args)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const std::optional<qint64> matching = co_await db->firstIntValue(sql, args);
    co_return int(matching.value_or(0));
}

QCoro::Task<Rows> readPage(Database *db, QString table, QString where, QVariantList args, QString orderBy, int page,
                           int pageSize)
{
    QueryOptions options;
    options.where = std::move(where);
    options.whereArgs = std::move(args);
    options.orderBy = std::move(orderBy);
    options.limit = pageSize;
    options.offset = (page - 1) * pageSize;
    co_return co_await db->query(std::move(table), options);
}

QCoro::Task<CountedPage> countAndReadPage(Database *db, QString table, QString where, QVariantList args,
                                          QString orderBy, int page, int pageSize)
{
    QString countSql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        countSql += QStringLiteral(" WHERE ") + where;
    QueryOptions options;
    options.where = where;
    options.whereArgs = args;
    options.orderBy = orderBy;
    options.limit = pageSize;
    options.offset = (page - 1) * pageSize;
    std::function<CountedPage(Transaction &)> body = [countSql, args, table, options](Transaction &txn) {
        CountedPage result;
        result.total = int(txn.firstIntValue(countSql, args).value_or(0));
        result.rows = txn.query(table, options);
        return result;
    };
    co_return co_await db->transaction<CountedPage>(body);
}

int pageCount(int total, int pageSize)
{
    return qMax(1, (total + pageSize - 1) / pageSize);
}

} // namespace velto::register_page
