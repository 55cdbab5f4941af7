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

} // namespace velto::platform
