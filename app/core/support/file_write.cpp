/*
 * Creates the folder and writes the file on a pool thread, while the caller awaits a text that is
 * empty on success.
 */
#include "core/support/file_write.h"

#include <QCoroFuture>
#include <QDir>
#include <QSaveFile>
#include <QtConcurrent>

namespace velto::file_write {

QCoro::Task<QString> writeInFolder(QString folder, QString path, QByteArray bytes)
{
    // The lambda holds its own copies, so the worker never reads the coroutine's parameters.
    auto writing = QtConcurrent::run([folder, path, bytes]() -> QString {
        if (!QDir().mkpath(folder))
            return QStringLiteral("folder ") + folder + QStringLiteral(" tidak dapat dibuat");
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("berkas ") + path + QStringLiteral(" tidak dapat ditulis (") + file.errorString()
                   + QLatin1Char(')');
        // A short write skips commit(); the QSaveFile then drops its temporary file and leaves an
        // old file at the path as it was.
        if (file.write(bytes) != bytes.size() || !file.commit())
            return QStringLiteral("berkas ") + path + QStringLiteral(" tidak dapat ditulis (") + file.errorString()
                   + QLatin1Char(')');
        return QString();
    });
    co_return co_await writing;
}

} // namespace velto::file_write
