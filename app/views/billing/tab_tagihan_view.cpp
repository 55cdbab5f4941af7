/*
 * Builds the billing page once and afterwards only rewrites the text, colours and state of its
 * widgets from the billing provider. The constructor lays out the header, alert card, summary
 * cards and order table, then ties the provider's change signal to refresh(), so widgets show
 * provider state rather than the click that led to it. Loading, saving and testing run the other
 * way: a click starts a coroutine that awaits the provider and reports in a snackbar. Since the
 * page can be destroyed during such a wait, each coroutine checks a guarded pointer before
 * touching the page again.
 */
#include "views/billing/tab_tagihan_view.h"

#include "core/support/async.h"
#include "core/support/error_text.h"
#include "core/support/number_format.h"
#include "providers/app_scope.h"
#include "providers/billing_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "core/network/server_endpoints.h"
#include "views/billing/billing_orders_model.h"
#include "views/billing/tab_tagihan_dialogs.h"
#include "views/billing/tab_tagihan_figures.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/switch.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

using namespace billing_figures;

namespace {

// The label is what the chip shows and the number is what gets saved, so a new choice needs only
// an entry here: the chips are made by looping over this list.
const QList<QPair<QString, int>> &dayOptions()
{
    static const QList<QPair<QString, int>> list{{QStringLiteral("H-14"), 14},
                                                 {QStringLiteral("H-7 (Rekomendasi)"), 7},
                                                 {QStringLiteral("H-3"), 3},
                                                 {QStringLiteral("H-1"), 1}};
    return list;
}

// Shows or hides `widget` only on a change: showing one its page has not
// shown yet styles it, and all inside it, there and then.
void setShown(QWidget *widget, bool shown)
{
    // isHidden() alone can also be true for a widget nobody has shown or hidden yet. Such a widget
    // will appear with its page, so it counts as shown here until an explicit hide marks it.
    const bool hidden = widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
    // Equal values mean the state is the opposite of the wanted one: hidden = true with shown =
    // true calls setVisible(true), while hidden = false with shown = true leaves the widget alone.
    if (hidden == shown)
        widget->setVisible(shown);
}

// Shared by the badge on the subscription card and the one on the orders card, so both explain the
// built-in data in the same words.
QString sampleHint()
{
    return QStringLiteral("Data tagihan belum dapat dimuat dari server; yang tampil adalah contoh bawaan.");
}

} // namespace


// The four build functions must all run before the refresh() at the end, because it writes through
// the member pointers they fill and tests only the two that are made on demand.
TabTagihanView::TabTagihanView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_billing(scope.get<BillingProvider>())
{
    setObjectName(QStringLiteral("TabTagihanView"));
    QWidget *content = form_fields::scrollingPage(this, QStringLiteral("billingContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    // Every part is made inside the page: one moved in later is re-styled.
    column->addLayout(_buildHeader(content));
    column->addWidget(_buildNotificationCard(content));
    column->addWidget(_buildSummaryCards(content));
    column->addWidget(_buildOrdersCard(content));
    // Takes the spare height of a tall window, so the cards keep to the top instead of being
    // spread apart.
    column->addStretch(1);

    // With the page as receiver, Qt drops this connection when the page is destroyed, so a later
    // change in the provider cannot call into it.
    connect(&m_billing, &BillingProvider::changed, this, &TabTagihanView::refresh);
    // The signal only reports later changes, so the state the provider already holds is drawn once
    // by hand.
    refresh();
}

// Returns a bare layout for the page's column to adopt. Its labels and buttons are children of
// `parent` itself, so there is no header widget that could be hidden or styled as a whole.
QBoxLayout *TabTagihanView::_buildHeader(QWidget *parent)
{
    const auto &pal = theme::palette();
    // A row of the page's own layout: a container would only be one more widget to style.
    QWidget *header = parent;
    auto *row = new QHBoxLayout;
    // The gap the row had as the layout of its own widget, not the page's.
    row->setSpacing(parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    row->addLayout(texts, 1);
    texts->addWidget(labels::sized(QStringLiteral("Dashboard  ›  Sistem & User Akses  ›  Tagihan"), labels::Size::small, labels::Weight::regular, theme::Tone::secondary, header));
    auto *titleRow = new QHBoxLayout;
    texts->addLayout(titleRow);
    auto *icon = new QLabel(header);
    icon->setPixmap(icons::tintedPixmap(QStyle::SP_FileDialogDetailedView, pal.violet, 24));
    titleRow->addWidget(icon);
    titleRow->addWidget(labels::sized(QStringLiteral("Tagihan & Paket Berlangganan"), labels::Size::display, labels::Weight::bold,
                                      theme::Tone::none, header),
                        1);
    texts->addWidget(form_fields::helperLabel(QStringLiteral(
        "Informasi paket layanan aktif, kuota kapasitas siswa & guru, serta riwayat faktur pembayaran institusi."), header));

    // Gets no icon here: refresh() sets it, and clears it during a load so that the spinner has
    // the button to itself.
    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("billingRefreshButton"));
    m_refresh->setToolTip(QStringLiteral("Segarkan Data Tagihan"));
    // The button shows no text, so a screen reader needs the tooltip's words as its name.
    m_refresh->setAccessibleName(m_refresh->toolTip());
    m_refresh->setIconSize(QSize(20, 20));
    row->addWidget(m_refresh);
    // The click handler is no coroutine and cannot await _refresh(); detach() lets it return at
    // once while the load goes on.
    connect(m_refresh, &QToolButton::clicked, this, [this] { detach(_refresh(), "[TabTagihanView] refresh"); });

    m_upgrade = new QPushButton(icons::tinted(icons::standard(QStyle::SP_ArrowUp), Qt::white),
                                QStringLiteral("Upgrade / Perpanjang Paket"), header);
    m_upgrade->setObjectName(QStringLiteral("billingUpgradeButton"));
    theme::setRole(m_upgrade, theme::Role::violet);
    row->addWidget(m_upgrade);
    connect(m_upgrade, &QPushButton::clicked, this, &TabTagihanView::_showUpgradeDialog);
    return row;
}

// The switch and the day chips edit two halves of one setting, on/off and days before expiry. Each
// click sends its own new half together with the other half as the provider holds it, both through
// _updateAlert().
Card *TabTagihanView::_buildNotificationCard(QWidget *parent)
{
    m_notifyCard = new Card(QString(), parent);
    m_notifyCard->setObjectName(QStringLiteral("billingNotificationCard"));
    QWidget *card = m_notifyCard;
    auto *c = m_notifyCard->contentLayout();
    auto *top = new QHBoxLayout;
    c->addLayout(top);
    m_bell = new QLabel(card);
    top->addWidget(m_bell);
    auto *texts = new QVBoxLayout;
    top->addLayout(texts, 1);
    auto *titleRow = new QHBoxLayout;
    texts->addLayout(titleRow);
    titleRow->addWidget(labels::sized(QStringLiteral("Push Notification Alert Tagihan"), labels::Size::lead, labels::Weight::bold,
                                      theme::Tone::none, card));
    // Starts without text; the refresh() at the end of the constructor writes it and sets the
    // colour again.
    m_alertPill = new Pill(QString(), m_billing.pushAlertEnabled() ? theme::palette().violet : theme::palette().grey, card);
    m_alertPill->setObjectName(QStringLiteral("billingAlertStatusPill"));
    titleRow->addWidget(m_alertPill);
    titleRow->addStretch(1);
    texts->addWidget(form_fields::helperLabel(QStringLiteral(
        "Menampilkan peringatan jatuh tempo dan masa aktif berlangganan institusi langsung di perangkat ini."), card));
    m_switch = new Switch(QString(), card);
    m_switch->setObjectName(QStringLiteral("alertSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Push Notification Alert Tagihan"));
    m_switch->setCheckable(true);
    top->addWidget(m_switch);

    auto *chips = new QHBoxLayout;
    c->addLayout(chips);
    chips->addWidget(labels::plain(QStringLiteral("Kirim Peringatan Saat Sisa:"), card));
    for (const auto &[text, days] : dayOptions()) {
        auto *chip = new Chip(text, card);
        chip->setCheckable(true);
        chip->setColor(theme::palette().violet);
        // The day count travels with the chip as a property, because refresh() has only the chip
        // in hand when it looks for the one to check.
        chip->setProperty("days", days);
        chip->setObjectName(QStringLiteral("billingDayChip"));
        chips->addWidget(chip);
        m_chips << chip;
        // Uses the days of this chip and the provider's on/off value. The chip's own checked state
        // is not read, since refresh() sets it from the saved days.
        connect(chip, &Chip::clicked, this, [this, days] {
            detach(_updateAlert(days, m_billing.pushAlertEnabled()), "[TabTagihanView] alert days");
        });
    }
    chips->addStretch(1);
    m_test = new BusyButton(QStringLiteral("Uji Coba Notifikasi Sekarang"),
                            icons::tinted(icons::standard(QStyle::SP_MediaPlay), Qt::white), card);
    m_test->setObjectName(QStringLiteral("billingTestButton"));
    chips->addWidget(m_test);

    // The opposite case to the chips: the new on/off value goes out and the saved days are passed
    // along unchanged.
    connect(m_switch, &Switch::clicked, this, [this](bool on) {
        detach(_updateAlert(m_billing.alertDaysBefore(), on), "[TabTagihanView] alert switch");
    });
    connect(m_test, &QPushButton::clicked, this, [this] { detach(_testNotification(), "[TabTagihanView] test alert"); });
    return m_notifyCard;
}

// Puts the three cards side by side with equal stretch, so they share the width evenly. The row
// starts left to right and layoutSummary() turns it into a column when it gets narrow.
QWidget *TabTagihanView::_buildSummaryCards(QWidget *parent)
{
    // Must be set before the cards are made, because both card builders take m_summary as the
    // parent of their card.
    m_summary = new QWidget(parent);
    m_summary->setObjectName(QStringLiteral("billingSummaryRow"));
    m_summaryLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_summary);
    m_summaryLayout->setContentsMargins(0, 0, 0, 0);
    m_summaryLayout->setSpacing(14);
    m_summaryLayout->addWidget(_buildSubscriptionCard(), 1);
    m_summaryLayout->addWidget(_buildCapacityCard(QStringLiteral("KAPASITAS SISWA"), QStyle::SP_DirHomeIcon,
                                                  theme::Tone::violet, &m_studentsCount, &m_studentsAllowed, &m_studentsBar,
                                                  &m_studentsPercent),
                               1);
    m_summaryLayout->addWidget(_buildCapacityCard(QStringLiteral("KAPASITAS PENDIDIK & STAF"), QStyle::SP_DirIcon,
                                                  theme::Tone::success, &m_staffCount, &m_staffAllowed, &m_staffBar,
                                                  &m_staffPercent),
                               1);
    // The names are given here because the shared builder does not know which of the two cards it
    // is making, and the pointers hold no widget until it has run.
    m_studentsCount->setObjectName(QStringLiteral("billingStudentsCountLabel"));
    m_studentsAllowed->setObjectName(QStringLiteral("billingStudentsAllowedLabel"));
    m_studentsBar->setObjectName(QStringLiteral("billingStudentsBar"));
    m_studentsPercent->setObjectName(QStringLiteral("billingStudentsPercentLabel"));
    m_staffCount->setObjectName(QStringLiteral("billingStaffCountLabel"));
    m_staffAllowed->setObjectName(QStringLiteral("billingStaffAllowedLabel"));
    m_staffBar->setObjectName(QStringLiteral("billingStaffBar"));
    m_staffPercent->setObjectName(QStringLiteral("billingStaffPercentLabel"));
    // The row is a plain QWidget without a class of its own, so its resize events are picked up in
    // eventFilter().
    m_summary->installEventFilter(this);
    return m_summary;
}

// Makes the labels empty and keeps pointers to them; only the caption of the remaining days is
// fixed text. The package, expiry, days and pill are filled by refresh(), so no figure is worked
// out here.
QWidget *TabTagihanView::_buildSubscriptionCard()
{
    const auto &pal = theme::palette();
    auto *card = new QFrame(m_summary);
    card->setObjectName(QStringLiteral("subscriptionCard"));
    card->setMinimumHeight(170);
    theme::setRole(card, theme::Role::subscription);
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(18, 16, 18, 16);
    auto *pills = new QHBoxLayout;
    c->addLayout(pills);
    m_subscriptionPill = new Pill(QString(), Qt::white, card);
    m_subscriptionPill->setObjectName(QStringLiteral("billingSubscriptionPill"));
    pills->addWidget(m_subscriptionPill);
    m_sampleBadge = new Pill(BillingProvider::sampleDataLabel, pal.amber, card);
    m_sampleBadge->setObjectName(QStringLiteral("billingSampleBadge"));
    m_sampleBadge->setColors(pal.onAmberContainer, pal.amberContainer);
    m_sampleBadge->setToolTip(sampleHint());
    pills->addWidget(m_sampleBadge);
    pills->addStretch(1);
    m_package = labels::sized(QString(), labels::Size::displayLarge, labels::Weight::bold, theme::Tone::onPrimary, card);
    m_package->setObjectName(QStringLiteral("billingPackageLabel"));
    c->addWidget(m_package);
    m_expiry = labels::sized(QString(), labels::Size::body, labels::Weight::regular, theme::Tone::onPrimary, card);
    m_expiry->setObjectName(QStringLiteral("billingExpiryLabel"));
    c->addWidget(m_expiry);
    c->addStretch(1);
    auto *bottom = new QHBoxLayout;
    c->addLayout(bottom);
    bottom->addWidget(labels::sized(QStringLiteral("Sisa Masa Aktif:"), labels::Size::body, labels::Weight::regular, theme::Tone::onPrimary, card));
    bottom->addStretch(1);
    m_days = labels::sized(QString(), labels::Size::titleLarge, labels::Weight::bold, theme::Tone::onPrimary, card);
    m_days->setObjectName(QStringLiteral("billingDaysLabel"));
    bottom->addWidget(m_days);
    return card;
}

// One builder for both quotas. The four last arguments are addresses of member pointers, which it
// fills so that refresh() can later write to the right card; none may be null, as each is written
// without a test. The bar runs from 0 to 100 and thus takes a percentage as it stands.
QWidget *TabTagihanView::_buildCapacityCard(const QString &caption, QStyle::StandardPixmap icon, theme::Tone tone,
                                            QLabel **countLabel, QLabel **allowedLabel, QProgressBar **bar,
                                            QLabel **percentLabel)
{
    // Only the success tone has an accent of its own here; any other tone gets a violet icon.
    const QColor accent = tone == theme::Tone::success ? theme::palette().success : theme::palette().violet;
    auto *card = new Card(QString(), m_summary);
    card->setMinimumHeight(170);
    auto *c = card->contentLayout();
    auto *top = new QHBoxLayout;
    c->addLayout(top);
    top->addWidget(labels::sized(caption, labels::Size::small, labels::Weight::bold, theme::Tone::secondary, card), 1);
    auto *iconLabel = new QLabel(card);
    iconLabel->setPixmap(icons::tintedPixmap(icon, accent, 24));
    top->addWidget(iconLabel);
    // The used count large, the allowed one after it in the running size.
    auto *figures = new QHBoxLayout;
    figures->setSpacing(6);
    c->addLayout(figures);
    *countLabel = labels::sized(QString(), labels::Size::display, labels::Weight::bold, tone, card);
    // Both numbers sit on the bottom edge of the row, so the small allowed count does not float
    // halfway up the large used one.
    figures->addWidget(*countLabel, 0, Qt::AlignBottom);
    *allowedLabel = labels::sized(QString(), labels::Size::lead, labels::Weight::regular, theme::Tone::secondary, card);
    figures->addWidget(*allowedLabel, 0, Qt::AlignBottom);
    figures->addStretch(1);
    // Pushes the bar and its caption to the bottom of the card, whatever height the row gives it.
    c->addStretch(1);
    *bar = new QProgressBar(card);
    (*bar)->setRange(0, 100);
    (*bar)->setTextVisible(false);
    (*bar)->setFixedHeight(8);
    theme::setTone(*bar, tone);
    c->addWidget(*bar);
    *percentLabel = form_fields::helperLabel(QString(), card);
    c->addWidget(*percentLabel);
    return card;
}

// Makes the card with its table, and an invoice opens from a row. The table is meant to show its
// rows without scrolling vertically, so its height is not set here but in refreshOrders(), which
// knows the number of orders.
Card *TabTagihanView::_buildOrdersCard(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Riwayat Transaksi & Faktur Tagihan"), parent);
    m_ordersSample = new Pill(BillingProvider::sampleDataLabel, theme::palette().amber, card);
    m_ordersSample->setObjectName(QStringLiteral("billingOrdersSampleBadge"));
    m_ordersSample->setToolTip(sampleHint());
    card->addHeaderWidget(m_ordersSample);
    m_ordersCount = new Pill(QString(), theme::palette().violet, card);
    m_ordersCount->setObjectName(QStringLiteral("billingOrdersCountPill"));
    card->addHeaderWidget(m_ordersCount);
    // Kept because refreshOrders() may later have to add the note for an empty list to this card.
    m_ordersCard = card;

    // A view does not own its model, so the page is made the parent and deletes it.
    m_orders = new BillingOrdersModel(this);
    m_table = new QTableView(card);
    m_table->setObjectName(QStringLiteral("ordersTable"));
    m_table->setAccessibleName(QStringLiteral("Riwayat Transaksi & Faktur Tagihan"));
    // Put in place before the model is set and before the section settings further down, which
    // must act on this header and not on the table's default one.
    auto *header = new BillingOrdersHeader(m_table);
    m_table->setHorizontalHeader(header);
    // Sized before the rows exist, so no row is resized (a resize repaints
    // the whole table once more after its first frame).
    m_table->verticalHeader()->setDefaultSectionSize(48);
    // Filled before the table takes it: the table then lays its rows out once, not again on a reset.
    m_orders->setOrders(m_billing.orders());
    m_table->setModel(m_orders);
    // The view does not take ownership of a delegate either, hence the table as parent.
    auto *delegate = new BillingOrdersDelegate(m_table);
    m_table->setItemDelegate(delegate);
    // Without tracking, the mouse is reported only while a button is held, which is too late for
    // anything that reacts to hovering.
    m_table->setMouseTracking(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // One Tab stop: the arrows pick the row, Enter opens its invoice.
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Works together with refreshOrders(), which makes the table tall enough for its rows; with a
    // smaller fixed height, the last rows would be out of sight with no bar to reach them.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Spare width goes to the last column, so a wide window leaves no blank strip at the right.
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setColumnWidths({200, 200, 140, 140, 200, 220, 70});
    // Only the row number is passed on, and the order is looked up at the moment of opening, from
    // the list the model holds then.
    connect(delegate, &BillingOrdersDelegate::openRequested, this,
            [this](int row) { _showInvoiceDetail(m_orders->orderAt(row)); });
    delegate->rowActions()->attach(m_table);
    card->contentLayout()->addWidget(m_table);
    return card;
}

// Only looks on: the event is always passed to the base class, so the row still handles its own
// resize. By the time a resize event is sent the widget has its new size, so layoutSummary() can
// read width() directly.
bool TabTagihanView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_summary && event->type() == QEvent::Resize)
        layoutSummary();
    return QWidget::eventFilter(watched, event);
}

// Compares the row's own width, not the page's, with kRowWidth. The limit belongs to the row: at
// 900 the cards stand side by side, at 899 they are stacked.
void TabTagihanView::layoutSummary()
{
    const auto direction = m_summary->width() >= kRowWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changing the direction lays the row out anew and may resize it, which leads back here
    // through the event filter. The second call then finds the direction already right and stops.
    if (m_summaryLayout->direction() != direction)
        m_summaryLayout->setDirection(direction);
}

// Redraws the whole page from the provider, whatever part of it changed. It reads the provider and
// starts nothing there, so it can run on any change signal, any number of times, without causing
// another save or load.
void TabTagihanView::refresh()
{
    const auto &pal = theme::palette();
    const bool alertsOn = m_billing.pushAlertEnabled();
    const bool saving = m_billing.isSavingAlertSettings();

    // Header: spinner while loading.
    const bool loading = m_billing.isLoading();
    // A disabled button tells the user that a load is under way, whoever started it; _refresh()
    // makes the same test again for itself.
    m_refresh->setEnabled(!loading);
    m_refresh->setIcon(loading ? QIcon() : icons::tinted(icons::standard(QStyle::SP_BrowserReload), pal.violet));
    // Most visits never load: the ring is made on the first load.
    if (loading && !m_refreshSpinner)
        m_refreshSpinner = new BusyIndicator(16, 2.5, pal.violet, m_refresh);
    // Once made, the ring is kept and told to start as well as to stop. Before the first load
    // there is none, and nothing to stop.
    if (m_refreshSpinner)
        m_refreshSpinner->setRunningCentred(loading);

    // Notification card.
    m_notifyCard->setAccent(alertsOn ? theme::Tone::violet : theme::Tone::none);
    m_bell->setPixmap(icons::tintedPixmap(alertsOn ? QStyle::SP_MediaVolume : QStyle::SP_MediaVolumeMuted,
                                   alertsOn ? pal.violet : pal.grey, 28));
    m_alertPill->setText(alertsOn ? QStringLiteral("● Notifikasi Perangkat Aktif") : QStringLiteral("○ Nonaktif"));
    m_alertPill->setColors(alertsOn ? pal.violet : pal.grey);
    {
        // Setting the switch from code must not look like a user's action to its listeners. The
        // braces end the blocking right after setChecked(), before the other calls.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(alertsOn);
    }
    // Locked during a save only. With alerts off it has to stay usable, as it is the control on
    // this page that turns them on again.
    m_switch->setEnabled(!saving);
    for (Chip *chip : m_chips) {
        const QSignalBlocker block(chip);
        // Follows the saved days and not the last click: 7 checks only the H-7 chip, and a value
        // outside the list, such as 5, checks none.
        chip->setChecked(chip->property("days").toInt() == m_billing.alertDaysBefore());
        // Choosing a day has no use while alerts are off, and during a save a second choice could
        // overtake the first.
        chip->setEnabled(alertsOn && !saving);
    }
    // Busy and allowed are separate states: the first follows a running test, the second the alert
    // setting. _testNotification() checks both again.
    m_test->setBusy(m_billing.isTestingNotification());
    m_test->setAllowed(alertsOn);

    // Summary cards.
    const Figures f = billing_figures::of(m_billing.subscription());
    // Without a subscription the figures are only fallbacks, so they are marked as sample data
    // even when the provider does not say so.
    const bool sample = m_billing.isSampleData() || !m_billing.subscription();
    m_subscriptionPill->setText(f.expired ? QStringLiteral("LANGGANAN KEDALUWARSA") : QStringLiteral("LANGGANAN AKTIF"));
    // darker(130) divides the brightness of the violet by 1.3, which sets the pill off from the
    // plain violet used elsewhere on the page.
    m_subscriptionPill->setColors(Qt::white, f.expired ? pal.error : pal.violet.darker(130));
    setShown(m_sampleBadge, sample);
    m_package->setText(f.packageName);
    m_expiry->setText(QStringLiteral("Kedaluwarsa: ") + f.expiry);
    m_days->setText(daysText(f));
    m_studentsCount->setText(number_format::count(f.studentsUsed));
    m_studentsAllowed->setText(QStringLiteral("/ ") + number_format::count(f.studentsAllowed));
    // QProgressBar ignores a value outside its range and would keep the old one, so the percentage
    // has to be clamped beforehand: 120 used of 100 allowed must arrive as 100, not 120.
    m_studentsBar->setValue(f.studentPercent);
    m_studentsPercent->setText(QString::number(f.studentPercent) + QStringLiteral("% kuota siswa terpakai"));
    m_staffCount->setText(number_format::count(f.staffUsed));
    m_staffAllowed->setText(QStringLiteral("/ ") + number_format::count(f.staffAllowed));
    m_staffBar->setValue(f.staffPercent);
    m_staffPercent->setText(QString::number(f.staffPercent) + QStringLiteral("% kuota staf terpakai"));

    // Narrower than the test for the subscription's badge: a missing subscription alone says
    // nothing about where the orders come from.
    setShown(m_ordersSample, m_billing.isSampleData());
    refreshOrders();
}

// Last step of refresh(). The count pill, the note, the table's visibility and its height all
// follow from the same list, so they cannot disagree about the number of orders.
void TabTagihanView::refreshOrders()
{
    const QList<BillingOrderModel> &orders = m_billing.orders();
    m_ordersCount->setText(QString::number(orders.size()) + QStringLiteral(" Transaksi"));
    // The note is made the first time there is nothing to list.
    if (orders.isEmpty() && !m_emptyOrders) {
        m_emptyOrders = form_fields::helperLabel(
            QStringLiteral("Belum ada riwayat transaksi atau faktur tagihan untuk sekolah ini."), m_ordersCard);
        m_emptyOrders->setObjectName(QStringLiteral("billingEmptyOrdersLabel"));
        m_emptyOrders->setAlignment(Qt::AlignCenter);
        // Position 0 puts the note above the table in the card, where the rows would otherwise
        // begin.
        m_ordersCard->contentLayout()->insertWidget(0, m_emptyOrders);
    }
    if (m_emptyOrders)
        m_emptyOrders->setVisible(orders.isEmpty());
    setShown(m_table, !orders.isEmpty());
    // On the first run, from the constructor, the model was already filled while the table was
    // being built; from then on this call brings in the new list.
    m_orders->setOrders(orders);
    // The table grows with its rows; the page scrolls, not the table.
    const int height = m_table->horizontalHeader()->sizeHint().height()
                       + m_table->verticalHeader()->defaultSectionSize() * int(orders.size())
                       + m_table->horizontalScrollBar()->sizeHint().height() + 4;
    // Header, rows, horizontal bar and 4 pixels to spare. Five orders at 48 pixels make 240 for
    // the rows. The bar's height is included even when it is not showing, so it covers no row when
    // it appears.
    m_table->setFixedHeight(height);
}

// Reloads the billing data and tells the user how it went. The figures themselves are not handled
// here; they reach the widgets through the provider's change signal.
QCoro::Task<> TabTagihanView::_refresh()
{
    // The provider may already be loading for another reason, and a second load would gain
    // nothing.
    if (m_billing.isLoading())
        co_return;
    QPointer<TabTagihanView> self(this);
    BillingProvider &billing = m_billing;
    Outcome result;
    // An exception is turned into a failed Outcome, so that everything below has just one kind of
    // failure to report.
    try {
        result = co_await billing.loadBilling();
    } catch (const std::exception &e) {
        result = Outcome::failure(errorText(e));
    }
    // The page may have been closed while the load ran. From the co_await to this test only locals
    // may be used; a member or `this` would belong to a destroyed widget.
    if (!self)
        co_return;
    // A refresh overtaken by a newer one reports nothing; the newer one does.
    if (result.success && result.message.isEmpty())
        co_return;
    if (result.success) {
        // The provider's own message is not shown on success. It only served to tell a finished
        // load from an overtaken one.
        showResultSnackbar(this, QStringLiteral("Data tagihan dan langganan berhasil disegarkan."), true, 2000);
        co_return;
    }
    QString message = result.message;
    // Adds a lead-in unless the message has one: "Timeout" becomes "Gagal menyegarkan data
    // tagihan. Timeout", while a text starting with "Gagal" stays as it is.
    if (!message.startsWith(QLatin1String("Gagal")))
        message = QStringLiteral("Gagal menyegarkan data tagihan. ") + message;
    // With an empty message only the lead-in is left, and trimmed() takes off its trailing space.
    showResultSnackbar(this, message.trimmed(), false);
}

// Saves both halves of the alert setting in one call, so the caller must also pass the half that
// did not change. Success is silent; only a failure gets a snackbar.
QCoro::Task<> TabTagihanView::_updateAlert(int days, bool enabled)
{
    QPointer<TabTagihanView> self(this);
    BillingProvider &billing = m_billing;
    // Starts as false, so an exception and a refused save end in the same message; the reason for
    // an exception goes to the log only.
    bool ok = false;
    try {
        ok = (co_await billing.updateAlertSettings(days, enabled)).success;
    } catch (const std::exception &e) {
        qWarning() << "[TabTagihanView] Saving the alert settings failed:" << e.what();
    }
    if (!self)
        co_return;
    if (!ok)
        showResultSnackbar(this, QStringLiteral("Gagal menyimpan pengaturan notifikasi tagihan."), false);
}

// Sends a test alert through the provider. The message in the outcome has two meanings: the error
// text after a failure, and the target of the notification after a success.
QCoro::Task<> TabTagihanView::_testNotification()
{
    // The same two conditions that refresh() shows on the button, tested again here so that no
    // second test starts beside a running one.
    if (m_billing.isTestingNotification() || !m_billing.pushAlertEnabled())
        co_return;
    QPointer<TabTagihanView> self(this);
    BillingProvider &billing = m_billing;
    Outcome sent;
    try {
        sent = co_await billing.testPushNotification();
    } catch (const std::exception &e) {
        qWarning() << "[TabTagihanView] Test notification failed:" << e.what();
        sent = Outcome::failure(QStringLiteral("Gagal mengirim notifikasi uji coba."));
    }
    if (!self)
        co_return;
    if (!sent) {
        showResultSnackbar(this, sent.message, false);
        co_return;
    }
    Snackbar s;
    // The target is put into the sentence: a message of "X" ends it with "terkirim ke X!".
    s.text = QStringLiteral("Push Notification Alert Tagihan & Suara Bell terkirim ke ") + sent.message + QStringLiteral("!");
    s.kind = SnackbarKind::Violet;
    s.durationMs = 3000;
    s.icon = icons::tinted(icons::standard(QStyle::SP_MediaVolume), Qt::white);
    showSnackbar(this, s);
}

// Keeps at most one invoice in m_invoice: opening another order replaces the one on show.
void TabTagihanView::_showInvoiceDetail(const BillingOrderModel &order)
{
    // m_invoice is a QPointer and turns null once its dialog is deleted, so a dialog the user has
    // already closed and that is gone is not closed again.
    if (m_invoice)
        m_invoice->close();
    auto *dialog = new InvoiceDialog(order, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_invoice = dialog;
    // open() returns at once, unlike exec(), so the dialog must live on the heap and delete itself
    // on closing.
    dialog->open();
}

// Unlike an invoice, an open upgrade dialog is left as it is, since a new one would show nothing
// different for the same click.
void TabTagihanView::_showUpgradeDialog()
{
    if (m_upgradeDialog)
        return;
    auto *dialog = new UpgradeDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_upgradeDialog = dialog;
    // Runs only when the dialog is accepted, not when it is dismissed. No payment is made here;
    // the snackbar just tells the user where to go for it.
    connect(dialog, &QDialog::accepted, this, [this] {
        showSnackbar(this,
                     QStringLiteral("Silakan hubungi administrator sistem atau akses portal ") + server_endpoints::webPortal()
                         + QStringLiteral(" untuk pembayaran."),
                     SnackbarKind::Violet);
    });
    dialog->open();
}

} // namespace velto
