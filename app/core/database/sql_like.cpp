/*
 * Turns typed text into LIKE arguments and the conditions that use them. anyColumnContains appends
 * its patterns at the end of `args`, so its condition must come after the placeholders of the
 * values already there.
 */
#include "core/database/sql_like.h"

namespace velto::sql_like {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A typed 5% becomes 5\% here, and %5\%% once containsPattern wraps it.
        if (c == QChar(escapeChar) || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QChar(escapeChar);
        out += c;
    }
    return out;
}

QString containsPattern(const QString &text)
{
    return QLatin1Char('%') + escaped(text) + QLatin1Char('%');
}

QString condition(const QString &column)
{
    // Table and column names come from code only; the text is always bound.
    return column + QStringLiteral(" LIKE ? ESCAPE '") + QChar(escapeChar) + QLatin1Char('\'');
}

QString anyColumnContains(const QStringList &columns, const QString &text, QVariantList &args)
{
    QStringList parts;
    const QString pattern = containsPattern(text);
    for (const QString &column : columns) {
        parts << condition(column);
        args << pattern;
    }
    // The brackets keep the ORs together when the caller joins this to other clauses by AND.
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace velto::sql_like
