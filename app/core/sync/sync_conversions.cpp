#include "core/sync/sync_conversions.h"

#include "core/support/dates.h"
#include "core/support/json_read.h"
#include "models/academic_model.h"
#include "models/employee_model.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/student_model.h"
#include "models/template_model.h"

#include <QJsonValue>

namespace velto::sync_conversions {

namespace {

template<typename Model>
Converted plain(const QJsonObject &item)
{
    const Model model = Model::fromJson(item);
    return Converted{model.toMap(), {}, model.serverId};
}

QJsonValue orJsonNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

Converted student(const QJsonObject &item) { return plain<StudentModel>(item); }
Converted employee(const QJsonObject &item) { return plain<EmployeeModel>(item); }
Converted schoolClass(const QJsonObject &item) { return plain<ClassModel>(item); }
Converted subject(const QJsonObject &item) { return plain<SubjectModel>(item); }
Converted scheduleCategory(const QJsonObject &item) { return plain<ScheduleCategoryModel>(item); }
Converted schedulePeriod(const QJsonObject &item) { return plain<SchedulePeriodModel>(item); }
Converted schedule(const QJsonObject &item) { return plain<ScheduleModel>(item); }

Converted academicYear(const QJsonObject &item)
{
    const AcademicYearModel year = AcademicYearModel::fromJson(item);
    Converted converted{year.toMap(), {}, year.serverId};
    const QString now = dates::changeStamp();
    for (const AcademicYearPeriodModel &period : year.periods) {
        Row row;
        row.insert(QStringLiteral("server_id"), read::orNull(period.serverId));
        // Without a server id the caller puts in the id of the year's row.
        row.insert(QStringLiteral("academic_year_id"), read::orNull(year.serverId));
        row.insert(QStringLiteral("school_id"), read::orNull(period.schoolId ? period.schoolId : year.schoolId));
        row.insert(QStringLiteral("period_name"), period.periodName);
        row.insert(QStringLiteral("semester"), period.semester);
        row.insert(QStringLiteral("start_date"), read::orNull(period.startDate));
        row.insert(QStringLiteral("end_date"), read::orNull(period.endDate));
        row.insert(QStringLiteral("is_active"), read::flag(period.isActive));
        row.insert(QStringLiteral("updated_at"), now);
        converted.children.append(row);
    }
    return converted;
}

QJsonObject letterPushItem(const Row &row)
{
    const LetterModel letter = LetterModel::fromMap(row);
    QJsonObject item;
    item.insert(QStringLiteral("local_uuid"), letter.uuid);
    item.insert(QStringLiteral("id"), letter.serverId ? QJsonValue(*letter.serverId) : QJsonValue(QJsonValue::Null));
    item.insert(QStringLiteral("uuid"), letter.uuid);
    item.insert(QStringLiteral("reference_number"), orJsonNull(letter.referenceNumber));
    item.insert(QStringLiteral("correspondence_type"), letter.correspondenceType);
    item.insert(QStringLiteral("category"), orJsonNull(letter.category));
    item.insert(QStringLiteral("type"), orJsonNull(letter.type));
    item.insert(QStringLiteral("template_id"),
                letter.templateId ? QJsonValue(*letter.templateId) : QJsonValue(QJsonValue::Null));
    item.insert(QStringLiteral("template_format"), letter.templateFormat);
    item.insert(QStringLiteral("template_data"),
                letter.templateData ? QJsonValue(*letter.templateData) : QJsonValue(QJsonValue::Null));
    item.insert(QStringLiteral("subject"), letter.subject);
    item.insert(QStringLiteral("date"), letter.date);
    item.insert(QStringLiteral("sender"), orJsonNull(letter.sender));
    item.insert(QStringLiteral("recipient"), orJsonNull(letter.recipient));
    item.insert(QStringLiteral("description"), orJsonNull(letter.description));
    item.insert(QStringLiteral("is_locked"), letter.isLocked);
    return item;
}

std::optional<qint64> letterTemplateId(const Row &row)
{
    return LetterModel::fromMap(row).templateId;
}

StudentPush studentPush(const Row &row)
{
    const StudentModel student = StudentModel::fromMap(row);
    return StudentPush{student.toApiJson(), student.classId};
}

Row schoolRow(const QVariantMap &map)
{
    return SchoolModel::fromMap(map).toMap();
}

Row templateRow(const QVariantMap &map)
{
    return TemplateModel::fromMap(map).toMap();
}

} // namespace velto::sync_conversions
