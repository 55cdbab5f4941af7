#pragma once

// Reading the template manifests shipped with the program. Each entry of a
// manifest becomes one template map (file, name, title, category,
// placeholders, format, content) that TemplateModel::fromMap reads.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velto::template_sources {

// A source that yields this many templates is taken at once.
inline constexpr int kEnoughTemplates = 30;

// The manifest's file name inside each template folder.
inline constexpr const char *kManifestName = "template-manifest.json";

// Reads the manifest of `folder`. nullopt when the manifest is missing or is
// not an object with a "templates" list; throws std::runtime_error when it
// exists but cannot be read or is not JSON.
std::optional<QList<QVariantMap>> readManifestFolder(const QString &folder);

// The templates folder among the application's resources.
QString resourceTemplateFolder();

// The folders beside the program, in the order they are tried.
QStringList programTemplateFolders();

} // namespace velto::template_sources
