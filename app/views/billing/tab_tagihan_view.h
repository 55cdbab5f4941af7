/*
 * Declares a page widget that keeps pointers to the parts it must rewrite later. The build
 * functions fill these pointers once, and refresh() with its helper refreshOrders() updates the
 * parts whenever the provider reports a change. The coroutines carry the user's actions to the
 * provider.
 */
#pragma once

// The billing tab: the subscription, its capacity, the expiry alert
// settings and the orders with their invoices, all from BillingProvider.

#include "widgets/theme.h"

#include <QCoroTask>
#include <QPointer>
#include <QStyle>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace velto {

class AppScope;
class BillingProvider;
class BillingOrdersModel;
class BusyButton;
class BusyIndicator;
class Card;
class Chip;
class InvoiceDialog;
class Pill;
class Switch;
class UpgradeDialog;
struct BillingOrderModel;

class TabTagihanView : public QWidget
{
    Q_OBJECT
public:
    // The summary cards stand in one row from this width on.
    static constexpr int kRowWidth = 900;

    explicit TabTagihanView(AppScope &scope, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The three coroutines are started from click handlers that do not wait for them, so each
    // reports its own result and must expect the page to be gone after a wait.
    QCoro::Task<> _refresh();
    QCoro::Task<> _testNotification();
    QCoro::Task<> _updateAlert(int days, bool enabled);
    void _showInvoiceDetail(const BillingOrderModel &order);
    void _showUpgradeDialog();
    QBoxLayout *_buildHeader(QWidget *parent);
    Card *_buildNotificationCard(QWidget *parent);
    QWidget *_buildSummaryCards(QWidget *parent);
    QWidget *_buildSubscriptionCard();
    QWidget *_buildCapacityCard(const QString &caption, QStyle::StandardPixmap icon, theme::Tone tone,
                                QLabel **countLabel, QLabel **allowedLabel, QProgressBar **bar,
                                QLabel **percentLabel);
    Card *_buildOrdersCard(QWidget *parent);
    void refresh();
    void refreshOrders();
    void layoutSummary();

    // Held by reference and not owned, so the provider has to outlive the page.
    BillingProvider &m_billing;
    // The raw widget pointers from here on own nothing: Qt's parent widgets delete what they point
    // to.
    QToolButton *m_refresh = nullptr;
    QPushButton *m_upgrade = nullptr;
    Card *m_notifyCard = nullptr;
    QLabel *m_bell = nullptr;
    Pill *m_alertPill = nullptr;
    Switch *m_switch = nullptr;
    QList<Chip *> m_chips;
    BusyButton *m_test = nullptr;
    QWidget *m_summary = nullptr;
    QBoxLayout *m_summaryLayout = nullptr;
    Pill *m_subscriptionPill = nullptr;
    Pill *m_sampleBadge = nullptr;
    QLabel *m_package = nullptr;
    QLabel *m_expiry = nullptr;
    QLabel *m_days = nullptr;
    QLabel *m_studentsCount = nullptr;
    QLabel *m_studentsAllowed = nullptr;
    QLabel *m_studentsPercent = nullptr;
    QProgressBar *m_studentsBar = nullptr;
    QLabel *m_staffCount = nullptr;
    QLabel *m_staffAllowed = nullptr;
    QLabel *m_staffPercent = nullptr;
    QProgressBar *m_staffBar = nullptr;
    Pill *m_ordersCount = nullptr;
    Pill *m_ordersSample = nullptr;
    Card *m_ordersCard = nullptr;
    // Null until the order list is empty for the first time; test it before use.
    QLabel *m_emptyOrders = nullptr;
    BillingOrdersModel *m_orders = nullptr;
    QTableView *m_table = nullptr;
    // The two dialogs delete themselves on closing, and QPointer then turns null instead of
    // dangling.
    QPointer<InvoiceDialog> m_invoice;
    QPointer<UpgradeDialog> m_upgradeDialog;
    // Null until the first load, like the note for the empty list.
    BusyIndicator *m_refreshSpinner = nullptr;
};

} // namespace velto
