/*
 * Reads letter templates from loosely typed maps and writes them back as rows. fromJson only turns
 * its object into a map, so fromMap sets the defaults and fallbacks for both sources. Placeholders
 * are a list in memory but JSON text in a row: toMap writes the text that placeholdersOf later
 * parses.
 */
#include "models/template_model.h"

#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

using namespace read;

namespace {

QStringList placeholdersOf(const QVariant &v)
{
    QVariantList items;
    if (isList(v)) {
        // The variant may hold a QJsonArray or a plain list; converting the first lets one loop
        // below serve both.
        items = v.typeId() == QMetaType::QJsonArray ? toVariant(v.toJsonArray()).toList() : v.toList();
    } else if (isText(v)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
        // Broken JSON, or JSON that is not an array, gives an empty list instead of an error.
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            return {};
        items = toVariant(doc.array()).toList();
    }
    QStringList out;
    for (const QVariant &item : items)
        out.append(textOr(item, QStringLiteral("null")));
    return out;
}

} // namespace

TemplateModel TemplateModel::fromMap(const QVariantMap &m)
{
    TemplateModel t;
    t.id = lenientInt(m.value(QStringLiteral("id")));
    t.serverId = lenientInt(m.value(QStringLiteral("server_id")));
    t.file = text(first(m, {QStringLiteral("file"), QStringLiteral("file_path")}));
    t.name = textOr(first(m, {QStringLiteral("name"), QStringLiteral("title")}),
                    QStringLiteral("Template Surat"));
    // Name and title stand in for each other: a map with only the title "Izin" gets "Izin" in
    // both.
    t.title = text(first(m, {QStringLiteral("title"), QStringLiteral("name")}));
    t.category = textOr(m.value(QStringLiteral("category")), QStringLiteral("Umum"));
    if (const auto format = text(m.value(QStringLiteral("format")))) {
        t.format = *format;
    } else {
        // Only `file` decides, and the suffix test is case-sensitive.
        const auto ownFile = text(m.value(QStringLiteral("file")));
        t.format = ownFile && ownFile->endsWith(QLatin1String(".docx")) ? QStringLiteral("docx")
                                                                         : QStringLiteral("html");
    }
    t.content = text(m.value(QStringLiteral("content")));
    t.placeholders = placeholdersOf(m.value(QStringLiteral("placeholders")));
    t.isCustom = isTrue(m.value(QStringLiteral("is_custom")));
    return t;
}

TemplateModel TemplateModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap TemplateModel::toMap() const
{
    QVariantMap r;
    // An unset id is left out of the map, while the other optional fields keep their key even when
    // unset.
    if (id)
        r.insert(QStringLiteral("id"), *id);
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("file"), orNull(file));
    r.insert(QStringLiteral("name"), name);
    r.insert(QStringLiteral("title"), orNull(title));
    r.insert(QStringLiteral("category"), category);
    r.insert(QStringLiteral("format"), format);
    r.insert(QStringLiteral("content"), orNull(content));
    r.insert(QStringLiteral("placeholders"),
             QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(placeholders))
                                   .toJson(QJsonDocument::Compact)));
    r.insert(QStringLiteral("is_custom"), flag(isCustom));
    r.insert(QStringLiteral("updated_at"), dates::changeStamp());
    return r;
}

bool TemplateModel::operator==(const TemplateModel &other) const
{
    // Equality is not transitive: a record without a file equals two records of the same name
    // whose files differ, yet those two are unequal.
    if (file && other.file)
        return *file == *other.file;
    return name == other.name;
}

} // namespace velto
