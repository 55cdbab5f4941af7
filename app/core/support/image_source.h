#pragma once

// Which image addresses (logos from the server or a setting) may be read:
// an http(s) address, a data: URI, or a file inside the program's own
// folders. Any other local path or network share (UNC) is ignored.

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto::image_source {

enum class Source { Ignored, Web, DataUri, ProgramFile };

// How `address` may be read; `localPath` receives the file for ProgramFile.
Source classify(const QString &address, QString *localPath = nullptr);

// The folders a local image may come from: the program's folder and its
// resource folder (both follow resources::setFoldersForTests).
QStringList programFolders();

inline constexpr int kDownloadLimitMs = 8000;
inline constexpr qint64 kMaxBytes = 5 * 1024 * 1024;

// The image behind the address, or nullopt (ignored, unreadable, too slow).
QCoro::Task<std::optional<QImage>> load(QString address, int limitMs = kDownloadLimitMs);

} // namespace velto::image_source
