/*
 * Turns subscription and order records into what the billing tab displays: usage figures, day
 * counts, and status labels with their colours. The functions keep no changing state, so equal
 * input gives equal output. An order's status is first reduced to a Tone, which toneColor maps to
 * a colour for painting and toneName to a theme tone for labels; the two mappings must be kept in
 * step.
 */
#include "views/billing/tab_tagihan_figures.h"

#include "widgets/theme.h"


#include <algorithm>
#include <cmath>

namespace velto::billing_figures {

// Cuts the fraction instead of rounding, so 100 appears only once the limit is reached: 999 of
// 1000 gives 99, and 25 of 40 (62.5) gives 62. Use above the limit stays at 100, negative use at
// 0, and a limit of zero or less gives 0 without dividing.
int percent(int used, int allowed)
{
    if (allowed <= 0)
        return 0;
    // Converting to double before multiplying keeps large counts from overflowing int.
    const double p = std::clamp(double(used) * 100.0 / double(allowed), 0.0, 100.0);
    return int(std::trunc(p));
}

Figures of(const std::optional<SubscriptionModel> &subscription)
{
    Figures f;
    if (subscription) {
        f.packageName = subscription->packageName;
        f.expiry = subscription->expiresAt;
        f.daysLeft = subscription->daysRemaining;
        f.expired = subscription->isExpired;
        f.studentsUsed = subscription->currentStudents;
        // A limit below 1 is replaced by a default, here 1000 and for staff 40, so the percentages
        // always have a positive divisor.
        f.studentsAllowed = subscription->maxStudents >= 1 ? subscription->maxStudents : 1000;
        f.staffUsed = subscription->currentTeachers;
        f.staffAllowed = subscription->maxTeachers >= 1 ? subscription->maxTeachers : 40;
    } else {
        // With no subscription, fixed figures are used; they come out as 25 and 62 percent below.
        f.packageName = QStringLiteral("Paket Premium");
        f.expiry = QStringLiteral("11 Sep 2027");
        f.daysLeft = 357;
        f.studentsUsed = 254;
        f.studentsAllowed = 1000;
        f.staffUsed = 25;
        f.staffAllowed = 40;
    }
    f.studentPercent = percent(f.studentsUsed, f.studentsAllowed);
    f.staffPercent = percent(f.staffUsed, f.staffAllowed);
    return f;
}

// The expired flag wins over the day count, so a leftover or negative number is not shown.
QString daysText(const Figures &figures)
{
    return figures.expired ? QStringLiteral("0 Hari") : QString::number(figures.daysLeft) + QStringLiteral(" Hari");
}

OrderStatus orderStatus(const BillingOrderModel &order)
{
    auto classify = [](const QString &raw) -> std::optional<OrderStatus> {
        const QString s = raw.trimmed().toLower();
        // Blank text counts as no status and lets the next field decide. Unrecognised text does
        // not: it is an answer in itself.
        if (s.isEmpty())
            return std::nullopt;
        // Entries must be lower case, because they are compared with the trimmed, lowercased text;
        // " Paid " matches "paid".
        static const QStringList paid{"paid", "completed", "complete", "success", "settlement", "lunas", "verified"};
        static const QStringList pending{"pending", "unpaid", "waiting", "waiting_payment", "process", "processing", "menunggu"};
        static const QStringList failed{"failed", "failure", "gagal", "deny", "denied", "rejected"};
        static const QStringList cancelled{"cancelled", "canceled", "cancel", "dibatalkan", "void"};
        static const QStringList expired{"expired", "expire", "kedaluwarsa"};
        static const QStringList refunded{"refund", "refunded"};
        if (paid.contains(s))
            return OrderStatus{QStringLiteral("LUNAS"), QStringLiteral("LUNAS (Terverifikasi)"), Tone::Paid};
        if (pending.contains(s))
            return OrderStatus{QStringLiteral("MENUNGGU PEMBAYARAN"), QStringLiteral("MENUNGGU PEMBAYARAN"), Tone::Pending};
        if (failed.contains(s))
            return OrderStatus{QStringLiteral("GAGAL"), QStringLiteral("GAGAL (Pembayaran tidak berhasil)"), Tone::Failed};
        if (cancelled.contains(s))
            return OrderStatus{QStringLiteral("DIBATALKAN"), QStringLiteral("DIBATALKAN"), Tone::Failed};
        if (expired.contains(s))
            return OrderStatus{QStringLiteral("KEDALUWARSA"), QStringLiteral("KEDALUWARSA (Belum dibayar)"), Tone::Failed};
        if (refunded.contains(s))
            return OrderStatus{QStringLiteral("DIKEMBALIKAN"), QStringLiteral("DANA DIKEMBALIKAN"), Tone::Other};
        // An unknown status is shown as received, trimmed and in capitals, with the neutral tone:
        // "on_hold" becomes "ON_HOLD".
        return OrderStatus{raw.trimmed().toUpper(), raw.trimmed().toUpper(), Tone::Other};
    };
    // The payment status says whether the invoice is settled; an order
    // without one is judged by its own status.
    if (auto s = classify(order.paymentStatus))
        return *s;
    // Reached only when the payment status is blank. Payment "unpaid" with order status
    // "completed" therefore shows as awaiting payment.
    if (auto s = classify(order.status))
        return *s;
    return OrderStatus{QStringLiteral("TIDAK DIKETAHUI"), QStringLiteral("TIDAK DIKETAHUI"), Tone::Other};
}

QColor toneColor(Tone tone)
{
    const auto &p = theme::palette();
    switch (tone) {
    case Tone::Paid:
        return p.success;
    case Tone::Pending:
        return p.amber;
    case Tone::Failed:
        return p.error;
    case Tone::Other:
        break;
    }
    return p.grey;
}

// Theme tone for labels, matching toneColor case by case; Other falls out of the switch to the
// muted tone, as it falls to grey there.
theme::Tone toneName(Tone tone)
{
    switch (tone) {
    case Tone::Paid:
        return theme::Tone::success;
    case Tone::Pending:
        return theme::Tone::amber;
    case Tone::Failed:
        return theme::Tone::error;
    case Tone::Other:
        break;
    }
    return theme::Tone::muted;
}

} // namespace velto::billing_figures
