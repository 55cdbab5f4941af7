/*
 * Constructs the three sections and hands them back as plain QWidget pointers, so callers need not
 * include the section classes. Each section works on the AcademicProvider taken from the scope.
 */
#include "views/academic/academic_sections.h"

#include "providers/academic_provider.h"
#include "providers/app_scope.h"
#include "providers/employee_provider.h"
#include "views/academic/promotion_section.h"
#include "views/academic/schedules_section.h"
#include "views/academic/subjects_section.h"

#include <QWidget>

namespace velto::academic_sections {

QWidget *schedules(AppScope &scope, QWidget *parent)
{
    return new SchedulesSection(scope.get<AcademicProvider>(), parent);
}

QWidget *subjects(AppScope &scope, QWidget *parent)
{
    // The teacher choices are the staff tab's current page, read when a dialog opens.
    EmployeeProvider *staff = &scope.get<EmployeeProvider>();
    // The lambda keeps only a pointer, so each call returns the employees held at that moment; the
    // provider must outlive the section.
    return new SubjectsSection(scope.get<AcademicProvider>(), [staff] { return staff->employees(); }, parent);
}

QWidget *promotion(AppScope &scope, QWidget *parent)
{
    return new PromotionSection(scope.get<AcademicProvider>(), parent);
}

} // namespace velto::academic_sections
