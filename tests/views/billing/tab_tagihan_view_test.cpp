/*
 * Checks the billing tab from its pure figures up to its painted pixels. The first tests call the
 * calculation and label functions directly; the others load a JSON document from a fake server
 * into the billing holder, show the tab and read its named child widgets. Later changes take the
 * same path, from server to holder to open tab, so a test replaces the server's document and loads
 * again. The last parts compare cells drawn by the table's own delegate with reference drawings
 * and check the column layout at two window widths.
 */
#include "views/tab_fixture.h"

#include "core/support/number_format.h"
#include "widgets/busy_indicator.h"
#include "views/billing/billing_orders_model.h"
#include "views/billing/billing_text.h"
#include "views/billing/tab_tagihan_dialogs.h"
#include "views/billing/tab_tagihan_figures.h"
#include "views/billing/tab_tagihan_view.h"
#include "widgets/card.h"
#include "widgets/form_fields.h"
#include "widgets/labels.h"
#include "widgets/chip.h"
#include "widgets/switch.h"
#include "support/find_child.h"

#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

// The alert's day chips, in the order they stand.
QList<Chip *> dayChips(QWidget *tab)
{
    // Callers rely on the position: at(2) is the chip that sets the alert to three days before.
    return tab->findChildren<Chip *>(QStringLiteral("billingDayChip"));
}

// The summary cards side by side: every card at the same height.
bool summaryInOneRow(QWidget *tab)
{
    auto *row = child<QWidget>(tab, "billingSummaryRow");
    // Applies any pending layout now, so the y positions read below belong to the current width.
    row->layout()->activate();
    QSet<int> tops;
    // Direct children only, or the labels inside the cards would add their own y values.
    // isHidden() leaves out cards that were hidden explicitly and works even when the tab itself
    // isn't on screen.
    for (QWidget *card : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!card->isHidden())
            tops.insert(card->y());
    // One distinct top means one row. Wrapped cards give two or more, and a row without visible
    // cards gives 0, which also counts as false.
    return tops.size() == 1;
}

// Orders built here share id 1 and differ in number and the two statuses. A list that must count
// as new therefore needs other order numbers, as in the refresh test.
QJsonObject order(const QString &number, const QString &status, const QString &paymentStatus)
{
    return QJsonObject{{"id", 1},
                       {"order_number", number},
                       {"package_name", "Paket Premium"},
                       {"duration", "12 Bulan"},
                       {"created_at", "2026-09-10 08:32"},
                       {"total_amount", 2500000},
                       {"payment_method", "transfer"},
                       {"status", status},
                       {"payment_status", paymentStatus}};
}

// Days and expiry are set separately, so a test can send a contradictory pair such as 12 days left
// on an expired subscription.
QJsonObject subscription(int days, bool expired, int students, int maxStudents, int teachers, int maxTeachers)
{
    return QJsonObject{{"package_name", "Paket Sekolah"}, {"expires_at", "01 Jan 2027"},
                       {"days_remaining", days},      {"is_expired", expired},
                       {"current_students", students}, {"max_students", maxStudents},
                       {"current_teachers", teachers}, {"max_teachers", maxTeachers}};
}

TEST(BillingFigures, PercentagesFallbacksAndDays)
{
    // The share is cut down to a whole number, not rounded: 25 of 40 is 62.5 and gives 62, 999 of
    // 1000 gives 99, and 2 of 3 gives 66. So a quota reads 100 only when it is really used up.
    // Results are held between 0 and 100, as 1500 of 1000 and -5 of 40 show.
    const struct {
        int used, allowed, expected;
    } percents[] = {{254, 1000, 25}, {25, 40, 62}, {999, 1000, 99}, {1500, 1000, 100}, {-5, 40, 0}, {1, 3, 33}, {2, 3, 66}};
    for (const auto &c : percents)
        EXPECT_EQ(billing_figures::percent(c.used, c.allowed), c.expected) << c.used << "/" << c.allowed;

    // Without a subscription the figures come from a built-in sample, not from zeros, so the tab
    // has something to show before or without a server answer.
    const auto none = billing_figures::of(std::nullopt);
    EXPECT_EQ(none.packageName, "Paket Premium");
    EXPECT_EQ(none.studentPercent, 25);
    EXPECT_EQ(none.staffPercent, 62);
    EXPECT_EQ(billing_figures::daysText(none), "357 Hari");

    // A limit of 0 is taken as not given and replaced by 1000 students and 40 staff, which also
    // avoids dividing by zero: 500 of 1000 and 20 of 40 both give 50. Expiry outranks the
    // remaining days, so 12 days still read "0 Hari".
    SubscriptionModel s;
    s.maxStudents = 0;
    s.maxTeachers = 0;
    s.currentStudents = 500;
    s.currentTeachers = 20;
    s.daysRemaining = 12;
    s.isExpired = true;
    const auto f = billing_figures::of(s);
    EXPECT_EQ(f.studentsAllowed, 1000);
    EXPECT_EQ(f.staffAllowed, 40);
    EXPECT_EQ(f.studentPercent, 50);
    EXPECT_EQ(f.staffPercent, 50);
    EXPECT_EQ(billing_figures::daysText(f), "0 Hari");

    // The two formats group thousands differently: money with dots, counts with commas.
    EXPECT_EQ(number_format::money(2500000), "Rp 2.500.000");
    EXPECT_EQ(number_format::count(1000), "1,000");
    EXPECT_EQ(number_format::count(254), "254");
}

TEST(BillingFigures, AnOrderShowsItsOwnStatus)
{
    // Covers the label for each pair of order status and payment status. A completed order is paid
    // even with an empty payment status, two empty fields read as unknown, and a status the code
    // doesn't know is shown in capitals and not hidden: "on_hold" becomes "ON_HOLD".
    const struct {
        QString status, payment, label;
    } cases[] = {
        {"completed", "paid", "LUNAS"},          {"pending", "pending", "MENUNGGU PEMBAYARAN"},
        {"pending", "unpaid", "MENUNGGU PEMBAYARAN"}, {"failed", "failed", "GAGAL"},
        {"cancelled", "", "DIBATALKAN"},         {"expired", "expired", "KEDALUWARSA"},
        {"completed", "", "LUNAS"},              {"", "", "TIDAK DIKETAHUI"},
        {"on_hold", "", "ON_HOLD"},
    };
    for (const auto &c : cases) {
        BillingOrderModel o;
        o.status = c.status;
        o.paymentStatus = c.payment;
        EXPECT_EQ(billing_figures::orderStatus(o).label, c.label) << c.status.toStdString() << "/" << c.payment.toStdString();
    }
}

class BillingTabTest : public TabTest
{
protected:
    // The order matters: the server gets its document, the holder loads it to the end, and only
    // then is the tab built. It opens with the data in place, so tests can read its labels without
    // waiting.
    TabTagihanView *loadAndOpen(const QJsonObject &document)
    {
        server.setBilling(document);
        await(billing().loadBilling());
        return show(new TabTagihanView(*scope));
    }

    // Reads the status column's display text from the model, row by row from the top, so the
    // result also shows the order of the rows.
    QStringList statusTexts(TabTagihanView *tab)
    {
        QStringList out;
        const QAbstractItemModel *model = child<QTableView>(tab, "ordersTable")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, BillingOrdersModel::Status).data().toString();
        return out;
    }
};

TEST_F(BillingTabTest, OrdersShowTheirRealStatusAndTheInvoiceSaysTheSame)
{
    // The student count exceeds its limit on purpose: 1500 of 1000 must show the true count while
    // percentage and bar stop at 100. Staff at 10 of 40 gives 25%.
    auto *tab = loadAndOpen(QJsonObject{
        {"subscription", subscription(30, false, 1500, 1000, 10, 40)},
        {"orders", QJsonArray{order("ORD-1", "completed", "paid"), order("ORD-2", "pending", "pending"),
                              order("ORD-3", "failed", "failed")}}});
    EXPECT_EQ(child<Pill>(tab, "billingOrdersCountPill")->text(), "3 Transaksi");
    EXPECT_EQ(statusTexts(tab), (QStringList{"LUNAS", "MENUNGGU PEMBAYARAN", "GAGAL"}));
    EXPECT_FALSE(child<Pill>(tab, "billingSampleBadge")->isVisible());
    EXPECT_EQ(child<QLabel>(tab, "billingStudentsCountLabel")->text(), "1,500");
    EXPECT_EQ(child<QLabel>(tab, "billingStudentsAllowedLabel")->text(), "/ 1,000");
    EXPECT_EQ(child<QLabel>(tab, "billingStudentsPercentLabel")->text(), "100% kuota siswa terpakai");
    EXPECT_EQ(child<QProgressBar>(tab, "billingStudentsBar")->value(), 100);
    EXPECT_EQ(child<QLabel>(tab, "billingStaffPercentLabel")->text(), "25% kuota staf terpakai");
    EXPECT_EQ(child<QLabel>(tab, "billingDaysLabel")->text(), "30 Hari");

    QTableView *table = child<QTableView>(tab, "ordersTable");
    // The action is a table cell, so the click goes to the viewport at the centre of row 1, which
    // holds ORD-2, the pending order.
    const QRect cell = table->visualRect(table->model()->index(1, BillingOrdersModel::Action));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(tab->findChild<InvoiceDialog *>());
    const auto rows = tab->findChild<InvoiceDialog *>()->rows();
    // The rows are label and value pairs in a fixed order. The checks below read the total at
    // index 4 and the status at index 5.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[4].second, "Rp 2.500.000");
    EXPECT_EQ(rows[5], qMakePair(QStringLiteral("Status"), QStringLiteral("MENUNGGU PEMBAYARAN")));
    QTest::mouseClick(child<QPushButton>(tab->findChild<InvoiceDialog *>(), "invoiceCloseButton"), Qt::LeftButton);
    // Closing may delete the dialog or merely hide it, and either one ends the wait.
    EXPECT_TRUE(waitUntil([&] { return !tab->findChild<InvoiceDialog *>() || !tab->findChild<InvoiceDialog *>()->isVisible(); }));
}

TEST_F(BillingTabTest, TheKeyboardOpensTheCurrentOrdersInvoice)
{
    auto *tab = loadAndOpen(QJsonObject{{"orders", QJsonArray{order("ORD-1", "completed", "paid"),
                                                              order("ORD-2", "pending", "pending")}}});
    QTableView *table = child<QTableView>(tab, "ordersTable");
    ASSERT_TRUE(table->focusPolicy() & Qt::TabFocus) << "Tab must reach the orders";
    // The cell's text for screen readers names the key, so the shortcut can be learned without
    // seeing the table.
    const QString said = table->model()->index(0, BillingOrdersModel::Action).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(said.startsWith("Lihat Faktur (Enter)")) << qPrintable(said);

    // Gives the focus with the reason a Tab key press would give, since landing on the first order
    // belongs to being reached by Tab.
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return table->hasFocus(); }));
    EXPECT_EQ(table->currentIndex().row(), 0) << "focus lands on the first order";
    QTest::keyClick(table, Qt::Key_Down);
    screenshot(QStringLiteral("tab_tagihan_keyboard.png"));
    QTest::keyClick(table, Qt::Key_Return);
    auto *dialog = tab->findChild<InvoiceDialog *>();
    ASSERT_TRUE(dialog);
    // One step down from row 0 leads to ORD-2, whose pending status differs from the paid first
    // order, so the status tells which invoice opened.
    EXPECT_TRUE(dialog->rows().contains(qMakePair(QStringLiteral("Status"), QStringLiteral("MENUNGGU PEMBAYARAN"))))
        << "the second order's invoice, not the first";
}

TEST_F(BillingTabTest, ARefreshUpdatesTheOrderListInPlace)
{
    auto *tab = loadAndOpen(QJsonObject{{"orders", QJsonArray{order("ORD-1", "pending", "pending"),
                                                              order("ORD-2", "pending", "pending")}}});
    QTableView *table = child<QTableView>(tab, "ordersTable");
    QAbstractItemModel *model = table->model();
    int resets = 0;
    int changes = 0;
    // A reset makes a view drop its current cell and scroll position, while dataChanged keeps
    // them. Counting both signals shows which way the model took an update.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    table->setCurrentIndex(model->index(1, BillingOrdersModel::Status));

    // The same orders with a new status: cells change, rows and the current cell stay.
    server.setBilling(QJsonObject{{"orders", QJsonArray{order("ORD-1", "pending", "pending"),
                                                        order("ORD-2", "completed", "paid")}}});
    await(billing().loadBilling());
    // The order numbers and their sequence are unchanged, so the model may keep its rows and
    // announce changed cells alone.
    EXPECT_EQ(statusTexts(tab), (QStringList{"MENUNGGU PEMBAYARAN", "LUNAS"}));
    EXPECT_EQ(resets, 0);
    // At least one, because the model is free to announce the changed cells in one range or in
    // several.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_TRUE(table->findChildren<QLabel *>().isEmpty()) << "no widget per cell";

    // Another set of orders is a new list.
    server.setBilling(QJsonObject{{"orders", QJsonArray{order("ORD-3", "failed", "failed")}}});
    await(billing().loadBilling());
    // Other order numbers replace the list with exactly one reset. Updating in place would keep
    // the current cell on an order that is no longer there.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(statusTexts(tab), QStringList{"GAGAL"});
    EXPECT_EQ(child<Pill>(tab, "billingOrdersCountPill")->text(), "1 Transaksi");

    // Emptied on the open tab the note takes the table's place, and gives it back.
    server.setBilling(QJsonObject{{"orders", QJsonArray{}}});
    await(billing().loadBilling());
    EXPECT_TRUE(child<QLabel>(tab, "billingEmptyOrdersLabel")->isVisible());
    EXPECT_FALSE(table->isVisible());
    server.setBilling(QJsonObject{{"orders", QJsonArray{order("ORD-4", "pending", "pending")}}});
    await(billing().loadBilling());
    EXPECT_FALSE(child<QLabel>(tab, "billingEmptyOrdersLabel")->isVisible());
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(statusTexts(tab), QStringList{"MENUNGGU PEMBAYARAN"});
}

TEST_F(BillingTabTest, AnExpiredSubscriptionShowsZeroDays)
{
    // The document says 12 days and expired at once. Expiry wins, so the pill reports it and the
    // days read 0.
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(12, true, 10, 100, 1, 10)}, {"orders", QJsonArray{}}});
    EXPECT_EQ(child<Pill>(tab, "billingSubscriptionPill")->text(), "LANGGANAN KEDALUWARSA");
    EXPECT_EQ(child<QLabel>(tab, "billingDaysLabel")->text(), "0 Hari");
    EXPECT_EQ(child<Pill>(tab, "billingOrdersCountPill")->text(), "0 Transaksi");
    EXPECT_TRUE(child<QLabel>(tab, "billingEmptyOrdersLabel")->isVisible());
    EXPECT_FALSE(child<QTableView>(tab, "ordersTable")->isVisible());
}

TEST_F(BillingTabTest, TheSampleIsMarkedAndAFailedRefreshSaysSo)
{
    // Stopped before the first load, so the holder has no server data to show and falls back to
    // its sample.
    server.stop();
    await(billing().loadBilling());
    // The badge checks mean nothing unless the holder really holds the sample, so the test stops
    // here if it doesn't.
    ASSERT_TRUE(billing().isSampleData());
    auto *tab = show(new TabTagihanView(*scope));
    EXPECT_TRUE(child<Pill>(tab, "billingSampleBadge")->isVisible());
    EXPECT_EQ(child<Pill>(tab, "billingSampleBadge")->text(), "Data contoh");
    EXPECT_TRUE(child<Pill>(tab, "billingOrdersSampleBadge")->isVisible());
    EXPECT_EQ(child<QLabel>(tab, "billingPackageLabel")->text(), "Paket Premium");

    QTest::mouseClick(child<QToolButton>(tab, "billingRefreshButton"), Qt::LeftButton);
    // Waits with a larger limit than the other tests set, since the refresh must first fail
    // against a stopped server.
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal"), 20000));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    // After a failure the button must be usable again, or the user couldn't retry.
    EXPECT_TRUE(child<QToolButton>(tab, "billingRefreshButton")->isEnabled());
    EXPECT_FALSE(billing().isLoading());
}

TEST_F(BillingTabTest, ASuccessfulRefreshIsGreenForTwoSeconds)
{
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(100, false, 1, 10, 1, 10)}});
    // The new document differs by one day, 99 in place of 100, so the label proves that the
    // refresh brought new data and not just a message.
    server.setBilling(QJsonObject{{"subscription", subscription(99, false, 1, 10, 1, 10)}});
    QTest::mouseClick(child<QToolButton>(tab, "billingRefreshButton"), Qt::LeftButton);
    // Checked right after the click with no wait: the button locks at once, so a second click
    // can't start another load.
    EXPECT_FALSE(child<QToolButton>(tab, "billingRefreshButton")->isEnabled());
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Data tagihan dan langganan berhasil disegarkan.")));
    EXPECT_EQ(snackbar()->currentDurationMs(), 2000);
    EXPECT_EQ(child<QLabel>(tab, "billingDaysLabel")->text(), "99 Hari");
}

TEST_F(BillingTabTest, WrongTypesInTheDocumentLeaveAUsableScreen)
{
    // Every part has a wrong type somewhere: text for the subscription object, a string and a
    // number among the orders, and words for the switch and the days. The one proper order stands
    // among them.
    auto *tab = loadAndOpen(QJsonObject{{"subscription", "Paket Premium"},
                                        {"orders", QJsonArray{"x", 5, order("ORD-9", "completed", "paid")}},
                                        {"alert_settings", QJsonObject{{"push_alert_enabled", "ya"}, {"alert_days_before", "lima"}}}});
    // Compared with the holder's own list and not with a fixed number, so the check is that the
    // pill and the holder agree, whatever became of the odd entries.
    EXPECT_EQ(child<Pill>(tab, "billingOrdersCountPill")->text(), QString::number(billing().orders().size()) + " Transaksi");
    EXPECT_TRUE(child<QToolButton>(tab, "billingRefreshButton")->isEnabled());
    EXPECT_FALSE(child<QLabel>(tab, "billingPackageLabel")->text().isEmpty());
    // A threshold that matches no chip marks none.
    for (Chip *chip : dayChips(tab))
        EXPECT_EQ(chip->isChecked(), chip->property("days").toInt() == billing().alertDaysBefore());
}

TEST_F(BillingTabTest, AlertControlsFollowTheSwitch)
{
    // Five days matches none of the chips, so none may appear checked, though the alert is on.
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(100, false, 1, 10, 1, 10)},
                                        {"alert_settings", QJsonObject{{"push_alert_enabled", true}, {"alert_days_before", 5}}}});
    for (Chip *chip : dayChips(tab))
        EXPECT_FALSE(chip->isChecked());
    EXPECT_TRUE(child<BusyButton>(tab, "billingTestButton")->isEnabled());

    QTest::mouseClick(dayChips(tab).at(2), Qt::LeftButton); // "H-3"
    // The value can change before the save has ended. Waiting for both keeps the next click from
    // falling into a save still in progress.
    ASSERT_TRUE(waitUntil([&] { return billing().alertDaysBefore() == 3 && !billing().isSavingAlertSettings(); }));
    EXPECT_TRUE(dayChips(tab).at(2)->isChecked());

    QTest::mouseClick(child<Switch>(tab, "alertSwitch"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !billing().pushAlertEnabled() && !billing().isSavingAlertSettings(); }));
    EXPECT_EQ(child<Pill>(tab, "billingAlertStatusPill")->text(), "○ Nonaktif");
    EXPECT_FALSE(child<BusyButton>(tab, "billingTestButton")->isEnabled());
    for (Chip *chip : dayChips(tab))
        EXPECT_FALSE(chip->isEnabled());
    // Switching off disables the chips and the test button but not the switch itself, which is the
    // way back on.
    EXPECT_TRUE(child<Switch>(tab, "alertSwitch")->isEnabled());
    const auto posts = server.requests("POST", "/api/billing/alert-settings");
    ASSERT_FALSE(posts.isEmpty());
    EXPECT_EQ(posts.last().body.toObject().value("push_alert_enabled").toInt(), 0);
    // The settings are posted together, so switching the alert off still sends the three days
    // chosen before.
    EXPECT_EQ(posts.last().body.toObject().value("alert_days_before").toInt(), 3);
}

TEST_F(BillingTabTest, TestAlertGoesOutWithAVioletSnackbar)
{
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(100, false, 1, 10, 1, 10)}});
    QTest::mouseClick(child<BusyButton>(tab, "billingTestButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Push Notification Alert Tagihan & Suara Bell terkirim")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Violet);
    EXPECT_EQ(snackbar()->currentDurationMs(), 3000);
    // Exactly one alert must have gone out. More would mean that a single click was handled twice.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(child<BusyButton>(tab, "billingTestButton")->isEnabled());
}

TEST_F(BillingTabTest, SummaryCardsStandInARowFrom900)
{
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(100, false, 1, 10, 1, 10)}});
    // The widths 899 and 900 lie on the two sides of the limit. The sequence starts wide and
    // crosses the limit downwards, upwards and downwards again, so the cards have to wrap and
    // unwrap on the same tab.
    for (int width : {1200, 899, 900, 870}) {
        // The window is sized so that the row gets exactly this width.
        for (int i = 0; i < 5 && child<QWidget>(tab, "billingSummaryRow")->width() != width; ++i) {
            // The window changes by what the row lacks: a row of 860 that should be 900 makes the
            // window 40 wider. Space around the row may change with the size, so the step is
            // repeated up to five times.
            window->resize(window->width() + width - child<QWidget>(tab, "billingSummaryRow")->width(), window->height());
            spin(20);
        }
        ASSERT_EQ(child<QWidget>(tab, "billingSummaryRow")->width(), width);
        EXPECT_EQ(summaryInOneRow(tab), width >= TabTagihanView::kRowWidth) << width;
    }
}

TEST_F(BillingTabTest, UpgradeOfferPointsToThePortal)
{
    // An empty document is enough, since the upgrade offer must work without a subscription or
    // orders.
    auto *tab = loadAndOpen(QJsonObject{});
    QTest::mouseClick(child<QPushButton>(tab, "billingUpgradeButton"), Qt::LeftButton);
    ASSERT_TRUE(tab->findChild<UpgradeDialog *>());
    QTest::mouseClick(child<QPushButton>(tab->findChild<UpgradeDialog *>(), "upgradeChooseButton"), Qt::LeftButton);
    // The expected text stops before the portal's address and the next check takes up after it, so
    // the address itself isn't compared.
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Silakan hubungi administrator sistem atau akses portal ")));
    EXPECT_TRUE(snackbar()->currentText().endsWith(" untuk pembayaran."));
}

TEST_F(BillingTabTest, AResultAfterTheTabIsGoneChangesNothing)
{
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(100, false, 1, 10, 1, 10)}});
    // The delayed answer keeps the refresh running while the tab is deleted. An immediate one
    // could arrive before the deletion, and the test would miss the case.
    server.script("GET", "/api/billing", FakeReply::delayed(300));
    const int loads = server.count("GET", "/api/billing");
    QTest::mouseClick(child<QToolButton>(tab, "billingRefreshButton"), Qt::LeftButton);
    delete tab;
    // The holder isn't part of the tab and must finish its load after the tab is gone.
    ASSERT_TRUE(waitUntil([&] { return !billing().isLoading(); }));
    // Waits until the server has answered one request more than before the click. Without this, a
    // missing snackbar could just mean that the answer was still on its way.
    ASSERT_TRUE(waitAnswered("GET", "/api/billing", loads + 1));
    EXPECT_FALSE(snackbar()->isShowing());
}

TEST_F(BillingTabTest, ASubscriptionWithOrdersShowsItsFiguresAndEachOrder)
{
    auto *tab = loadAndOpen(QJsonObject{{"subscription", subscription(30, false, 254, 1000, 25, 40)},
                                        {"orders", QJsonArray{order("ORD-20260910-1JCTVF", "completed", "paid"),
                                                              order("ORD-20260611-C0CVZZ", "pending", "pending")}}});
    EXPECT_EQ(child<QLabel>(tab, "billingDaysLabel")->text(), "30 Hari");
    // The used count large, the allowed count smaller after it.
    EXPECT_EQ(child<QLabel>(tab, "billingStudentsCountLabel")->text(), "254");
    EXPECT_EQ(child<QLabel>(tab, "billingStudentsAllowedLabel")->text(), "/ 1,000");
    EXPECT_EQ(child<QLabel>(tab, "billingStaffCountLabel")->text(), "25");
    EXPECT_EQ(child<QLabel>(tab, "billingStaffAllowedLabel")->text(), "/ 40");
    // QFontInfo gives the pixel size really used. QFont::pixelSize() would return -1 for a font
    // set in points.
    EXPECT_GT(QFontInfo(child<QLabel>(tab, "billingStudentsCountLabel")->font()).pixelSize(),
              QFontInfo(child<QLabel>(tab, "billingStudentsAllowedLabel")->font()).pixelSize());
    EXPECT_FALSE(child<Pill>(tab, "billingSampleBadge")->isVisible());
    EXPECT_EQ(child<Pill>(tab, "billingOrdersCountPill")->text(), "2 Transaksi");
    EXPECT_TRUE(child<QTableView>(tab, "ordersTable")->isVisible());
    EXPECT_EQ(statusTexts(tab), (QStringList{"LUNAS", "MENUNGGU PEMBAYARAN"}));
    screenshot(QStringLiteral("tab_tagihan.png"));
}

// The order cells drawn with QPainter::drawText and the kit's pill.
class ReferenceCells : public QStyledItemDelegate
{
public:
    // A valid pill colour decides the form: with one the cell is a single pill, without one it has
    // two lines, the main text above a smaller grey one. Painter state is saved and restored
    // because the view uses the same painter for the cells that follow.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        const QVariant pill = index.data(BillingOrdersModel::PillColorRole);
        painter->save();
        if (pill.isValid()) {
            paintPill(painter, QPoint(option.rect.left() + 6, option.rect.center().y()), text, pill.value<QColor>(),
                      option.font);
        } else {
            const QString second = index.data(BillingOrdersModel::SecondLineRole).toString();
            const QFont small = labels::font(option.font, labels::Size::caption);
            const QRect box = option.rect.adjusted(6, 2, -6, -2);
            // Splits the box without a gap or an overlap. With a top of 2 and a height of 41, the
            // upper line takes 20 pixels, from 2 to 21, and the lower starts at 22 with the
            // remaining 21. An odd pixel goes to the lower line.
            const QRect top(box.left(), box.top(), box.width(), box.height() / 2);
            const QRect bottom(box.left(), top.bottom() + 1, box.width(), box.height() - top.height());
            painter->setFont(option.font);
            painter->setPen(theme::palette().onSurface);
            // drawText() doesn't shorten text by itself, so it is elided to the box width first,
            // measured with the same font it is drawn in.
            painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(option.font).elidedText(text, Qt::ElideRight, box.width()));
            painter->setFont(small);
            painter->setPen(theme::palette().grey);
            painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(small).elidedText(second, Qt::ElideRight, box.width()));
        }
        painter->restore();
    }
};

// Takes a picture of each cell as the tab draws it, swaps in a reference delegate for that column,
// takes the same picture again and expects equal pixels. Any change to the cells' margins, fonts
// or colours has to be made in the reference too.
TEST_F(BillingTabTest, CellsHeaderAndHelperTextsFromKeptTextLookAsQtDrawsThem)
{
    auto *tab = loadAndOpen(QJsonObject{{"orders", QJsonArray{order("ORD-20260910-1JCTVF", "completed", "paid")}}});
    auto *table = child<QTableView>(tab, "ordersTable");

    // Plain cells: the same pixels as the style's own drawing, at the column's
    // width and at one too narrow for the text (elided by the style).
    QStyledItemDelegate styled;
    for (int column : {int(BillingOrdersModel::Number), int(BillingOrdersModel::Date), int(BillingOrdersModel::Total)}) {
        const QModelIndex index = table->model()->index(0, column);
        const int wide = table->columnWidth(column);
        for (int width : {wide, 40}) {
            table->setColumnWidth(column, width);
            // The picture is taken from the window, so the cell's corner is mapped from the
            // viewport to window coordinates. This is worked out after the width is set, because
            // the rectangle changes with it.
            const QRect cell(table->viewport()->mapTo(window.get(), table->visualRect(index).topLeft()),
                             table->visualRect(index).size());
            const QImage kept = window->grab(cell).toImage();
            // The view doesn't take ownership of a column's delegate, so one on the stack is
            // allowed. Passing nullptr afterwards gives the column back to the table's general
            // delegate for the next picture.
            table->setItemDelegateForColumn(column, &styled);
            EXPECT_EQ(kept, window->grab(cell).toImage()) << "column " << column << " at " << width;
            table->setItemDelegateForColumn(column, nullptr);
        }
        // Puts the width back, so that the columns to the right are pictured in their usual place.
        table->setColumnWidth(column, wide);
    }

    // The pill and two-line cells: the same pixels as drawing their texts
    // with QPainter, in the window and with a text too long for its cell.
    ReferenceCells reference;
    for (const QString &package : {QStringLiteral("Paket Premium"),
                                   QStringLiteral("Paket Premium dengan nama yang amat sangat panjang sekali")}) {
        // The cast is unchecked, so the table must use the orders model directly. A proxy model in
        // between would make it invalid.
        auto *model = static_cast<BillingOrdersModel *>(table->model());
        BillingOrderModel changed = model->orderAt(0);
        changed.packageName = package;
        // Sets the orders straight on the model, bypassing holder and server. The order keeps its
        // number and only the package name changes, so the cells must also pick up a new text for
        // the same order.
        model->setOrders({changed});
        for (int column : {int(BillingOrdersModel::Package), int(BillingOrdersModel::Method), int(BillingOrdersModel::Status)}) {
            const QModelIndex index = table->model()->index(0, column);
            const QRect cell(table->viewport()->mapTo(window.get(), table->visualRect(index).topLeft()),
                             table->visualRect(index).size());
            const QImage kept = window->grab(cell).toImage();
            table->setItemDelegateForColumn(column, &reference);
            EXPECT_EQ(kept, window->grab(cell).toImage()) << "column " << column << ", " << package.toStdString();
            table->setItemDelegateForColumn(column, nullptr);
        }
    }

    // The header's kept title sizes are those a plain header measures, also after its font changes.
    QHeaderView plain(Qt::Horizontal);
    plain.setModel(table->model());
    // 0 stands for leaving the font alone, as Qt accepts only point sizes above 0. The second
    // round gives both headers the same 15 point font, and sizes kept from the first round would
    // then no longer match.
    for (int points : {0, 15}) {
        if (points) {
            QFont font = plain.font();
            font.setPointSize(points);
            plain.setFont(font);
            table->horizontalHeader()->setFont(font);
        }
        // The plain header is never shown, so the style hasn't prepared it yet. Without this its
        // size could be measured before the style's font and margins apply.
        plain.ensurePolished();
        EXPECT_EQ(table->horizontalHeader()->sizeHint(), plain.sizeHint()) << "font " << points;
    }
}

} // namespace

// The table's columns are sized while it is hidden and settle as it first
// shows; its scroll range must already follow them then, wide or narrow.
TEST_F(BillingTabTest, TheOrdersTableOpensLaidOutWideAndNarrow)
{
    const QJsonObject document{{"orders", QJsonArray{order("ORD-1", "completed", "paid"), order("ORD-2", "pending", "pending")}}};
    for (int width : {1920, 900}) {
        // The window gets its size before the tab exists, so the table's first layout happens at
        // the width being tested.
        window->resize(width, 900);
        auto *tab = loadAndOpen(document);
        auto *table = child<QTableView>(tab, "ordersTable");
        const QHeaderView *header = table->horizontalHeader();
        EXPECT_EQ(header->sectionSize(0), 200) << width;
        EXPECT_EQ(header->sectionSize(5), 220) << width;
        const int room = table->viewport()->width();
        // In the wide window the last column stretches until the columns together equal the
        // viewport. In the narrow one they keep their sizes, exceed it and have to be scrolled.
        if (width == 1920)
            EXPECT_EQ(header->length(), room) << "the last column fills the row";
        else
            EXPECT_GT(header->length(), room);
        // Laid out again from scratch, nothing moves.
        const int range = table->horizontalScrollBar()->maximum();
        // The table may scroll sideways exactly when its columns are longer than the viewport, and
        // this has to hold as soon as it is shown.
        EXPECT_EQ(range > 0, header->length() > room) << width;
        // updateGeometries() is a protected slot, so it is called by name. If the first layout was
        // complete, running it again leaves the scroll range as it was.
        QMetaObject::invokeMethod(table, "updateGeometries");
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), range) << width;
        if (width == 900)
            screenshot(QStringLiteral("tab_tagihan_narrow.png"));
        // Removes the tab, so the next width begins with a new table that has never been shown.
        delete tab;
    }
}
