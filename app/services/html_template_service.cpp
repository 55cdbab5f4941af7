/*
 * Words an ISO date text in Indonesian by reading it as a date, then as a time stamp if that
 * fails; the shared instance holds no state.
 */
#include "services/html_template_service.h"

#include "core/support/dates.h"

#include <QDate>
#include <QDateTime>

namespace velto {

HtmlTemplateService &HtmlTemplateService::instance()
{
    static HtmlTemplateService service;
    return service;
}

QString HtmlTemplateService::formatIndonesianDate(const QString &text) const
{
    if (text.isEmpty())
        return QStringLiteral("-");
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        const QDateTime stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (stamp.isValid())
            date = stamp.date();
    }
    if (!date.isValid())
        return text;
    // The day goes through a number, so "05" is written as 5.
    return QString::number(date.day()) + QLatin1Char(' ') + dates::monthName(date.month()) + QLatin1Char(' ')
           + QString::number(date.year());
}

} // namespace velto
