#pragma once

// Reading back the PDFs the service makes: pages, sizes and text through
// Qt Pdf, QR symbols through zbarimg.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

namespace velto::test {

class PdfCheck
{
public:
    explicit PdfCheck(const QByteArray &bytes)
    {
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/velto_check_XXXXXX.pdf"));
        if (m_file.open()) {
            m_file.write(bytes);
            m_file.flush();
            m_doc.load(m_file.fileName());
        }
    }
    bool ok() const { return m_doc.status() == QPdfDocument::Status::Ready; }
    int pages() const { return m_doc.pageCount(); }
    QSizeF size(int page = 0) const { return m_doc.pagePointSize(page); }
    // The page's text with runs of white space made one space.
    QString text(int page = 0) const
    {
        return const_cast<QPdfDocument &>(m_doc).getAllText(page).text().simplified();
    }
    QString allText() const
    {
        QStringList out;
        for (int i = 0; i < pages(); ++i)
            out << text(i);
        return out.join(QLatin1Char(' '));
    }
    QImage render(int page, double scale = 3) const
    {
        const QSizeF pt = size(page);
        return const_cast<QPdfDocument &>(m_doc).render(page, QSize(int(pt.width() * scale), int(pt.height() * scale)));
    }
    QString title() const { return m_doc.metaData(QPdfDocument::MetaDataField::Title).toString(); }

private:
    QTemporaryFile m_file;
    QPdfDocument m_doc;
};

inline bool hasZbar()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// Every QR text zbarimg finds in the image, in its order.
inline QStringList decodeQr(const QImage &image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    // Only near-black stays: light greys (box borders, cut lines) and
    // coloured banners become white, so the symbols keep their quiet zone.
    for (int y = 0; y < flat.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x)
            line[x] = std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 110 ? qRgb(255, 255, 255)
                                                                                       : qRgb(0, 0, 0);
    }
    flat.save(path);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                                           QStringLiteral("-Sqrcode.enable"), path});
    zbar.waitForFinished(20000);
    const QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace velto::test
