/*
 * Both formatters build a fixed QLocale on each call, so the computer's regional settings never
 * change the output.
 */
#include "core/support/number_format.h"

#include <QLocale>

namespace velto::number_format {

QString money(double amount)
{
    return QLocale(QLocale::Indonesian, QLocale::Indonesia).toCurrencyString(amount, QStringLiteral("Rp "), 0);
}

QString count(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

} // namespace velto::number_format
