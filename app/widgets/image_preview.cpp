#include "widgets/image_preview.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace velto::image_preview {

namespace {

QStringList &testFolders()
{
    static QStringList folders;
    return folders;
}

bool insideFolder(const QString &canonicalFile, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    return canonicalFile.startsWith(root + QLatin1Char('/'));
}

std::optional<QImage> decodeDataUri(const QString &address)
{
    const int comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = address.left(comma);
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    const QByteArray bytes = header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                                 ? QByteArray::fromBase64(payload)
                                 : QByteArray::fromPercentEncoding(payload);
    if (bytes.size() > kMaxBytes)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

} // namespace

QStringList programFolders()
{
    if (!testFolders().isEmpty())
        return testFolders();
    return {QCoreApplication::applicationDirPath()};
}

void setProgramFoldersForTests(QStringList folders)
{
    testFolders() = std::move(folders);
}

Source classify(const QString &address, QString *localPath)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return Source::Ignored;
    if (text.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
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
        if (!url.host().isEmpty())
            return Source::Ignored;
        path = url.toLocalFile();
    } else if (scheme.isEmpty() || (scheme.size() == 1 && text.size() > 1 && text.at(1) == QLatin1Char(':'))) {
        // A plain path (or a Windows drive letter read as a scheme).
        path = QDir::fromNativeSeparators(text);
    } else {
        return Source::Ignored;
    }
    if (QDir::isRelativePath(path))
        return Source::Ignored;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return Source::Ignored;
    for (const QString &folder : programFolders()) {
        if (insideFolder(canonical, folder)) {
            if (localPath)
                *localPath = canonical;
            return Source::ProgramFile;
        }
    }
    return Source::Ignored;
}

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

    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address.trimmed())};
    request.setTransferTimeout(limitMs);
    // Redirects only to addresses at least as safe (never https -> http).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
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

} // namespace velto::image_preview

namespace velto {

namespace {
constexpr int kSide = 80;

QPixmap rounded(const QImage &image)
{
    QPixmap out(kSide, kSide);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kSide, kSide), 10, 10);
    p.setClipPath(clip);
    const QImage scaled = image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((kSide - scaled.width()) / 2, (kSide - scaled.height()) / 2, scaled);
    return out;
}
} // namespace

ImagePreview::ImagePreview(const QIcon &placeholder, QWidget *parent)
    : QLabel(parent), m_placeholder(placeholder)
{
    setFixedSize(kSide, kSide);
    setAlignment(Qt::AlignCenter);
    theme::setRole(this, QStringLiteral("dropZone"));
    display(State::Placeholder);
}

void ImagePreview::setAddress(const std::optional<QString> &address)
{
    const quint64 generation = ++m_generation;
    if (!address || address->trimmed().isEmpty()) {
        display(State::Placeholder);
        return;
    }
    display(State::Loading);
    QPointer<ImagePreview> self(this);
    // The last address typed wins; an older answer is dropped.
    QCoro::connect(image_preview::load(*address), this,
                   [self, generation](std::optional<QImage> image) {
                       if (!self || generation != self->m_generation)
                           return;
                       if (image && !image->isNull())
                           self->display(State::Loaded, rounded(*image));
                       else
                           self->display(State::Broken);
                   });
}

void ImagePreview::display(State state, const QPixmap &pixmap)
{
    m_state = state;
    switch (state) {
    case State::Placeholder:
        setPixmap(icons::tinted(m_placeholder, theme::palette().grey).pixmap(32, 32));
        setToolTip(QString());
        break;
    case State::Loading:
        setPixmap(QPixmap());
        setText(QStringLiteral("…"));
        break;
    case State::Loaded:
        setPixmap(pixmap);
        setToolTip(QString());
        break;
    case State::Broken:
        setPixmap(icons::tinted(icons::standard(QStyle::SP_MessageBoxWarning), theme::palette().error).pixmap(32, 32));
        setToolTip(QStringLiteral("Gambar tidak dapat dimuat"));
        break;
    }
    Q_EMIT stateChanged();
}

} // namespace velto
