/*
 * Holds the state behind the billing views: the subscription, its orders and the expiry alert
 * settings, filled first from local storage and then from the server. init() runs the two reads in
 * that order and both feed the same parser, so the server's answer overwrites what the cache
 * supplied. The coroutine members change shared fields and tell listeners through changed(). The
 * object may be destroyed while one of them is suspended, so each holds a QPointer to it and tests
 * that before touching members again. The first load that finishes as the newest one also triggers
 * a single automatic expiry check.
 */
#include "providers/billing_provider.h"

#include "core/support/async.h"
#include "core/network/api_http.h"
#include "core/support/error_text.h"
#include "services/notification_sound_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <stdexcept>

namespace velto {

namespace {

// On for true, 1, "1" and "true": the program itself sends 1.
bool readAlertEnabled(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString()) {
        // Case and outer spaces do not matter: " TRUE " counts as on, while "yes" is off.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true");
    }
    // Missing, null, array and object values end here and count as off. The locally stored form
    // differs: _loadCachedData takes a missing or null key as on.
    return false;
}

// The text form read as a decimal integer ("3" and 3 alike), else 7.
int readAlertDays(const QJsonValue &value)
{
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // A number must be whole: 3.0 survives the round trip through qint64, but 3.5 becomes 3,
        // no longer matches and yields 7.
        if (d != double(qint64(d)))
            return 7;
        text = QString::number(qint64(d));
    } else {
        return 7;
    }
    bool ok = false;
    // Text such as "3.5", "" or "abc" fails here, and so does a whole number too large for int,
    // such as 3000000000; each gives 7. Negative values pass unchanged.
    const int days = text.trimmed().toInt(&ok);
    return ok ? days : 7;
}

} // namespace

BillingProvider::BillingProvider(QObject *parent)
    : QObject(parent),
      m_notifier([](QString message, QString title) -> QCoro::Task<> {
          // A failed Outcome is turned into an exception, so callers of m_notifier have one
          // failure path to handle. The strings are taken by value and so live in the coroutine
          // frame, and nothing of the provider is captured, so the task may outlive it.
          const Outcome shown = co_await NotificationSoundService::notify(message, title);
          if (!shown)
              throw std::runtime_error(shown.message.toStdString());
      })
{
}

// Expiry outranks the day count, and having no subscription counts as normal. With a threshold of
// 7, 8 days left is normal and 7 is already a warning, the same boundary that
// checkAndTriggerAutoAlert uses.
QString BillingProvider::alertStatus() const
{
    if (m_subscription && m_subscription->isExpired)
        return QStringLiteral("danger");
    if (!m_subscription || m_subscription->daysRemaining > m_alertDaysBefore)
        return QStringLiteral("normal");
    return QStringLiteral("warning");
}

QCoro::Task<> BillingProvider::init()
{
    QPointer<BillingProvider> self(this);
    // The kept copy and then the server are read: loading from the start.
    m_isLoading = true;
    Q_EMIT changed();
    // The cache must be finished before the server is asked; run the other way round, older stored
    // data would replace the fresh answer.
    co_await _loadCachedData();
    if (self)
        co_await loadBilling();
}

// Problems are logged, not passed on, so init() continues to the server load. The alert settings
// are handled first: if their text is malformed, the exception leaves before the billing cache is
// parsed and changed() is not emitted.
QCoro::Task<> BillingProvider::_loadCachedData()
{
    QPointer<BillingProvider> self(this);
    try {
        // Neither read touches a member, so one check of self after both is enough.
        const std::optional<QString> alertText = co_await setting_keys::billingAlerts.get();
        const std::optional<QString> cacheText = co_await setting_keys::billingCache.get();
        if (!self)
            co_return;

        if (alertText) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(alertText->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw std::runtime_error("alert settings are not a JSON object");
            const QJsonObject settings = doc.object();
            // The stored form is exact: what this program wrote.
            const QJsonValue enabled = settings.value(QStringLiteral("push_alert_enabled"));
            if (enabled.isUndefined() || enabled.isNull())
                m_pushAlertEnabled = true;
            else if (enabled.isBool())
                m_pushAlertEnabled = enabled.toBool();
            else
                throw std::runtime_error("push_alert_enabled is not a boolean");
            const QJsonValue days = settings.value(QStringLiteral("alert_days_before"));
            // Whole numbers only: 5 and 5.0 are accepted, 5.5 or "5" throws.
            if (days.isUndefined() || days.isNull())
                m_alertDaysBefore = 7;
            else if (days.isDouble() && days.toDouble() == double(qint64(days.toDouble())))
                m_alertDaysBefore = int(days.toDouble());
            else
                throw std::runtime_error("alert_days_before is not an integer");
        }

        if (cacheText) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(cacheText->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw std::runtime_error("billing cache is not a JSON object");
            // This runs after the alert settings were applied, so an alert_settings object inside
            // the cached document replaces them.
            _parseBillingData(doc.object());
        }
    } catch (const std::exception &e) {
        qDebug() << "[BillingProvider] Error reading local cache: " << e.what();
        co_return;
    }
    if (self)
        Q_EMIT changed();
}

// Overlapping calls are allowed; the newest decides the state. Each call takes a number from
// m_loadGeneration and compares it after waiting. If load 1 is still waiting when load 2 starts,
// the counter reads 2, so load 1 drops its answer, returns success and leaves m_isLoading for load
// 2 to clear.
QCoro::Task<Outcome> BillingProvider::loadBilling()
{
    QPointer<BillingProvider> self(this);
    const quint64 generation = ++m_loadGeneration;
    m_isLoading = true;
    Q_EMIT changed();

    Outcome outcome;
    bool stale = false;
    try {
        const api_http::Answer answer = co_await api_http::get(QStringLiteral("/api/billing"));
        if (!self)
            co_return Outcome::failure(QStringLiteral("Gagal memuat data tagihan."));
        stale = generation != m_loadGeneration;
        if (stale) {
            // Not a failure: the newer load reports for both.
            outcome = Outcome::ok();
        } else if (answer.status == 200 && answer.body.isObject()) {
            const QJsonObject document = answer.body.toObject();
            // Parsing comes before the cache write, so a document that makes the parser throw is
            // not stored. The whole document is kept because _loadCachedData puts it through the
            // same parser.
            _parseBillingData(document);
            const QString cached = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
            co_await setting_keys::billingCache.set(cached);
            outcome = Outcome::ok(QStringLiteral("Data tagihan berhasil diperbarui."));
        } else {
            // The fields stay as they were; only the outcome tells of the failure.
            outcome = Outcome::failure(QStringLiteral("Gagal memuat data tagihan: respon server tidak valid (HTTP ")
                                        + QString::number(answer.status) + QStringLiteral(")."));
        }
    } catch (const std::exception &e) {
        qDebug() << "[BillingProvider] API error fetching billing: " << e.what();
        if (!self)
            co_return Outcome::failure(QStringLiteral("Gagal memuat data tagihan."));
        stale = generation != m_loadGeneration;
        QString reason = errorText(e);
        // std::current_exception() is only set while an exception is being handled, so this call
        // has to stay inside the catch block. When the server did answer, its status replaces the
        // general error text.
        if (const auto failure = api_http::describe(std::current_exception()); failure.hasAnswer)
            reason = QStringLiteral("HTTP ") + QString::number(failure.status);
        outcome = Outcome::failure(QStringLiteral("Gagal memuat data tagihan: ") + reason);
        // The sample fills in only when no subscription is held, so cached or earlier data
        // survives a failed load. m_isSampleData then keeps the automatic alert silent.
        if (!stale && !m_subscription) {
            m_subscription = sampleSubscription();
            m_orders = sampleOrders();
            m_isSampleData = true;
        }
    }
    if (!self)
        co_return outcome;
    // An overtaken load leaves the fields and the flag to the newer one; a
    // newer load may also have started while the cache was being written.
    if (stale || generation != m_loadGeneration)
        co_return outcome.success ? outcome : Outcome::ok();

    m_isLoading = false;
    Q_EMIT changed();
    // One automatic check per provider, however often loadBilling is called. It also follows a
    // failed load, and then works from the subscription still held.
    if (!m_autoAlertChecked) {
        m_autoAlertChecked = true;
        checkAndTriggerAutoAlert();
    }
    co_return outcome;
}

// Shared by the cache and the server path. Each section stands alone: one that is missing or of
// the wrong type leaves its fields untouched. changed() is left to the callers.
void BillingProvider::_parseBillingData(const QJsonObject &document)
{
    const QJsonValue subscription = document.value(QStringLiteral("subscription"));
    if (subscription.isObject()) {
        m_subscription = SubscriptionModel::fromJson(subscription.toObject());
        m_isSampleData = false;
    }

    QJsonValue orders = document.value(QStringLiteral("orders"));
    // "invoices" is read only when "orders" is missing or null. An empty "orders" array still
    // counts as present and clears the list.
    if (orders.isUndefined() || orders.isNull())
        orders = document.value(QStringLiteral("invoices"));
    if (orders.isArray()) {
        // The list is built aside and assigned at the end, so a conversion that throws leaves
        // m_orders as it was. Items that are not objects are skipped.
        QList<BillingOrderModel> list;
        for (const QJsonValue &item : orders.toArray()) {
            if (item.isObject())
                list << BillingOrderModel::fromJson(item.toObject());
        }
        m_orders = list;
    }

    const QJsonValue packages = document.value(QStringLiteral("packages"));
    if (packages.isArray()) {
        // Converted for their checks only; no screen shows the packages.
        for (const QJsonValue &item : packages.toArray()) {
            if (item.isObject())
                (void)ServicePackageModel::fromJson(item.toObject());
        }
    }

    const QJsonValue alert = document.value(QStringLiteral("alert_settings"));
    if (alert.isObject()) {
        const QJsonObject settings = alert.toObject();
        // Server values go through the lenient readers, which accept numbers and text and do not
        // throw, unlike the strict reading of the stored settings.
        m_pushAlertEnabled = readAlertEnabled(settings.value(QStringLiteral("push_alert_enabled")));
        m_alertDaysBefore = readAlertDays(settings.value(QStringLiteral("alert_days_before")));
    }
}

void BillingProvider::checkAndTriggerAutoAlert()
{
    // The built-in sample is no subscription of the school's: nothing to warn about.
    if (!m_pushAlertEnabled || !m_subscription || m_isSampleData)
        return;
    const SubscriptionModel &s = *m_subscription;
    QString message;
    QString title;
    // Expiry is tested first, so an expired subscription gets this text whatever its day count
    // says.
    if (s.isExpired) {
        message = QStringLiteral("Masa aktif ") + s.packageName
                  + QStringLiteral(" sekolah telah kedaluwarsa (") + s.expiresAt
                  + QStringLiteral("). Segera lakukan perpanjangan agar akses layanan tidak terganggu.");
        title = QStringLiteral("🚨 Peringatan Tagihan: Langganan Kedaluwarsa");
    } else if (s.daysRemaining <= m_alertDaysBefore) {
        // With a threshold of 7, 3 days left gives a title ending in "3 Hari", while 8 days left
        // falls through to the silent return.
        const QString days = QString::number(s.daysRemaining);
        message = QStringLiteral("Paket ") + s.packageName + QStringLiteral(" akan jatuh tempo pada ")
                  + s.expiresAt + QStringLiteral(" (tersisa ") + days
                  + QStringLiteral(" hari). Segera lakukan pembayaran/perpanjangan.");
        title = QStringLiteral("⚠️ Peringatan Tagihan: Sisa Masa Aktif ") + days + QStringLiteral(" Hari");
    } else {
        return;
    }
    // The task is started without being awaited, as this is no coroutine; loadBilling does not
    // wait for its result.
    if (m_notifier)
        detach(m_notifier(message, title), "[BillingProvider] expiry alert");
}

// Saving on the device decides success; sending to the server is an extra step whose failure is
// only logged. The new values are put into the fields before the write, and the old ones are kept
// for putting back.
QCoro::Task<Outcome> BillingProvider::updateAlertSettings(int daysBefore, bool enabled)
{
    QPointer<BillingProvider> self(this);
    const bool previousEnabled = m_pushAlertEnabled;
    const int previousDays = m_alertDaysBefore;
    m_isSavingAlertSettings = true;
    Q_EMIT changed();
    m_pushAlertEnabled = enabled;
    m_alertDaysBefore = daysBefore;

    QJsonObject stored;
    // Stored as a JSON boolean because _loadCachedData throws on any other non-null type. The
    // server is sent 1 or 0 instead.
    stored.insert(QStringLiteral("push_alert_enabled"), enabled);
    stored.insert(QStringLiteral("alert_days_before"), daysBefore);
    bool storedLocally = true;
    try {
        const QString text = QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact));
        co_await setting_keys::billingAlerts.set(text);
    } catch (const std::exception &e) {
        qWarning() << "[BillingProvider] Storing alert settings failed:" << e.what();
        storedLocally = false;
    }
    // With the provider gone there are no fields to restore, so only the result of the write is
    // returned.
    if (!self)
        co_return storedLocally ? Outcome::ok() : Outcome::failure(QString());
    if (!storedLocally) {
        // Nothing was saved, so the screen shows what still holds.
        m_pushAlertEnabled = previousEnabled;
        m_alertDaysBefore = previousDays;
        m_isSavingAlertSettings = false;
        Q_EMIT changed();
        co_return Outcome::failure(QStringLiteral("Gagal menyimpan pengaturan notifikasi di perangkat."));
    }

    // The outcome begins as a success on the device, and only status 200 changes it to the server
    // wording. Any other status or an exception leaves this message in place.
    Outcome outcome = Outcome::ok(QStringLiteral("Pengaturan notifikasi tersimpan di perangkat."));
    try {
        QJsonObject body;
        body.insert(QStringLiteral("push_alert_enabled"), enabled ? 1 : 0);
        body.insert(QStringLiteral("alert_days_before"), daysBefore);
        const api_http::Answer answer =
            co_await api_http::post(QStringLiteral("/api/billing/alert-settings"), body);
        if (answer.status == 200)
            outcome = Outcome::ok(QStringLiteral("Pengaturan notifikasi berhasil disimpan ke server."));
    } catch (const std::exception &e) {
        qDebug() << "[BillingProvider] Sync error alert-settings: " << e.what();
    }
    if (self) {
        m_isSavingAlertSettings = false;
        Q_EMIT changed();
    }
    co_return outcome;
}

// Sends a notification on request, regardless of the alert switch, the threshold or sample data.
// Unlike the automatic alert it awaits m_notifier, so a failure can be returned to the caller. The
// texts set first stand in when no subscription is held.
QCoro::Task<Outcome> BillingProvider::testPushNotification()
{
    QPointer<BillingProvider> self(this);
    m_isTestingNotification = true;
    Q_EMIT changed();
    QString package = QStringLiteral("Paket Premium");
    QString days = QStringLiteral("7");
    QString expiry = QStringLiteral("Segera");
    if (m_subscription) {
        package = m_subscription->packageName;
        days = QString::number(m_subscription->daysRemaining);
        expiry = m_subscription->expiresAt;
    }
    const QString message = QStringLiteral("Masa aktif ") + package + QStringLiteral(" tersisa ") + days
                            + QStringLiteral(" hari (Jatuh tempo: ") + expiry
                            + QStringLiteral("). Notifikasi push alert tagihan aktif di perangkat Anda.");
    const QString title = QStringLiteral("⚠️ Alert Tagihan & Langganan (Uji Coba)");
    // On success the message carries the text from destination(), not a fixed sentence.
    Outcome ok = Outcome::ok(NotificationSoundService::destination());
    try {
        if (m_notifier)
            co_await m_notifier(message, title);
    } catch (const std::exception &e) {
        qWarning() << "[BillingProvider] Test notification failed:" << e.what();
        QString reason = errorText(e);
        // A reason that already opens with "Gagal" is kept as it is, so the message does not say
        // it twice.
        if (!reason.startsWith(QLatin1String("Gagal")))
            reason = QStringLiteral("Gagal mengirim notifikasi uji coba: ") + reason;
        ok = Outcome::failure(reason);
    }
    if (self) {
        m_isTestingNotification = false;
        Q_EMIT changed();
    }
    co_return ok;
}

// Fixed values for loadBilling to use when it has nothing else. daysRemaining and isExpired are
// literals, not worked out from the dates, so alertStatus() gives "normal" for any threshold below
// 357.
SubscriptionModel BillingProvider::sampleSubscription()
{
    SubscriptionModel s;
    s.id = std::nullopt;
    s.packageName = QStringLiteral("Paket Premium");
    s.packageCode = std::nullopt;
    s.status = QStringLiteral("Active");
    s.startDate = QStringLiteral("11 Sep 2026");
    s.endDate = std::nullopt;
    s.expiresAt = QStringLiteral("11 Sep 2027");
    s.daysRemaining = 357;
    s.isExpired = false;
    s.currentStudents = 254;
    s.maxStudents = 1000;
    s.currentTeachers = 25;
    s.maxTeachers = 40;
    return s;
}

QList<BillingOrderModel> BillingProvider::sampleOrders()
{
    // Fills the fields both sample orders share, so that the calls below state only what differs.
    // fromLatin1 suits these literals because they are plain ASCII.
    auto order = [](qint64 id, const char *number, const char *package, const char *created,
                    double amount) {
        BillingOrderModel o;
        o.id = id;
        o.orderNumber = QString::fromLatin1(number);
        o.packageName = QString::fromLatin1(package);
        o.duration = QStringLiteral("12 Bulan");
        o.createdAt = QString::fromLatin1(created);
        o.totalAmount = amount;
        o.paymentMethod = QStringLiteral("transfer");
        o.status = QStringLiteral("completed");
        o.paymentStatus = QStringLiteral("paid");
        return o;
    };
    return {order(1, "ORD-20260910-1JCTVF", "Paket Premium", "2026-09-10 08:32", 2500000),
            order(2, "ORD-20260611-C0CVZZ", "Paket Standar", "2026-06-11 05:31", 1200000)};
}

} // namespace velto
