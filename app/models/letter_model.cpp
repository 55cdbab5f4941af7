/*
 * Reads and writes the letters of the register. A stored row and a server letter pass through the
 * same fromMap, so both get the same keys and defaults; fromJson only converts its object first.
 * toMap writes the row back with the template data as JSON text, which templateDataOf parses again
 * on the next read. The toString overloads at the end give the editor's letter kinds their fixed
 * texts.
 */
#include "models/letter_model.h"

#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QJsonDocument>

namespace velto {

using namespace read;

namespace {

std::optional<QString> opt(const QVariantMap &m, const QString &key)
{
    return text(m.value(key));
}

// A map is kept; a text is kept only when it holds a JSON object.
std::optional<QJsonObject> templateDataOf(const QVariant &v)
{
    // The value can arrive in three shapes: a ready JSON object, a map, or the text that toMap
    // stored. The first two need no parsing and are handled before the text.
    if (v.typeId() == QMetaType::QJsonObject)
        return v.toJsonObject();
    if (isObject(v))
        return toJsonValue(v).toObject();
    // Any other kind of value, and empty text, counts as no template data.
    if (!isText(v) || v.toString().isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
    // Broken text is dropped without an error to the caller. Valid JSON that is not an object goes
    // too: {"a":1} is kept, [1] is not.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

LetterModel LetterModel::fromMap(const QVariantMap &m)
{
    // Taken once, so the defaults for date, createdAt and updatedAt all come from the same moment.
    const QString now = dates::changeStamp();
    LetterModel l;
    l.id = lenientInt(m.value(QStringLiteral("id")));
    l.serverId = lenientInt(m.value(QStringLiteral("server_id")));
    l.uuid = textOr(m.value(QStringLiteral("uuid")), QString());
    l.referenceNumber = opt(m, QStringLiteral("reference_number"));
    l.correspondenceType =
        textOr(m.value(QStringLiteral("correspondence_type")), QStringLiteral("outgoing"));
    l.category = opt(m, QStringLiteral("category"));
    l.type = opt(m, QStringLiteral("type"));
    l.templateId = lenientInt(m.value(QStringLiteral("template_id")));
    l.templateFormat = textOr(m.value(QStringLiteral("template_format")), QStringLiteral("html"));
    l.templateData = templateDataOf(m.value(QStringLiteral("template_data")));
    l.subject = textOr(m.value(QStringLiteral("subject")), QStringLiteral("Surat Dinas"));
    // The first ten characters of the stamp serve as the default, the length of a yyyy-MM-dd date.
    l.date = textOr(m.value(QStringLiteral("date")), now.left(10));
    l.sender = opt(m, QStringLiteral("sender"));
    l.recipient = opt(m, QStringLiteral("recipient"));
    l.description = opt(m, QStringLiteral("description"));
    l.fileUrl = opt(m, QStringLiteral("file_url"));
    l.qrCode = opt(m, QStringLiteral("qr_code"));
    l.isLocked = isTrue(m.value(QStringLiteral("is_locked")));
    // A map without a status is read as "pending", where the row readers for staff and students
    // fall back to "synced".
    l.syncStatus = textOr(m.value(QStringLiteral("sync_status")), QStringLiteral("pending"));
    l.createdAt = textOr(m.value(QStringLiteral("created_at")), now);
    l.updatedAt = textOr(m.value(QStringLiteral("updated_at")), now);
    return l;
}

LetterModel LetterModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap LetterModel::toMap() const
{
    QVariantMap r;
    // A letter without a local id gets no id key, in contrast to server_id, which is always
    // present in the map.
    if (id)
        r.insert(QStringLiteral("id"), *id);
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("uuid"), uuid);
    r.insert(QStringLiteral("reference_number"), orNull(referenceNumber));
    r.insert(QStringLiteral("correspondence_type"), correspondenceType);
    r.insert(QStringLiteral("category"), orNull(category));
    r.insert(QStringLiteral("type"), orNull(type));
    r.insert(QStringLiteral("template_id"), orNull(templateId));
    r.insert(QStringLiteral("template_format"), templateFormat);
    // The object is stored as one compact line of JSON text, and unset data as a null value, so
    // reading the row gives back an object or nothing.
    r.insert(QStringLiteral("template_data"),
             templateData ? QVariant(QString::fromUtf8(
                                QJsonDocument(*templateData).toJson(QJsonDocument::Compact)))
                          : QVariant());
    r.insert(QStringLiteral("subject"), subject);
    r.insert(QStringLiteral("date"), date);
    r.insert(QStringLiteral("sender"), orNull(sender));
    r.insert(QStringLiteral("recipient"), orNull(recipient));
    r.insert(QStringLiteral("description"), orNull(description));
    r.insert(QStringLiteral("file_url"), orNull(fileUrl));
    r.insert(QStringLiteral("qr_code"), orNull(qrCode));
    r.insert(QStringLiteral("is_locked"), flag(isLocked));
    r.insert(QStringLiteral("sync_status"), syncStatus);
    // A letter built field by field may have empty stamps. One shared stamp fills them, so a new
    // letter starts with createdAt equal to updatedAt.
    const QString now = dates::changeStamp();
    r.insert(QStringLiteral("created_at"), createdAt.isEmpty() ? now : createdAt);
    r.insert(QStringLiteral("updated_at"), updatedAt.isEmpty() ? now : updatedAt);
    return r;
}

QString toString(LetterTargetType value)
{
    // There is no default label, which lets compilers that check enum switches warn when a new
    // kind has no text here.
    switch (value) {
    case LetterTargetType::siswa: return QStringLiteral("LetterTargetType.siswa");
    case LetterTargetType::guru: return QStringLiteral("LetterTargetType.guru");
    case LetterTargetType::umum: return QStringLiteral("LetterTargetType.umum");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the result is a
    // null string.
    return {};
}

// Target and layout both have siswa and umum. The type name in front keeps their texts apart.
QString toString(LetterLayoutType value)
{
    switch (value) {
    case LetterLayoutType::umum: return QStringLiteral("LetterLayoutType.umum");
    case LetterLayoutType::tugas: return QStringLiteral("LetterLayoutType.tugas");
    case LetterLayoutType::siswa: return QStringLiteral("LetterLayoutType.siswa");
    case LetterLayoutType::sk: return QStringLiteral("LetterLayoutType.sk");
    }
    return {};
}

QString toString(LetterSignerType value)
{
    switch (value) {
    case LetterSignerType::single: return QStringLiteral("LetterSignerType.single");
    // double is a C++ keyword, hence the underscore in the enumerator; the text goes without it.
    case LetterSignerType::double_: return QStringLiteral("LetterSignerType.double");
    }
    return {};
}

} // namespace velto
