#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/support/clock.h"

namespace velto::dates {

// Local ISO 8601 change stamp without a zone and with six fractional digits,
// e.g. "2026-12-16T07:30:05.123000".
QString changeStamp(const QDateTime &local = Clock::now());

// "yyyy-MM-dd", the storage and wire form of a date.
QString isoDate(const QDate &date);

// Indonesian month name for 1..12 ("Januari" … "Desember"); empty outside.
QString monthName(int month);

// "16 Desember 2026 09:05": a printed-at stamp with the Indonesian month.
QString printedStamp(const QDateTime &local);

// Indonesian day name for Qt's day of week 1 (Monday) .. 7 (Sunday):
// "Senin" … "Sabtu", "Minggu"; empty outside.
QString dayName(int dayOfWeek);

// Roman numeral of a month 1..12 ("I" … "XII"); empty outside.
QString romanMonth(int month);

} // namespace velto::dates
