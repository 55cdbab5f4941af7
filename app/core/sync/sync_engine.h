#pragma once

// Reconciles the local database with the school's server: pushes pending
// letters and students, pulls letter changes, the registers, the school
// settings and the HTML letter templates, and leases offline letter numbers.

#include "core/sync/sync_result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

class SyncEngine
{
public:
    static SyncEngine &instance();

    // The whole run, each step awaited before the next. Never throws.
    QCoro::Task<SyncResult> runFullSync();

    // HTTP and database errors reach the caller.
    QCoro::Task<SyncResult> pushPendingLetters();
    // Never throws.
    QCoro::Task<SyncResult> pushPendingStudents();
    // HTTP and database errors reach the caller.
    QCoro::Task<SyncResult> pullUpdates();

    // Reserves `count` numbers for offline use; the server's answer, or
    // nullopt on refusal or error. Never throws.
    QCoro::Task<std::optional<QJsonObject>> leaseOfflineNumbers(int count);

    // The register pulls: the number of rows written, 0 on failure. Never throw.
    QCoro::Task<int> pullStudents();
    QCoro::Task<int> pullEmployees();
    QCoro::Task<int> pullClasses();
    QCoro::Task<int> pullAcademicYears();
    QCoro::Task<int> pullSubjects();
    QCoro::Task<int> pullScheduleCategories();
    QCoro::Task<int> pullSchedulePeriods();
    QCoro::Task<int> pullSchedules();
    // Yes when the school profile was written. Never throws.
    QCoro::Task<bool> pullSchoolSettings();

    // Replaces the HTML templates from the best source; the number written.
    // Never throws; a second call while one runs waits for it.
    QCoro::Task<int> pullHtmlTemplates();

    // A pull inside a run: the count, or why it failed (the public pulls
    // above give only the count).
    struct PullOutcome
    {
        int count = 0;
        std::optional<SyncResult> failure;
        bool endsRun = false; // the server could not be reached
        QJsonObject kept;     // top-level answer values a pull was asked to keep
    };

    // The academic holder's reload: classes, school years with their
    // semesters, subjects and the timetable with its categories, one after
    // the other; the first failure ends it. Never throws.
    struct AcademicReload
    {
        QJsonObject classAnswer; // `grade_levels` and `active_academic_year`, when sent
        bool complete = false;   // every pull ran
    };
    QCoro::Task<AcademicReload> pullAcademicReload();

    // The placeholder name of a school the server does not name.
    static QString placeholderSchoolName();

private:
    SyncEngine() = default;

    // A push inside a run: its result, and whether the server was out of
    // reach (which ends the run).
    struct StepOutcome
    {
        SyncResult result;
        bool endsRun = false;
    };
    QCoro::Task<StepOutcome> pushStudentsStep();

    QCoro::Task<PullOutcome> pullStudentsOutcome();
    QCoro::Task<PullOutcome> pullEmployeesOutcome();
    QCoro::Task<PullOutcome> pullClassesOutcome();
    QCoro::Task<PullOutcome> pullAcademicYearsOutcome();
    QCoro::Task<PullOutcome> pullSubjectsOutcome();
    QCoro::Task<PullOutcome> pullScheduleCategoriesOutcome();
    QCoro::Task<PullOutcome> pullSchedulePeriodsOutcome();
    QCoro::Task<PullOutcome> pullSchedulesOutcome();
    QCoro::Task<PullOutcome> pullSchoolSettingsOutcome();
    // The letters' answer, read, before anything is written.
    struct LetterAnswer
    {
        std::optional<SyncResult> failure;
        std::shared_ptr<QJsonObject> parsed;
    };
    QCoro::Task<LetterAnswer> fetchUpdates();
    QCoro::Task<SyncResult> writeUpdates(std::shared_ptr<QJsonObject> parsed);

    // The register pulls of a run in their order; the last one is the one
    // that ended the run, when one did. The first one's pages are fetched
    // from the start on (while the letters are written); the writes begin
    // with the pull. A run that ends before drops the fetch.
    struct RegisterFetch;
    std::shared_ptr<RegisterFetch> startRegistersOfRun();
    QCoro::Task<QList<PullOutcome>> pullRegistersOfRun(std::shared_ptr<RegisterFetch> started);
    QCoro::Task<> dropRegistersOfRun(std::shared_ptr<RegisterFetch> started);
};

} // namespace velto
