/*
 * Decides from its address how an image may be read, then reads and decodes it. classify() sorts
 * the address without reading image content, and load() acts on the answer: it decodes the data
 * URI, reads the file at the resolved path or downloads over the network. Each route refuses more
 * than kMaxBytes, and a failure on any of them ends in nullopt, so the caller gets an image or
 * nothing.
 */
#include "core/support/image_source.h"

#include "core/support/resource_paths.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFileInfo>
#include <QUrl>

namespace velto::image_source {

namespace {
bool insideFolder(const QString &canonicalFile, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The slash keeps a sibling out: with the root /opt/app, /opt/app2/x.png does not match. An
    // empty root means the folder does not exist.
    return !root.isEmpty() && canonicalFile.startsWith(root + QLatin1Char('/'));
}
} // namespace

QStringList programFolders()
{
    return {resources::programFolder(), resources::applicationResourceFolder()};
}

Source classify(const QString &address, QString *localPath)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return Source::Ignored;
    if (text.startsWith(QLatin1String("data:image"), Qt::CaseInsensitive))
        return Source::DataUri;
    // UNC shares in either spelling are never touched.
    if (text.startsWith(QLatin1String("\\\\")) || text.startsWith(QLatin1String("//")))
        return Source::Ignored;
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? Source::Ignored : Source::Web;

    QString path;
    if (scheme == QLatin1String("file")) {
        // A file URL with a host names a network share as well.
        if (!url.host().isEmpty())
            return Source::Ignored;
        path = url.toLocalFile();
    } else if (scheme.isEmpty() || (scheme.size() == 1 && text.size() > 1 && text.at(1) == QLatin1Char(':'))) {
        // A plain path (or a Windows drive letter read as a scheme).
        path = QDir::fromNativeSeparators(text);
    } else {
        return Source::Ignored;
    }
    // A relative path would depend on the current working directory.
    if (QDir::isRelativePath(path))
        return Source::Ignored;
    const QFileInfo info(path);
    if (!info.isFile())
        return Source::Ignored;
    // The canonical path has symbolic links and ".." resolved, so a link inside a program folder
    // that points elsewhere is ignored.
    const QString canonical = info.canonicalFilePath();
    for (const QString &folder : programFolders()) {
        if (insideFolder(canonical, folder)) {
            if (localPath)
                *localPath = canonical;
            return Source::ProgramFile;
        }
    }
    return Source::Ignored;
}

namespace {

std::optional<QImage> decodeDataUri(const QString &address)
{
    const int comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = address.left(comma);
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    // A header such as data:image/png;base64 selects Base64; without that ending the payload is
    // read as percent-encoded text.
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                                 ? QByteArray::fromBase64(payload)
                                 : QByteArray::fromPercentEncoding(payload);
    // The limit counts decoded bytes, not the longer encoded text.
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

} // namespace

QCoro::Task<std::optional<QImage>> load(QString address, int limitMs)
{
    QString localPath;
    switch (classify(address, &localPath)) {
    case Source::Ignored:
        co_return std::nullopt;
    case Source::DataUri:
        co_return decodeDataUri(address.trimmed());
    case Source::ProgramFile: {
        QFile file(localPath);
        if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        QImage image;
        if (!image.loadFromData(file.readAll()))
            co_return std::nullopt;
        co_return image;
    }
    case Source::Web:
        break;
    }

    // Lives in the coroutine frame across the await, because destroying the manager would destroy
    // its reply.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address.trimmed())};
    // A transfer that stalls this long is aborted and ends with an error.
    request.setTransferTimeout(limitMs);
    // Redirects only to addresses at least as safe (never https -> http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    // Counts bytes as they arrive, so a server that states no length is held to the limit too;
    // abort() finishes the reply with an error and load() gives nullopt.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBytes)
            reply->abort();
    });
    co_await reply;
    std::optional<QImage> result;
    if (reply->error() == QNetworkReply::NoError) {
        QImage image;
        if (image.loadFromData(reply->readAll()))
            result = image;
    }
    reply->deleteLater();
    co_return result;
}

} // namespace velto::image_source
