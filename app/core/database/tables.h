#pragma once

// The names of the local tables, shared by the schema, the record
// conversions and the queries, so a table is named in one place.

#include <QLatin1String>

namespace velto::tables {

inline constexpr QLatin1String schoolProfiles{"school_profiles"};
inline constexpr QLatin1String correspondence{"correspondence"};
inline constexpr QLatin1String templates{"templates"};
inline constexpr QLatin1String numberings{"numberings"};
inline constexpr QLatin1String appSettings{"app_settings"};
inline constexpr QLatin1String syncLogs{"sync_logs"};
inline constexpr QLatin1String students{"students"};
inline constexpr QLatin1String employees{"employees"};
inline constexpr QLatin1String academicClasses{"academic_classes"};
inline constexpr QLatin1String academicYears{"academic_years"};
inline constexpr QLatin1String subjects{"subjects"};
inline constexpr QLatin1String studentAttendances{"student_attendances"};
inline constexpr QLatin1String employeeAttendances{"employee_attendances"};
inline constexpr QLatin1String schoolYearPeriods{"school_year_periods"};
inline constexpr QLatin1String scheduleCategories{"schedule_categories"};
inline constexpr QLatin1String schedulePeriods{"schedule_periods"};
inline constexpr QLatin1String schedules{"schedules"};
inline constexpr QLatin1String studentAchievements{"student_achievements"};

} // namespace velto::tables
