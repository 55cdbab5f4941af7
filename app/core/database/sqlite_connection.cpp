#include "core/database/sqlite_connection.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace velto {

namespace {

QString conflictClause(ConflictAlgorithm conflict)
{
    switch (conflict) {
    case ConflictAlgorithm::None: return {};
    case ConflictAlgorithm::Rollback: return QStringLiteral(" OR ROLLBACK");
    case ConflictAlgorithm::Abort: return QStringLiteral(" OR ABORT");
    case ConflictAlgorithm::Fail: return QStringLiteral(" OR FAIL");
    case ConflictAlgorithm::Ignore: return QStringLiteral(" OR IGNORE");
    case ConflictAlgorithm::Replace: return QStringLiteral(" OR REPLACE");
    }
    return {};
}

// Column names come from code; quoting keeps names such as "order" legal.
QString quoted(const QString &identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Only an invalid (or null-pointer) QVariant is SQL NULL; a null QString is "".
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDate:
        return bindValue(stmt, index, value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return bindValue(stmt, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindValue(stmt, index, value.toTime().toString(QStringLiteral("HH:mm:ss")));
    default: {
        if (!value.canConvert<QString>())
            return SQLITE_MISMATCH;
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

} // namespace

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path)
{
    close();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(message.toStdString());
    }
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
}

void SqliteConnection::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3 *SqliteConnection::handle() const
{
    if (!m_db)
        throw DatabaseError("database is closed");
    return m_db;
}

void SqliteConnection::fail(const QString &what) const
{
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("closed");
    throw DatabaseError(QStringLiteral("%1: %2").arg(what, message).toStdString());
}

Rows SqliteConnection::run(const QString &sql, const QVariantList &args, QStringList *columnNames)
{
    sqlite3 *db = handle();
    const QByteArray text = sql.toUtf8();
    const char *tail = text.constData();
    const char *end = text.constData() + text.size();
    int nextArg = 0;
    Rows rows;

    while (tail < end) {
        StatementGuard guard;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(db, tail, int(end - tail), &guard.stmt, &next) != SQLITE_OK)
            fail(QStringLiteral("prepare failed"));
        tail = next;
        if (!guard.stmt)
            continue; // white space or a comment
        const int wanted = sqlite3_bind_parameter_count(guard.stmt);
        if (nextArg + wanted > args.size())
            throw DatabaseError(QStringLiteral("statement expects %1 values, %2 given")
                                    .arg(nextArg + wanted).arg(args.size()).toStdString());
        for (int i = 1; i <= wanted; ++i) {
            if (bindValue(guard.stmt, i, args.at(nextArg++)) != SQLITE_OK)
                throw DatabaseError(QStringLiteral("cannot bind value %1").arg(nextArg).toStdString());
        }

        Rows current;
        const int columns = sqlite3_column_count(guard.stmt);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(sqlite3_column_name(guard.stmt, c));
        for (;;) {
            const int rc = sqlite3_step(guard.stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(QStringLiteral("statement failed"));
            Row row;
            for (int c = 0; c < columns; ++c)
                row.insert(names.at(c), columnValue(guard.stmt, c));
            current.append(std::move(row));
        }
        if (columns > 0) {
            rows = std::move(current);
            if (columnNames)
                *columnNames = names;
        }
    }
    if (nextArg != args.size())
        throw DatabaseError(QStringLiteral("statement expects %1 values, %2 given")
                                .arg(nextArg).arg(args.size()).toStdString());
    return rows;
}

Rows SqliteConnection::query(const QString &table, const QueryOptions &options)
{
    QString sql = QStringLiteral("SELECT ")
                  + (options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QStringLiteral(", ")))
                  + QStringLiteral(" FROM ") + table;
    QVariantList args = options.whereArgs;
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + options.where;
    if (!options.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + options.groupBy;
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    if (options.limit || options.offset) {
        sql += QStringLiteral(" LIMIT ?");
        args << qlonglong(options.limit.value_or(-1));
    }
    if (options.offset) {
        sql += QStringLiteral(" OFFSET ?");
        args << qlonglong(*options.offset);
    }
    return run(sql, args);
}

Rows SqliteConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    return run(sql, args);
}

qint64 SqliteConnection::insert(const QString &table, const Row &values, ConflictAlgorithm conflict)
{
    QString sql = QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") + table;
    QVariantList args;
    if (values.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList columns;
        QStringList marks;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            columns << quoted(it.key());
            marks << QStringLiteral("?");
            args << it.value();
        }
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
               + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    run(sql, args);
    // An ignored conflict inserts nothing: there is no new row id to give.
    if (sqlite3_changes(handle()) == 0)
        return 0;
    return sqlite3_last_insert_rowid(handle());
}

int SqliteConnection::update(const QString &table, const Row &values, const QString &where,
                             const QVariantList &whereArgs, ConflictAlgorithm conflict)
{
    if (values.isEmpty())
        throw DatabaseError("update without values");
    QStringList sets;
    QVariantList args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << quoted(it.key()) + QStringLiteral(" = ?");
        args << it.value();
    }
    QString sql = QStringLiteral("UPDATE") + conflictClause(conflict) + QLatin1Char(' ') + table
                  + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    args << whereArgs;
    run(sql, args);
    return sqlite3_changes(handle());
}

int SqliteConnection::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    run(sql, whereArgs);
    return sqlite3_changes(handle());
}

void SqliteConnection::execute(const QString &sql, const QVariantList &args)
{
    run(sql, args);
}

std::optional<qint64> SqliteConnection::firstIntValue(const QString &sql, const QVariantList &args)
{
    QStringList names;
    const Rows rows = run(sql, args, &names);
    if (rows.isEmpty() || names.isEmpty())
        return std::nullopt;
    const QVariant value = rows.first().value(names.first());
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

void SqliteConnection::inTransaction(const char *beginSql, const std::function<void(Transaction &)> &body)
{
    execute(QString::fromLatin1(beginSql));
    try {
        body(*this);
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // Still inside the transaction when COMMIT itself failed.
        if (!sqlite3_get_autocommit(handle()))
            sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace velto
