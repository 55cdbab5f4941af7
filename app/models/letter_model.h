#pragma once

#include "core/database/tables.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velto {

// One letter of the register (table `correspondence`).
struct LetterModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::correspondence;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString uuid;
    std::optional<QString> referenceNumber;
    QString correspondenceType = QStringLiteral("outgoing");
    std::optional<QString> category;
    std::optional<QString> type;
    std::optional<qint64> templateId;
    QString templateFormat = QStringLiteral("html");
    std::optional<QJsonObject> templateData;
    QString subject = QStringLiteral("Surat Dinas");
    QString date;
    std::optional<QString> sender;
    std::optional<QString> recipient;
    std::optional<QString> description;
    std::optional<QString> fileUrl;
    std::optional<QString> qrCode;
    bool isLocked = false;
    QString syncStatus = QStringLiteral("pending");
    QString createdAt;
    QString updatedAt;

    // From a row or a server letter; numeric text is accepted for integers.
    static LetterModel fromMap(const QVariantMap &map);
    static LetterModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;

    bool operator==(const LetterModel &other) const { return uuid == other.uuid; }
};

inline size_t qHash(const LetterModel &letter, size_t seed = 0)
{
    return qHash(letter.uuid, seed);
}

// Kinds of the built-in letters of the editor.
enum class LetterTargetType { siswa, guru, umum };
enum class LetterLayoutType { umum, tugas, siswa, sk };
enum class LetterSignerType { single, double_ };

// "LetterTargetType.siswa" and the like.
QString toString(LetterTargetType value);
QString toString(LetterLayoutType value);
QString toString(LetterSignerType value);

} // namespace velto
