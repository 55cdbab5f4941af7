/*
 * Shows which server is in use, whether it answers and which letters still wait to be sent, and
 * starts the actions on them: switching, signing in again, synchronising and reserving numbers.
 * The coroutines change members and then call refresh(), which carries these and the providers'
 * state over to the widgets; the rows of pending letters are rebuilt apart, by
 * refreshPendingList(). m_serverUrl ties the parts together: the mode follows from it, and a
 * ping's answer counts only while its address still equals it. After a wait, a QPointer to the
 * page is tested before members are touched.
 */
#include "views/sync/tab_sinkronisasi_view.h"

#include "core/network/api_client.h"
#include "core/network/server_reach.h"
#include "core/security/credential_vault.h"
#include "core/support/async.h"
#include "core/support/error_text.h"
#include "core/support/json_read.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/letter_provider.h"
#include "providers/settings_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "core/network/server_endpoints.h"
#include "views/layout/sync_result.h"
#include "views/sync/tab_sinkronisasi_relogin_dialog.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {
// The spacing these parts had as boxes of their own; nested in the page's
// column they would take its wider one.
constexpr int kInnerSpacing = 6;
} // namespace

// The builders run before the signals are connected and before the first refresh(), which uses
// their widgets without a test for null. m_serverUrl begins as the cloud address and stands in
// until the stored one is known; while m_isLoadingUrl is set, refresh() shows a loading text in
// its place.
TabSinkronisasiView::TabSinkronisasiView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_app(scope.get<AppProvider>()), m_letters(scope.get<LetterProvider>()),
      m_serverUrl(server_endpoints::cloud())
{
    setObjectName(QStringLiteral("TabSinkronisasiView"));
    QWidget *content = form_fields::scrollingPage(this, QStringLiteral("syncContent"));
    // Opaque with its plain colour, the page spares the scroll area's
    // viewport filling the same pixels under it on every paint.
    content->setAttribute(Qt::WA_StyledBackground, false);
    content->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    // Every part is made inside the page: one moved in later is re-styled.
    column->addWidget(labels::sized(QStringLiteral("Pusat Sinkronisasi Offline - Online (Sync Center)"), labels::Size::display,
                                    labels::Weight::bold, theme::Tone::none, content));
    column->addWidget(form_fields::helperLabel(
        QStringLiteral("Sinkronisasi dua arah otomatis menghubungkan database lokal SQLite dengan server MySQL cloud ")
            + server_endpoints::webAppName(),
        content));
    column->addWidget(_buildServerCard(content));
    column->addWidget(_buildStatusCards(content));
    // The lower parts are layouts in the page, not boxes of their own: a
    // container is one more widget to style and lay out on every visit.
    column->addLayout(_buildActions(content));
    column->addLayout(_buildPendingList(content));
    column->addStretch(1);

    connect(&m_app, &AppProvider::changed, this, &TabSinkronisasiView::refresh);
    // The list is made again only when the letters change.
    connect(&m_letters, &LetterProvider::changed, this, [this] {
        refresh();
        refreshPendingList();
    });
    // One truth about the server: a request that found it gone (or back)
    // after the ping makes the ping's text stale, so it is asked again.
    connect(&ServerReach::instance(), &ServerReach::changed, this, [this] {
        // Asks again only if an answer is on screen, no ping is out, the address is known and the
        // last sight differs from what the ping saw. For example, the ping reached the server and
        // a later request did not: the old text goes and a new ping starts.
        if (m_pingText && !m_isPinging && !m_isLoadingUrl
            && int(ServerReach::instance().last()) != m_pingReach) {
            m_pingText.reset();
            refresh();
            detach(_checkPing(m_serverUrl), "[TabSinkronisasiView] ping");
        }
    });
    // The settings holder keeps the stored address until the vault is
    // written again: then the page opens on it, styled for it before its
    // first polish, and only the ping is left to ask.
    if (scope.isCreated<SettingsProvider>() && scope.get<SettingsProvider>().holdsStoredValues()) {
        m_serverUrl = scope.get<SettingsProvider>().serverBaseUrl();
        m_isLoadingUrl = false;
    }
    // The ping label is hidden until the answer; toned for the answer the
    // server last gave, a like answer shows it without a re-polish.
    theme::setTone(m_pingLabel, ServerReach::instance().last() == ServerReach::Seen::unreachable ? theme::Tone::error
                                                                                               : theme::Tone::success);
    refresh();
    refreshPendingList();
    // A ping needs the final address. If that is still to be read, _loadCurrentServer() starts the
    // ping after it.
    if (!m_isLoadingUrl)
        detach(_checkPing(m_serverUrl), "[TabSinkronisasiView] ping");
    else // read once the screen is in place, so it starts from "Memuat URL server..."
        QTimer::singleShot(0, this, [this] { detach(_loadCurrentServer(), "[TabSinkronisasiView] loadCurrentServer"); });
}

// Makes the widgets of the card but leaves address, badge text, icons and selection to refresh(),
// so they are blank until it has run.
QWidget *TabSinkronisasiView::_buildServerCard(QWidget *parent)
{
    auto *card = new Card(QString(), parent);
    // The address on one line, the three server buttons under it: side by
    // side they are wider than the page of the smallest window.
    auto *row = new QHBoxLayout;
    card->contentLayout()->addLayout(row);
    m_modeIcon = new QLabel(card);
    row->addWidget(m_modeIcon);
    auto *texts = new QVBoxLayout;
    row->addLayout(texts, 1);
    auto *line = new QHBoxLayout;
    texts->addLayout(line);
    line->addWidget(labels::plain(QStringLiteral("Target Server API Aktif:"), card));
    m_modeBadge = labels::plain(QString(), card);
    m_modeBadge->setObjectName(QStringLiteral("syncModeBadge"));
    line->addWidget(m_modeBadge);
    m_pingLabel = labels::plain(QString(), card);
    m_pingLabel->setObjectName(QStringLiteral("syncPingLabel"));
    // Always bold when shown: marked before its first polish, so an answer
    // re-styles it once (its tone), not twice.
    theme::setStrong(m_pingLabel);
    line->addWidget(m_pingLabel);
    line->addStretch(1);
    m_address = labels::sized(QString(), labels::Size::lead, labels::Weight::bold, theme::Tone::none, card);
    m_address->setObjectName(QStringLiteral("syncAddressLabel"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_address);
    m_cloud = new QPushButton(icons::standard(QStyle::SP_DriveNetIcon), QStringLiteral("Ke Cloud Online (velto)"), card);
    m_cloud->setObjectName(QStringLiteral("syncCloudButton"));
    m_local = new QPushButton(icons::standard(QStyle::SP_ComputerIcon),
                              QStringLiteral("Ke Offline Lokal (") + server_endpoints::localHost() + QStringLiteral(")"), card);
    m_local->setObjectName(QStringLiteral("syncLocalButton"));
    m_reloginServer = new QPushButton(icons::standard(QStyle::SP_DialogYesButton), QStringLiteral("Login Ulang Server"), card);
    m_reloginServer->setObjectName(QStringLiteral("syncReloginServerButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_cloud);
    buttons->addWidget(m_local);
    buttons->addWidget(m_reloginServer);
    buttons->addStretch(1);
    card->contentLayout()->addLayout(buttons);
    connect(m_cloud, &QPushButton::clicked, this,
            [this] { detach(_switchServer(server_endpoints::cloud()), "[TabSinkronisasiView] switch"); });
    connect(m_local, &QPushButton::clicked, this,
            [this] { detach(_switchServer(server_endpoints::local()), "[TabSinkronisasiView] switch"); });
    // m_serverUrl is read at the click, not when the button is made, so the dialog opens for the
    // address held at that time.
    connect(m_reloginServer, &QPushButton::clicked, this,
            [this] { detach(_showReloginDialog(m_serverUrl), "[TabSinkronisasiView] relogin"); });
    return card;
}

// Both cards have stretch 1 and share the width equally. The labels whose content changes are kept
// as members for refresh(); the headings are fixed and are not.
QWidget *TabSinkronisasiView::_buildStatusCards(QWidget *parent)
{
    // A box of its own: it clips the cards' shadows as the page always had them.
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto *connectivity = new Card(QString(), box);
    row->addWidget(connectivity, 1);
    auto *cl = new QHBoxLayout;
    connectivity->contentLayout()->addLayout(cl);
    m_connectivityIcon = new QLabel(connectivity);
    cl->addWidget(m_connectivityIcon);
    auto *ct = new QVBoxLayout;
    cl->addLayout(ct, 1);
    ct->addWidget(labels::sized(QStringLiteral("Konektivitas Cloud"), labels::Size::cardHeading, labels::Weight::bold,
                                theme::Tone::none, connectivity));
    m_connectivity = labels::plain(QString(), connectivity);
    m_connectivity->setObjectName(QStringLiteral("syncConnectivityLabel"));
    ct->addWidget(m_connectivity);
    m_lastSync = form_fields::helperLabel(QString(), connectivity);
    m_lastSync->setObjectName(QStringLiteral("syncLastSyncLabel"));
    ct->addWidget(m_lastSync);

    auto *pending = new Card(QString(), box);
    row->addWidget(pending, 1);
    auto *pl = new QHBoxLayout;
    pending->contentLayout()->addLayout(pl);
    m_pendingIcon = new QLabel(pending);
    pl->addWidget(m_pendingIcon);
    auto *pt = new QVBoxLayout;
    pl->addLayout(pt, 1);
    pt->addWidget(labels::sized(QStringLiteral("Antrean Data Pending"), labels::Size::cardHeading, labels::Weight::bold,
                                theme::Tone::none, pending));
    m_pendingCount = labels::plain(QString(), pending);
    m_pendingCount->setObjectName(QStringLiteral("syncPendingCountLabel"));
    pt->addWidget(m_pendingCount);
    pt->addWidget(form_fields::helperLabel(QStringLiteral("Otomatis terkirim saat logout atau klik tombol di bawah"), pending));
    return box;
}

// The buttons become children of `parent` at once, but the layout returned has no parent yet. The
// caller must add it to that widget's layout, because refresh() later asks m_actions for its
// parent widget when it makes the note.
QLayout *TabSinkronisasiView::_buildActions(QWidget *parent)
{
    const auto &pal = theme::palette();
    QWidget *box = parent;
    auto *column = new QVBoxLayout;
    column->setSpacing(kInnerSpacing);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    column->addLayout(row);
    m_sync = new BusyButton(QStringLiteral("Jalankan Sinkronisasi Sekarang"),
                            icons::tinted(icons::standard(QStyle::SP_BrowserReload), Qt::white), box);
    m_sync->setObjectName(QStringLiteral("syncSyncButton"));
    m_sync->setBusyText(QStringLiteral("Sedang Menyinkronkan..."));
    theme::setRole(m_sync, theme::Role::primary);
    m_sync->setRingColor(Qt::white);
    m_relogin = new QPushButton(icons::tinted(icons::standard(QStyle::SP_DialogYesButton), pal.primary),
                                QStringLiteral("Perbarui Sesi / Login Ulang"), box);
    m_relogin->setObjectName(QStringLiteral("syncReloginButton"));
    m_reserve = new BusyButton(QStringLiteral("Cadangkan Blok Nomor Offline (+25)"),
                               icons::tinted(icons::standard(QStyle::SP_FileDialogListView), pal.primary), box);
    m_reserve->setObjectName(QStringLiteral("syncReserveButton"));
    m_reserve->setBusyText(QStringLiteral("Mencadangkan..."));
    // The list needs one element type, and two of the three are BusyButton pointers, hence the
    // casts.
    for (QPushButton *b : {static_cast<QPushButton *>(m_sync), m_relogin, static_cast<QPushButton *>(m_reserve)}) {
        b->setMinimumHeight(38);
        row->addWidget(b, 1);
    }
    // The lease's note under the buttons is made with the first lease.
    m_actions = column;
    connect(m_sync, &QPushButton::clicked, this, [this] { detach(_runSync(), "[TabSinkronisasiView] sync"); });
    connect(m_relogin, &QPushButton::clicked, this,
            [this] { detach(_showReloginDialog(m_serverUrl), "[TabSinkronisasiView] relogin"); });
    connect(m_reserve, &QPushButton::clicked, this, [this] { detach(_reserveNumbers(), "[TabSinkronisasiView] lease"); });
    return column;
}

// The label for an empty list goes in first and keeps index 0 of m_listLayout.
// refreshPendingList() relies on this: it removes whatever stands from index 1 on and merely shows
// or hides the label.
QLayout *TabSinkronisasiView::_buildPendingList(QWidget *parent)
{
    QWidget *box = parent;
    auto *column = new QVBoxLayout;
    column->setSpacing(kInnerSpacing);
    column->addWidget(labels::sized(QStringLiteral("Daftar Surat yang Dibuat Saat Offline (Menunggu Sinkronisasi ke Cloud)"),
                                    labels::Size::cardHeading, labels::Weight::bold, theme::Tone::none, box));
    m_listFrame = new QFrame(box);
    m_listFrame->setObjectName(QStringLiteral("pendingList"));
    theme::setRole(m_listFrame, theme::Role::card);
    m_listLayout = new QVBoxLayout(m_listFrame);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Made apart and then moved into its frame: made in place, the sheet's
    // polish drops the margins given here.
    m_allSynced = form_fields::helperLabel(
        QStringLiteral("Semua data surat di komputer lokal ini telah tersinkronkan 100% ke server cloud."));
    m_allSynced->setObjectName(QStringLiteral("syncAllSyncedLabel"));
    m_allSynced->setAlignment(Qt::AlignCenter);
    m_allSynced->setContentsMargins(16, 28, 16, 28);
    m_listLayout->addWidget(m_allSynced);
    column->addWidget(m_listFrame);
    return column;
}

// Worked out from the address at each call instead of being stored, so the mode cannot fall out of
// step with m_serverUrl.
bool TabSinkronisasiView::isCloudMode() const
{
    return server_endpoints::isCloud(m_serverUrl);
}

// Writes the present state to the widgets and may be called as often as needed once they are
// built. It leaves the pending rows alone, so a change in AppProvider does not rebuild them.
void TabSinkronisasiView::refresh()
{
    const auto &pal = theme::palette();
    const bool cloud = isCloudMode();
    // A picture set again lays out and paints its label (or button) again,
    // even the same one: they follow only what they show.
    if (m_shownCloud != cloud) {
        m_shownCloud = cloud;
        m_modeIcon->setPixmap(icons::tintedPixmap(cloud ? QStyle::SP_DriveNetIcon : QStyle::SP_ComputerIcon,
                                                  cloud ? pal.primary : pal.grey, 36));
        m_cloud->setIcon(icons::tinted(icons::standard(QStyle::SP_DriveNetIcon), cloud ? Qt::white : pal.primary));
        m_local->setIcon(
            icons::tinted(icons::standard(QStyle::SP_ComputerIcon), !cloud ? QColor(Qt::white) : pal.onSurfaceVariant));
    }
    m_modeBadge->setText(cloud ? QStringLiteral("ONLINE CLOUD") : QStringLiteral("OFFLINE LOKAL"));
    theme::setRole(m_modeBadge, theme::Role::badge);
    theme::setTone(m_modeBadge, cloud ? theme::Tone::primary : theme::Tone::secondary);
    if (m_pingText) {
        m_pingLabel->setText(QStringLiteral("• ") + *m_pingText);
        // The tone is read from the words that _checkPing() wrote: "Aktif (12 ms)" contains
        // "Aktif" and turns to success, "Tidak Terjangkau" does not and turns to error. Whoever
        // rewords those texts has to keep this test in step.
        theme::setTone(m_pingLabel, m_pingText->contains(QLatin1String("Aktif")) ? theme::Tone::success
                                                                                  : theme::Tone::error);
        m_pingLabel->show();
    } else {
        m_pingLabel->hide();
    }
    m_address->setText(m_isLoadingUrl ? QStringLiteral("Memuat URL server...") : m_serverUrl);
    for (QPushButton *b : {m_cloud, m_local, m_reloginServer})
        theme::setRole(b, theme::Role::segment);
    theme::setTone(m_cloud, theme::Tone::primary);
    theme::setTone(m_local, theme::Tone::secondary);
    theme::setSelected(m_cloud, cloud);
    theme::setSelected(m_local, !cloud);
    // Locked while a switch runs, because the address that a second switch or a new sign-in would
    // start from is about to change.
    for (QPushButton *b : {m_cloud, m_local, m_reloginServer})
        b->setEnabled(!m_isSwitching);

    const bool online = m_app.isOnline();
    // As with the mode icon, the picture is made again only when the state it stands for has
    // turned.
    if (m_shownOnline != online) {
        m_shownOnline = online;
        m_connectivityIcon->setPixmap(icons::tintedPixmap(online ? QStyle::SP_DriveNetIcon : QStyle::SP_MessageBoxWarning,
                                                          online ? pal.success : pal.amber, 32));
    }
    m_connectivity->setText(online ? QStringLiteral("Online (Terhubung ke API)")
                                   : QStringLiteral("Offline Mode (Local SQLite Active)"));
    theme::setTone(m_connectivity, online ? theme::Tone::success : theme::Tone::amber);
    theme::setStrong(m_connectivity);
    m_lastSync->setText(QStringLiteral("Sinkronisasi Terakhir: ")
                        + m_app.lastSyncedAtText().value_or(QStringLiteral("Belum pernah sinkron")));

    const int pending = m_app.pendingCount();
    // What counts for the icon is some or none, not the number: going from 3 to 2 leaves it as it
    // is, going from 1 to 0 draws it again in the primary colour.
    if (m_shownPendingAlert != (pending > 0)) {
        m_shownPendingAlert = pending > 0;
        m_pendingIcon->setPixmap(icons::tintedPixmap(QStyle::SP_ArrowUp, pending > 0 ? pal.error : pal.primary, 32));
    }
    m_pendingCount->setText(QString::number(pending) + QStringLiteral(" Surat Menunggu Kirim"));
    theme::setTone(m_pendingCount, pending > 0 ? theme::Tone::error : theme::Tone::none);
    theme::setStrong(m_pendingCount);

    // Taken from the provider and not from a flag of this page, so a synchronisation begun
    // elsewhere makes the button busy at the next refresh() too.
    m_sync->setBusy(m_app.isSyncing());
    m_reserve->setBusy(m_isReserving);
    // Stays unset until a first reservation has ended. After that the note remains in view, also
    // during a further attempt, until the next outcome replaces its text.
    if (m_reserveMessage) {
        if (!m_reserveLabel) {
            // Made when first shown: hidden from the start it would still be
            // styled on every visit, and again when its role came.
            m_reserveLabel = labels::plain(QString(), m_actions->parentWidget());
            m_reserveLabel->setObjectName(QStringLiteral("syncReserveLabel"));
            m_reserveLabel->setWordWrap(true);
            m_actions->addWidget(m_reserveLabel);
        }
        m_reserveLabel->setText(*m_reserveMessage);
        theme::setRole(m_reserveLabel, theme::Role::notice);
        theme::setTone(m_reserveLabel, m_reserveOk ? theme::Tone::success : theme::Tone::error);
        m_reserveLabel->show();
    }
}

// Picks the letters marked "pending" from those the provider holds and makes one row for each. The
// count on the status card does not come from here but from AppProvider::pendingCount().
void TabSinkronisasiView::refreshPendingList()
{
    QList<const LetterModel *> pending;
    for (const LetterModel &letter : m_letters.letters()) {
        if (letter.syncStatus == QLatin1String("pending")) {
            // Pointers spare a copy of each letter. They are used within this method alone, which
            // does not wait, and the rows take their texts from them here.
            pending << &letter;
        }
    }
    // Rebuild the entries (not the frame): the list is small, at most one page.
    while (m_listLayout->count() > 1) {
        // Index 1 each time, since the later items move down after a removal: with the label and
        // three rows the count goes 4, 3, 2, 1 and the loop ends with the label left.
        QLayoutItem *item = m_listLayout->takeAt(1);
        if (QWidget *old = item->widget()) {
            // deleteLater() acts once control is back in the event loop. Hidden now, the old row
            // does not show among the new ones until then.
            old->hide();
            old->deleteLater();
        }
        // takeAt() gives up the layout item without deleting it, and deleting the item does not
        // delete its widget, so the two are freed separately.
        delete item;
    }
    m_allSynced->setVisible(pending.isEmpty());
    const auto &pal = theme::palette();
    for (int i = 0; i < pending.size(); ++i) {
        const LetterModel &letter = *pending.at(i);
        auto *entry = new QWidget(m_listFrame);
        entry->setObjectName(QStringLiteral("pendingEntry"));
        if (i > 0)
            theme::setRole(entry, theme::Role::listRow);
        entry->setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(14, 10, 14, 10);
        auto *icon = new QLabel(entry);
        icon->setPixmap(icons::tintedPixmap(QStyle::SP_BrowserReload, pal.amber, 22));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        row->addLayout(texts, 1);
        QLabel *subject = labels::sized(letter.subject, labels::Size::body, labels::Weight::bold, theme::Tone::none, entry);
        subject->setObjectName(QStringLiteral("pendingSubject"));
        subject->setWordWrap(true); // a long subject must not widen the page
        texts->addWidget(subject);
        // A letter without a number or a recipient shows "-" in that place, so the line keeps its
        // three parts.
        texts->addWidget(form_fields::helperLabel(
            QStringLiteral("Nomor: ") + letter.referenceNumber.value_or(QStringLiteral("-")) + QStringLiteral(" • Tanggal: ")
                + letter.date + QStringLiteral(" • Penerima: ") + letter.recipient.value_or(QStringLiteral("-")),
            entry));
        auto *chip = new Pill(QStringLiteral("Pending Push"), pal.amber, entry);
        row->addWidget(chip);
        m_listLayout->addWidget(entry);
    }
}

// Reads the address from the vault, shows it and then pings it. It serves the first load when the
// settings holder had no stored values, and runs again after a new sign-in.
QCoro::Task<> TabSinkronisasiView::_loadCurrentServer()
{
    QPointer<TabSinkronisasiView> self(this);
    const QString address = co_await CredentialVault::instance().getServerBaseUrl();
    if (!self)
        co_return;
    // Set before the ping starts, because _checkPing() drops an answer whose address differs from
    // m_serverUrl.
    m_serverUrl = address;
    m_isLoadingUrl = false;
    refresh();
    detach(_checkPing(address), "[TabSinkronisasiView] ping");
}

// The address is a value held in the coroutine's frame, so after the wait it is still the one that
// was asked, whatever m_serverUrl has become.
QCoro::Task<> TabSinkronisasiView::_checkPing(QString address)
{
    QPointer<TabSinkronisasiView> self(this);
    m_isPinging = true;
    const PingOutcome answer = co_await ApiClient::instance().testConnection(address);
    if (!self)
        co_return;
    // Cleared before the test for a stale answer, so a dropped answer does not leave the flag set
    // and block the repeat in the ServerReach handler. Such a drop happens when the user goes from
    // cloud to local while the ping to the cloud is out.
    m_isPinging = false;
    // An answer for an address no longer shown is stale.
    if (address != m_serverUrl)
        co_return;
    // The ping is a sight of the configured server like any request: the
    // status bar and the connection card then say what the ping says.
    const ServerReach::Seen seen = answer.success ? ServerReach::Seen::reached : ServerReach::Seen::unreachable;
    // Stored before the report: report() can set off the handler in the constructor, and that
    // compares m_pingReach with the last sight. With the older value still in place, this ping's
    // own report could start another ping.
    m_pingReach = int(seen);
    ServerReach::instance().report(answer.success);
    if (answer.success)
        m_pingText = QStringLiteral("Aktif (") + QString::number(answer.latencyMs)
                     + QStringLiteral(" ms)");
    else
        m_pingText = QStringLiteral("Tidak Terjangkau");
    refresh();
}

// Tries the switch and then shows the address the vault holds, not the one asked for, so that the
// page follows what the attempt left stored. The outcome is announced last, when the widgets
// already show the new state.
QCoro::Task<> TabSinkronisasiView::_switchServer(QString address)
{
    // Disabled buttons keep a second click out as well, but the flag covers calls that come by
    // another way.
    if (m_isSwitching)
        co_return;
    QPointer<TabSinkronisasiView> self(this);
    AppProvider &app = m_app;
    m_isSwitching = true;
    refresh();
    SignInOutcome answer;
    try {
        answer = co_await app.switchServerAndAuthenticate(address);
    } catch (const std::exception &e) {
        // The error goes to the log and `answer` keeps its default value. The method goes on,
        // since the flag must be cleared and the address read in this case too.
        qWarning() << "[TabSinkronisasiView] Switching the server failed:" << e.what();
    }
    const QString current = co_await CredentialVault::instance().getServerBaseUrl();
    if (!self)
        co_return;
    m_serverUrl = current;
    m_isLoadingUrl = false;
    m_isSwitching = false;
    // The old answer belonged to the former address. Without a text the label is hidden until the
    // new ping ends, and the ServerReach handler starts no ping of its own.
    m_pingText.reset();
    refresh();
    detach(_checkPing(current), "[TabSinkronisasiView] ping");
    if (answer.success) {
        const QString text = QStringLiteral("Berhasil terhubung ke server ") + current + QStringLiteral(" (")
            + answer.modeName() + QStringLiteral(").");
        // Signed in offline, the new server was not reached: orange, as
        // everything that waits for the server.
        if (answer.mode == SignInMode::offline)
            showSnackbar(this, text, SnackbarKind::Warning);
        else
            showResultSnackbar(this, text, true);
    } else if (answer.needsPassword) {
        // A missing password is not announced as a failure; the dialog opens for the address now
        // stored and asks for it.
        detach(_showReloginDialog(current), "[TabSinkronisasiView] relogin");
    } else {
        const QString &message = answer.message;
        showResultSnackbar(this, message.isEmpty() ? QStringLiteral("Gagal terhubung ke ") + current : message, false);
    }
}

// Fills in the stored user name, or the stored e-mail if that name is missing or empty; with
// neither, the field starts blank.
QCoro::Task<> TabSinkronisasiView::_showReloginDialog(QString address)
{
    QPointer<TabSinkronisasiView> self(this);
    CredentialVault &vault = CredentialVault::instance();
    std::optional<QString> identifier = co_await vault.getUserUsername();
    if (!identifier || identifier->isEmpty())
        identifier = co_await vault.getUserEmail();
    // Tested after the waits and not before: two clicks may both be waiting for the vault. The
    // first to resume sets m_dialog with no further wait in between, and the second ends here.
    if (!self || m_dialog)
        co_return;
    auto *dialog = new ReloginDialog(m_app, address, identifier.value_or(QString()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    // With the page as context object the connection ends when the page goes, so the plain `this`
    // in the lambda holds. The address shown is read again from the vault, while the signal's
    // address serves for the message.
    connect(dialog, &ReloginDialog::authenticated, this, [this](const QString &signedInAddress) {
        detach(_loadCurrentServer(), "[TabSinkronisasiView] loadCurrentServer");
        showResultSnackbar(this, QStringLiteral("Autentikasi ke ") + signedInAddress + QStringLiteral(" berhasil!"), true);
    });
    dialog->open();
}

// Leaves the run and its messages to syncAndShow() and supplies how long to show them and how to
// sign in again. No member is used after the wait, so no test of the page follows it.
QCoro::Task<> TabSinkronisasiView::_runSync()
{
    if (m_app.isSyncing())
        co_return;
    QPointer<TabSinkronisasiView> self(this);
    SyncShowing how;
    how.durationMs = 5000;
    // May be called when the page is gone, hence the QPointer. It reads m_serverUrl at that time,
    // so a switch made since the start is taken into account.
    how.signInAgain = [self] {
        if (self)
            detach(self->_showReloginDialog(self->m_serverUrl), "[TabSinkronisasiView] relogin");
    };
    co_await syncAndShow(this, &m_app, how);
}

// Asks the server for a block of numbers and keeps the outcome in m_reserveOk and m_reserveMessage
// for refresh() to show. The flag is set before the wait, so a second click meanwhile does not
// reserve another block.
QCoro::Task<> TabSinkronisasiView::_reserveNumbers()
{
    if (m_isReserving)
        co_return;
    QPointer<TabSinkronisasiView> self(this);
    AppProvider &app = m_app;
    m_isReserving = true;
    refresh();
    const std::optional<LeasedNumbers> block = co_await app.leaseOfflineNumbers(kLeaseCount);
    if (!self)
        co_return;
    m_isReserving = false;
    // An empty result means failure. Flag and message are set together before refresh() runs, so
    // the text and its tone tell the same outcome.
    m_reserveOk = block.has_value();
    if (block) {
        // A block from 101 to 125 reads "(101 s/d 125)". The 25 is fixed text here and on the
        // button, apart from kLeaseCount, so a change to that constant calls for a change to both
        // texts.
        m_reserveMessage = QStringLiteral("Berhasil mencadangkan 25 nomor (") + block->startNumber + QStringLiteral(" s/d ")
                           + block->endNumber + QStringLiteral(") untuk mode offline.");
        // The status bar's count of free numbers follows the new block.
        detach(app.refreshPendingCount(), "[TabSinkronisasiView] refreshPendingCount");
    } else {
        m_reserveMessage = QStringLiteral("Gagal mencadangkan nomor offline dari server.");
    }
    refresh();
}

} // namespace velto
