/*
 * Reads and rewrites the local tables that synchronisation touches, keeping what the server does
 * not know yet: unsent rows, leased letter numbers and profile values missing from an answer. The
 * functions that take a Transaction work inside the caller's one, so their deletes and inserts
 * take effect together with its commit. Those that take a Database are coroutines that only read.
 */
#include "core/sync/sync_store.h"

#include "core/database/tables.h"
#include "core/sync/sync_json.h"
#include "models/school_model.h"

#include <QDebug>

#include <algorithm>

namespace velto::sync_store {

namespace {
// protectedRows spells the same word inside its SQL text, so the two must change together.
const QString kPendingStatus = QStringLiteral("pending");

// Covers both a key missing from the row, which reads as an invalid QVariant, and a stored NULL.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}
} // namespace

bool hasColumn(Transaction &txn, const QString &table, const QString &column)
{
    const Rows columns = txn.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (const Row &info : columns) {
        if (info.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

// Leaves exactly one profile row, under the lowest id used so far: rows 3 and 7 become a single
// row 3, and an empty table starts at 1. The id has to be read before the delete. Columns absent
// from `profile` lose their stored values; mergeSchoolProfile is the way to keep them.
void replaceSchoolProfile(Transaction &txn, Row profile)
{
    const std::optional<qint64> first =
        txn.firstIntValue(QStringLiteral("SELECT id FROM school_profiles ORDER BY id LIMIT 1"));
    profile.insert(QStringLiteral("id"), first.value_or(1));
    txn.remove(tables::schoolProfiles);
    txn.insert(tables::schoolProfiles, profile, ConflictAlgorithm::Replace);
}

void mergeSchoolProfile(Transaction &txn, const QVariantMap &school)
{
    // Each column and the answer keys it is read from.
    static const QList<QPair<QString, QStringList>> sources = {
        {QStringLiteral("name"), {QStringLiteral("name"), QStringLiteral("school_name")}},
        {QStringLiteral("school_code"), {QStringLiteral("school_code"), QStringLiteral("npsn")}},
        {QStringLiteral("acronym"), {QStringLiteral("acronym"), QStringLiteral("school_abbreviation")}},
        {QStringLiteral("subdomain"), {QStringLiteral("subdomain"), QStringLiteral("school_slug")}},
        {QStringLiteral("custom_domain"), {QStringLiteral("custom_domain")}},
        {QStringLiteral("level"), {QStringLiteral("level")}},
        {QStringLiteral("status_lembaga"), {QStringLiteral("status_lembaga"), QStringLiteral("status")}},
        {QStringLiteral("established_year"), {QStringLiteral("established_year")}},
        {QStringLiteral("tagline"), {QStringLiteral("tagline"), QStringLiteral("school_tagline"), QStringLiteral("motto")}},
        {QStringLiteral("address"), {QStringLiteral("address")}},
        {QStringLiteral("village"), {QStringLiteral("village")}},
        {QStringLiteral("district"), {QStringLiteral("district")}},
        {QStringLiteral("state"), {QStringLiteral("state"), QStringLiteral("city")}},
        {QStringLiteral("province"), {QStringLiteral("province")}},
        {QStringLiteral("phone"), {QStringLiteral("phone")}},
        {QStringLiteral("email"), {QStringLiteral("email")}},
        {QStringLiteral("website"), {QStringLiteral("website")}},
        {QStringLiteral("logo_url"), {QStringLiteral("logo_url")}},
        {QStringLiteral("regency_logo_url"), {QStringLiteral("regency_logo_url")}},
        {QStringLiteral("favicon_url"), {QStringLiteral("favicon_url")}},
        {QStringLiteral("kop_line1"), {QStringLiteral("kop_line1"), QStringLiteral("letter_header")}},
        {QStringLiteral("kop_line2"), {QStringLiteral("kop_line2")}},
        {QStringLiteral("principal_name"), {QStringLiteral("principal_name"), QStringLiteral("headmaster_name")}},
        {QStringLiteral("principal_nip"), {QStringLiteral("principal_nip"), QStringLiteral("headmaster_nip")}},
        {QStringLiteral("api_token"), {QStringLiteral("api_token")}},
    };
    // A value past the field limit is not taken: the stored one stays.
    QVariantMap given = school;
    // Each turn removes the field it reports, so the loop ends once no oversized one is left. Only
    // the field's name is logged, not its value.
    while (const std::optional<QString> field = sync_json::oversizedField(given)) {
        qWarning().noquote() << "[SyncEngine] the school's" << *field << "is too long; kept the stored one";
        given.remove(*field);
    }
    // Converts the whole answer, but when a profile is already stored only the columns found
    // carried below are copied from it, so whatever the conversion yields for absent keys does not
    // overwrite stored data.
    const Row converted = SchoolModel::fromMap(given).toMap();
    QueryOptions firstRow;
    firstRow.orderBy = QStringLiteral("id");
    firstRow.limit = 1;
    const Rows stored = txn.query(tables::schoolProfiles, firstRow);
    if (stored.isEmpty()) {
        replaceSchoolProfile(txn, converted);
        return;
    }
    const QVariant id = stored.first().value(QStringLiteral("id"));
    Row changes;
    for (const auto &[column, keys] : sources) {
        // A column counts as carried when one of its keys holds something other than null or blank
        // text; a number 0 does count. For {"phone": " ", "city": "X"} the `state` column is
        // updated and the stored phone stays.
        const bool carried = std::any_of(keys.begin(), keys.end(), [&given](const QString &key) {
            const QVariant v = given.value(key);
            return !isNull(v) && !(v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
        });
        if (carried)
            changes.insert(column, converted.value(column));
    }
    // Without this check an answer carrying nothing would ask for an update with no columns.
    if (!changes.isEmpty())
        txn.update(tables::schoolProfiles, changes, QStringLiteral("id = ?"), {id});
    // Runs even when nothing changed, so that one profile row remains, the one with the lowest id.
    txn.remove(tables::schoolProfiles, QStringLiteral("id != ?"), {id});
}

// The current row must be read before the table is cleared, since an unfinished offline block
// exists only there. Without the offline column the server's row is stored as it came.
void replaceNumbering(Transaction &txn, Row numbering)
{
    if (hasColumn(txn, tables::numberings, QStringLiteral("offline_max_number"))) {
        const Rows current = txn.rawQuery(
            QStringLiteral("SELECT last_number, offline_max_number FROM numberings ORDER BY id LIMIT 1"));
        // Zero means no block is held; it also replaces any value the given row brought along.
        numbering.insert(QStringLiteral("offline_max_number"), 0);
        if (!current.isEmpty()) {
            const QVariant max = current.first().value(QStringLiteral("offline_max_number"));
            const QVariant last = current.first().value(QStringLiteral("last_number"));
            // The server counts a leased block as used; while numbers of the
            // block are left, the next letter still takes one of them. A
            // used-up block holds nothing: the server's count rules again
            // (it may have started afresh for a new year).
            if (!isNull(max) && !isNull(last) && last.toLongLong() < max.toLongLong()) {
                // With a local last number of 105, a block up to 110 and a server count of 110,
                // the row keeps 105 and 110. At 110 of 110 this branch is skipped and the server's
                // count is stored with a block end of 0.
                numbering.insert(QStringLiteral("offline_max_number"), max);
                numbering.insert(QStringLiteral("last_number"), last);
            }
        }
    }
    txn.remove(tables::numberings);
    txn.insert(tables::numberings, numbering);
}

// Does nothing when a row exists, so it can be called repeatedly without resetting the count.
void ensureNumbering(Transaction &txn)
{
    if (txn.firstIntValue(QStringLiteral("SELECT COUNT(*) FROM numberings")).value_or(0) == 0)
        txn.execute(QStringLiteral("INSERT INTO numberings DEFAULT VALUES"));
}

// The server id is tried first, because the same number may be another class's local id: 7 finds
// the class with server_id 7 before the one with id 7. `db` is a raw pointer and must outlive the
// awaited queries.
QCoro::Task<std::optional<Row>> findClass(Database *db, qint64 classId)
{
    QueryOptions byServer;
    byServer.columns = {QStringLiteral("server_id"), QStringLiteral("id"), QStringLiteral("name")};
    byServer.where = QStringLiteral("server_id = ?");
    byServer.whereArgs = {classId};
    byServer.limit = 1;
    Rows found = co_await db->query(tables::academicClasses, byServer);
    if (!found.isEmpty())
        co_return found.first();
    // The copy keeps the columns, the argument and the limit; only the condition changes.
    QueryOptions byLocal = byServer;
    byLocal.where = QStringLiteral("id = ?");
    found = co_await db->query(tables::academicClasses, byLocal);
    if (!found.isEmpty())
        co_return found.first();
    co_return std::nullopt;
}

// Collects the rows a register pull must not overwrite or delete. An unsent row with id 4 adds
// only local id 4; a pending row with id 9 and server_id 52 adds 9 and 52.
ProtectedRows protectedRows(Transaction &txn, const QString &table)
{
    // Naming sync_status in a table without that column would make the query fail.
    const bool tracked = hasColumn(txn, table, QStringLiteral("sync_status"));
    const QString sql = tracked
        ? QStringLiteral("SELECT id, server_id FROM %1 WHERE server_id IS NULL OR sync_status = 'pending'")
        : QStringLiteral("SELECT id, server_id FROM %1 WHERE server_id IS NULL");
    ProtectedRows result;
    for (const Row &row : txn.rawQuery(sql.arg(table))) {
        result.localIds.insert(row.value(QStringLiteral("id")).toLongLong());
        const QVariant serverId = row.value(QStringLiteral("server_id"));
        // A null would convert to 0 and wrongly protect a server id 0.
        if (!isNull(serverId))
            result.serverIds.insert(serverId.toLongLong());
    }
    return result;
}

QCoro::Task<Rows> pendingRows(Database *db, QString table)
{
    QueryOptions pending;
    pending.where = QStringLiteral("sync_status = ?");
    pending.whereArgs = QVariantList{kPendingStatus};
    // Lowest local id first, which gives callers a stable order.
    pending.orderBy = QStringLiteral("id ASC");
    co_return co_await db->query(std::move(table), std::move(pending));
}

// Checks the status again along with the id, so nullopt means that the row is gone or no longer
// pending.
QCoro::Task<std::optional<Row>> pendingRow(Database *db, QString table, qint64 localId)
{
    QueryOptions byId;
    byId.where = QStringLiteral("id = ? AND sync_status = ?");
    byId.whereArgs = QVariantList{localId, kPendingStatus};
    byId.limit = 1;
    const Rows found = co_await db->query(std::move(table), std::move(byId));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<int> pendingCount(Database *db, QString table)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_status = ?").arg(table);
    const QVariantList args{kPendingStatus};
    const std::optional<qint64> count = co_await db->firstIntValue(sql, args);
    co_return int(count.value_or(0));
}

} // namespace velto::sync_store
