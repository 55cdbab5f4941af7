#pragma once

// The school's academic structure as the academic tab, the students tab, the
// envelope tab and the home tab see it: classes, school years with their
// semesters, subjects, schedule categories, lesson slots and the timetable,
// read from the local tables and refreshed from the server (the master of
// this data); the filters of the classes and subjects sections; the
// promotion worklist; the section the academic tab shows.
//
// Operations never fail towards their callers: a change answers its
// Outcome (done, refused with the server's words, unreachable, or a local
// rule), and its yes/no form is a thin wrapper over it; a load answers an
// empty list or nothing. Every change that succeeds ends with one full reload.

#include "core/database/database.h"
#include "core/network/change_road.h"
#include "core/support/outcome.h"
#include "models/academic_model.h"
#include "providers/academic_remote.h"
#include "providers/promotion_worklist.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velto {

// What the last local read of the academic tables gave, with the change
// stamp of each part's tables.
struct AcademicLocalRead;

// The sections of the academic tab.
enum class AcademicSection { Classes, Schedules, Subjects, Promotion };
// How the classes section lists its classes: as cards or as a table.
enum class ClassViewMode { Grid, Table };
// The classes section's year: every year, or the year of one id (its local
// or its server id; either finds the same year).
struct ClassYearFilter
{
    std::optional<qint64> yearId;

    bool operator==(const ClassYearFilter &) const = default;
};

class AcademicProvider : public QObject
{
    Q_OBJECT
public:
    // Ids a class or school year written only here starts from, so a pull
    // (whose ids are the server's) never lands on it.
    static constexpr qint64 localOnlyIdStart = change_road::localOnlyIdStart;

    explicit AcademicProvider(QObject *parent = nullptr);
    ~AcademicProvider() override;

    // --- lists -----------------------------------------------------------
    // "grade_order ASC, name ASC"
    const QList<ClassModel> &classes() const { return m_classes; }
    // "is_active DESC, id DESC", each with its semesters
    const QList<AcademicYearModel> &academicYears() const { return m_academicYears; }
    // "order_index ASC, name ASC", one per code (else name)
    const QList<SubjectModel> &subjects() const { return m_subjects; }
    const QList<ScheduleCategoryModel> &scheduleCategories() const { return m_scheduleCategories; }
    const QList<SchedulePeriodModel> &schedulePeriods() const { return m_schedulePeriods; }
    const QList<ScheduleModel> &schedules() const { return m_schedules; }
    const QList<GradeLevel> &gradeLevels() const { return m_gradeLevels; }
    const QList<MasterSubject> &masterSubjects() const { return m_masterSubjects; }
    bool isLoadingMasterSubjects() const { return m_isLoadingMasterSubjects; }
    // How the last read of the catalogue ended (done before the first).
    const Outcome &masterSubjectsRead() const { return m_masterSubjectsRead; }
    bool isLoading() const { return m_isLoading; }

    // --- filters and section ---------------------------------------------
    ClassYearFilter classYearFilter() const { return m_classYearFilter; }
    const QString &classGradeFilter() const { return m_classGradeFilter; }
    const QString &classSearchQuery() const { return m_classSearchQuery; }
    ClassViewMode classViewMode() const { return m_classViewMode; }
    const QString &subjectCategoryFilter() const { return m_subjectCategoryFilter; }
    const QString &subjectSearchQuery() const { return m_subjectSearchQuery; }
    // None: no section of the tab; it shows the classes with no section chosen.
    std::optional<AcademicSection> activeSection() const { return m_activeSection; }

    // Each stores its argument as given and notifies.
    void setActiveSection(std::optional<AcademicSection> section);
    void setClassViewMode(ClassViewMode mode);
    void setClassYearFilter(ClassYearFilter filter);
    void setClassGradeFilter(QString filter);
    void setClassSearchQuery(QString query);
    void setSubjectSearchQuery(QString query);
    void setSubjectCategoryFilter(QString filter);
    // Year "all", grade and search empty; one notification.
    void resetClassFilters();

    // --- derived ---------------------------------------------------------
    // The first current year, else the first year; none without years.
    std::optional<AcademicYearModel> activeYear() const;
    // The server's active year, else activeYear's name, else "2026-2027".
    QString activeYearName() const;
    QList<ClassModel> filteredClasses() const;
    int assignedHomeroomCount() const;
    int totalStudentsInFilteredClasses() const;
    QList<SubjectModel> filteredSubjects() const;
    // Distinct non-empty categories in plain text order.
    QStringList availableSubjectCategories() const;

    // --- loading ---------------------------------------------------------
    // Local lists, then the server's classes, years, subjects and timetable
    // into the tables, then the local lists again. Reloads never overlap:
    // one asked for while another runs waits and then reads afresh, so the
    // last one asked for is what the lists end up with.
    QCoro::Task<> loadAllAcademicData();
    // The master catalogue; a failure keeps the last list.
    QCoro::Task<> fetchMasterSubjects();

    // --- changes: classes (on the server, then here) ----------------------
    // `homeroomTeacherId` is the employee's server id (requests never carry
    // a local id). The class table keeps no pending state: a refusal or a
    // server out of reach writes nothing and gives no; a class the server
    // never had (written here by an older version) is changed here alone.
    QCoro::Task<bool> createClass(std::optional<qint64> academicYearId, int capacity, QString name,
                                  std::optional<qint64> gradeLevelId, std::optional<qint64> homeroomTeacherId,
                                  QString status);
    // `classId`: the class's server id, else its local id.
    QCoro::Task<bool> updateClass(std::optional<qint64> academicYearId, int capacity, qint64 classId, QString name,
                                  std::optional<qint64> gradeLevelId, std::optional<qint64> homeroomTeacherId,
                                  QString status);
    QCoro::Task<bool> deleteClass(qint64 classId);
    // The same changes with their outcome. A create whose answer was lost
    // looks the class up on the server before it is sent again.
    QCoro::Task<Outcome> createClassOutcome(std::optional<qint64> academicYearId, int capacity, QString name,
                                            std::optional<qint64> gradeLevelId,
                                            std::optional<qint64> homeroomTeacherId, QString status);
    QCoro::Task<Outcome> updateClassOutcome(std::optional<qint64> academicYearId, int capacity, qint64 classId,
                                            QString name, std::optional<qint64> gradeLevelId,
                                            std::optional<qint64> homeroomTeacherId, QString status);
    QCoro::Task<Outcome> deleteClassOutcome(qint64 classId);

    // --- changes: subjects -------------------------------------------------
    // Subjects, categories, lesson slots, school years and semesters are
    // written here only once the server has taken the change (a save of one
    // it does not know yet creates it there): these tables keep no pending
    // state, so a change written first and then refused or unsent would be
    // overwritten by the next reload without a word. A toggle or deletion
    // of a record without a server id, and a semester of a year without
    // one, is a change here alone.
    QCoro::Task<bool> saveSubject(SubjectModel subject);
    QCoro::Task<bool> deleteSubject(qint64 localId);
    QCoro::Task<bool> adoptMasterSubjects(QList<qint64> masterIds);
    QCoro::Task<bool> adoptSingleSubject(qint64 masterId);
    QCoro::Task<Outcome> saveSubjectOutcome(SubjectModel subject);
    QCoro::Task<Outcome> deleteSubjectOutcome(qint64 localId);
    QCoro::Task<Outcome> adoptMasterSubjectsOutcome(QList<qint64> masterIds);
    QCoro::Task<Outcome> adoptSingleSubjectOutcome(qint64 masterId);
    // Subject-teacher assignments (server only). `subjectId` is the
    // subject's local id (the request carries its server id; none: nothing
    // is sent), `teacherId` the employee's server id, `classId` the class's
    // server id, else its local id.
    QCoro::Task<QList<SubjectTeacherAssignment>> loadSubjectTeacherAssignments(qint64 subjectId);
    // The list with the outcome of its request: a failure says why the list
    // is empty (a subject the server does not know yet is `invalid`).
    using Assignments = academic_remote::Assignments;
    QCoro::Task<Assignments> subjectTeacherAssignments(qint64 subjectId);
    QCoro::Task<bool> assignSubjectTeacher(std::optional<qint64> classId, qint64 subjectId, qint64 teacherId);
    QCoro::Task<bool> deleteSubjectTeacherAssignment(qint64 assignmentId);
    QCoro::Task<Outcome> assignSubjectTeacherOutcome(std::optional<qint64> classId, qint64 subjectId,
                                                     qint64 teacherId);
    QCoro::Task<Outcome> deleteSubjectTeacherAssignmentOutcome(qint64 assignmentId);

    // --- changes: schedule categories and lesson slots ----------------------
    QCoro::Task<bool> saveScheduleCategory(ScheduleCategoryModel category);
    QCoro::Task<bool> toggleScheduleCategoryStatus(qint64 localId);
    QCoro::Task<bool> saveSchedulePeriod(SchedulePeriodModel period);
    QCoro::Task<bool> deleteSchedulePeriod(qint64 localId);
    QCoro::Task<Outcome> saveScheduleCategoryOutcome(ScheduleCategoryModel category);
    QCoro::Task<Outcome> toggleScheduleCategoryStatusOutcome(qint64 localId);
    QCoro::Task<Outcome> saveSchedulePeriodOutcome(SchedulePeriodModel period);
    QCoro::Task<Outcome> deleteSchedulePeriodOutcome(qint64 localId);

    // --- changes: timetable lessons (server only) -------------------------
    struct LessonInput
    {
        qint64 classId = 0;  // server id, else local id
        int dayOfWeek = 1;   // 1 (Senin) .. 6 (Sabtu)
        QString startTime;   // "HH:mm"
        QString endTime;
        QString notes;
        std::optional<qint64> scheduleCategoryId; // server id, else local id
        int semester = 1;
        qint64 subjectTeacherId = 0; // the assignment's id (the server's)
    };
    QCoro::Task<bool> createScheduleDirect(LessonInput lesson);
    // `lessonId`: the lesson's server id, else its local id.
    QCoro::Task<bool> updateScheduleDirect(qint64 lessonId, LessonInput lesson);
    QCoro::Task<bool> deleteScheduleDirect(qint64 lessonId);
    // A create whose answer was lost looks the lesson up before it is sent again.
    QCoro::Task<Outcome> createScheduleOutcome(LessonInput lesson);
    QCoro::Task<Outcome> updateScheduleOutcome(qint64 lessonId, LessonInput lesson);
    QCoro::Task<Outcome> deleteScheduleOutcome(qint64 lessonId);

    // --- changes: school years and semesters -----------------------------
    QCoro::Task<bool> saveAcademicYear(AcademicYearModel year);
    QCoro::Task<bool> toggleAcademicYearStatus(qint64 yearId);
    // `yearId`: the year's local id (a pulled year's equals its server id).
    QCoro::Task<bool> savePeriod(qint64 yearId, AcademicYearPeriodModel period);
    QCoro::Task<bool> togglePeriodStatus(qint64 yearId, qint64 periodLocalId);
    QCoro::Task<Outcome> saveAcademicYearOutcome(AcademicYearModel year);
    QCoro::Task<Outcome> toggleAcademicYearStatusOutcome(qint64 yearId);
    QCoro::Task<Outcome> savePeriodOutcome(qint64 yearId, AcademicYearPeriodModel period);
    QCoro::Task<Outcome> togglePeriodStatusOutcome(qint64 yearId, qint64 periodLocalId);

    // --- promotion worklist (PromotionWorklist) ----------------------------
    const QList<PromotionStudentItem> &promotionStudents() const { return m_promotion.students(); }
    const QList<ClassModel> &sourceClasses() const { return m_promotion.sourceClasses(); }
    const QList<ClassModel> &targetClasses() const { return m_promotion.targetClasses(); }
    bool isPromotionLoading() const { return m_promotion.isLoading(); }
    QCoro::Task<> loadPromotionContext(std::optional<qint64> sourceYearId = std::nullopt,
                                       std::optional<qint64> targetYearId = std::nullopt);
    QCoro::Task<> fetchStudentsInSourceClass(qint64 classId, std::optional<qint64> defaultTargetClassId);
    void updateStudentAction(qint64 studentId, PromotionAction action, std::optional<qint64> targetClassId);
    // The same for one item of the list: its id and the kind of that id.
    void updateStudentAction(const PromotionStudentItem &student, PromotionAction action,
                             std::optional<qint64> targetClassId);
    void setAllPromotionAction(PromotionAction action, std::optional<qint64> defaultTargetClassId = std::nullopt);
    // A refusal is a no and changes nothing.
    QCoro::Task<bool> executePromotion(qint64 sourceClassId, qint64 targetYearId);
    QCoro::Task<Outcome> executePromotionOutcome(qint64 sourceClassId, qint64 targetYearId);

Q_SIGNALS:
    void changed();
    // A reload ended (internal: lets a waiting reload go on).
    void reloadEnded();

private:
    // Refills the six lists (and the built-in grade levels when there are
    // none) without notifying; when no table changed since the last read,
    // from that read alone. Throws on a database failure.
    QCoro::Task<> _loadFromLocalDatabase(Database *db);
    QCoro::Task<> runReload();
    void takeClassAnswer(const QJsonObject &answer);

    // Adopts master subjects on the server, then reloads both lists.
    QCoro::Task<Outcome> adopt(QJsonObject body, int asked);
    // The change's outcome, after a reload when it was done.
    QCoro::Task<Outcome> reloadAfter(QCoro::Task<Outcome> change);
    // The names a class row lacks (grade, year, homeroom teacher), from the holder's lists.
    void fillClassNames(QList<ClassModel> &classes, const QHash<qint64, QString> &teacherNames) const;

    // List lookups by an id that may be local or the server's.
    std::optional<ClassModel> classById(qint64 id) const;
    std::optional<ScheduleModel> lessonById(qint64 id) const;
    std::optional<AcademicYearModel> yearById(qint64 id) const;

    // The last local read: a part whose tables did not change since is
    // taken from it instead of being read again.
    std::shared_ptr<const AcademicLocalRead> m_localRead;
    QList<ClassModel> m_classes;
    QList<AcademicYearModel> m_academicYears;
    QList<SubjectModel> m_subjects;
    QList<ScheduleCategoryModel> m_scheduleCategories;
    QList<SchedulePeriodModel> m_schedulePeriods;
    QList<ScheduleModel> m_schedules;
    QList<GradeLevel> m_gradeLevels;
    QList<MasterSubject> m_masterSubjects;
    bool m_isLoadingMasterSubjects = false;
    Outcome m_masterSubjectsRead = Outcome::ok();
    std::optional<QString> m_serverActiveYearName;
    ClassYearFilter m_classYearFilter;
    QString m_classGradeFilter;
    QString m_classSearchQuery;
    ClassViewMode m_classViewMode = ClassViewMode::Grid;
    QString m_subjectCategoryFilter;
    QString m_subjectSearchQuery;
    PromotionWorklist m_promotion;
    bool m_isLoading = false;
    std::optional<AcademicSection> m_activeSection = AcademicSection::Classes;

    // Reloads asked for and reloads whose reading began; one runs at a time.
    quint64 m_reloadsAsked = 0;
    quint64 m_reloadsCovered = 0;
    bool m_reloadRunning = false;
    // Creates that went unanswered (a class by name and year, a lesson by
    // class, day, time and subject): the server may hold them, so the next
    // create of the same record looks first.
    QSet<QString> m_unansweredCreates;
};

} // namespace velto
