#pragma once

#include <QString>

namespace velto {

// Where the program's own files lie. In the bundle the assets sit in
// data/assets next to the program; a build run from the tree (tests) falls
// back to the source tree's assets/ folder.
namespace resources {

// The folder of the running program file.
QString programFolder();

// The application's resource folder (holds "templates/surat_html/…").
QString applicationResourceFolder();

// Test seam: replaces the folders above; an empty text restores the rule.
void setFoldersForTests(const QString &resourceFolder, const QString &programFolder);

} // namespace resources
} // namespace velto
