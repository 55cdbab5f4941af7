/*
 * Builds the text of a CSV file bottom-up: field() quotes one value, line() joins such fields and
 * document() puts the mark and header before the rows.
 */
#include "core/support/csv_text.h"

namespace velto::csv_text {

QString field(const QString &value)
{
    QString text = value;
    // A lone "-" is the "no value" mark, never a formula.
    if (!text.isEmpty() && text != QLatin1String("-")) {
        const QChar c = text.front();
        // The apostrophe goes inside the quotes: =1+1 becomes "'=1+1" and -5 becomes "'-5".
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            text.prepend(u'\'');
    }
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + text + u'"';
}

QString line(const QStringList &fields)
{
    return fields.join(u',') + u'\n';
}

QByteArray document(const QString &header, const QList<QStringList> &rows)
{
    QString text = QString(QChar(0xFEFF)) + header + u'\n';
    for (const QStringList &row : rows)
        text += line(row);
    return text.toUtf8();
}

} // namespace velto::csv_text
