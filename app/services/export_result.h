#pragma once

// What a register export wrote, or why it wrote nothing.

#include "core/support/outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velto {

enum class ExportMade {
    serverFile, // the server's XLSX or PDF file
    localCsv,   // made here for "excel"
    localHtml,  // made here for "pdf"
};

struct ExportResult
{
    Outcome outcome; // a failure carries the reason the file could not be written
    ExportMade made = ExportMade::serverFile;
    QString path; // the written file
    // Why the server's file was not used, when it sent one that is not the
    // kind asked for (a page, a message); the local file was made instead.
    QString serverFileProblem = {};

    explicit operator bool() const { return outcome.success; }
};

// What a server's file of each kind begins with: XLSX is a zip file.
inline QList<QByteArray> fileHeadsFor(const QString &extension)
{
    if (extension == QLatin1String("pdf"))
        return {QByteArrayLiteral("%PDF-")};
    return {QByteArrayLiteral("PK\x03\x04")};
}

// The clerk's words for a server file that is not of the kind asked for.
inline QString unusableServerFile(const QString &extension)
{
    return QStringLiteral("Berkas dari server tidak dapat dipakai (bukan berkas %1), jadi berkas dibuat dari data di "
                          "komputer ini.")
        .arg(extension.toUpper());
}

} // namespace velto
