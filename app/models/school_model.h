#pragma once

#include "core/database/tables.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velto {

// The school's identity (first row of `school_profiles`). No equality of
// its own: two profiles are only the same when they are one object.
struct SchoolModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::schoolProfiles;

    qint64 id = 0;
    QString name = defaultName();
    std::optional<QString> schoolCode;
    std::optional<QString> acronym;
    std::optional<QString> subdomain;
    std::optional<QString> customDomain;
    std::optional<QString> level = QStringLiteral("SMP/MTs");
    std::optional<QString> statusLembaga = QStringLiteral("Negeri");
    std::optional<QString> establishedYear;
    std::optional<QString> tagline;
    std::optional<QString> address;
    std::optional<QString> village;
    std::optional<QString> district;
    std::optional<QString> state;
    std::optional<QString> province;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> logoUrl;
    std::optional<QString> regencyLogoUrl;
    std::optional<QString> faviconUrl;
    std::optional<QString> kopLine1;
    std::optional<QString> kopLine2;
    std::optional<QString> letterHeader; // not stored
    std::optional<QString> principalName;
    std::optional<QString> principalNip;
    std::optional<QString> apiToken;

    // The name shown until the office enters its own.
    static QString defaultName() { return QStringLiteral("Nama Sekolah"); }

    // From a row or a server school object; never throws.
    static SchoolModel fromMap(const QVariantMap &map);
    static SchoolModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
};

} // namespace velto
