#pragma once

// What the clerk reads when the database on this computer refused a
// statement: the kind of failure and the data it concerns, in Indonesian,
// never the database's own English text (which goes to the log).

#include <QString>

namespace velto::database_text {

// `code` is SQLite's extended result code, `detail` its message, e.g.
// 2067 and "UNIQUE constraint failed: students.server_id".
QString forClerk(int code, const QString &detail);

} // namespace velto::database_text
