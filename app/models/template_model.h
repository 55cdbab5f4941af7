#pragma once

#include "core/database/tables.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velto {

// One letter template (table `templates`).
struct TemplateModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::templates;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<QString> file;
    QString name = QStringLiteral("Template Surat");
    std::optional<QString> title;
    QString category = QStringLiteral("Umum");
    QString format = QStringLiteral("html");
    std::optional<QString> content;
    QStringList placeholders;
    bool isCustom = false;

    // From a row, a server template or a manifest entry; never throws.
    static TemplateModel fromMap(const QVariantMap &map);
    static TemplateModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;

    // Same file when both have one, else same name. No hash: a record equal
    // to two others by different keys cannot hash consistently.
    bool operator==(const TemplateModel &other) const;
};

} // namespace velto
