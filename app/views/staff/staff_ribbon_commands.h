#pragma once

// The ribbon's commands for the staff tab: a new staff member ("Tambah
// Pegawai") and the employment-status filter ("Status ASN").

#include "views/layout/ribbon_commands.h"

namespace velto {

QList<RibbonCommandGroup> staffRibbonGroups(const RibbonContext &context);

} // namespace velto
