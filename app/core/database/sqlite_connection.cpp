/*
 * Runs SQL on one SQLite connection and turns its rows and errors into the program's own types.
 * Most calls build a text, look up or prepare its statement, bind the values by position, step it
 * to the end and leave it reset in a cache for the next use. Inserts have a shortcut past that
 * lookup, which has to be dropped whenever its statement is finalized. Beside this, an update hook
 * and a count of changed rows, taken between beginJob and endJob, move the change stamps that
 * changeStamp reports. A failure leaves as a DatabaseError, and inTransaction rolls back on any
 * exception.
 */
#include "core/database/sqlite_connection.h"

#include "core/database/database_error_text.h"

#include <QByteArray>
#include <QDebug>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVarLengthArray>

#include <sqlite3.h>

namespace velto {

namespace {

// Each clause starts with a space, so it can be added directly after INSERT or UPDATE; None adds
// nothing and leaves SQLite's default handling.
QLatin1StringView conflictClause(ConflictAlgorithm conflict)
{
    switch (conflict) {
    case ConflictAlgorithm::None: return {};
    case ConflictAlgorithm::Rollback: return QLatin1StringView(" OR ROLLBACK");
    case ConflictAlgorithm::Abort: return QLatin1StringView(" OR ABORT");
    case ConflictAlgorithm::Fail: return QLatin1StringView(" OR FAIL");
    case ConflictAlgorithm::Ignore: return QLatin1StringView(" OR IGNORE");
    case ConflictAlgorithm::Replace: return QLatin1StringView(" OR REPLACE");
    }
    return {};
}

// Column names come from code; quoting keeps names such as "order" legal.
void appendQuoted(QString &sql, const QString &identifier)
{
    sql += QLatin1Char('"');
    // A quote inside a name is doubled, so a"b is written as "a""b". The copy is made only for
    // names that need it.
    if (identifier.contains(QLatin1Char('"'))) {
        QString escaped = identifier;
        escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        sql += escaped;
    } else {
        sql += identifier;
    }
    sql += QLatin1Char('"');
}

// Statements kept prepared at most; the least recently used one goes first.
constexpr qsizetype kStatementCacheSize = 64;

// True when only blanks and semicolons are left of a statement text.
bool onlyBlank(const char *from, const char *end)
{
    // Decides whether run() may cache a text. "SELECT 1; " passes; a comment after the semicolon
    // does not, and such a text is prepared again on each run.
    for (const char *p = from; p < end; ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t' && *p != ';')
            return false;
    }
    return true;
}

// Texts bound to a statement until it has run: SQLite then reads them in
// place instead of copying each one.
using BoundTexts = QVarLengthArray<QByteArray, 16>;

int bindUtf8(sqlite3_stmt *stmt, int index, QByteArray utf8, BoundTexts &texts)
{
    // The bytes must be in `texts` before their address is taken, because SQLITE_STATIC makes
    // SQLite keep the pointer. When `texts` grows, the QByteArray objects move but their heap data
    // stays where it is, so earlier bindings remain valid.
    texts.append(std::move(utf8));
    const QByteArray &kept = texts.back();
    return sqlite3_bind_text64(stmt, index, kept.constData(), sqlite3_uint64(kept.size()), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// Only an invalid (or null-pointer) QVariant is SQL NULL; a null QString is "".
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value, BoundTexts &texts)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    // The stored type decides how a value is bound: whole numbers and booleans as integers, dates
    // and times as ISO-style text. The result is an SQLite code, which callers turn into an
    // exception.
    switch (value.typeId()) {
    case QMetaType::QString:
        return bindUtf8(stmt, index, static_cast<const QString *>(value.constData())->toUtf8(), texts);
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
        // `bytes` ends with this block, so SQLite has to take its own copy, unlike the texts kept
        // in `texts`.
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDate:
        return bindUtf8(stmt, index, value.toDate().toString(Qt::ISODate).toUtf8(), texts);
    case QMetaType::QDateTime:
        return bindUtf8(stmt, index, value.toDateTime().toString(Qt::ISODateWithMs).toUtf8(), texts);
    case QMetaType::QTime:
        // Milliseconds are dropped: 7:05:09.250 is stored as 07:05:09.
        return bindUtf8(stmt, index, value.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8(), texts);
    default:
        // Other types are stored as their text form; one that has none is refused, which fails the
        // whole statement.
        if (!value.canConvert<QString>())
            return SQLITE_MISMATCH;
        return bindUtf8(stmt, index, value.toString().toUtf8(), texts);
    }
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // Goes by the type of the value in this row, not the declared type of the column, so one
    // column may give different types from row to row. NULL becomes an invalid QVariant. Text and
    // blobs are copied, as SQLite's pointers end with the next step.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length: sqlite3_column_bytes then counts the bytes of the
        // UTF-8 form just returned.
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

// Finalizes a statement used once, or resets a kept one for its next use.
struct StatementGuard
{
    sqlite3_stmt *stmt = nullptr;
    bool kept = false;
    ~StatementGuard()
    {
        if (!stmt)
            return;
        // Runs on exceptions too. A kept statement left in the middle of its rows would hold its
        // read lock, and its bindings may point to texts that live only for the current call.
        if (kept) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        } else {
            sqlite3_finalize(stmt);
        }
    }
};

} // namespace

namespace {

// One clock for every connection of the process, so a stamp read from one
// connection is never mistaken for a stamp of the next.
std::atomic<quint64> s_stampClock{0};

quint64 nextStamp()
{
    // The first stamp given is 1, so the 0 that stands for a table without a stamp is below every
    // real one.
    return ++s_stampClock;
}

} // namespace

// SQLite calls this for each row inserted, updated or deleted, while the statement is still
// running, so nothing here may use the connection. `self` is the pointer given in open(). The
// database name is ignored: tables of the same name in attached databases share a stamp.
void SqliteConnection::rowChanged(void *self, int, const char *, const char *table, long long)
{
    static_cast<SqliteConnection *>(self)->markChanged(table);
}

void SqliteConnection::markChanged(const char *table)
{
    // Counted before the early return below, since endJob compares this with SQLite's own total.
    // Three updated rows of one table count as 3 but move its stamp once.
    ++m_rowsHookedThisJob;
    // Thousands of rows of one table in one job move its stamp once.
    for (const std::string &done : std::as_const(m_stampedThisJob)) {
        if (done == table)
            return;
    }
    m_stampedThisJob.append(table);
    // The lock covers only m_tableStamps, which changeStamp reads. The per-job fields are used
    // without it, so beginJob, endJob and the statements between them belong on one thread.
    const QMutexLocker lock(&m_stampsLock);
    m_tableStamps.insert(QString::fromUtf8(table), nextStamp());
}

void SqliteConnection::beginJob()
{
    m_stampedThisJob.clear();
    m_rowsHookedThisJob = 0;
    // SQLite's total runs for the life of the connection, so a job's changes are the difference
    // from this value. A closed connection starts at 0, as does the total of a newly opened one.
    m_changesAtJobStart = m_db ? sqlite3_total_changes64(m_db) : 0;
}

void SqliteConnection::endJob()
{
    // Changed rows the hook did not report (a DELETE without WHERE empties
    // the table at once): every table counts as changed.
    if (m_db && sqlite3_total_changes64(m_db) - m_changesAtJobStart > m_rowsHookedThisJob)
        m_everyTableStamp.store(nextStamp());
    m_stampedThisJob.clear();
}

// A table is as new as the later of its own stamp and the one for every table: with 7 for the
// table and 9 for all, the answer is 9. A caller can compare it with a stamp taken earlier to see
// whether its rows may have changed.
quint64 SqliteConnection::changeStamp(const QString &table) const
{
    const quint64 every = m_everyTableStamp.load();
    const QMutexLocker lock(&m_stampsLock);
    return std::max(every, m_tableStamps.value(table, 0));
}

// Gives a cached statement with its values bound, ready to step. `texts` must outlive the
// stepping, and the caller must reset the statement afterwards, which both callers leave to a
// StatementGuard. The number of values has to match exactly.
sqlite3_stmt *SqliteConnection::boundStatement(const QString &sql, const QVariantList &args, BoundTexts &texts)
{
    sqlite3_stmt *stmt = keptStatement(sql);
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (wanted != args.size())
        throw DatabaseError(QStringLiteral("statement expects %1 values, %2 given")
                                .arg(wanted).arg(args.size()).toStdString());
    for (int i = 1; i <= wanted; ++i) {
        if (bindValue(stmt, i, args.at(i - 1), texts) != SQLITE_OK) {
            // The caller has no guard yet at this point, so the values already bound are cleared
            // here before the statement stays behind in the cache.
            sqlite3_clear_bindings(stmt);
            throw DatabaseError(QStringLiteral("cannot bind value %1").arg(i).toStdString());
        }
    }
    return stmt;
}

Table SqliteConnection::rawTable(const QString &sql, const QVariantList &args)
{
    // Declared before the guard, so it is destroyed after it: the bindings are cleared while the
    // texts they point to still exist.
    BoundTexts texts;
    sqlite3_stmt *stmt = boundStatement(sql, args, texts);
    StatementGuard guard{stmt, true};
    Table table;
    int rc = sqlite3_step(stmt);
    // Read after the first step, which may prepare the statement again after a schema change.
    // Values are kept by position, so two columns of the same name both survive, and the names are
    // there even when no row is.
    const int columns = sqlite3_column_count(stmt);
    table.columns.reserve(columns);
    for (int c = 0; c < columns; ++c)
        table.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    while (rc == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(columnValue(stmt, c));
        table.rows.append(std::move(row));
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("statement failed"));
    return table;
}

namespace {

class StatementCursor final : public RowCursor
{
public:
    // A view of the statement's current row. It holds no data of its own, so the one object serves
    // the whole scan and shows the next row after each step.
    explicit StatementCursor(sqlite3_stmt *stmt)
        : m_stmt(stmt)
        , m_columns(sqlite3_column_count(stmt))
    {
    }
    int columnCount() const override { return m_columns; }
    QString columnName(int column) const override
    {
        return inRange(column) ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
    }
    bool isNull(int column) const override
    {
        return !inRange(column) || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    std::optional<QByteArrayView> text(int column) const override
    {
        // Other types are refused rather than converted, because sqlite3_column_text would change
        // an integer's stored form in place. The view points into SQLite's memory and ends with
        // the next step; a visitor that keeps the text must copy it.
        if (!inRange(column) || sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
            return std::nullopt;
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column));
    }
    QVariant value(int column) const override { return inRange(column) ? columnValue(m_stmt, column) : QVariant(); }

private:
    bool inRange(int column) const { return column >= 0 && column < m_columns; }

    sqlite3_stmt *m_stmt;
    int m_columns;
};

} // namespace

// Maps names to positions once per scan, so that each row needs only a hash lookup. When two
// columns share a name, the later one is found.
ScanColumns::ScanColumns(const RowCursor &cursor)
{
    const int columns = cursor.columnCount();
    m_at.reserve(columns);
    for (int c = 0; c < columns; ++c)
        m_at.insert(cursor.columnName(c), c);
}

int ScanColumns::indexOf(const QString &column) const
{
    return m_at.value(column, -1);
}

QVariant NamedRow::value(const QString &column) const
{
    const int at = m_columns.indexOf(column);
    // A column the statement does not have reads like SQL NULL: both give an invalid QVariant.
    return at < 0 ? QVariant() : m_cursor.value(at);
}

// Hands each row to `visit` without building a map for it. `visit` must not run statements on this
// connection: the same text would rebind the statement being stepped, and a full cache could
// finalize it. An exception from `visit` ends the scan, and the guard resets the statement.
void SqliteConnection::scan(const QString &sql, const QVariantList &args,
                            const std::function<void(const RowCursor &)> &visit)
{
    BoundTexts texts;
    sqlite3_stmt *stmt = boundStatement(sql, args, texts);
    StatementGuard guard{stmt, true};
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        // Made after the first step, so its column count is that of the statement as it really
        // runs. Without rows, `visit` is not called.
        const StatementCursor cursor(stmt);
        while (rc == SQLITE_ROW) {
            visit(cursor);
            rc = sqlite3_step(stmt);
        }
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("statement failed"));
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path)
{
    close();
    sqlite3 *db = nullptr;
    // Only the database worker uses a connection, so SQLite's own locking
    // around every call is not needed.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. SQLite usually
        // gives a handle even when opening fails, and it has to be closed as well.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(message.toStdString());
    }
    sqlite3_extended_result_codes(db, 1);
    // Another writer (a tool, a backup) holds its lock briefly: wait for it
    // instead of failing at once with "database is locked".
    sqlite3_busy_timeout(db, 5000);
    sqlite3_update_hook(db, &SqliteConnection::rowChanged, this);
    m_db = db;
    // A new file may hold other rows than any stamp given out before.
    m_everyTableStamp.store(nextStamp());
}

void SqliteConnection::close()
{
    // Statements go first: sqlite3_close_v2 keeps a connection with unfinalized statements alive
    // in the background, and the file with it.
    clearStatements();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int SqliteConnection::lastErrorCode() const
{
    // The low byte is the primary code: a unique violation, 2067, gives 19, the code shared by all
    // constraint failures.
    return m_db ? (sqlite3_extended_errcode(m_db) & 0xff) : 0;
}

void SqliteConnection::releaseMemory()
{
    // Costs only time later: the next use of each text prepares it again.
    clearStatements();
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

sqlite3 *SqliteConnection::handle() const
{
    if (!m_db)
        throw DatabaseError("database is closed");
    return m_db;
}

// Always throws. It reads the connection's last error, so it must be called right after the
// failing call, before another one replaces that error.
void SqliteConnection::fail(const QString &what) const
{
    // The database's own words go to the log, below the warning its caller
    // writes; what reaches a message says in Indonesian what failed.
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("closed");
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    qInfo().noquote() << "[SqliteConnection]" << what << "-" << message << "(" << code << ")";
    throw DatabaseError(database_text::forClerk(code, message).toStdString());
}

void SqliteConnection::clearStatements()
{
    // The shortcut points to a statement in the cache and must not outlive it.
    m_lastInsert = {};
    for (const CachedStatement &cached : std::as_const(m_statements))
        sqlite3_finalize(cached.stmt);
    m_statements.clear();
}

// Takes over the statement: from here on, only eviction or clearStatements finalizes it. Each use
// gets a higher number from m_uses, so the smallest number marks the statement unused for longest.
// A full cache looks through its 64 entries, drops one and stays at 64.
void SqliteConnection::cacheStatement(const QString &sql, sqlite3_stmt *stmt)
{
    if (m_statements.size() >= kStatementCacheSize) {
        // The last insert's statement counts as just used: a loop of inserts
        // takes it without a lookup that would say so.
        const auto useOf = [this](const CachedStatement &c) { return c.stmt == m_lastInsert.stmt ? m_uses : c.lastUse; };
        auto oldest = m_statements.begin();
        for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
            if (useOf(*it) < useOf(*oldest))
                oldest = it;
        }
        // Keeps insert() from using a finalized statement through its shortcut.
        if (oldest->stmt == m_lastInsert.stmt)
            m_lastInsert = {};
        sqlite3_finalize(oldest->stmt);
        m_statements.erase(oldest);
    }
    m_statements.insert(sql, CachedStatement{stmt, ++m_uses});
}

// Binds the next values of `args` and moves nextArg past them, so several statements of one text
// share a list. With three values and statements that take two and one, the first gets values 1
// and 2 and the second gets value 3.
Rows SqliteConnection::step(sqlite3_stmt *stmt, const QVariantList &args, int &nextArg, QStringList *columnNames,
                            bool *returnsRows)
{
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (nextArg + wanted > args.size())
        throw DatabaseError(QStringLiteral("statement expects %1 values, %2 given")
                                .arg(nextArg + wanted).arg(args.size()).toStdString());
    BoundTexts texts;
    for (int i = 1; i <= wanted; ++i) {
        if (bindValue(stmt, i, args.at(nextArg++), texts) != SQLITE_OK)
            throw DatabaseError(QStringLiteral("cannot bind value %1").arg(nextArg).toStdString());
    }
    return stepBound(stmt, columnNames, returnsRows);
}

Rows SqliteConnection::stepBound(sqlite3_stmt *stmt, QStringList *columnNames, bool *returnsRows)
{
    Rows rows;
    int rc = sqlite3_step(stmt);
    // Read after the first step: a statement prepared before a schema change
    // is prepared again inside it and may have other columns now.
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    while (rc == SQLITE_ROW) {
        Row row;
        // Rows are keyed by name, so of two columns with the same name only the later value
        // remains; rawTable keeps both.
        for (int c = 0; c < columns; ++c)
            row.insert(names.at(c), columnValue(stmt, c));
        rows.append(std::move(row));
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("statement failed"));
    *returnsRows = columns > 0;
    // The names are given even when no row matched, and a statement without columns leaves the
    // caller's list as it was.
    if (columnNames && columns > 0)
        *columnNames = std::move(names);
    return rows;
}

// Runs each statement in the text, in order, and gives the rows of the last one that has columns.
// A cached text is a single statement and skips the parsing.
Rows SqliteConnection::run(const QString &sql, const QVariantList &args, QStringList *columnNames)
{
    sqlite3 *db = handle();
    int nextArg = 0;
    Rows rows;
    bool returnsRows = false;

    // Jobs run one at a time and step() never calls back into us, so a kept
    // statement is never in use twice.
    const auto cached = m_statements.find(sql);
    if (cached != m_statements.end()) {
        cached->lastUse = ++m_uses;
        StatementGuard guard{cached->stmt, true};
        rows = step(guard.stmt, args, nextArg, columnNames, &returnsRows);
    } else {
        const QByteArray text = sql.toUtf8();
        const char *begin = text.constData();
        const char *tail = begin;
        const char *end = begin + text.size();
        while (tail < end) {
            StatementGuard guard;
            const char *next = nullptr;
            if (sqlite3_prepare_v3(db, tail, int(end - tail), SQLITE_PREPARE_PERSISTENT, &guard.stmt, &next)
                != SQLITE_OK)
                fail(QStringLiteral("prepare failed"));
            // Only a text that is one statement is kept: it is found again by its text.
            const bool whole = tail == begin && onlyBlank(next, end);
            // Moved on before the check below, since `continue` would otherwise parse the same
            // blank or comment again without end.
            tail = next;
            if (!guard.stmt)
                continue; // white space or a comment
            if (whole) {
                // The cache owns the statement from here, so the guard must now reset it instead
                // of finalizing it.
                cacheStatement(sql, guard.stmt);
                guard.kept = true;
            }
            bool statementRows = false;
            Rows current = step(guard.stmt, args, nextArg, columnNames, &statementRows);
            if (statementRows) {
                rows = std::move(current);
                returnsRows = true;
            }
        }
    }
    Q_UNUSED(returnsRows);
    // In a text of several statements, leftover values show only after the last one has taken its
    // share, so this check follows the run.
    if (nextArg != args.size())
        throw DatabaseError(QStringLiteral("statement expects %1 values, %2 given")
                                .arg(nextArg).arg(args.size()).toStdString());
    return rows;
}

// `args` must already hold the values for `where`, because the limit and offset are appended
// behind them in placeholder order. Both are bound rather than written into the text, so different
// pages of a register share one cached statement.
QString selectSql(const QString &table, const QueryOptions &options, QVariantList &args)
{
    QString sql = QStringLiteral("SELECT ")
                  + (options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QStringLiteral(", ")))
                  + QStringLiteral(" FROM ") + table;
    if (!options.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + options.where;
    if (!options.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + options.groupBy;
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    if (options.limit || options.offset) {
        sql += QStringLiteral(" LIMIT ?");
        // SQLite allows OFFSET only after LIMIT, and -1 means no limit: an offset of 40 alone
        // binds -1 and 40.
        args << qlonglong(options.limit.value_or(-1));
    }
    if (options.offset) {
        sql += QStringLiteral(" OFFSET ?");
        args << qlonglong(*options.offset);
    }
    return sql;
}

Rows SqliteConnection::query(const QString &table, const QueryOptions &options)
{
    QVariantList args = options.whereArgs;
    const QString sql = selectSql(table, options, args);
    return run(sql, args);
}

Rows SqliteConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    return run(sql, args);
}

sqlite3_stmt *SqliteConnection::keptStatement(const QString &sql)
{
    // A hit needs no check for an open database, because close() empties the cache. A miss goes
    // through handle(), which throws when it is closed.
    const auto cached = m_statements.find(sql);
    if (cached != m_statements.end()) {
        cached->lastUse = ++m_uses;
        return cached->stmt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(handle(), text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("prepare failed"));
    if (!stmt)
        throw DatabaseError("empty statement");
    cacheStatement(sql, stmt);
    return stmt;
}

qint64 SqliteConnection::insert(const QString &table, const Row &values, ConflictAlgorithm conflict)
{
    // Built in a buffer kept between rows: its text finds the statement
    // prepared for the rows before, and the values are bound straight from
    // the row.
    // Rows written in a loop have the same columns as the row before: the
    // statement is taken straight from the last insert.
    if (m_lastInsert.stmt && m_lastInsert.conflict == conflict && m_lastInsert.table == table
        && sameKeys(m_lastInsert.columns, values)) {
        // Skips building the text and the lookup, so lastUse does not move; cacheStatement makes
        // up for that when it picks what to drop.
        return insertWith(m_lastInsert.stmt, values);
    }
    QString &sql = m_insertText;
    sql.resize(0);
    sql += QLatin1StringView("INSERT");
    sql += conflictClause(conflict);
    sql += QLatin1StringView(" INTO ");
    sql += table;
    if (values.isEmpty()) {
        // With no columns to name, this form inserts a row made of the table's defaults.
        sql += QLatin1StringView(" DEFAULT VALUES");
    } else {
        sql += QLatin1StringView(" (");
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it != values.cbegin())
                sql += QLatin1StringView(", ");
            appendQuoted(sql, it.key());
        }
        sql += QLatin1StringView(") VALUES (?");
        // The first placeholder is already written, so three values give (?, ?, ?).
        for (qsizetype i = 1; i < values.size(); ++i)
            sql += QLatin1StringView(", ?");
        sql += QLatin1Char(')');
    }
    sqlite3_stmt *stmt = keptStatement(sql);
    // Set after keptStatement, which may evict a statement and clear the shortcut on its way.
    m_lastInsert = LastInsert{table, conflict, values.keys(), stmt};
    return insertWith(stmt, values);
}

// The order counts as well as the names, since insertWith binds the values by position in the
// row's own order.
bool SqliteConnection::sameKeys(const QStringList &columns, const Row &values)
{
    if (columns.size() != values.size())
        return false;
    auto column = columns.cbegin();
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++column) {
        if (*column != it.key())
            return false;
    }
    return true;
}

// Expects a statement with one placeholder per value of the row, as insert() builds it, and so
// does not compare the counts.
qint64 SqliteConnection::insertWith(sqlite3_stmt *stmt, const Row &values)
{
    StatementGuard guard{stmt, true};
    BoundTexts texts;
    int index = 1;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++index) {
        if (bindValue(guard.stmt, index, it.value(), texts) != SQLITE_OK)
            throw DatabaseError(QStringLiteral("cannot bind value %1").arg(index).toStdString());
    }
    bool returnsRows = false;
    stepBound(guard.stmt, nullptr, &returnsRows);
    // An ignored conflict inserts nothing: there is no new row id to give.
    if (sqlite3_changes(m_db) == 0)
        return 0;
    // SQLite keeps the id of the last successful insert, so without the check above an ignored row
    // would return the id of an earlier one.
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::update(const QString &table, const Row &values, const QString &where,
                             const QVariantList &whereArgs, ConflictAlgorithm conflict)
{
    // SET needs at least one column.
    if (values.isEmpty())
        throw DatabaseError("update without values");
    QString sql;
    sql.reserve(32 + table.size() + where.size() + int(values.size()) * 24);
    sql += QLatin1StringView("UPDATE");
    sql += conflictClause(conflict);
    sql += QLatin1Char(' ');
    sql += table;
    sql += QLatin1StringView(" SET ");
    QVariantList args;
    args.reserve(values.size() + whereArgs.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it != values.cbegin())
            sql += QLatin1StringView(", ");
        appendQuoted(sql, it.key());
        sql += QLatin1StringView(" = ?");
        args << it.value();
    }
    if (!where.isEmpty()) {
        sql += QLatin1StringView(" WHERE ");
        sql += where;
    }
    // The WHERE placeholders come after those of SET, so their values must too. An empty `where`
    // updates every row.
    args << whereArgs;
    run(sql, args);
    // Counts the rows that matched, including those whose values stayed the same.
    return sqlite3_changes(handle());
}

int SqliteConnection::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // With an empty `where` this empties the table, the case in which the update hook may stay
    // silent and endJob moves the stamp of every table.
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
    // Looked up by the first column's name, because a Row does not promise the order of the
    // SELECT. No row, NULL and text that is not a number all give no value; a text such as "12"
    // gives 12.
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
    // Outside the try: when the transaction cannot begin, there is nothing to roll back. SQLite
    // does not nest BEGIN, so `body` must not start another transaction here.
    execute(QString::fromLatin1(beginSql));
    try {
        body(*this);
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // Still inside the transaction when COMMIT itself failed.
        if (!sqlite3_get_autocommit(handle()))
            sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        // Some errors make SQLite roll back by itself, which is why the autocommit state is
        // checked first. ROLLBACK goes straight to sqlite3_exec with its result ignored, so the
        // caller gets the first error and not one from the rollback.
        throw;
    }
}

} // namespace velto
