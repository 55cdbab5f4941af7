/*
 * Builds one ribbon group of four commands that differ only in label, icon and target section.
 * Running a command looks up the AcademicProvider in the scope and sets its active section.
 */
#include "views/academic/academic_ribbon_commands.h"

#include "providers/academic_provider.h"
#include "providers/app_scope.h"

namespace velto {

QList<RibbonCommandGroup> academicRibbonGroups(const RibbonContext &context)
{
    // The pointer is copied out because the commands run after this function has returned, so they
    // must not hold on to `context`. The scope has to outlive them.
    AppScope *scope = context.scope;
    const auto section = [scope](QString label, QStyle::StandardPixmap icon, AcademicSection value) {
        return RibbonCommand{std::move(label), icon, {}, [scope, value] {
                                 scope->get<AcademicProvider>().setActiveSection(value);
                             }};
    };
    return {{QStringLiteral("Pengaturan Akademik"),
             {section(QStringLiteral("Kelola Rombel"), QStyle::SP_DirHomeIcon, AcademicSection::Classes),
              section(QStringLiteral("Jadwal KBM"), QStyle::SP_FileDialogDetailedView, AcademicSection::Schedules),
              section(QStringLiteral("Mata Pelajaran"), QStyle::SP_FileDialogContentsView, AcademicSection::Subjects),
              section(QStringLiteral("Kenaikan Kelas"), QStyle::SP_ArrowUp, AcademicSection::Promotion)}}};
}

} // namespace velto
