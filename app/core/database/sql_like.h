#pragma once

// Literal "contains" searches with LIKE: the typed text is escaped so that
// "%", "_" and the escape character itself match only themselves. Every
// register's search builds its condition and argument here.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velto::sql_like {

// The escape character named in every condition's ESCAPE clause.
inline constexpr char16_t escapeChar = u'\\';

// `text` with "%", "_" and the escape character escaped.
QString escaped(const QString &text);
// The argument that matches rows whose column contains `text`.
QString containsPattern(const QString &text);
// "<column> LIKE ? ESCAPE '\'" for one bound argument.
QString condition(const QString &column);
// The columns' conditions joined by OR in brackets; appends one
// containsPattern(text) per column to `args`.
QString anyColumnContains(const QStringList &columns, const QString &text, QVariantList &args);

} // namespace velto::sql_like
