#pragma once

// The ribbon's commands for the students tab: a new student, the hint about
// the class filter, the QR identity cards and the printed list of the
// register's current page.

#include "views/layout/ribbon_commands.h"

namespace velto {

QList<RibbonCommandGroup> studentsRibbonGroups(const RibbonContext &context);

} // namespace velto
