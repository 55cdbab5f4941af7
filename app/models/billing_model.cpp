/*
 * Converts the server's billing documents to plain records and, for subscriptions and orders, back
 * to JSON. Each fromJson turns the object into a variant map and reads it key by key: integer keys
 * go through the strict readers, which throw on a wrong type, while missing texts get the display
 * defaults that the record's own fields start with. The toJson methods write the same key names,
 * so a stored document can be read again by fromJson. Packages are only checked, and no value of
 * theirs is kept.
 */
#include "models/billing_model.h"

#include "core/support/json_read.h"

#include <QRegularExpression>

namespace velto {

using namespace read;

namespace {

QString k(const char *key)
{
    return QString::fromLatin1(key);
}

int intOr(const QVariantMap &m, const char *key, int fallback)
{
    return static_cast<int>(strictIntOr(m, k(key), fallback));
}

// An empty optional is written as an explicit null, so the key stays in the document and "no
// value" remains distinct from an empty text.
QJsonValue orNullJson(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

SubscriptionModel SubscriptionModel::fromJson(const QJsonObject &json)
{
    const QVariantMap m = toVariantMap(json);
    SubscriptionModel s;
    s.id = strictInt(m, k("id"));
    s.packageName = textOr(m.value(k("package_name")), QStringLiteral("Paket Premium"));
    s.packageCode = text(m.value(k("package_code")));
    s.status = textOr(m.value(k("status")), QStringLiteral("Active"));
    s.startDate = textOr(m.value(k("start_date")), QStringLiteral("-"));
    s.endDate = text(m.value(k("end_date")));
    // Falls back to `end_date`, whereas endDate above stays empty when that key is missing. With
    // only `end_date` "2030-06-30" both fields hold that date; with neither key this one shows
    // "-".
    s.expiresAt = textOr(first(m, {k("expires_at"), k("end_date")}), QStringLiteral("-"));
    s.daysRemaining = static_cast<int>(
        strictInt(first(m, {k("days_remaining"), k("days_left")}), k("days_remaining")).value_or(0));
    s.isExpired = isBoolTrue(m.value(k("is_expired")));
    s.currentStudents = intOr(m, "current_students", 0);
    s.maxStudents = intOr(m, "max_students", 1000);
    s.currentTeachers = intOr(m, "current_teachers", 0);
    s.maxTeachers = intOr(m, "max_teachers", 100);
    return s;
}

QJsonObject SubscriptionModel::toJson() const
{
    QJsonObject o;
    o.insert(k("id"), id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null));
    o.insert(k("package_name"), packageName);
    o.insert(k("package_code"), orNullJson(packageCode));
    o.insert(k("status"), status);
    o.insert(k("start_date"), startDate);
    o.insert(k("end_date"), orNullJson(endDate));
    o.insert(k("expires_at"), expiresAt);
    o.insert(k("days_remaining"), daysRemaining);
    o.insert(k("is_expired"), isExpired);
    o.insert(k("current_students"), currentStudents);
    o.insert(k("max_students"), maxStudents);
    o.insert(k("current_teachers"), currentTeachers);
    o.insert(k("max_teachers"), maxTeachers);
    return o;
}

BillingOrderModel BillingOrderModel::fromJson(const QJsonObject &json)
{
    const QVariantMap m = toVariantMap(json);
    BillingOrderModel b;
    b.id = strictIntOr(m, k("id"), 0);
    b.orderNumber = textOr(m.value(k("order_number")), QStringLiteral("-"));
    b.packageName = textOr(m.value(k("package_name")), QStringLiteral("Paket Layanan"));
    // A month count wins over the billing cycle: 6 gives "6 Bulan". Without it the text of
    // `billing_cycle` is taken as it stands, and without either the result is "12 Bulan".
    if (const auto months = text(m.value(k("duration_months"))))
        b.duration = *months + QStringLiteral(" Bulan");
    else
        b.duration = textOr(m.value(k("billing_cycle")), QStringLiteral("12 Bulan"));
    b.createdAt = textOr(m.value(k("created_at")), QStringLiteral("-"));
    const QVariant amount = m.value(k("total_amount"));
    // The total may arrive as a number or as text, and unlike `id` it never makes the conversion
    // throw here. " 2500.50 " is trimmed and read as 2500.5; text that is no number, such as
    // "abc", gives 0, and any other kind leaves the default 0.
    if (isNumber(amount)) {
        b.totalAmount = amount.toDouble();
    } else if (isText(amount)) {
        bool ok = false;
        const double d = amount.toString().trimmed().toDouble(&ok);
        b.totalAmount = ok ? d : 0;
    }
    b.paymentMethod = textOr(m.value(k("payment_method")), QStringLiteral("transfer"));
    b.status = textOr(m.value(k("status")), QStringLiteral("completed"));
    b.paymentStatus = textOr(m.value(k("payment_status")), QStringLiteral("paid"));
    return b;
}

QJsonObject BillingOrderModel::toJson() const
{
    QJsonObject o;
    o.insert(k("id"), id);
    o.insert(k("order_number"), orderNumber);
    o.insert(k("package_name"), packageName);
    // fromJson appends " Bulan" to `duration_months`, so writing the whole
    // duration there would read back as "12 Bulan Bulan". A month count goes
    // back as its number; any other duration travels as `billing_cycle`.
    static const QRegularExpression monthsPattern(QStringLiteral("^([0-9]{1,9}) Bulan$"));
    // At most nine digits match, so the captured count always fits the integer conversion below.
    const QRegularExpressionMatch match = monthsPattern.match(duration);
    if (match.hasMatch())
        o.insert(k("duration_months"), match.captured(1).toLongLong());
    else
        o.insert(k("billing_cycle"), duration);
    o.insert(k("created_at"), createdAt);
    o.insert(k("total_amount"), totalAmount);
    o.insert(k("payment_method"), paymentMethod);
    o.insert(k("status"), status);
    o.insert(k("payment_status"), paymentStatus);
    return o;
}

ServicePackageModel ServicePackageModel::fromJson(const QJsonObject &json)
{
    const QVariantMap m = toVariantMap(json);
    // The results are dropped on purpose: the calls are made for the exception strictInt throws on
    // a wrongly typed value.
    for (const char *key : {"id", "duration_days", "max_students", "max_teachers"})
        strictInt(m, k(key));
    const QVariant price = m.value(k("price"));
    // An absent price passes, but a numeric text is refused, stricter than an order's
    // `total_amount`.
    if (!isAbsent(price) && !isNumber(price))
        throw ConversionError("Nilai 'price' harus berupa angka");
    const QVariant features = m.value(k("features"));
    if (!isAbsent(features) && !isList(features))
        throw ConversionError("Nilai 'features' harus berupa daftar");
    return {};
}

} // namespace velto
