/*
 * Turns template manifests on disk into the maps that the template pull converts to rows. The
 * folder functions say where to look, and readManifestFolder parses one folder's manifest and
 * loads the body file of each entry from that same folder. A missing manifest, an empty list and
 * an unreadable manifest are three different results, which lets a caller choose between trying
 * the next folder and reporting a failure.
 */
#include "core/sync/template_sources.h"

#include "core/support/json_read.h"
#include "core/support/resource_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include <stdexcept>

namespace velto::template_sources {

namespace {

// An empty result covers a missing name, a refused path and an unreadable file alike; the template
// is still listed, with empty content.
QString readBody(const QDir &folder, const QString &file)
{
    if (file.isEmpty())
        return {};
    // An entry names a file inside its own folder, never elsewhere.
    const QString cleaned = QDir::cleanPath(file);
    // Tested after cleaning, since "a/../../b.html" shows its leading ".." only once it is folded
    // to "../b.html". The prefix test also refuses a plain name that begins with two dots.
    if (QDir::isAbsolutePath(cleaned) || cleaned.startsWith(QLatin1String("..")))
        return {};
    QFile body(folder.filePath(cleaned));
    if (!body.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(body.readAll());
}

// The title is stored under both "name" and "title", and "format" is fixed to html whatever the
// entry says.
QVariantMap entryToTemplate(const QJsonObject &entry, const QDir &folder)
{
    const QString file = read::textOr(entry.value(QLatin1String("file")), QString());
    const QString title = read::textOr(entry.value(QLatin1String("title")), QStringLiteral("Template Surat"));
    QVariantList placeholders;
    const QJsonValue list = entry.value(QLatin1String("placeholders"));
    if (list.isArray()) {
        for (const QJsonValue &p : list.toArray())
            placeholders.append(p.toVariant());
    }
    QVariantMap map;
    map.insert(QStringLiteral("file"), file);
    map.insert(QStringLiteral("name"), title);
    map.insert(QStringLiteral("title"), title);
    map.insert(QStringLiteral("category"),
               read::textOr(entry.value(QLatin1String("category")), QStringLiteral("A. Surat Dinas")));
    map.insert(QStringLiteral("placeholders"), placeholders);
    map.insert(QStringLiteral("format"), QStringLiteral("html"));
    map.insert(QStringLiteral("content"), readBody(folder, file));
    return map;
}

} // namespace

std::optional<QList<QVariantMap>> readManifestFolder(const QString &folderPath)
{
    const QDir folder(folderPath);
    const QString path = folder.filePath(QLatin1String(kManifestName));
    // Existence is checked before opening, so an absent manifest is an ordinary nullopt and only a
    // present one that fails to open throws.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("template manifest cannot be read");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("template manifest is not JSON");
    if (!doc.isObject() || !doc.object().value(QLatin1String("templates")).isArray())
        return std::nullopt;
    QList<QVariantMap> templates;
    for (const QJsonValue &entry : doc.object().value(QLatin1String("templates")).toArray()) {
        // Entries that are not objects are dropped, so the size callers compare with
        // kEnoughTemplates counts usable entries only.
        if (entry.isObject())
            templates.append(entryToTemplate(entry.toObject(), folder));
    }
    return templates;
}

QString resourceTemplateFolder()
{
    return QDir(resources::applicationResourceFolder()).filePath(QStringLiteral("templates/surat_html"));
}

QStringList programTemplateFolders()
{
    const QDir program(resources::programFolder());
    return {program.filePath(QStringLiteral("data/assets/templates/surat_html")),
            program.filePath(QStringLiteral("templates/surat_html"))};
}

} // namespace velto::template_sources
