#pragma once

// Writing a file for the user off the UI thread: the folder is created on
// demand and the new file replaces an old one only when every byte is on
// disk (QSaveFile).

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace velto::file_write {

// Writes `bytes` to `path` inside `folder`. Gives an Indonesian description
// of the problem, or an empty text when the file is written.
QCoro::Task<QString> writeInFolder(QString folder, QString path, QByteArray bytes);

} // namespace velto::file_write
