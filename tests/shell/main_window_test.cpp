// The ribbon main window: tabs, command groups and their enabled rules,
// title bar, subscription chip and status bar.

#include "widgets/elided_label.h"
#include "shell_fixture.h"

#include "core/database/local_database.h"
#include "core/support/async.h"
#include "providers/billing_provider.h"
#include "providers/letter_provider.h"
#include "views/layout/file_menu_overlay.h"
#include "views/sync/tab_sinkronisasi_relogin_dialog.h"
#include "widgets/chip.h"
#include "widgets/ribbon_button.h"
#include "widgets/snackbar_host.h"
#include "support/find_child.h"
#include "support/ribbon_lookup.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using velto::test::child;
using velto::test::currentTab;
using velto::test::ribbonTab;
using velto::test::ribbonCommand;
using velto::test::ribbonCommandLabels;
using velto::test::ribbonGroupCaptions;

namespace velto::test {
namespace {

// Builds a visible ribbon window on a scope of holders and plays the user against it: the tests
// click controls found by object name or label, or change a holder, then read labels, badges and
// enabled states back from the widgets. Database and server work finishes later, so those checks
// follow an await or waitUntil, while changes made inside a click are read at once. Scope, window,
// fake server and simulated connectivity are shared through the fixture. The scope must exist
// before the window and outlive it.
class MainWindowTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        storeServer(server.baseUrl());
        connectivity->change({QStringLiteral("none")});
        scope = std::make_unique<AppScope>();
        // Billing starts empty (no first load) so the chip's rules can be set by hand.
        scope->registerHolder<BillingProvider>([] { return std::make_unique<BillingProvider>(); }, {});
        window = std::make_unique<OfficeRibbonScaffold>(*scope);
        window->resize(1280, 820);
        window->show();
        // The session check runs on after the window shows. Starting a test before it ends would
        // let its late notices change labels and buttons halfway through.
        waitUntil([&] { return scope->get<AppProvider>().authState() != AppAuthState::checking; });
    }

    // The window goes first and its deferred deletions are run while the holders it was built on
    // still exist; the base fixture clears up last.
    void TearDown() override
    {
        window.reset();
        flushDeletes();
        ShellFixture::TearDown();
    }

    // Writes straight to the table, so LetterProvider learns of the new letters only when it loads
    // again. The uuid counter runs on between calls: after insertLetters(3) the next call starts
    // with letter-4, while the subjects start again at 0. A count of zero inserts nothing.
    void insertLetters(int count, const QString &type = QStringLiteral("outgoing"))
    {
        Database *db = await(LocalDatabase::database());
        for (int i = 0; i < count; ++i) {
            LetterModel letter;
            letter.uuid = QStringLiteral("letter-%1").arg(++m_inserted);
            letter.subject = QStringLiteral("Surat %1").arg(i);
            letter.correspondenceType = type;
            letter.date = QStringLiteral("2026-03-05");
            await(db->insert(QStringLiteral("correspondence"), letter.toMap()));
        }
    }

    // Enabled here means that the button has an action, not that QWidget::isEnabled holds. A label
    // that is not found records a failure besides returning false, so a case that expects a grey
    // button cannot pass because the button is missing.
    bool enabled(const QString &label) const
    {
        RibbonButton *b = ribbonCommand(window, label);
        EXPECT_TRUE(b) << label.toStdString();
        return b && b->hasAction();
    }

    std::unique_ptr<OfficeRibbonScaffold> window;
    int m_inserted = 0;
};

TEST_F(MainWindowTest, StartsOnHomeTabWithItsGroups)
{
    EXPECT_EQ(window->selectedTab(), RibbonTab::Home);
    EXPECT_TRUE(ribbonTab(window, RibbonTab::Home)->property("selected").toBool());
    EXPECT_FALSE(ribbonTab(window, RibbonTab::File)->property("selected").toBool());
    EXPECT_EQ(window->tabLabels().size(), 11);
    EXPECT_EQ(ribbonGroupCaptions(window), (QStringList{QStringLiteral("Modul Utama"), QStringLiteral("Data & Sinkronisasi")}));
    EXPECT_EQ(ribbonCommandLabels(window),
              (QStringList{QStringLiteral("Siswa"), QStringLiteral("GTK/Guru"), QStringLiteral("Rombel"),
                           QStringLiteral("Surat Baru"), QStringLiteral("Cetak Amplop"), QStringLiteral("Sinkronisasi"),
                           QStringLiteral("Ambil Nomor"), QStringLiteral("Segarkan")}));
    EXPECT_EQ(child<ElidedLabel>(window, "ribbonWindowTitle")->fullText(),
              QStringLiteral("Velto Desktop - Velto Desktop [Tata Kelola Administrasi & Persuratan Sekolah]"));
    EXPECT_EQ(child<QLabel>(window, "ribbonUserName")->text(), QStringLiteral("Petugas TU"));
}

TEST_F(MainWindowTest, SwitchingTabsCreatesAndDeletesTabScreens)
{
    // A QPointer turns null when its widget is destroyed, which lets the test see the deletion; a
    // plain pointer would be left dangling.
    QPointer<QWidget> home = currentTab(window);
    ASSERT_TRUE(home);
    QTest::mouseClick(ribbonTab(window, RibbonTab::Settings), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Settings);
    QPointer<QWidget> settings = currentTab(window);
    ASSERT_TRUE(settings);
    EXPECT_NE(settings.data(), home.data());
    EXPECT_EQ(settings->property("tabIndex").toInt(), 8);
    // The screen that was left may still wait in the queue of deferred deletions, so the queue is
    // run before looking.
    flushDeletes();
    EXPECT_TRUE(home.isNull()) << "the tab left is deleted";

    // Selecting the shown tab again keeps its screen.
    QTest::mouseClick(ribbonTab(window, RibbonTab::Settings), Qt::LeftButton);
    EXPECT_EQ(currentTab(window), settings.data());
    // A screen reader hears which tab is open: it alone is the selected
    // page tab, also after the second click.
    for (RibbonTab tab : {RibbonTab::Home, RibbonTab::Settings, RibbonTab::Sync}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(ribbonTab(window, tab));
        EXPECT_EQ(iface->role(), QAccessible::PageTab) << int(tab);
        EXPECT_EQ(bool(iface->state().selected), tab == RibbonTab::Settings) << int(tab);
        // The tab button does keep a checked state, read through isChecked below, but a screen
        // reader must not hear of a check box on top of a page tab.
        EXPECT_FALSE(iface->state().checkable) << int(tab);
    }

    // A screen reader opens a tab by its press action.
    QAccessibleInterface *agenda = QAccessible::queryAccessibleInterface(ribbonTab(window, RibbonTab::Agenda));
    ASSERT_TRUE(agenda && agenda->actionInterface());
    agenda->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->selectedTab(), RibbonTab::Agenda);
    EXPECT_EQ(currentTab(window)->property("tabIndex").toInt(), 6);
    // A plain checkable button would toggle off on a second press, leaving the open tab unmarked.
    agenda->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window->selectedTab(), RibbonTab::Agenda);
    EXPECT_TRUE(ribbonTab(window, RibbonTab::Agenda)->isChecked()) << "pressing the open tab keeps it open";

    // A command that selects a tab from inside its own click.
    QTest::mouseClick(ribbonTab(window, RibbonTab::Home), Qt::LeftButton);
    // The click swaps the command groups while the clicked Home button is still handling it, so
    // that button has to live until its handler returns.
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("Sinkronisasi")), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Sync);
    EXPECT_EQ(ribbonGroupCaptions(window), QStringList{QStringLiteral("Eksekusi Sinkronisasi")});
    flushDeletes();
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(currentTab(window)->property("tabIndex").toInt(), 10);

    // Quick buttons and the chip navigate too.
    QTest::mouseClick(child<QToolButton>(window, "ribbonQuickPrintButton"), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Envelope);
    QTest::mouseClick(child<QToolButton>(window, "ribbonQuickNewLetterButton"), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Letters);
    QTest::mouseClick(child<Chip>(window, "billingChip"), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Billing);
}

TEST_F(MainWindowTest, FileMenuEntriesSelectTabsAndBarrierCloses)
{
    QTest::mouseClick(ribbonTab(window, RibbonTab::File), Qt::LeftButton);
    ASSERT_TRUE(window->findChild<FileMenuOverlay *>());
    // File opens an overlay over the current tab and does not become the selected tab itself.
    EXPECT_EQ(window->selectedTab(), RibbonTab::Home);
    QTest::mouseClick(child<QPushButton>(window->findChild<FileMenuOverlay *>(), "fileMenuSyncEntry"), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Sync);
    flushDeletes();
    EXPECT_FALSE(window->findChild<FileMenuOverlay *>());

    QTest::mouseClick(ribbonTab(window, RibbonTab::File), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window->findChild<FileMenuOverlay *>(), "fileMenuSettingsEntry"), Qt::LeftButton);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Settings);
    // Without this the next lookup could return the old overlay in place of the newly opened one.
    flushDeletes();

    QTest::mouseClick(ribbonTab(window, RibbonTab::File), Qt::LeftButton);
    // The point (5, 5) lies in the overlay's corner, away from the entries, so the click lands on
    // the barrier: the overlay closes and the selected tab stays as it was.
    QTest::mouseClick(window->findChild<FileMenuOverlay *>(), Qt::LeftButton, {}, QPoint(5, 5));
    flushDeletes();
    EXPECT_FALSE(window->findChild<FileMenuOverlay *>());
    EXPECT_EQ(window->selectedTab(), RibbonTab::Settings);
}

TEST_F(MainWindowTest, RegisterPagingRules)
{
    struct Case {
        int letters;
        int page;
        bool previous;
        bool next;
    };
    // With 50 letters to a page, 50 letters fill one page and offer no next, 51 start a second,
    // and 120 make three pages of 50, 50 and 20, so page 2 leads both ways. The letter counts must
    // not fall from row to row, because the loop only adds the difference: 0, 50, 1, 0, 69 and 0
    // letters.
    const Case cases[] = {
        {0, 1, false, false},  {50, 1, false, false}, {51, 1, false, true},
        {51, 2, true, false},  {120, 2, true, true},  {120, 3, true, false},
    };
    window->selectTab(RibbonTab::Agenda);
    EXPECT_EQ(ribbonGroupCaptions(window),
              (QStringList{QStringLiteral("Navigasi 50 Surat"), QStringLiteral("Penyaringan & Cetak")}));
    auto &letters = scope->get<LetterProvider>();
    int inserted = 0;
    for (const Case &c : cases) {
        insertLetters(c.letters - inserted);
        inserted = c.letters;
        // The inserts bypass the holder, so the page is loaded explicitly and awaited before the
        // buttons are read.
        await(letters.loadLetters(c.page));
        EXPECT_EQ(enabled(QStringLiteral("Hal. Sblmnya")), c.previous) << c.letters << " letters, page " << c.page;
        EXPECT_EQ(enabled(QStringLiteral("Hal. Berikut")), c.next) << c.letters << " letters, page " << c.page;
    }

    // The buttons move through the pages.
    await(letters.loadLetters(1));
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("Hal. Berikut")), Qt::LeftButton);
    // The click only starts a load. Page number and loading flag are awaited together so that the
    // next click meets buttons that match the new page.
    ASSERT_TRUE(waitUntil([&] { return letters.currentPage() == 2 && !letters.isLoading(); }));
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("Hal. Sblmnya")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return letters.currentPage() == 1 && !letters.isLoading(); }));
    // A grey button does nothing.
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("Hal. Sblmnya")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !letters.isLoading(); }));
    EXPECT_EQ(letters.currentPage(), 1);
}

TEST_F(MainWindowTest, StatusBarFollowsTheHolders)
{
    insertLetters(3, QStringLiteral("outgoing"));
    insertLetters(2, QStringLiteral("incoming"));
    auto &letters = scope->get<LetterProvider>();
    auto &app = scope->get<AppProvider>();
    await(letters.loadLetters(1));
    EXPECT_EQ(child<QLabel>(window, "ribbonTotalLettersLabel")->text(), QStringLiteral("Total Surat: 5 (50 per halaman)"));
    // The filtered count, not every letter.
    letters.setTypeFilter(QStringLiteral("incoming"));
    ASSERT_TRUE(waitUntil([&] { return letters.totalLetters() == 2 && !letters.isLoading(); }));
    EXPECT_EQ(child<QLabel>(window, "ribbonTotalLettersLabel")->text(), QStringLiteral("Total Surat: 2 (50 per halaman)"));

    EXPECT_EQ(child<QLabel>(window, "ribbonLastSyncLabel")->text(), QStringLiteral("Belum pernah sinkron"));
    EXPECT_EQ(child<QLabel>(window, "ribbonOnlineLabel")->text(), QStringLiteral("Offline (Tersimpan Lokal)"));
    EXPECT_EQ(child<QLabel>(window, "ribbonOfflineNumbersLabel")->text(), QStringLiteral("Nomor Offline Tersedia: 0"));

    // All five letters are pending; the last synchronisation time comes from the settings.
    Database *db = await(LocalDatabase::database());
    // Replace overwrites a row that already has this key instead of failing on it. The time
    // 07:04:09 is shown below as 07:04, without the seconds.
    await(db->insert(QStringLiteral("app_settings"),
                     QVariantMap{{QStringLiteral("key"), QStringLiteral("last_synced_at")},
                                 {QStringLiteral("value"), QStringLiteral("2026-03-05T07:04:09.000")}},
                     ConflictAlgorithm::Replace));
    // Besides counting the pending letters this takes in the stored synchronisation time: the row
    // was written behind the holder's back, and the label changes after this call.
    await(app.refreshPendingCount());
    EXPECT_TRUE(child<Pill>(window, "statusPendingBadge")->isVisible());
    EXPECT_EQ(child<Pill>(window, "statusPendingBadge")->text(), QStringLiteral("5 Draf Siap Sinkron"));
    EXPECT_EQ(child<QLabel>(window, "ribbonLastSyncLabel")->text(), QStringLiteral("Sinkronisasi Terakhir: 07:04"));

    await(db->execute(QStringLiteral("UPDATE correspondence SET sync_status = 'synced'")));
    await(app.refreshPendingCount());
    // With nothing pending the badge is hidden, not shown with a 0.
    EXPECT_FALSE(child<Pill>(window, "statusPendingBadge")->isVisible());

    connectivity->change({QStringLiteral("wifi")});
    ASSERT_TRUE(waitUntil([&] { return app.isOnline(); }));
    EXPECT_EQ(child<QLabel>(window, "ribbonOnlineLabel")->text(), QStringLiteral("Online (Terhubung)"));
}

TEST_F(MainWindowTest, SubscriptionChipRules)
{
    auto &billing = scope->get<BillingProvider>();
    // Without billing data the days are 0 as well, but no expiry has been reported, so the chip
    // stays plain: zero days alone do not raise the warning.
    EXPECT_EQ(child<Chip>(window, "billingChip")->text(), QStringLiteral("Tagihan: 0 Hari"));
    EXPECT_FALSE(child<Chip>(window, "billingChip")->hasGlow());

    struct Case {
        int days;
        bool expired;
        QString text;
        bool glow;
    };
    // Day 7 still belongs to the warning, while 30 days stay plain. The expired flag wins over the
    // count of days and gives its own text. The last row also leaves behind the state that the
    // tooltip check after the loop reads.
    const QList<Case> cases{
        {30, false, QStringLiteral("Tagihan: 30 Hari"), false},
        {5, false, QStringLiteral("⚠️ Sisa 5 Hari!"), true},
        {7, false, QStringLiteral("⚠️ Sisa 7 Hari!"), true},
        {0, true, QStringLiteral("🚨 Kedaluwarsa!"), true},
    };
    for (const Case &c : cases) {
        billing._parseBillingData(QJsonObject{
            {QStringLiteral("subscription"),
             QJsonObject{{QStringLiteral("package_name"), QStringLiteral("Paket Dasar")},
                         {QStringLiteral("days_remaining"), c.days},
                         {QStringLiteral("is_expired"), c.expired}}}});
        // The data went to the parser without a request, so the notice is sent by hand; the chip
        // has updated by the next line.
        Q_EMIT billing.changed();
        EXPECT_EQ(child<Chip>(window, "billingChip")->text(), c.text) << c.days;
        EXPECT_EQ(child<Chip>(window, "billingChip")->hasGlow(), c.glow) << c.days;
    }
    EXPECT_TRUE(child<Chip>(window, "billingChip")->toolTip().startsWith(QStringLiteral("Status Langganan: Paket Dasar (Tersisa 0 Hari)")));
}

TEST_F(MainWindowTest, TheBillingChipSaysLoadingUntilTheBillingIsRead)
{
    auto &billing = scope->get<BillingProvider>();
    // Started without waiting, so the next line reads the chip while the load is still open. The
    // loading flag therefore has to be set before init first gives up control.
    detach(billing.init(), "[MainWindowTest] init");
    EXPECT_EQ(child<Chip>(window, "billingChip")->text(), QStringLiteral("Tagihan: Memuat..."));
    ASSERT_TRUE(waitUntil([&] { return !billing.isLoading(); }));
    EXPECT_NE(child<Chip>(window, "billingChip")->text(), QStringLiteral("Tagihan: Memuat..."));
}

TEST_F(MainWindowTest, RefusedLeaseIsReportedAsFailure)
{
    server.script(QStringLiteral("POST"), QStringLiteral("/correspondence/lease-numbers"),
                  FakeReply::error(403, QStringLiteral("Tidak diizinkan")));
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("Ambil Nomor")), Qt::LeftButton);
    SnackbarHost *host = SnackbarHost::of(window.get());
    ASSERT_TRUE(waitUntil([&] { return host->isShowing(); }));
    EXPECT_EQ(host->currentKind(), SnackbarKind::Failure);
    EXPECT_TRUE(host->currentText().startsWith(QStringLiteral("Gagal"))) << host->currentText().toStdString();
}

TEST_F(MainWindowTest, HintCommandsOfSettingsTab)
{
    window->selectTab(RibbonTab::Settings);
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("Server API")), Qt::LeftButton);
    SnackbarHost *host = SnackbarHost::of(window.get());
    EXPECT_EQ(host->currentText(), QStringLiteral("Pengaturan Host Server & API Endpoint berada pada formulir di bawah."));
    // The hints appear within the click, so no wait is needed, and the second replaces the first
    // at once instead of queueing behind it.
    QTest::mouseClick(ribbonCommand(window, QStringLiteral("AI Generator")), Qt::LeftButton);
    EXPECT_EQ(host->currentText(), QStringLiteral("Konfigurasi API Key OpenAI / Gemini berada pada formulir di bawah."));
    window->selectTab(RibbonTab::Billing);
    EXPECT_EQ(ribbonCommandLabels(window), (QStringList{QStringLiteral("Segarkan Data"), QStringLiteral("Uji Coba Alert"),
                                                    QStringLiteral("Perpanjang"), QStringLiteral("Segarkan")}));
}

TEST_F(MainWindowTest, QuickSyncIsDisabledWhileSyncing)
{
    auto &app = scope->get<AppProvider>();
    connectivity->change({QStringLiteral("wifi")});
    // A slow answer for the students holds the synchronisation open long enough to see the button
    // disabled.
    server.script(QStringLiteral("*"), QStringLiteral("/students"), FakeReply::delayed(600));
    EXPECT_TRUE(child<QToolButton>(window, "ribbonQuickSyncButton")->isEnabled());
    QTest::mouseClick(child<QToolButton>(window, "ribbonQuickSyncButton"), Qt::LeftButton);
    // Both the flag and the button change within the click itself, so a quick second click finds
    // the button disabled.
    EXPECT_TRUE(app.isSyncing());
    EXPECT_FALSE(child<QToolButton>(window, "ribbonQuickSyncButton")->isEnabled());
    // The holder clears the flag, refreshes the pending count, then notifies.
    ASSERT_TRUE(waitUntil([&] { return !app.isSyncing(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return child<QToolButton>(window, "ribbonQuickSyncButton")->isEnabled(); }, 5000));
}

// The title bar's quick sync tells only a failure, the ribbon's full sync
// every result; both offer a new sign-in when the server no longer takes
// the session.
TEST_F(MainWindowTest, TheSyncStartsOfTheWindowReportAsTheirPlaceSays)
{
    struct Case { const char *what; bool quick; bool needsToken; std::optional<SnackbarKind> shown; };
    const Case cases[] = {
        {"quick, done", true, false, std::nullopt},
        {"quick, session refused", true, true, SnackbarKind::Failure},
        {"full, done", false, false, SnackbarKind::Success},
        {"full, session refused", false, true, SnackbarKind::Failure},
    };
    connectivity->change({QStringLiteral("wifi")});
    window->selectTab(RibbonTab::Sync);
    auto &app = scope->get<AppProvider>();
    SnackbarHost *host = SnackbarHost::of(window.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A message left by the case before, such as one that waits for dismissal, would be taken
        // for the result of this one.
        host->dismiss();
        server.setRequireAuth(c.needsToken);
        // Made anew before each start, so a count of 1 is the end of this run and not of an
        // earlier one.
        QSignalSpy ended(&app, &AppProvider::syncEnded);
        if (c.quick)
            QTest::mouseClick(child<QToolButton>(window, "ribbonQuickSyncButton"), Qt::LeftButton);
        else
            QTest::mouseClick(ribbonCommand(window, QStringLiteral("Sinkron Penuh")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return ended.count() == 1; }, 30000));
        // The message may be raised after the signal the spy counted. Running the pending events
        // lets it appear, also in the case that expects none and so has nothing to wait for.
        QCoreApplication::processEvents();
        ASSERT_EQ(host->isShowing(), c.shown.has_value());
        if (!c.shown)
            continue;
        EXPECT_EQ(host->currentKind(), *c.shown);
        EXPECT_EQ(host->currentText(), ended.first().first().value<SyncResult>().message());
        auto *action = window->findChild<QPushButton *>(QStringLiteral("SnackbarAction"));
        if (c.needsToken) {
            // A refused session keeps its message up until it is dismissed, so the offer to sign
            // in does not vanish; a success goes after the default time.
            EXPECT_EQ(host->currentDurationMs(), Snackbar::UntilDismissed);
            ASSERT_TRUE(action && action->isVisible());
            EXPECT_EQ(action->text(), "Login Ulang");
            // The dialog opens by itself, without a click on the action. It is closed and its
            // deletion run so that the next case cannot find this one.
            ASSERT_TRUE(waitUntil([&] { return window->findChild<ReloginDialog *>() != nullptr; }));
            window->findChild<ReloginDialog *>()->close();
            flushDeletes();
        } else {
            EXPECT_EQ(host->currentDurationMs(), Snackbar::DefaultMs);
        }
    }
}

} // namespace
} // namespace velto::test
