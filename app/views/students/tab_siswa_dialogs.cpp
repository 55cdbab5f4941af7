// The two entry points of the students tab that the ribbon calls as well.

#include "views/students/tab_siswa_view.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/student_provider.h"
#include "views/students/qr_card_dialog.h"
#include "views/students/student_form_dialog.h"
#include "widgets/snackbar_host.h"

#include <QPointer>

namespace velto {

namespace {

// Loads the students before it builds the dialog, which so opens with its data in hand. The
// parameters are values because the coroutine's frame must hold them through the wait, when the
// caller has long returned.
QCoro::Task<> openQrCardDialog(QPointer<QWidget> context, StudentProvider *students, SchoolModel school,
                               QStringList options, QString chosen)
{
    QList<StudentModel> loaded = co_await students->getAllStudentsForPrint(chosen);
    // The widget may be destroyed during the load; context->window() below would then be called on
    // null.
    if (!context)
        co_return;
    auto *dialog = new QrCardDialog(*students, std::move(school), options, chosen, std::move(loaded), context,
                                    context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace

void TabSiswaView::showStudentDialog(QWidget *context, AppScope &scope, std::optional<StudentModel> student)
{
    if (!context)
        return;
    auto *dialog = new StudentFormDialog(scope.get<StudentProvider>(), scope.get<AcademicProvider>().classes(),
                                         std::move(student), context->window());
    // open() returns at once, so the dialog outlives this function and frees itself when it
    // closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TabSiswaView::showPrintQrCodeDialog(QWidget *context, AppScope &scope)
{
    if (!context)
        return;
    const auto &school = scope.get<AppProvider>().school();
    if (!school) {
        showSnackbar(context, QStringLiteral("Data profil sekolah belum dimuat."));
        return;
    }
    QStringList options{StudentProvider::allClasses};
    for (const ClassModel &c : scope.get<AcademicProvider>().classes())
        options << c.name;
    StudentProvider &students = scope.get<StudentProvider>();
    // A filter that names no listed class falls back to all classes: with 7A and 7B in the list, a
    // filter of 7C preselects allClasses.
    const QString chosen = options.contains(students.classFilter()) ? students.classFilter() : StudentProvider::allClasses;
    detach(openQrCardDialog(QPointer<QWidget>(context), &students, *school, options, chosen),
           "[TabSiswaView] showPrintQrCodeDialog");
}

} // namespace velto
