/*
 * Reads and writes the local database directly for synchronisation tests, and builds matching
 * sample data for both sides. The fixture's methods block on the database's coroutines through
 * await, so a test can call them like plain functions. The server builders return JSON items as
 * the fake server would send them, while the local builders return rows ready for insertRow.
 */
#include "support/sync_fixtures.h"

#include "core/database/local_database.h"
#include "support/await.h"

namespace velto::test {

Database *SyncServerTest::db()
{
    return await(LocalDatabase::database());
}

Rows SyncServerTest::rows(const QString &table, const QString &where, const QVariantList &args)
{
    QueryOptions options;
    options.where = where;
    options.whereArgs = args;
    // Without a fixed order SQLite may return rows in any sequence, and tests that compare by
    // position would be unreliable.
    options.orderBy = QStringLiteral("rowid ASC");
    return await(db()->query(table, options));
}

qint64 SyncServerTest::countRows(const QString &table, const QString &where, const QVariantList &args)
{
    // Both values go into one arg call, so a % inside the condition is not taken for a place
    // marker. With table "students" and where "id = ?" the text ends in "FROM students WHERE id =
    // ?", and args fill the question mark.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1%2")
                            .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    // A query that yields no value gives -1, which cannot be mistaken for an empty table's 0.
    return await(db()->firstIntValue(sql, args)).value_or(-1);
}

qint64 SyncServerTest::insertRow(const QString &table, const Row &row)
{
    return await(db()->insert(table, row));
}

QStringList SyncServerTest::requestLine() const
{
    QStringList lines;
    for (const RecordedRequest &request : server.requests())
        lines.append(request.method + QLatin1Char(' ') + request.path);
    return lines;
}

// The numbers follow from the id, so different ids give different students: id 7 gets nis
// "240007", nisn "0000000007" and, being odd, gender "L".
QJsonObject serverStudent(qint64 id, const QString &name, qint64 classId)
{
    QJsonObject student{{"id", id},
                        {"name", name},
                        {"nis", QStringLiteral("24%1").arg(id, 4, 10, QLatin1Char('0'))},
                        {"nisn", QStringLiteral("00%1").arg(id, 8, 10, QLatin1Char('0'))},
                        {"gender", id % 2 ? "L" : "P"},
                        {"birth_place", "Bantul"},
                        {"birth_date", "2011-05-12"},
                        {"address", "Jl. Parangtritis No. 7"},
                        {"father_name", "Bapak " + name},
                        {"is_active", true}};
    // With classId 0 both class keys are left out altogether, not sent as null or zero.
    if (classId > 0) {
        student.insert("class_id", classId);
        student.insert("class_name", QStringLiteral("Kelas %1").arg(classId));
    }
    return student;
}

// Zero padding keeps the lengths fixed for ordinary ids: nip has 4 + 14 = 18 digits and nik 4 + 12
// = 16.
QJsonObject serverEmployee(qint64 id, const QString &name)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"nip", QStringLiteral("1980%1").arg(id, 14, 10, QLatin1Char('0'))},
                       {"nik", QStringLiteral("3402%1").arg(id, 12, 10, QLatin1Char('0'))},
                       {"gender", "P"},
                       {"position", "Guru Mapel"},
                       {"is_active", true}};
}

QJsonObject serverClass(qint64 id, const QString &name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"grade_level", "VII"}, {"capacity", 32}};
}

// The id is padded to three digits inside the reference number, so id 5 gives
// "421/005/SMP/XII/2026".
QJsonObject serverLetter(qint64 id, const QString &uuid, const QString &subject)
{
    return QJsonObject{{"id", id},
                       {"uuid", uuid},
                       {"reference_number", QStringLiteral("421/%1/SMP/XII/2026").arg(id, 3, 10, QLatin1Char('0'))},
                       {"correspondence_type", "outgoing"},
                       {"subject", subject},
                       {"date", "2026-12-01"},
                       {"recipient", "Orang Tua Siswa"},
                       {"is_locked", 1},
                       {"updated_at", "2026-12-01T08:00:00.000"}};
}

// The nis and nisn are the same for every row built here; a test that needs distinct ones must
// replace them in the returned row.
Row localStudent(const QString &name, std::optional<qint64> serverId, const QString &syncStatus)
{
    Row row{{"name", name},
            {"nis", "240001"},
            {"nisn", "0012345678"},
            {"gender", "L"},
            {"is_active", 1},
            {"sync_status", syncStatus},
            {"updated_at", "2026-12-01T08:00:00.000000"}};
    // A student without a server id has no server_id key at all, so the insert does not name that
    // column.
    if (serverId)
        row.insert("server_id", *serverId);
    return row;
}

// Only the uuid, the subject made from it and the sync status vary between letters; the reference
// number is shared.
Row localLetter(const QString &uuid, const QString &syncStatus)
{
    return Row{{"uuid", uuid},
               {"reference_number", "421/001/SMP/XII/2026"},
               {"correspondence_type", "outgoing"},
               {"subject", "Surat Undangan " + uuid},
               {"date", "2026-12-02"},
               {"recipient", "Komite Sekolah"},
               {"sync_status", syncStatus},
               {"created_at", "2026-12-02T09:00:00.000000"},
               {"updated_at", "2026-12-02T09:00:00.000000"}};
}

} // namespace velto::test
