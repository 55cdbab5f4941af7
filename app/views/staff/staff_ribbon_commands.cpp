/*
 * Builds the ribbon group for the staff tab, whose two commands open the dialogs of
 * TabKepegawaianView.
 */
#include "views/staff/staff_ribbon_commands.h"

#include "views/staff/tab_kepegawaian_view.h"

namespace velto {

QList<RibbonCommandGroup> staffRibbonGroups(const RibbonContext &ctx)
{
    AppScope *scope = ctx.scope;
    // The commands run long after this call, so the window is held weakly and a command does
    // nothing once it is gone.
    QPointer<QWidget> window = ctx.window;
    return {{QStringLiteral("Aksi GTK"),
             {{QStringLiteral("Tambah Pegawai"), QStyle::SP_FileDialogNewFolder, {},
               [scope, window] {
                   if (window)
                       TabKepegawaianView::showEmployeeDialog(window, *scope);
               }},
              {QStringLiteral("Status ASN"), QStyle::SP_FileDialogListView, {}, [scope, window] {
                   if (window)
                       TabKepegawaianView::showStatusAsnFilterDialog(window, *scope);
               }}}}};
}

} // namespace velto
