#pragma once

// The text of a caught exception, for a message or a log line. Every error
// type of ours derives from std::exception with its text as what().

#include <QString>

#include <exception>

namespace velto {

QString errorText(const std::exception &error);

// Rethrows to read the text; anything not derived from std::exception reads
// "kesalahan tidak dikenal".
QString errorText(const std::exception_ptr &error);

} // namespace velto
