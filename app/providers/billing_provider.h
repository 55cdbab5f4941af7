#pragma once

// The school's service subscription: the server's billing document with a
// local copy, a marked sample when neither is there, the expiry alert (once
// per run) and its settings.

#include "core/support/setting_keys.h"
#include "core/support/outcome.h"
#include "models/billing_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace velto {

class BillingProvider : public QObject
{
    Q_OBJECT
public:
    // Raises a desktop notification (message, title).
    using Notifier = std::function<QCoro::Task<>(QString message, QString title)>;

    static inline const QString &cacheKey = setting_keys::billingCache.key;
    static inline const QString &alertSettingsKey = setting_keys::billingAlerts.key;
    // Shown beside the built-in sample so nobody takes it for the real subscription.
    static inline const QString sampleDataLabel = QStringLiteral("Data contoh");

    explicit BillingProvider(QObject *parent = nullptr);

    const std::optional<SubscriptionModel> &subscription() const { return m_subscription; }
    const QList<BillingOrderModel> &orders() const { return m_orders; }
    bool pushAlertEnabled() const { return m_pushAlertEnabled; }
    int alertDaysBefore() const { return m_alertDaysBefore; }
    bool isLoading() const { return m_isLoading; }
    bool isSavingAlertSettings() const { return m_isSavingAlertSettings; }
    bool isTestingNotification() const { return m_isTestingNotification; }
    bool autoAlertChecked() const { return m_autoAlertChecked; }
    // The subscription and orders shown are the built-in sample.
    bool isSampleData() const { return m_isSampleData; }
    // "danger", "warning" or "normal".
    QString alertStatus() const;

    // The cache, then the server.
    QCoro::Task<> init();
    QCoro::Task<> _loadCachedData();
    // A failure when the server gave no billing document. A load overtaken
    // by a newer one is none: success without a message, the newer reports.
    QCoro::Task<Outcome> loadBilling();
    // Applies a billing document; a conversion error ends it with the fields
    // changed so far (and is passed on).
    void _parseBillingData(const QJsonObject &document);
    void checkAndTriggerAutoAlert();
    // A failure only when the local write failed.
    QCoro::Task<Outcome> updateAlertSettings(int daysBefore, bool enabled);
    // Success names where the alert went; a failure says why ("Gagal …").
    QCoro::Task<Outcome> testPushNotification();

    // The sample shown when nothing else is available.
    static SubscriptionModel sampleSubscription();
    static QList<BillingOrderModel> sampleOrders();

    // Test seam: where notifications go (default: NotificationSoundService).
    void setNotifier(Notifier notifier) { m_notifier = std::move(notifier); }

Q_SIGNALS:
    void changed();

private:
    std::optional<SubscriptionModel> m_subscription;
    QList<BillingOrderModel> m_orders;
    bool m_pushAlertEnabled = true;
    int m_alertDaysBefore = 7;
    bool m_isLoading = false;
    bool m_isSavingAlertSettings = false;
    bool m_isTestingNotification = false;
    bool m_autoAlertChecked = false;
    bool m_isSampleData = false;
    quint64 m_loadGeneration = 0;
    Notifier m_notifier;
};

} // namespace velto
