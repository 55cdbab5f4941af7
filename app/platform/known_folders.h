#pragma once

// The user's well-known folders as the platform names them.

#include <QString>

#include <optional>

namespace velto::platform {

// The user's documents folder; nullopt when the platform cannot tell.
std::optional<QString> documentsFolder();

// The user's downloads folder; nullopt when the platform cannot tell.
std::optional<QString> downloadsFolder();

// Where the program saves the documents it makes: USERPROFILE, else HOME,
// else the current folder, followed by "Documents/VeltoDesktop". A variable
// set to an empty text counts as not set.
QString documentOutputFolder();

// The two registers write their exports by different rules.
enum class ExportFolder {
    // USERPROFILE, else HOME, else the current folder, followed by "Downloads"
    // (the students' exports).
    homeDownloads,
    // The platform's Downloads folder, else the documents folder (the staff
    // exports); documentOutputFolder() when the platform names neither.
    knownDownloads,
};

// Where an export is written; the folder may not exist yet.
QString exportFolder(ExportFolder rule);

} // namespace velto::platform
