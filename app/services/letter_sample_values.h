#pragma once

// The one set of demonstration values the letters tab shows wherever it has
// no school profile, no chosen student or no chosen staff member.

#include "models/employee_model.h"
#include "models/school_model.h"
#include "models/student_model.h"

#include <QString>

namespace velto::sample_values {

const SchoolModel &school();
const StudentModel &student();      // class "9A"
const EmployeeModel &employee();
QString homeroomTeacher();

QString principalName();
QString principalNip();             // 14 digits
QString staffNip();                 // 18 digits
QString hotelAndCity();             // where the sample training takes place
QString streetAddress();

} // namespace velto::sample_values
