#pragma once

// Reads of the local staff register for screens that only need a list (the
// letters tab's picker), kept until the register changes. Throws on a
// database failure.

#include "models/employee_model.h"

#include <QCoroTask>
#include <QList>

namespace velto::employee_queries {

// Active staff, by name.
QCoro::Task<QList<EmployeeModel>> loadActiveEmployees();

} // namespace velto::employee_queries
