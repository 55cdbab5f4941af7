#pragma once

// The school's service subscription as the server's billing document
// describes it. Not stored in tables: the cache keeps the document's JSON.

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velto {

struct SubscriptionModel
{
    std::optional<qint64> id;
    QString packageName = QStringLiteral("Paket Premium");
    std::optional<QString> packageCode;
    QString status = QStringLiteral("Active");
    QString startDate = QStringLiteral("-");
    std::optional<QString> endDate;
    QString expiresAt = QStringLiteral("-");
    int daysRemaining = 0;
    bool isExpired = false;
    int currentStudents = 0;
    int maxStudents = 1000;
    int currentTeachers = 0;
    int maxTeachers = 100;

    // Throws ConversionError when an integer key holds anything else.
    static SubscriptionModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct BillingOrderModel
{
    qint64 id = 0;
    QString orderNumber = QStringLiteral("-");
    QString packageName = QStringLiteral("Paket Layanan");
    QString duration = QStringLiteral("12 Bulan");
    QString createdAt = QStringLiteral("-");
    double totalAmount = 0;
    QString paymentMethod = QStringLiteral("transfer");
    QString status = QStringLiteral("completed");
    QString paymentStatus = QStringLiteral("paid");

    // Throws ConversionError when `id` holds anything but an integer.
    static BillingOrderModel fromJson(const QJsonObject &json);
    // Reads back through fromJson to the same duration.
    QJsonObject toJson() const;
};

// An offered package. Nothing of it is shown, so nothing is kept; the
// conversion only checks the kinds of its values.
struct ServicePackageModel
{
    // Throws ConversionError on a wrongly typed value.
    static ServicePackageModel fromJson(const QJsonObject &json);
};

} // namespace velto
