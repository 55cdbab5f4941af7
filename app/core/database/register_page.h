#pragma once

// One page of a local register: how many rows match the register's filter
// and the rows of the page shown, plus the records read from rows. The
// student, staff and letter holders page this way.

#include "core/database/database.h"

#include <QCoroTask>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velto::register_page {

// The filter's clauses joined by AND; empty (every row) when there are none.
QString allOf(const QStringList &clauses);

// How many rows of `table` match `where` (bound `args`); every row when
// `where` is empty.
QCoro::Task<int> countMatching(Database *db, QString table, QString where, QVariantList args);

// Page `page` (from 1) of `pageSize` rows of `table` matching `where`, in
// `orderBy`.
QCoro::Task<Rows> readPage(Database *db, QString table, QString where, QVariantList args, QString orderBy, int page,
                           int pageSize);

// What a page of the register asks of the database: the count of the
// matching rows and the options that read the page's rows.
struct PageQuery
{
    QString countSql;
    QueryOptions options;
};
PageQuery pageQuery(const QString &table, const QString &where, const QVariantList &args, const QString &orderBy,
                    int page, int pageSize);

// Both of the above in one job on the database worker: one round trip
// where a keystroke would otherwise wait for two.
struct CountedPage
{
    int total = 0;
    Rows rows;
};
QCoro::Task<CountedPage> countAndReadPage(Database *db, QString table, QString where, QVariantList args,
                                          QString orderBy, int page, int pageSize);

// The pages `total` rows fill; one when there are none.
int pageCount(int total, int pageSize);

// Appends the record `make` gives; one that does not convert is skipped, and
// logged under `who` (a class prefix such as "[StudentProvider]").
template<typename Record, typename Make>
void appendRecord(QList<Record> &list, const char *who, Make &&make)
{
    try {
        list.append(make());
    } catch (const std::exception &e) {
        qWarning().noquote() << who << "Skipped an unreadable row:" << e.what();
    }
}

// The records of `rows`; a row that does not convert is skipped and logged.
template<typename Record>
QList<Record> records(const Rows &rows, const char *who)
{
    QList<Record> list;
    list.reserve(rows.size());
    for (const Row &row : rows)
        appendRecord(list, who, [&row] { return Record::fromMap(row); });
    return list;
}

// A record that reads itself from a scan's row as from a Row.
template<typename Record>
concept ReadsNamedRows = requires(const NamedRow &row) {
    { Record::fromRow(row) } -> std::same_as<Record>;
};

// What a scan hands each row to, to make records of `Record` straight from
// the rows; an unreadable row is skipped and logged. Every copy (the scan
// keeps one on the worker) adds to the same list.
template<typename Record>
    requires ReadsNamedRows<Record>
class RecordMaker
{
public:
    explicit RecordMaker(const char *who) : m_state(std::make_shared<State>()) { m_state->who = who; }

    void operator()(const RowCursor &cursor) const
    {
        State &s = *m_state;
        if (!s.columns)
            s.columns.emplace(cursor);
        const NamedRow row(cursor, *s.columns);
        appendRecord(s.records, s.who, [&row] { return Record::fromRow(row); });
    }

    // The records made so far; read once the scan is over.
    QList<Record> take() const { return std::exchange(m_state->records, {}); }

private:
    struct State
    {
        const char *who = nullptr;
        std::optional<ScanColumns> columns;
        QList<Record> records;
    };
    std::shared_ptr<State> m_state;
};

// The records `query(table, options)` reads; a record that reads a scan's
// rows is made from them without a map per row.
template<typename Record>
QList<Record> readRecords(Transaction &txn, const QString &table, const QueryOptions &options, const char *who)
{
    if constexpr (ReadsNamedRows<Record>) {
        QVariantList args = options.whereArgs;
        const QString sql = selectSql(table, options, args);
        const RecordMaker<Record> made(who);
        txn.scan(sql, args, made);
        return made.take();
    } else {
        return records<Record>(txn.query(table, options), who);
    }
}

// countAndReadPage with the page's records made on the database worker:
// no row maps reach the caller's thread.
template<typename Record>
struct CountedRecords
{
    int total = 0;
    QList<Record> records;
};
template<typename Record>
QCoro::Task<CountedRecords<Record>> countAndReadRecords(Database *db, QString table, QString where, QVariantList args,
                                                        QString orderBy, int page, int pageSize, const char *who)
{
    const PageQuery asked = pageQuery(table, where, args, orderBy, page, pageSize);
    std::function<CountedRecords<Record>(Transaction &)> body = [asked, table, who](Transaction &txn) {
        CountedRecords<Record> result;
        result.total = int(txn.firstIntValue(asked.countSql, asked.options.whereArgs).value_or(0));
        result.records = readRecords<Record>(txn, table, asked.options, who);
        return result;
    };
    co_return co_await db->transaction<CountedRecords<Record>>(body);
}

} // namespace velto::register_page
