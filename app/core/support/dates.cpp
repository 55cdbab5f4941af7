/*
 * Turns dates and times into text: stamps and dates for storage, Indonesian names and Roman months
 * for print. The names come from fixed tables, so the system language does not change them.
 */
#include "core/support/dates.h"

#include <array>

namespace velto::dates {

namespace {
const std::array<const char *, 12> kMonths = {
    "Januari", "Februari", "Maret", "April", "Mei", "Juni",
    "Juli", "Agustus", "September", "Oktober", "November", "Desember"};
const std::array<const char *, 7> kDays = {
    "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"};
const std::array<const char *, 12> kRoman = {
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
} // namespace

QString changeStamp(const QDateTime &local)
{
    const QDateTime t = local.toLocalTime();
    // Milliseconds are scaled to microseconds and padded to six digits: 5 ms becomes 5000 and
    // prints as 005000.
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
           QStringLiteral("%1").arg(t.time().msec() * 1000, 6, 10, QLatin1Char('0'));
}

QString isoDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString monthName(int month)
{
    // The tables start at 0 and months at 1, so this check keeps the index within 0..11.
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(kMonths[month - 1]);
}

QString printedStamp(const QDateTime &local)
{
    // Unlike changeStamp(), this prints the time as given, without converting it to local time.
    const QDate d = local.date();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(monthName(d.month()))
        .arg(d.year())
        .arg(local.time().toString(QStringLiteral("HH:mm")));
}

QString dayName(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromLatin1(kDays[dayOfWeek - 1]);
}

QString romanMonth(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(kRoman[month - 1]);
}

} // namespace velto::dates
