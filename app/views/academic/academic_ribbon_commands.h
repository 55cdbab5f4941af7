#pragma once

// The ribbon's commands for the academic tab: each switches the tab's section.

#include "views/layout/ribbon_commands.h"

namespace velto {

// "Pengaturan Akademik": "Kelola Rombel", "Jadwal KBM", "Mata Pelajaran", "Kenaikan Kelas".
QList<RibbonCommandGroup> academicRibbonGroups(const RibbonContext &context);

} // namespace velto
