#pragma once

// What a register export wrote, or why it wrote nothing.

#include "core/support/outcome.h"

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

    explicit operator bool() const { return outcome.success; }
};

} // namespace velto
