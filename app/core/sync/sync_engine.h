#pragma once

// Reconciles the local database with the school's server: pushes pending
// letters, students and staff, pulls letter changes, the registers, the school
// settings and the HTML letter templates, and leases offline letter numbers.

#include "core/sync/sync_result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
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
    // The same pull, telling where the templates came from: the server's
    // list, or (when the server failed or sent too few) the bundled ones.
    struct TemplatePull
    {
        int written = 0;
        bool fromServer = false;
        QString serverProblem; // why the server's list was not used
    };
    QCoro::Task<TemplatePull> pullHtmlTemplatesReport();

    // One step of a run, a push or a pull: what it moved, or why it failed
    // (the public pulls above give only the count).
    struct StepResult
    {
        int count = 0;                     // rows written, or records the server acknowledged
        std::optional<SyncResult> failure; // why the step did not do its job
        bool endsRun = false;              // the server could not be reached, or refused the token
        QJsonObject kept;                  // top-level answer values a pull was asked to keep
        QString message;                   // a successful step's own text
        // The letter pull's point in time, stored only once the whole run
        // succeeded: the clerk reads it as the last synchronisation.
        QString syncedAt;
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

    QCoro::Task<StepResult> pushLettersStep();
    QCoro::Task<StepResult> pushStudentsStep();
    // Staff rows saved while the server could not be reached (staff_push).
    QCoro::Task<StepResult> pushStaffStep();
    // `answered` runs once the server's letters are read, before they are written.
    QCoro::Task<StepResult> pullLettersStep(std::function<void()> answered);

    QCoro::Task<StepResult> pullStudentsOutcome();
    QCoro::Task<StepResult> pullEmployeesOutcome();
    QCoro::Task<StepResult> pullClassesOutcome();
    QCoro::Task<StepResult> pullAcademicYearsOutcome();
    QCoro::Task<StepResult> pullSubjectsOutcome();
    QCoro::Task<StepResult> pullScheduleCategoriesOutcome();
    QCoro::Task<StepResult> pullSchedulePeriodsOutcome();
    QCoro::Task<StepResult> pullSchedulesOutcome();
    QCoro::Task<StepResult> pullSchoolSettingsOutcome();
    // The letters' answer, read, before anything is written.
    struct LetterAnswer
    {
        std::optional<SyncResult> failure;
        std::shared_ptr<QJsonObject> parsed;
    };
    QCoro::Task<LetterAnswer> fetchUpdates();
    // Stores the answer's point in time, or, given `syncedAt`, hands it back there.
    QCoro::Task<SyncResult> writeUpdates(std::shared_ptr<QJsonObject> parsed,
                                         std::shared_ptr<QString> syncedAt = nullptr);

    // The register pulls of a run in their order; the last one is the one
    // that ended the run, when one did. The first one's pages are fetched
    // from the start on (while the letters are written); the writes begin
    // with the pull. A run that ends before drops the fetch.
    struct RegisterFetch;
    std::shared_ptr<RegisterFetch> startRegistersOfRun();
    QCoro::Task<QList<StepResult>> pullRegistersOfRun(std::shared_ptr<RegisterFetch> started);
    QCoro::Task<> dropRegistersOfRun(std::shared_ptr<RegisterFetch> started);
};

} // namespace velto
