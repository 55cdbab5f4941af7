#pragma once

#include "core/database/tables.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velto {

class NamedRow;

// One teacher or staff member (table `employees`).
struct EmployeeModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::employees;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    QString name;
    QString nip;
    QString nik;
    QString gender = QStringLiteral("L");
    QString employmentType = QStringLiteral("PNS / Tetap Yayasan");
    QString position = QStringLiteral("Guru Mapel");
    std::optional<QString> subject;
    std::optional<QString> joinDate;
    std::optional<QString> birthPlace;
    std::optional<QString> birthDate;
    std::optional<QString> address;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> userAccount;
    bool isUserLinked = false;
    bool isActive = true;
    QString syncStatus = QStringLiteral("synced");
    std::optional<QString> updatedAt;

    // Throw ConversionError when an id holds anything but an integer or
    // `user` is needed but is not an object.
    static EmployeeModel fromMap(const QVariantMap &row);
    // The same from a row of a scan.
    static EmployeeModel fromRow(const NamedRow &row);
    static EmployeeModel fromJson(const QJsonObject &json);
    static EmployeeModel fromJson(const QVariantMap &json);

    QVariantMap toMap() const;
    QJsonObject toApiJson() const;

    EmployeeModel copyWith(std::optional<qint64> newId = std::nullopt,
                           std::optional<QString> newSyncStatus = std::nullopt) const;

    // Linked and with a real account name.
    bool isConnected() const;

    // No hash: equal by id, server id or NIP, which no single hash can follow.
    bool operator==(const EmployeeModel &other) const;
};

} // namespace velto
