#pragma once

// How amounts of money and counts read on screen and in documents.

#include <QString>

namespace velto::number_format {

// "Rp 2.500.000": Indonesian grouping, no decimals.
QString money(double amount);
// "1,000": grouping by comma ("#,###").
QString count(qint64 value);

} // namespace velto::number_format
