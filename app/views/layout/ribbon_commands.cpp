/*
 * Builds the command table for the selected tab: ribbonCommandGroups() picks one builder per tab,
 * and each builder returns groups whose commands carry lambdas that run later, on a press or a
 * refresh. Because the context is passed by reference and the commands outlive the call, the
 * builders copy out the scope pointer, the window and the tab selector. The scope is held as a
 * plain pointer and must outlive the commands, while the window is a QPointer that is tested
 * before a message is shown. Actions look up their provider when they run and hand longer work to
 * coroutines.
 */
#include "views/layout/ribbon_commands.h"

#include "core/support/async.h"
#include "core/support/error_text.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/billing_provider.h"
#include "providers/letter_provider.h"
#include "services/direct_print_service.h"
#include "views/academic/academic_ribbon_commands.h"
#include "views/letters/letters_ribbon_commands.h"
#include "views/students/students_ribbon_commands.h"
#include "views/staff/staff_ribbon_commands.h"
#include "views/layout/sync_result.h"
#include "widgets/snackbar_host.h"

#include <QCoroTask>

#include <exception>

namespace velto {

namespace {

// A lease the server refused is a failure, never "diperbarui"/"berhasil".
QCoro::Task<> leaseNumbers(QPointer<QWidget> window, AppProvider *app, QString successPrefix,
                           QString failurePrefix, QString successSuffix)
{
    // The parameters are taken by value because the coroutine frame must own them: a reference to
    // a caller's string or window pointer could dangle once the coroutine is suspended. Two kinds
    // of failure leave this false: an empty result, where there is no reason to tell, and an
    // exception, whose text is kept in `problem`.
    bool leased = false;
    QString problem;
    try {
        const std::optional<LeasedNumbers> block = co_await app->leaseOfflineNumbers();
        leased = block.has_value();
    } catch (...) {
        problem = errorText(std::current_exception());
    }
    // The window may have been closed during the wait. Leaving here also means that `app` is not
    // touched after that.
    if (!window)
        co_return;
    // Read after the wait, so the message gives the number now available and not the size of the
    // block just leased. The failure message uses it too, as numbers leased earlier may still be
    // there.
    const QString count = QString::number(app->offlineNumbersAvailable());
    if (leased) {
        showSnackbar(window, successPrefix + count + successSuffix);
    } else {
        // With the problem "timeout" and 12 numbers left, the "Alokasi Nomor" command says "Gagal
        // alokasi nomor offline dari server. (timeout) Nomor offline tersedia: 12."; without a
        // problem text the parentheses are left out.
        QString text = failurePrefix;
        if (!problem.isEmpty())
            text += QStringLiteral(" (") + problem + QLatin1Char(')');
        showSnackbar(window, text + QStringLiteral(" Nomor offline tersedia: ") + count + QLatin1Char('.'),
                     SnackbarKind::Failure);
    }
}

// Waits for the print so that a failure is said, never silently lost.
QCoro::Task<> printAgenda(QPointer<QWidget> window, QCoro::Task<PrintStatus> task)
{
    // The task can only be moved, so printOutcome() takes it over. A successful print shows no
    // message from here.
    const Outcome outcome = co_await printOutcome(std::move(task));
    if (window && !outcome.success)
        showSnackbar(window, outcome.message, SnackbarKind::Failure);
}

// A command that does nothing but change the tab. With no selector in the context it can still be
// pressed and has no effect.
RibbonCommand selectTabCommand(const RibbonContext &ctx, QString label, QStyle::StandardPixmap icon, RibbonTab tab)
{
    // Copied out of the context, since the lambda runs long after `ctx` may be gone.
    auto select = ctx.selectTab;
    return {std::move(label), icon, {}, [select, tab] {
                if (select)
                    select(tab);
            }};
}

// A command that only shows a text in the window; it changes no state and needs no scope.
RibbonCommand hintCommand(const RibbonContext &ctx, QString label, QStyle::StandardPixmap icon, QString hint)
{
    QPointer<QWidget> window = ctx.window;
    return {std::move(label), icon, {}, [window, hint] {
                if (window)
                    showSnackbar(window, hint);
            }};
}

// Tab 1, "BERANDA".
QList<RibbonCommandGroup> homeGroups(const RibbonContext &ctx)
{
    AppScope *scope = ctx.scope;
    QPointer<QWidget> window = ctx.window;
    // These five only open a tab. "Surat Baru" creates no letter itself and "Cetak Amplop" prints
    // nothing itself; the work is left to the screen that opens.
    RibbonCommandGroup modules{QStringLiteral("Modul Utama"),
                               {selectTabCommand(ctx, QStringLiteral("Siswa"), QStyle::SP_DirHomeIcon, RibbonTab::Students),
                                selectTabCommand(ctx, QStringLiteral("GTK/Guru"), QStyle::SP_FileDialogContentsView, RibbonTab::Staff),
                                selectTabCommand(ctx, QStringLiteral("Rombel"), QStyle::SP_FileDialogListView, RibbonTab::Academic),
                                selectTabCommand(ctx, QStringLiteral("Surat Baru"), QStyle::SP_FileDialogNewFolder, RibbonTab::Letters),
                                selectTabCommand(ctx, QStringLiteral("Cetak Amplop"), QStyle::SP_DialogSaveButton, RibbonTab::Envelope)}};
    // "Sinkronisasi" opens the Sync tab without starting a run, whereas "Ambil Nomor" contacts the
    // server straight from this bar. The closing `true` is dividerBefore, which sets this group
    // off from the modules.
    RibbonCommandGroup data{QStringLiteral("Data & Sinkronisasi"),
                            {selectTabCommand(ctx, QStringLiteral("Sinkronisasi"), QStyle::SP_BrowserReload, RibbonTab::Sync),
                             {QStringLiteral("Ambil Nomor"), QStyle::SP_ArrowDown, {},
                              [scope, window] {
                                  detach(leaseNumbers(window, &scope->get<AppProvider>(),
                                                      QStringLiteral("Nomor offline diperbarui: "),
                                                      QStringLiteral("Gagal mengambil nomor offline dari server."),
                                                      QStringLiteral(" nomor tersedia.")),
                                         "[OfficeRibbonScaffold] Ambil Nomor");
                              }}},
                            true};
    return {modules, data};
}

// Tab 6, "BUKU AGENDA": paging over the register's pages of 50.
QList<RibbonCommandGroup> agendaGroups(const RibbonContext &ctx)
{
    AppScope *scope = ctx.scope;
    QPointer<QWidget> window = ctx.window;
    // Fetches the provider at each call, so the enabled rules and the actions below read the
    // current page and total at that moment, not those from when the bar was built.
    auto letters = [scope]() -> LetterProvider & { return scope->get<LetterProvider>(); };
    RibbonCommandGroup paging{
        QStringLiteral("Navigasi 50 Surat"),
        {{QStringLiteral("Hal. Sblmnya"), QStyle::SP_ArrowBack,
          [letters] { return letters().currentPage() >= 2; },
          [letters] {
              // The page is not checked again here: the enabled rule above is what keeps this from
              // asking for page 0.
              LetterProvider &l = letters();
              detach(l.loadLetters(l.currentPage() - 1), "[OfficeRibbonScaffold] Hal. Sblmnya");
          }},
         {QStringLiteral("Hal. Berikut"), QStyle::SP_ArrowForward,
          [letters] {
              const LetterProvider &l = letters();
              // Division rounded up: with pages of 50, 100 letters give 149 / 50 = 2 pages and 101
              // give 150 / 50 = 3. An empty register gives 49 / 50 = 0, which max() lifts to 1, so
              // the command stays disabled on page 1.
              const int pages = std::max(1, (l.totalLetters() + LetterProvider::pageSize - 1) / LetterProvider::pageSize);
              return l.currentPage() < pages;
          },
          [letters] {
              // As with going back, the upper limit is kept by the enabled rule alone.
              LetterProvider &l = letters();
              detach(l.loadLetters(l.currentPage() + 1), "[OfficeRibbonScaffold] Hal. Berikut");
          }}}};
    RibbonCommandGroup filter{QStringLiteral("Penyaringan & Cetak"),
                              {{QStringLiteral("Filter Surat"), QStyle::SP_FileDialogDetailedView, {},
                                [letters, window] {
                                    // Goes back to page 1 whatever page was shown. The notice only
                                    // says that a reload has begun; it does not wait for the
                                    // result.
                                    detach(letters().loadLetters(1), "[OfficeRibbonScaffold] Filter Surat");
                                    if (window)
                                        showSnackbar(window, QStringLiteral("Menyegarkan daftar buku agenda..."));
                                }},
                               {QStringLiteral("Cetak Agenda"), QStyle::SP_FileDialogContentsView, {},
                                [scope, window] {
                                    AppProvider &app = scope->get<AppProvider>();
                                    const LetterProvider &l = scope->get<LetterProvider>();
                                    // Has to come before the print call, which dereferences the
                                    // school and would otherwise be started with no rows.
                                    if (!app.school() || l.letters().isEmpty()) {
                                        if (window)
                                            showSnackbar(window, QStringLiteral("Tidak ada surat pada buku agenda untuk dicetak."));
                                        return;
                                    }
                                    // Prints the letters the provider holds at this moment;
                                    // nothing more is loaded for the print.
                                    detach(printAgenda(window, DirectPrintService::instance().printAgendaTable(
                                                                   l.letters(), *app.school())),
                                           "[OfficeRibbonScaffold] Cetak Agenda");
                                }}},
                              true};
    return {paging, filter};
}

// Tab 7, "LABEL & AMPLOP": the print format, shared with the envelope tab.
QList<RibbonCommandGroup> envelopeGroups(const RibbonContext &ctx)
{
    AppScope *scope = ctx.scope;
    QPointer<QWidget> window = ctx.window;
    auto select = ctx.selectTab;
    // Makes one format command. `mode` is the key handed to AppProvider, while `label` and
    // `notice` are only shown, so a label can be reworded without changing the chosen format.
    auto format = [scope, window, select](QString label, QStyle::StandardPixmap icon, QString mode, QString notice) {
        return RibbonCommand{std::move(label), icon, {}, [scope, window, select, mode, notice] {
                                 if (select)
                                     select(RibbonTab::Envelope);
                                 // The mode goes to the provider and not to the envelope screen,
                                 // because a screen is deleted when its tab is left.
                                 scope->get<AppProvider>().setEnvelopeMode(mode);
                                 if (window)
                                     showSnackbar(window, notice, SnackbarKind::Neutral, 1000);
                             }};
    };
    return {{QStringLiteral("Format Cetak"),
             {format(QStringLiteral("Amplop 11x23"), QStyle::SP_FileDialogListView, QStringLiteral("11x23"),
                     QStringLiteral("Format Amplop Kabinet Dinas (11x23 cm) aktif.")),
              format(QStringLiteral("Stiker T&J 103"), QStyle::SP_FileDialogDetailedView, QStringLiteral("sticker_103"),
                     QStringLiteral("Format Lembar Label Stiker (T&J No. 103) aktif."))}}};
}

// Tab 8, "PENGATURAN": both only point at the form below.
QList<RibbonCommandGroup> settingsGroups(const RibbonContext &ctx)
{
    return {{QStringLiteral("Konfigurasi Sistem"),
             {hintCommand(ctx, QStringLiteral("Server API"), QStyle::SP_DriveNetIcon,
                          QStringLiteral("Pengaturan Host Server & API Endpoint berada pada formulir di bawah.")),
              hintCommand(ctx, QStringLiteral("AI Generator"), QStyle::SP_ComputerIcon,
                          QStringLiteral("Konfigurasi API Key OpenAI / Gemini berada pada formulir di bawah."))}}};
}

// Tab 9, "TAGIHAN".
QList<RibbonCommandGroup> billingGroups(const RibbonContext &ctx)
{
    // No window is captured here: the first two actions show no message of their own, and
    // "Perpanjang" only selects the Billing tab.
    AppScope *scope = ctx.scope;
    return {{QStringLiteral("Manajemen Tagihan"),
             {{QStringLiteral("Segarkan Data"), QStyle::SP_BrowserReload, {},
               [scope] { detach(scope->get<BillingProvider>().loadBilling(), "[OfficeRibbonScaffold] Segarkan Data"); }},
              {QStringLiteral("Uji Coba Alert"), QStyle::SP_MessageBoxWarning, {},
               [scope] {
                   detach(scope->get<BillingProvider>().testPushNotification(), "[OfficeRibbonScaffold] Uji Coba Alert");
               }},
              selectTabCommand(ctx, QStringLiteral("Perpanjang"), QStyle::SP_DialogApplyButton, RibbonTab::Billing)}}};
}

// Tab 10 and every index without groups of its own.
QList<RibbonCommandGroup> syncGroups(const RibbonContext &ctx)
{
    AppScope *scope = ctx.scope;
    QPointer<QWidget> window = ctx.window;
    return {{QStringLiteral("Eksekusi Sinkronisasi"),
             {{QStringLiteral("Sinkron Penuh"), QStyle::SP_BrowserReload, {},
               [scope, window] {
                   detach(syncAndShow(window, &scope->get<AppProvider>()), "[OfficeRibbonScaffold] Sinkron Penuh");
               }},
              {QStringLiteral("Alokasi Nomor"), QStyle::SP_ArrowDown, {},
               [scope, window] {
                   // The same routine as "Ambil Nomor" on the home tab, with other words. The
                   // empty suffix lets the success message end with the number, as in "Tersedia:
                   // 40".
                   detach(leaseNumbers(window, &scope->get<AppProvider>(),
                                       QStringLiteral("Alokasi nomor offline berhasil. Tersedia: "),
                                       QStringLiteral("Gagal alokasi nomor offline dari server."), QString()),
                          "[OfficeRibbonScaffold] Alokasi Nomor");
               }}}}};
}

} // namespace

QList<RibbonCommandGroup> ribbonCommandGroups(RibbonTab tab, const RibbonContext &context)
{
    // There is no default label, so a compiler that checks enum switches can point out a tab added
    // without a case here.
    switch (tab) {
    case RibbonTab::Home:
        return homeGroups(context);
    // "PESERTA DIDIK", "KEPEGAWAIAN" and "AKADEMIK & KELAS": their groups
    // come with those tabs' screens.
    case RibbonTab::Students:
        return studentsRibbonGroups(context);
    case RibbonTab::Staff:
        return staffRibbonGroups(context);
    case RibbonTab::Academic:
        return academicRibbonGroups(context);
    case RibbonTab::Letters:
        return lettersRibbonGroups(context);
    case RibbonTab::Envelope:
        return envelopeGroups(context);
    case RibbonTab::Agenda:
        return agendaGroups(context);
    case RibbonTab::Settings:
        return settingsGroups(context);
    case RibbonTab::Billing:
        return billingGroups(context);
    // These two leave the switch for the return below it, which also catches a value cast from an
    // index outside the enum.
    case RibbonTab::File:
    case RibbonTab::Sync:
        break;
    }
    return syncGroups(context);
}

// Reloads the letters and asks for a sync in one press. The two tasks are started one after the
// other and neither waits for the other's result. The letter list returns to page 1, even when a
// later page was open.
RibbonCommand refreshCommand(const RibbonContext &context)
{
    AppScope *scope = context.scope;
    return {QStringLiteral("Segarkan"), QStyle::SP_BrowserReload, {}, [scope] {
                detach(scope->get<LetterProvider>().loadLetters(1), "[OfficeRibbonScaffold] Segarkan letters");
                // Refused while a run is going on; that refusal shows nothing here.
                detach(scope->get<AppProvider>().triggerManualSync(), "[OfficeRibbonScaffold] Segarkan sync");
            }};
}

} // namespace velto
