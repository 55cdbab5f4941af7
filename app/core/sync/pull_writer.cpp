#include "core/sync/pull_writer.h"

#include "core/database/tables.h"

#include "core/sync/sync_store.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <utility>

namespace velto::pull_writer {

namespace {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

std::optional<qint64> idOf(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString keyText(const QVariant &value)
{
    return isNull(value) ? QString() : value.toString().trimmed();
}

// The rows of a table that came from the server, by server id.
struct ServerRows
{
    QHash<qint64, qint64> localIdOf; // server id -> local id
    QList<std::pair<qint64, qint64>> deletable; // (server id, local id) a replacing pull may drop
};

ServerRows serverRows(Transaction &txn, const QString &table, Gone gone)
{
    const bool tracked = sync_store::hasColumn(txn, table, QStringLiteral("sync_status"));
    const QString status = tracked ? QStringLiteral("sync_status") : QStringLiteral("NULL AS sync_status");
    const Rows found = txn.rawQuery(
        QStringLiteral("SELECT id, server_id, %1 FROM %2 WHERE server_id IS NOT NULL ORDER BY id").arg(status, table));
    ServerRows result;
    for (const Row &row : found) {
        const std::optional<qint64> serverId = idOf(row.value(QStringLiteral("server_id")));
        const std::optional<qint64> localId = idOf(row.value(QStringLiteral("id")));
        if (!serverId || !localId || result.localIdOf.contains(*serverId))
            continue;
        result.localIdOf.insert(*serverId, *localId);
        const QVariant state = row.value(QStringLiteral("sync_status"));
        const bool pending = !isNull(state) && state.toString() == QLatin1String("pending");
        const bool synced = !isNull(state) && state.toString() == QLatin1String("synced");
        if ((gone == Gone::DeleteSynced && synced) || (gone == Gone::DeleteServer && !pending))
            result.deletable.append({*serverId, *localId});
    }
    return result;
}

// Local rows without a server id, by the text of one column; `only` narrows
// the rows further (an SQL condition).
QHash<QString, qint64> unlinkedBy(Transaction &txn, const QString &table, const QString &column,
                                  const QString &scope = {}, const QString &only = {})
{
    QHash<QString, qint64> result;
    const QString sql = QStringLiteral("SELECT id, %1 AS k%2 FROM %3 WHERE server_id IS NULL%4 ORDER BY id")
                            .arg(column, scope.isEmpty() ? QString() : QStringLiteral(", ") + scope, table,
                                 only.isEmpty() ? QString() : QStringLiteral(" AND (") + only + QLatin1Char(')'));
    for (const Row &row : txn.rawQuery(sql)) {
        QString key = keyText(row.value(QStringLiteral("k")));
        if (key.isEmpty())
            continue;
        if (!scope.isEmpty())
            key = keyText(row.value(scope)) + QLatin1Char('\n') + key;
        if (const std::optional<qint64> id = idOf(row.value(QStringLiteral("id"))); id && !result.contains(key))
            result.insert(key, *id);
    }
    return result;
}

Row withoutId(Row row)
{
    row.remove(QStringLiteral("id"));
    return row;
}

// The UPDATE of one table's rows by local id, written once for the columns
// the rows bring (a pull's rows all bring the same ones) and prepared once:
// each value is bound once, for the SET and for the comparison alike.
class RowUpdate
{
public:
    explicit RowUpdate(QString table)
        : m_table(std::move(table))
    {
    }

    // Writes only a row that differs: a pull that brings the same values
    // again finds its rows unchanged and writes no page, no journal and no
    // index. A change stamp taken at this pull (`stampedHere`) is written
    // with a change but is none itself, else every such row would differ.
    void write(Transaction &txn, const Row &values, qint64 localId, bool stampedHere = false)
    {
        QVariantList args;
        args.reserve(values.size());
        bool same = m_columns.size() > 0 && m_stampedHere == stampedHere;
        qsizetype at = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() == QLatin1String("id"))
                continue;
            same = same && at < m_columns.size() && m_columns[at] == it.key();
            ++at;
            args << it.value();
        }
        if (args.isEmpty()) {
            txn.update(m_table, Row(), QStringLiteral("id = ?"), {localId}); // refused as before
            return;
        }
        if (!same || at != m_columns.size())
            prepare(values, stampedHere);
        if (m_sql.isEmpty())
            return; // nothing but the stamp: nothing that can differ
        args << localId;
        txn.execute(m_sql, args);
    }

private:
    void prepare(const Row &values, bool stampedHere)
    {
        m_columns.clear();
        m_stampedHere = stampedHere;
        QString set;
        QString differs;
        int number = 0;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() == QLatin1String("id"))
                continue;
            m_columns << it.key();
            const QString mark = QStringLiteral("?%1").arg(++number);
            const QString column = QLatin1Char('"') + it.key() + QLatin1Char('"');
            if (number > 1)
                set += QStringLiteral(", ");
            set += column + QStringLiteral(" = ") + mark;
            if (stampedHere && it.key() == QLatin1String("updated_at"))
                continue;
            if (!differs.isEmpty())
                differs += QStringLiteral(" OR ");
            differs += column + QStringLiteral(" IS NOT ") + mark;
        }
        m_sql = differs.isEmpty() ? QString()
                                  : QStringLiteral("UPDATE %1 SET %2 WHERE id = ?%3 AND (%4)")
                                        .arg(m_table, set, QString::number(number + 1), differs);
    }

    QString m_table;
    QStringList m_columns;
    bool m_stampedHere = false;
    QString m_sql;
};

// Students created here whose server ids never arrived, found again by
// their national number (else their school number). A waiting row is one of
// them only when its create went out (its send mark is set): a create never
// sent, or refused, is no record of the server, and the student holding its
// number there is somebody else, whose record its push would overwrite.
class StudentLinks
{
public:
    explicit StudentLinks(Transaction &txn)
        : m_byNisn(unlinkedBy(txn, tables::students, QStringLiteral("nisn"), {}, kMaySitOnTheServer))
        , m_byNis(unlinkedBy(txn, tables::students, QStringLiteral("nis"), {}, kMaySitOnTheServer))
    {
    }

    std::optional<qint64> take(const Row &serverRow)
    {
        const QString nisn = keyText(serverRow.value(QStringLiteral("nisn")));
        const QString nis = keyText(serverRow.value(QStringLiteral("nis")));
        std::optional<qint64> found;
        if (!nisn.isEmpty()) {
            if (m_byNisn.contains(nisn))
                found = m_byNisn.value(nisn);
        } else if (!nis.isEmpty() && m_byNis.contains(nis)) {
            found = m_byNis.value(nis);
        }
        if (found) {
            // A row is linked once.
            for (auto *map : {&m_byNisn, &m_byNis})
                for (auto it = map->begin(); it != map->end();)
                    it = it.value() == *found ? map->erase(it) : std::next(it);
        }
        return found;
    }

private:
    static inline const QString kMaySitOnTheServer =
        QStringLiteral("sync_status IS NOT 'pending' OR push_sent_at IS NOT NULL");

    QHash<QString, qint64> m_byNisn;
    QHash<QString, qint64> m_byNis;
};

bool isPending(Transaction &txn, const QString &table, qint64 localId)
{
    const Rows found = txn.rawQuery(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {localId});
    return !found.isEmpty() && found.first().value(QStringLiteral("sync_status")).toString() == QLatin1String("pending");
}

// The semesters of one school year.
class ChildWriter
{
public:
    ChildWriter(Transaction &txn, QString table)
        : m_txn(txn)
        , m_table(std::move(table))
        , m_update(m_table)
    {
        if (m_table.isEmpty())
            return;
        m_kept = sync_store::protectedRows(txn, m_table);
        m_rows = serverRows(txn, m_table, Gone::Keep);
        m_unlinked = unlinkedBy(txn, m_table, QStringLiteral("period_name"), QStringLiteral("academic_year_id"));
    }

    void write(Row child, qint64 parentRowId)
    {
        const QVariant parent = child.value(QStringLiteral("academic_year_id"));
        if (isNull(parent))
            child.insert(QStringLiteral("academic_year_id"), parentRowId);
        const std::optional<qint64> serverId = idOf(child.value(QStringLiteral("server_id")));
        if (serverId) {
            if (m_kept.serverIds.contains(*serverId))
                return;
            if (m_rows.localIdOf.contains(*serverId)) {
                m_update.write(m_txn, child, m_rows.localIdOf.value(*serverId), kStampedHere);
                return;
            }
            m_rows.localIdOf.insert(*serverId, m_txn.insert(m_table, withoutId(child)));
            return;
        }
        // Without a server id a semester is its year and its name.
        const QString key = keyText(child.value(QStringLiteral("academic_year_id"))) + QLatin1Char('\n')
                            + keyText(child.value(QStringLiteral("period_name")));
        if (m_unlinked.contains(key)) {
            m_update.write(m_txn, child, m_unlinked.value(key), kStampedHere);
            return;
        }
        m_unlinked.insert(key, m_txn.insert(m_table, withoutId(child)));
    }

private:
    // A semester's row always carries the time of the pull.
    static constexpr bool kStampedHere = true;

    Transaction &m_txn;
    QString m_table;
    RowUpdate m_update;
    sync_store::ProtectedRows m_kept;
    ServerRows m_rows;
    QHash<QString, qint64> m_unlinked;
};

} // namespace

int write(Transaction &txn, const Target &target, const QList<sync_conversions::Converted> &items)
{
    const sync_store::ProtectedRows kept = sync_store::protectedRows(txn, target.table);
    ServerRows existing = serverRows(txn, target.table, target.gone);
    std::optional<StudentLinks> links;
    if (target.linkByStudentNumber)
        links.emplace(txn);
    QHash<QString, qint64> byNaturalKey;
    if (!target.naturalKey.isEmpty())
        byNaturalKey = unlinkedBy(txn, target.table, target.naturalKey);
    ChildWriter children(txn, target.childTable);
    RowUpdate update(target.table);

    QSet<qint64> seen;
    int written = 0;
    for (const sync_conversions::Converted &item : items) {
        std::optional<qint64> rowId;
        if (item.serverId) {
            seen.insert(*item.serverId);
            if (kept.serverIds.contains(*item.serverId))
                continue; // waits until the local change is pushed
            if (existing.localIdOf.contains(*item.serverId)) {
                rowId = existing.localIdOf.value(*item.serverId);
                update.write(txn, item.row, *rowId, item.stampedHere);
            } else if (const std::optional<qint64> linked = links ? links->take(item.row) : std::nullopt) {
                rowId = linked;
                if (isPending(txn, target.table, *linked)) {
                    // The local edits still go to the server; only the identity is learnt.
                    txn.update(target.table, Row{{QStringLiteral("server_id"), *item.serverId}},
                               QStringLiteral("id = ?"), {*linked});
                } else {
                    update.write(txn, item.row, *linked, item.stampedHere);
                }
            } else {
                const std::optional<qint64> localId = idOf(item.row.value(QStringLiteral("id")));
                if (localId && kept.localIds.contains(*localId))
                    continue;
                rowId = localId ? txn.insert(target.table, item.row, ConflictAlgorithm::Replace)
                                : txn.insert(target.table, item.row);
            }
            existing.localIdOf.insert(*item.serverId, *rowId);
        } else {
            if (target.naturalKey.isEmpty())
                continue;
            const QString key = keyText(item.row.value(target.naturalKey));
            if (!key.isEmpty() && byNaturalKey.contains(key)) {
                rowId = byNaturalKey.value(key);
                update.write(txn, item.row, *rowId, item.stampedHere);
            } else {
                rowId = txn.insert(target.table, withoutId(item.row));
                if (!key.isEmpty())
                    byNaturalKey.insert(key, *rowId);
            }
        }
        for (const Row &child : item.children)
            children.write(child, *rowId);
        ++written;
    }

    if (target.gone != Gone::Keep) {
        for (const auto &[serverId, localId] : existing.deletable) {
            if (!seen.contains(serverId))
                txn.remove(target.table, QStringLiteral("id = ?"), {localId});
        }
    }
    return written;
}

} // namespace velto::pull_writer
