#pragma once

// What the billing tab shows of a subscription and an order, worked out
// apart from the widgets.

#include "models/billing_model.h"
#include "widgets/theme.h"

#include <QColor>
#include <QString>

#include <optional>

namespace velto::billing_figures {

struct Figures
{
    QString packageName;
    QString expiry;
    int daysLeft = 0;
    bool expired = false;
    int studentsUsed = 0;
    int studentsAllowed = 0;
    int staffUsed = 0;
    int staffAllowed = 0;
    int studentPercent = 0;
    int staffPercent = 0;
};

// The subscription's figures, or the fallbacks shown before one is known.
Figures of(const std::optional<SubscriptionModel> &subscription);
// used x 100 / allowed, clamped to 0..100, then cut to a whole number.
int percent(int used, int allowed);
// "0 Hari" when expired, else the days left + " Hari".
QString daysText(const Figures &figures);

enum class Tone { Paid, Pending, Failed, Other };

struct OrderStatus
{
    QString label;        // "LUNAS", "MENUNGGU PEMBAYARAN", "GAGAL", …
    QString detailLabel;  // the invoice dialog's text
    Tone tone = Tone::Other;
};

// The order's own status: its payment status first, else its status.
OrderStatus orderStatus(const BillingOrderModel &order);
QColor toneColor(Tone tone);
// The theme tone of the same colour, for styled labels.
theme::Tone toneName(Tone tone);

} // namespace velto::billing_figures
