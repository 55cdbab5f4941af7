/*
 * Builds the two command groups that the ribbon shows for students, each command a lambda that
 * runs when it is chosen. The lambdas keep the scope as a plain pointer, so it must outlive them,
 * and the window as a QPointer. The dialogs are left to TabSiswaView, while the printed list goes
 * from the providers to DirectPrintService in a detached coroutine.
 */
#include "views/students/students_ribbon_commands.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/student_provider.h"
#include "services/direct_print_service.h"
#include "views/students/tab_siswa_view.h"
#include "widgets/snackbar_host.h"

namespace velto {

namespace {

// Waits for the print so that a failure is said, never silently lost.
QCoro::Task<> printList(QPointer<QWidget> window, QCoro::Task<PrintStatus> task)
{
    const Outcome outcome = co_await printOutcome(std::move(task));
    // The window may have closed while the print was awaited, so the QPointer is tested after the
    // wait. A success shows nothing here.
    if (window && !outcome.success)
        showSnackbar(window, outcome.message, SnackbarKind::Failure);
}

} // namespace

QList<RibbonCommandGroup> studentsRibbonGroups(const RibbonContext &ctx)
{
    AppScope *scope = ctx.scope;
    QPointer<QWidget> window = ctx.window;
    RibbonCommandGroup actions{
        QStringLiteral("Aksi Siswa"),
        {{QStringLiteral("Tambah Siswa"), QStyle::SP_FileDialogNewFolder, {},
          [scope, window] {
              if (window)
                  TabSiswaView::showStudentDialog(window, *scope);
          }},
         {QStringLiteral("Filter Rombel"), QStyle::SP_FileDialogDetailedView, {},
          [window] {
              if (window)
                  showSnackbar(window, QStringLiteral("Gunakan dropdown filter rombel pada tabel daftar siswa."));
          }}}};
    RibbonCommandGroup cards{
        QStringLiteral("Cetak & Kartu"),
        {{QStringLiteral("Cetak QR Code"), QStyle::SP_FileDialogContentsView, {},
          [scope, window] {
              if (window)
                  TabSiswaView::showPrintQrCodeDialog(window, *scope);
          }},
         {QStringLiteral("Cetak Daftar Siswa"), QStyle::SP_FileDialogListView, {},
          [scope, window] {
              const AppProvider &app = scope->get<AppProvider>();
              const StudentProvider &students = scope->get<StudentProvider>();
              // The school is dereferenced below, so its absence has to end the command first, as
              // an empty page does.
              if (!app.school() || students.students().isEmpty()) {
                  if (window)
                      showSnackbar(window, QStringLiteral("Tidak ada data siswa untuk dicetak."));
                  return;
              }
              // Filter and rows are read when the command is chosen, so the print follows the page
              // held at that moment.
              detach(printList(window, DirectPrintService::instance().printStudentList(
                                           students.classFilter(), *app.school(), students.students())),
                     "[OfficeRibbonScaffold] Cetak Daftar Siswa");
          }}}};
    return {actions, cards};
}

} // namespace velto
