#pragma once

#include "core/database/tables.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velto {

class NamedRow;

// One student of the register (table `students`).
struct StudentModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::students;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    QString name;
    QString nis;
    QString nisn;
    QString gender = QStringLiteral("L");
    std::optional<qint64> classId;
    QString className;
    std::optional<QString> email;
    std::optional<QString> nik;
    std::optional<QString> phone;
    std::optional<QString> birthPlace;
    std::optional<QString> birthDate;
    std::optional<QString> religion;
    std::optional<QString> address;
    std::optional<QString> parentName;
    std::optional<QString> parentPhone;
    std::optional<QString> fatherName;
    std::optional<QString> motherName;
    std::optional<QString> guardianName;
    std::optional<QString> previousSchool;
    std::optional<QString> kipNumber;
    std::optional<QString> transportation;
    std::optional<QString> residenceType;
    bool isActive = true;
    bool isAlumni = false;
    QString syncStatus = QStringLiteral("synced");
    std::optional<QString> updatedAt;

    // Throw ConversionError when an id column holds anything but an integer.
    static StudentModel fromMap(const QVariantMap &row);
    // The same from a row of a scan.
    static StudentModel fromRow(const NamedRow &row);
    static StudentModel fromJson(const QJsonObject &json);
    static StudentModel fromJson(const QVariantMap &json);

    QVariantMap toMap() const;
    QJsonObject toApiJson() const;

    StudentModel copyWith(std::optional<qint64> newId = std::nullopt,
                          std::optional<QString> newSyncStatus = std::nullopt) const;

    // "L" or "P"; also used for staff.
    static QString parseGender(const QVariant &value);

    // No hash: equal by id, server id or NISN, which no single hash can follow.
    bool operator==(const StudentModel &other) const;
};

} // namespace velto
