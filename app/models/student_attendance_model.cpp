/*
 * Carries one student's attendance between a stored row and the program, and translates the status
 * words used on either side. fromMap and toMap work with the stored codes and do no translation,
 * so whoever exchanges data with the server must call statusToServer or statusFromServer around
 * them. copyWith supports editing a status or note on a copy.
 */
#include "models/student_attendance_model.h"

#include "core/support/dates.h"
#include "core/support/json_read.h"

namespace velto {

using namespace read;

StudentAttendanceModel StudentAttendanceModel::fromMap(const QVariantMap &r)
{
    const auto t = [&r](const char *key) { return text(r.value(QLatin1String(key))); };
    // Used for the id columns; bad content there ends the whole read, while the text columns fall
    // back to a default or stay unset.
    const auto i = [&r](const char *key) { return strictInt(r, QLatin1String(key)); };
    StudentAttendanceModel a;
    a.id = i("id");
    a.serverId = i("server_id");
    // A row without a student gives 0, since this field cannot be unset.
    a.studentId = i("student_id").value_or(0);
    a.studentName = t("student_name").value_or(QString());
    a.nis = t("nis").value_or(QString());
    a.nisn = t("nisn");
    a.classId = i("class_id");
    a.className = t("class_name");
    a.date = t("date").value_or(QString());
    // A row that names no session belongs to "masuk".
    a.sessionType = t("session_type").value_or(QStringLiteral("masuk"));
    a.timeIn = t("time_in");
    a.timeOut = t("time_out");
    a.status = t("status").value_or(QStringLiteral("Hadir"));
    a.notes = t("notes");
    a.syncStatus = t("sync_status").value_or(QStringLiteral("synced"));
    a.updatedAt = t("updated_at");
    return a;
}

QVariantMap StudentAttendanceModel::toMap() const
{
    QVariantMap r;
    // The id key appears only when a local id is set.
    if (id)
        r.insert(QStringLiteral("id"), *id);
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("student_id"), studentId);
    r.insert(QStringLiteral("student_name"), studentName);
    r.insert(QStringLiteral("nis"), nis);
    r.insert(QStringLiteral("nisn"), orNull(nisn));
    r.insert(QStringLiteral("class_id"), orNull(classId));
    r.insert(QStringLiteral("class_name"), orNull(className));
    r.insert(QStringLiteral("date"), date);
    r.insert(QStringLiteral("session_type"), sessionType);
    r.insert(QStringLiteral("time_in"), orNull(timeIn));
    r.insert(QStringLiteral("time_out"), orNull(timeOut));
    r.insert(QStringLiteral("status"), status);
    r.insert(QStringLiteral("notes"), orNull(notes));
    r.insert(QStringLiteral("sync_status"), syncStatus);
    // An existing stamp is written back unchanged; a new one is made only when it is unset or
    // empty.
    r.insert(QStringLiteral("updated_at"),
             updatedAt && !updatedAt->isEmpty() ? *updatedAt : dates::changeStamp());
    return r;
}

// Left-out arguments keep the old values, so notes can be replaced by an empty text but not unset.
// The sync status and change stamp are copied as well: a "synced" record stays "synced" after an
// edit until the caller changes that.
StudentAttendanceModel StudentAttendanceModel::copyWith(std::optional<QString> newStatus,
                                                        std::optional<QString> newNotes) const
{
    StudentAttendanceModel copy = *this;
    if (newStatus)
        copy.status = *newStatus;
    if (newNotes)
        copy.notes = newNotes;
    return copy;
}

QString StudentAttendanceModel::statusToServer(const QString &code)
{
    // Case does not matter: "Sakit" and "SAKIT" both give "sick".
    const QString c = code.toLower();
    if (c == QLatin1String("sakit"))
        return QStringLiteral("sick");
    if (c == QLatin1String("izin"))
        return QStringLiteral("permitted");
    if (c == QLatin1String("alpa"))
        return QStringLiteral("absent");
    // "Hadir" has no test of its own. It ends here together with empty and unknown codes.
    return QStringLiteral("present");
}

QString StudentAttendanceModel::statusFromServer(const QString &value)
{
    // Accepts the server's words, single letters and the stored codes themselves, so applying it
    // to a value already translated changes nothing: "s" gives "Sakit", and "Sakit" gives "Sakit"
    // again.
    const QString v = value.toLower();
    if (v == QLatin1String("permitted") || v == QLatin1String("permit") || v == QLatin1String("i") ||
        v == QLatin1String("izin"))
        return QStringLiteral("Izin");
    if (v == QLatin1String("sick") || v == QLatin1String("s") || v == QLatin1String("sakit"))
        return QStringLiteral("Sakit");
    if (v == QLatin1String("absent") || v == QLatin1String("a") || v == QLatin1String("alpa") ||
        v == QLatin1String("alpha"))
        return QStringLiteral("Alpa");
    // As in the other direction, whatever is not recognised counts as present.
    return QStringLiteral("Hadir");
}

} // namespace velto
