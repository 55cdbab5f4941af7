#pragma once

// Records of the school's academic structure. Records equal by a natural
// key (name, semester) get operator== only: a hash by id could not agree
// with an equality that also matches by name.

#include "core/database/tables.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velto {

class NamedRow;

// One class of a school year (table `academic_classes`).
struct ClassModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::academicClasses;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    QString name;
    QString gradeLevel = QStringLiteral("Umum");
    std::optional<qint64> gradeLevelId;
    int gradeOrder = 0;
    QString academicYear = QStringLiteral("-");
    std::optional<qint64> academicYearId;
    std::optional<qint64> homeroomTeacherId;
    std::optional<QString> homeroomTeacherName;
    std::optional<QString> homeroomTeacherNip;
    int totalStudents = 0;
    int capacity = 36;
    QString status = QStringLiteral("active");
    std::optional<QString> updatedAt;

    static ClassModel fromMap(const QVariantMap &row);
    static ClassModel fromRow(const NamedRow &row);
    // Local id = server id, so a pulled class keeps the server's id.
    static ClassModel fromJson(const QJsonObject &json);
    static ClassModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;
    // The request body; the year and teacher as the record holds them.
    QJsonObject toApiJson() const;

    bool operator==(const ClassModel &other) const;
};

// One semester of a school year (table `school_year_periods`).
struct AcademicYearPeriodModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::schoolYearPeriods;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> academicYearId;
    std::optional<qint64> schoolId;
    QString periodName = QStringLiteral("Semester 1");
    int semester = 1;
    std::optional<QString> startDate;
    std::optional<QString> startDateFormatted;
    std::optional<QString> endDate;
    std::optional<QString> endDateFormatted;
    bool isActive = false;
    std::optional<QString> updatedAt;

    static AcademicYearPeriodModel fromMap(const QVariantMap &row);
    static AcademicYearPeriodModel fromJson(const QJsonObject &json);
    static AcademicYearPeriodModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;
    QJsonObject toApiJson() const;

    bool operator==(const AcademicYearPeriodModel &other) const;
};

// One school year with its semesters (table `academic_years`).
struct AcademicYearModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::academicYears;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    QString name;
    QString semester = QStringLiteral("Ganjil");
    bool isCurrent = false;
    std::optional<QString> startDate;
    std::optional<QString> startDateFormatted;
    std::optional<QString> endDate;
    std::optional<QString> endDateFormatted;
    QList<AcademicYearPeriodModel> periods;
    std::optional<QString> updatedAt;

    // The semesters live in their own table; the caller hands them in.
    static AcademicYearModel fromMap(const QVariantMap &row,
                                     const QList<AcademicYearPeriodModel> &periods = {});
    // Local id = server id, so a pulled year keeps the server's id.
    static AcademicYearModel fromJson(const QJsonObject &json);
    static AcademicYearModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;
    QJsonObject toApiJson() const;

    bool operator==(const AcademicYearModel &other) const;
};

// One subject (table `subjects`).
struct SubjectModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::subjects;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    QString code;
    QString name;
    QString category = QStringLiteral("Umum");
    std::optional<QString> description;
    QStringList teachers;
    std::optional<QString> teacherName;
    bool isActive = true;
    int orderIndex = 0;
    std::optional<QString> updatedAt;

    static SubjectModel fromMap(const QVariantMap &row);
    static SubjectModel fromJson(const QJsonObject &json);
    static SubjectModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;
    QJsonObject toApiJson() const;

    bool operator==(const SubjectModel &other) const;
};

// One timetable category (table `schedule_categories`).
struct ScheduleCategoryModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::scheduleCategories;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    QString name;
    bool isActive = true;
    std::optional<QString> updatedAt;

    static ScheduleCategoryModel fromMap(const QVariantMap &row);
    static ScheduleCategoryModel fromJson(const QJsonObject &json);
    static ScheduleCategoryModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;
    QJsonObject toApiJson() const;

    bool operator==(const ScheduleCategoryModel &other) const;
};

// One lesson slot of a category (table `schedule_periods`).
struct SchedulePeriodModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::schedulePeriods;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    std::optional<qint64> scheduleCategoryId;
    QString dayOfWeek = QStringLiteral("Senin");
    int periodNumber = 1;
    int sortOrder = 1;
    QString startTime = QStringLiteral("07:00");
    QString endTime = QStringLiteral("07:45");
    bool isBreak = false;
    std::optional<QString> description;
    std::optional<QString> updatedAt;

    static SchedulePeriodModel fromMap(const QVariantMap &row);
    static SchedulePeriodModel fromJson(const QJsonObject &json);
    static SchedulePeriodModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;
    // The category as the record holds it.
    QJsonObject toApiJson() const;

    // "HH:mm" out of a server time: null gives "07:00", seconds are cut.
    static QString mapTime(const QVariant &value);

    // Only ids make two slots equal.
    bool operator==(const SchedulePeriodModel &other) const;
};

// One lesson of the timetable (table `schedules`).
struct ScheduleModel
{
    // The local table its rows live in.
    static constexpr QLatin1String table = tables::schedules;

    std::optional<qint64> id;
    std::optional<qint64> serverId;
    std::optional<qint64> schoolId;
    std::optional<qint64> classId;
    std::optional<QString> className;
    std::optional<qint64> subjectTeacherId;
    std::optional<QString> subjectName;
    std::optional<QString> teacherName;
    std::optional<qint64> scheduleCategoryId;
    std::optional<QString> categoryName;
    std::optional<qint64> academicYearId;
    int dayOfWeek = 1;
    QString startTime = QStringLiteral("07:00");
    QString endTime = QStringLiteral("07:45");
    int semester = 1;
    bool isParallel = false;
    std::optional<QString> notes;
    std::optional<QString> updatedAt;

    static ScheduleModel fromMap(const QVariantMap &row);
    static ScheduleModel fromRow(const NamedRow &row);
    static ScheduleModel fromJson(const QJsonObject &json);
    static ScheduleModel fromJson(const QVariantMap &json);
    QVariantMap toMap() const;

    // Only ids make two lessons equal.
    bool operator==(const ScheduleModel &other) const;
};

// One grade level the classes section and the class dialog offer.
struct GradeLevel
{
    std::optional<qint64> id;
    QString name;                 // `grade_name` as text; "" when absent
    std::optional<qint64> order;  // `grade_order`

    static GradeLevel fromJson(const QJsonObject &json);
    // The filter's choice: the name, else "Kelas " and the order.
    QString filterLabel() const;
    // The id, else the order, else the label; what filteredClasses compares.
    QString filterValue() const;
    bool operator==(const GradeLevel &) const = default;
};

// One entry of the server's master subject catalogue.
struct MasterSubject
{
    qint64 id = 0;
    QString code;
    QString name;
    QString categoryName;
    bool isAdopted = false;

    static std::optional<MasterSubject> fromJson(const QJsonObject &json);
};

// One subject-teacher assignment as the server lists it; kept nowhere here.
struct SubjectTeacherAssignment
{
    std::optional<qint64> id;
    std::optional<qint64> teacherId;
    // The teacher's `full_name`, else `name`, else the item's `teacher_name`;
    // texts trimmed, "" when absent.
    QString teacherName;
    QString teacherNip;
    // `class_id`, else the id of `school_class`; none: the teacher of the
    // subject in every class.
    std::optional<qint64> classId;
    QString className;

    static SubjectTeacherAssignment fromJson(const QJsonObject &json);
};

// What becomes of a student at the promotion.
enum class PromotionAction { Promote, Repeat, Graduate };
// The server's word for it ("promote", "repeat", "graduate").
QString promotionActionName(PromotionAction action);

// One student of the promotion worklist; `action` and `targetClassId` are
// assigned in place by the academic state holder.
struct PromotionStudentItem
{
    qint64 id = 0;
    QString name;
    QString nis;
    QString nisn;
    QString gender;
    PromotionAction action = PromotionAction::Promote;
    std::optional<qint64> targetClassId;
    // Whether `id` is the server's student id (else a local row id), and the
    // local row when the item was read from the local register.
    bool idIsServerId = true;
    std::optional<qint64> localRowId = std::nullopt;

    bool isMale() const;
};

} // namespace velto
