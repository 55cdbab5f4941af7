/*
 * Turns a SQLite error code and its message into an Indonesian sentence. The message is first
 * taken apart into a table and its columns, which two fixed lookup tables put into everyday words.
 * The sentence is then chosen in two rounds, first by the exact extended code and then by the
 * primary code in its low byte, so an unlisted variant still gets the text of its family.
 */
#include "core/database/database_error_text.h"

#include <QHash>
#include <QStringList>

#include <sqlite3.h>

namespace velto::database_text {

namespace {

// A table that is not listed comes back under its own name, so a new table still yields a readable
// message. The map is built once, at the first call.
QString thingOf(const QString &table)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("students"), QStringLiteral("siswa")},
        {QStringLiteral("employees"), QStringLiteral("pegawai")},
        {QStringLiteral("academic_classes"), QStringLiteral("rombel")},
        {QStringLiteral("academic_years"), QStringLiteral("tahun ajaran")},
        {QStringLiteral("school_year_periods"), QStringLiteral("semester")},
        {QStringLiteral("subjects"), QStringLiteral("mata pelajaran")},
        {QStringLiteral("schedules"), QStringLiteral("jadwal pelajaran")},
        {QStringLiteral("schedule_periods"), QStringLiteral("jam pelajaran")},
        {QStringLiteral("schedule_categories"), QStringLiteral("kategori jadwal")},
        {QStringLiteral("student_attendances"), QStringLiteral("presensi siswa")},
        {QStringLiteral("employee_attendances"), QStringLiteral("presensi pegawai")},
        {QStringLiteral("student_achievements"), QStringLiteral("prestasi siswa")},
        {QStringLiteral("correspondence"), QStringLiteral("surat")},
        {QStringLiteral("templates"), QStringLiteral("template surat")},
        {QStringLiteral("numberings"), QStringLiteral("penomoran surat")},
        {QStringLiteral("school_profiles"), QStringLiteral("profil sekolah")},
        {QStringLiteral("app_settings"), QStringLiteral("pengaturan")},
        {QStringLiteral("sync_logs"), QStringLiteral("catatan sinkronisasi")},
    };
    return names.value(table, table);
}

QString fieldOf(const QString &column)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("server_id"), QStringLiteral("nomor data server")},
        {QStringLiteral("id"), QStringLiteral("nomor data")},
        {QStringLiteral("nis"), QStringLiteral("NIS")},
        {QStringLiteral("nisn"), QStringLiteral("NISN")},
        {QStringLiteral("nip"), QStringLiteral("NIP")},
        {QStringLiteral("nik"), QStringLiteral("NIK")},
        {QStringLiteral("name"), QStringLiteral("nama")},
        {QStringLiteral("email"), QStringLiteral("email")},
        {QStringLiteral("letter_number"), QStringLiteral("nomor surat")},
        {QStringLiteral("code"), QStringLiteral("kode")},
        {QStringLiteral("date"), QStringLiteral("tanggal")},
    };
    // An unlisted column gives an empty string here and is then shown with spaces for underscores:
    // birth_place becomes "birth place".
    QString spoken = names.value(column);
    return spoken.isEmpty() ? QString(column).replace(QLatin1Char('_'), QLatin1Char(' ')) : spoken;
}

// "students.server_id, students.nis" after the colon of a constraint message.
struct Columns
{
    // Empty when the message named no table; dataOf then says just "data".
    QString thing;
    QStringList fields;
};

// For "UNIQUE constraint failed: students.server_id, students.nis" the result is the thing "siswa"
// with the fields "nomor data server" and "NIS".
Columns columnsIn(const QString &detail)
{
    Columns out;
    const qsizetype colon = detail.indexOf(QLatin1Char(':'));
    // Without a colon there are no names to read, and the empty result makes forClerk use its
    // general wording.
    if (colon < 0)
        return out;
    for (const QString &part : detail.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // Only table.column parts count. A part without a dot, such as the name of a CHECK
        // constraint, is skipped.
        if (dot < 0)
            continue;
        // The first table found names the thing; later parts add only their fields.
        if (out.thing.isEmpty())
            out.thing = thingOf(name.left(dot));
        out.fields << fieldOf(name.mid(dot + 1));
    }
    return out;
}

QString dataOf(const Columns &c)
{
    return c.thing.isEmpty() ? QStringLiteral("data") : QStringLiteral("data ") + c.thing;
}

} // namespace

// The code should be the extended one: a plain SQLITE_CONSTRAINT misses the first switch and gets
// the general conflict sentence. The detail only refines the wording and may be empty.
QString forClerk(int code, const QString &detail)
{
    const Columns columns = columnsIn(detail);
    // Several columns are joined by "dan", so the example above reads "data siswa dengan nomor
    // data server dan NIS yang sama ...".
    const QString fields = columns.fields.join(QStringLiteral(" dan "));
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        if (fields.isEmpty())
            return QStringLiteral("data yang sama sudah tersimpan di komputer ini.");
        return QStringLiteral("%1 dengan %2 yang sama sudah tersimpan di komputer ini.").arg(dataOf(columns), fields);
    case SQLITE_CONSTRAINT_NOTNULL:
        if (fields.isEmpty())
            return QStringLiteral("ada isian wajib yang kosong.");
        // The fields come first in this sentence, the reverse of the one for duplicates: "nama
        // pada data siswa kosong ...".
        return QStringLiteral("%1 pada %2 kosong, padahal wajib diisi.").arg(fields, dataOf(columns));
    // SQLite's foreign key message names neither table nor column, so the sentence is fixed.
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("data ini merujuk ke data lain yang tidak ada di komputer ini.");
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("data ini tidak memenuhi aturan penyimpanan di komputer ini.");
    default:
        break;
    }
    // An extended code keeps its primary code in the low byte. SQLITE_BUSY_SNAPSHOT is 517, or 2 *
    // 256 + 5, and the mask leaves 5, which is SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        // Reached by a constraint code not listed above, such as one raised by a trigger.
        return QStringLiteral("data ini bertentangan dengan data yang sudah tersimpan di komputer ini.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("basis data di komputer ini sedang dipakai; coba lagi sebentar lagi.");
    case SQLITE_FULL:
        return QStringLiteral("ruang penyimpanan di komputer ini penuh.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("basis data di komputer ini tidak boleh ditulisi.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("berkas basis data di komputer ini rusak.");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("berkas basis data di komputer ini tidak dapat dibaca atau ditulis.");
    case SQLITE_TOOBIG:
        return QStringLiteral("data ini terlalu besar untuk disimpan.");
    default:
        // Shows the whole code, not the masked one, so the exact variant can still be looked up.
        return QStringLiteral("basis data di komputer ini menolak perintahnya (kode %1).").arg(code);
    }
}

} // namespace velto::database_text
