#pragma once

// The sections of the academic tab other than the classes: each is built
// once per visit of the tab and kept until the tab is left. Each watches the
// academic holder itself.

class QWidget;

namespace velto {
class AppScope;
}

namespace velto::academic_sections {

// The timetable with its lesson slots and schedule categories ("schedulesSection").
QWidget *schedules(AppScope &scope, QWidget *parent);
// Subjects with their teachers ("subjectsSection").
QWidget *subjects(AppScope &scope, QWidget *parent);
// Promotion and graduation of students ("promotionSection").
QWidget *promotion(AppScope &scope, QWidget *parent);

} // namespace velto::academic_sections
