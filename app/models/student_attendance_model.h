#pragma once

#include "core/database/tables.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace velto {

// One student's attendance for a date and session (table `student_attendances`).
struct StudentAttendanceModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::studentAttendances;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    qint64 studentId = 0;
    QString studentName;
    QString nis;
    std::optional<QString> nisn;
    std::optional<qint64> classId;
    std::optional<QString> className;
    QString date;
    QString sessionType = QStringLiteral("masuk");
    std::optional<QString> timeIn;
    std::optional<QString> timeOut;
    QString status = QStringLiteral("Hadir");
    std::optional<QString> notes;
    QString syncStatus = QStringLiteral("synced");
    std::optional<QString> updatedAt;

    // Throws ConversionError when an id column holds anything but an integer.
    static StudentAttendanceModel fromMap(const QVariantMap &row);
    QVariantMap toMap() const;

    StudentAttendanceModel copyWith(std::optional<QString> newStatus = std::nullopt,
                                    std::optional<QString> newNotes = std::nullopt) const;

    // Stored code ("Hadir", "Izin", "Sakit", "Alpa") ↔ the server's words.
    static QString statusToServer(const QString &code);
    static QString statusFromServer(const QString &value);
};

} // namespace velto
