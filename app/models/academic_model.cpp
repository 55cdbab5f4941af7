/*
 * Converts the school's academic records between three shapes: database rows, server JSON and the
 * model structs. The fromMap and fromRow readers take local columns, the fromJson readers accept
 * the several key names and nestings servers use, toMap writes a row, and toApiJson builds the
 * smaller body sent to the server. Each QJsonObject overload of the models with a QVariantMap
 * reader only converts and hands over to it, so parsing rules live in one place. Local id and
 * server id are kept apart when reading rows; what a JSON id fills differs by model, so check the
 * reader before relying on either.
 */
#include "models/academic_model.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/database/database.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

namespace velto {

using namespace read;

namespace {

// An unset value becomes an explicit JSON null, so the key stays in the request body instead of
// vanishing from it.
QJsonValue jsonOr(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOr(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Keys are read as Latin-1, so they should stay plain ASCII literals.
QString k(const char *key)
{
    return QString::fromLatin1(key);
}

// `Map` is a QVariantMap or a scan's NamedRow: they read alike.
template<typename Map>
std::optional<QString> opt(const Map &m, const char *key)
{
    return text(m.value(k(key)));
}

template<typename Map>
std::optional<qint64> sint(const Map &m, const char *key)
{
    return strictIntAt(m, k(key));
}

// The fallback replaces only a missing value; a stored 0 is kept. The result is narrowed from 64
// bits to int, so use this for small numbers and sint for ids.
template<typename Map>
int sintOr(const Map &m, const char *key, int fallback)
{
    return static_cast<int>(strictIntAt(m, k(key)).value_or(fallback));
}

// A record without a change time, or with an empty one, gets a fresh stamp on every toMap call, so
// two maps of the same unsaved record may differ in updated_at.
QString stamp(const std::optional<QString> &updatedAt)
{
    return updatedAt && !updatedAt->isEmpty() ? *updatedAt : dates::changeStamp();
}

// "Either side set and equal" on the record's own identities.
template <typename T>
bool sameIdentity(const T &a, const T &b)
{
    return (a.id && a.id == b.id) || (a.serverId && a.serverId == b.serverId);
}

// Lets an empty text be stored as null rather than as an empty string.
std::optional<QString> nonEmpty(const QString &v)
{
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

// The text of the first present key of a nested object, "" when none.
QString firstName(const QVariantMap &m, const char *a, const char *b)
{
    return textOr(first(m, {k(a), k(b)}), QString());
}

} // namespace

// ---- ClassModel ----

namespace {

// One body serves both row types, so a column added here is read by fromMap and fromRow alike.
template<typename Map>
ClassModel classRow(const Map &r)
{
    ClassModel c;
    c.id = sint(r, "id");
    // The server id comes from its own column alone: a local id is never a server id.
    c.serverId = sint(r, "server_id");
    c.schoolId = sint(r, "school_id");
    c.name = textOr(r.value(k("name")), QString());
    c.gradeLevel = textOr(r.value(k("grade_level")), QStringLiteral("Umum"));
    c.gradeLevelId = sint(r, "grade_level_id");
    c.gradeOrder = sintOr(r, "grade_order", 0);
    c.academicYear = textOr(r.value(k("academic_year")), QStringLiteral("-"));
    c.academicYearId = sint(r, "academic_year_id");
    c.homeroomTeacherId = sint(r, "homeroom_teacher_id");
    c.homeroomTeacherName = opt(r, "homeroom_teacher_name");
    c.homeroomTeacherNip = opt(r, "homeroom_teacher_nip");
    // total_students is the column toMap writes; student_count is read only when that one is
    // absent.
    const QVariant total = first(r, {k("total_students"), k("student_count")});
    c.totalStudents = static_cast<int>(strictInt(total, k("total_students")).value_or(0));
    c.capacity = sintOr(r, "capacity", 36);
    c.status = textOr(r.value(k("status")), QStringLiteral("active"));
    c.updatedAt = opt(r, "updated_at");
    return c;
}

} // namespace

ClassModel ClassModel::fromMap(const QVariantMap &r)
{
    return classRow(r);
}

ClassModel ClassModel::fromRow(const NamedRow &r)
{
    return classRow(r);
}

ClassModel ClassModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

// Unlike classRow, this puts the server's id into both id and serverId. A class read from JSON
// therefore carries a local id too, and toMap will write it to the id column.
ClassModel ClassModel::fromJson(const QVariantMap &m)
{
    ClassModel c;
    const QVariant id = first(m, {k("id"), k("server_id")});
    c.id = strictInt(id, k("id"));
    c.serverId = c.id;
    c.schoolId = sint(m, "school_id");
    c.name = textOr(first(m, {k("class_name"), k("name")}), QString());
    c.gradeLevel = textOr(first(m, {k("grade"), k("grade_level")}), QStringLiteral("Umum"));
    c.gradeLevelId = sint(m, "grade_level_id");
    c.gradeOrder = static_cast<int>(intOrNumericText(m, k("grade_order")).value_or(0));
    c.academicYear = textOr(m.value(k("academic_year")), QStringLiteral("-"));
    c.academicYearId = sint(m, "academic_year_id");
    c.homeroomTeacherId = sint(m, "homeroom_teacher_id");

    QString homeroom;
    const auto named = text(m.value(k("homeroom_teacher_name")));
    // A "-" stands for no name, so it must not hide a real one: "-" beside a homeroom_teacher
    // object whose full_name is "Siti" gives "Siti". The flat teacher_name is looked at only when
    // there is no such object.
    if (named && *named != QLatin1String("-"))
        homeroom = *named;
    else if (const auto teacher = objectIf(m, k("homeroom_teacher")))
        homeroom = textOr(first(*teacher, {k("name"), k("full_name")}), QString());
    else
        homeroom = textOr(m.value(k("teacher_name")), QString());
    c.homeroomTeacherName = nonEmpty(homeroom);
    c.homeroomTeacherNip = opt(m, "homeroom_teacher_nip");

    // Servers name the count differently; an integer anywhere beats numeric text.
    std::optional<qint64> count;
    // The loop looks at types before order: with student_count as the text "30" and total_students
    // as the integer 28, the first key is passed over and the count is 28.
    for (const char *key : {"student_count", "members_count", "students_count", "total_students"}) {
        if (isInteger(m.value(k(key)))) {
            count = m.value(k(key)).toLongLong();
            break;
        }
    }
    // Reached only when no key held an integer; text that does not parse leaves the count unset,
    // and the class then gets 0 students.
    if (!count) {
        if (const auto t = text(first(m, {k("student_count"), k("members_count"), k("total_students")})))
            count = parseInteger(*t);
    }
    c.totalStudents = static_cast<int>(count.value_or(0));
    c.capacity = static_cast<int>(intOrNumericText(m, k("capacity")).value_or(36));
    c.status = textOr(m.value(k("status")), QStringLiteral("active"));
    c.updatedAt = opt(m, "updated_at");
    return c;
}

QVariantMap ClassModel::toMap() const
{
    QVariantMap r;
    // Without a local id the key is left out rather than written as null; the other unset ids are
    // written as null.
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("name"), name);
    r.insert(k("grade_level"), gradeLevel);
    r.insert(k("grade_level_id"), orNull(gradeLevelId));
    r.insert(k("grade_order"), gradeOrder);
    r.insert(k("academic_year"), academicYear);
    r.insert(k("academic_year_id"), orNull(academicYearId));
    r.insert(k("homeroom_teacher_id"), orNull(homeroomTeacherId));
    r.insert(k("homeroom_teacher_name"), orNull(homeroomTeacherName));
    r.insert(k("homeroom_teacher_nip"), orNull(homeroomTeacherNip));
    r.insert(k("total_students"), totalStudents);
    r.insert(k("capacity"), capacity);
    r.insert(k("status"), status);
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// The server's name for the class is class_name, while the table column is name. Teacher names,
// the student count and the ids of the record itself are not part of the body.
QJsonObject ClassModel::toApiJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("class_name"), name);
    body.insert(QStringLiteral("grade_level_id"), jsonOr(gradeLevelId));
    body.insert(QStringLiteral("academic_year_id"), jsonOr(academicYearId));
    body.insert(QStringLiteral("homeroom_teacher_id"), jsonOr(homeroomTeacherId));
    body.insert(QStringLiteral("capacity"), capacity);
    body.insert(QStringLiteral("status"), status);
    return body;
}

// Classes with different ids still compare equal when their names match, so equality does not
// prove that two values are the same row.
bool ClassModel::operator==(const ClassModel &o) const
{
    return sameIdentity(*this, o) || name == o.name;
}

// ---- AcademicYearPeriodModel ----

namespace {

// Reads the fields whose keys are the same in a row and in JSON. The ids and the period name
// differ between the two, so each caller must fill them in afterwards.
AcademicYearPeriodModel readPeriod(const QVariantMap &m)
{
    AcademicYearPeriodModel p;
    p.academicYearId = sint(m, "academic_year_id");
    p.schoolId = sint(m, "school_id");
    p.semester = static_cast<int>(intOrNumericText(m, k("semester")).value_or(1));
    p.startDate = opt(m, "start_date");
    // Falls back to the raw date when no formatted one is given. toMap does not write the
    // formatted texts, so a period read back from such a map shows the raw date.
    p.startDateFormatted = text(first(m, {k("start_date_formatted"), k("start_date")}));
    p.endDate = opt(m, "end_date");
    p.endDateFormatted = text(first(m, {k("end_date_formatted"), k("end_date")}));
    p.isActive = isTrue(m.value(k("is_active")));
    p.updatedAt = opt(m, "updated_at");
    return p;
}

} // namespace

// Row version: id and server_id come from separate columns, and a missing name becomes "Semester
// 1".
AcademicYearPeriodModel AcademicYearPeriodModel::fromMap(const QVariantMap &r)
{
    AcademicYearPeriodModel p = readPeriod(r);
    p.id = sint(r, "id");
    p.serverId = sint(r, "server_id");
    p.periodName = textOr(r.value(k("period_name")), QStringLiteral("Semester 1"));
    return p;
}

AcademicYearPeriodModel AcademicYearPeriodModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

AcademicYearPeriodModel AcademicYearPeriodModel::fromJson(const QVariantMap &m)
{
    AcademicYearPeriodModel p = readPeriod(m);
    // The JSON "id" is the server's and goes to serverId only; the local id stays unset, so toMap
    // leaves it out.
    p.serverId = sint(m, "id");
    p.periodName = textOr(first(m, {k("period_name"), k("name")}), QStringLiteral("Semester 1"));
    return p;
}

QVariantMap AcademicYearPeriodModel::toMap() const
{
    QVariantMap r;
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("academic_year_id"), orNull(academicYearId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("period_name"), periodName);
    r.insert(k("semester"), semester);
    r.insert(k("start_date"), orNull(startDate));
    r.insert(k("end_date"), orNull(endDate));
    r.insert(k("is_active"), flag(isActive));
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// The body carries neither the year nor the school id, so a caller has to tell the server by other
// means which year the period belongs to.
QJsonObject AcademicYearPeriodModel::toApiJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("period_name"), periodName);
    body.insert(QStringLiteral("semester"), semester);
    body.insert(QStringLiteral("start_date"), jsonOr(startDate));
    body.insert(QStringLiteral("end_date"), jsonOr(endDate));
    body.insert(QStringLiteral("is_active"), isActive);
    return body;
}

// Matching name and semester are enough even when the ids differ; the academic year and the dates
// take no part.
bool AcademicYearPeriodModel::operator==(const AcademicYearPeriodModel &o) const
{
    return sameIdentity(*this, o) || (periodName == o.periodName && semester == o.semester);
}

// ---- AcademicYearModel ----

namespace {

// Fills only the fields with the same keys in both sources. The name, the ids and the current flag
// follow different rules for rows and JSON, and are left to the callers.
void readYearCommon(AcademicYearModel &y, const QVariantMap &m)
{
    y.schoolId = sint(m, "school_id");
    y.semester = textOr(m.value(k("semester")), QStringLiteral("Ganjil"));
    y.startDate = opt(m, "start_date");
    y.startDateFormatted = text(first(m, {k("start_date_formatted"), k("start_date")}));
    y.endDate = opt(m, "end_date");
    y.endDateFormatted = text(first(m, {k("end_date_formatted"), k("end_date")}));
    y.updatedAt = opt(m, "updated_at");
}

} // namespace

// The periods come from the caller, because a year's row does not hold them.
AcademicYearModel AcademicYearModel::fromMap(const QVariantMap &r,
                                             const QList<AcademicYearPeriodModel> &periods)
{
    AcademicYearModel y;
    y.id = sint(r, "id");
    y.serverId = sint(r, "server_id");
    readYearCommon(y, r);
    y.name = textOr(r.value(k("name")), QString());
    // The is_active column holds isCurrent; toMap writes it under the same name, so the two must
    // change together.
    y.isCurrent = isTrue(r.value(k("is_active")));
    y.periods = periods;
    return y;
}

AcademicYearModel AcademicYearModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

AcademicYearModel AcademicYearModel::fromJson(const QVariantMap &m)
{
    AcademicYearModel y;
    // As with classes, the server's id fills both id and serverId, so a year read from JSON
    // already has a local id when it is mapped to a row.
    y.id = strictInt(first(m, {k("id"), k("server_id")}), k("id"));
    y.serverId = y.id;
    readYearCommon(y, m);
    y.name = textOr(first(m, {k("year_name"), k("name"), k("year")}), QString());
    // An `is_active` of 1 alone does not make the current year.
    const QString status = textOr(m.value(k("status")), QString());
    // One positive sign is enough: a status of "Aktif" makes the year current even when is_current
    // is false. The status comparison is exact, so "AKTIF" does not count.
    y.isCurrent = isTrue(m.value(k("is_current"))) || isBoolTrue(m.value(k("is_active"))) ||
                  status == QLatin1String("Aktif") || status == QLatin1String("active");
    const QVariant periods = m.value(k("periods"));
    // A periods value that is missing or is not a list leaves the year without periods and raises
    // no error.
    if (isList(periods)) {
        // The map may hold the list as a QJsonArray or as a plain QVariantList, depending on how
        // it was built; both are brought to one form, and the items below get the same treatment.
        const QVariantList items = periods.typeId() == QMetaType::QJsonArray
                                       ? toVariant(periods.toJsonArray()).toList()
                                       : periods.toList();
        for (const QVariant &item : items) {
            // One malformed semester rejects the whole year instead of being dropped, so a year is
            // not returned with part of its periods.
            if (!isObject(item))
                throw ConversionError("Setiap semester harus berupa objek");
            y.periods.append(AcademicYearPeriodModel::fromJson(
                item.typeId() == QMetaType::QJsonObject ? toVariantMap(item.toJsonObject())
                                                        : item.toMap()));
        }
    }
    return y;
}

// Periods are not included here; they have to be stored through their own toMap, or they are lost
// when the year is saved.
QVariantMap AcademicYearModel::toMap() const
{
    QVariantMap r;
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("name"), name);
    r.insert(k("semester"), semester);
    r.insert(k("is_active"), flag(isCurrent));
    r.insert(k("start_date"), orNull(startDate));
    r.insert(k("end_date"), orNull(endDate));
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// The semester and the periods are left out of the body, and isCurrent travels as is_current, not
// under the column name is_active.
QJsonObject AcademicYearModel::toApiJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("year_name"), name);
    body.insert(QStringLiteral("start_date"), jsonOr(startDate));
    body.insert(QStringLiteral("end_date"), jsonOr(endDate));
    body.insert(QStringLiteral("is_current"), isCurrent);
    return body;
}

// The year name alone is not enough without an id match: the same year in "Ganjil" and in another
// semester are two different records.
bool AcademicYearModel::operator==(const AcademicYearModel &o) const
{
    return sameIdentity(*this, o) || (name == o.name && semester == o.semester);
}

// ---- SubjectModel ----

SubjectModel SubjectModel::fromMap(const QVariantMap &r)
{
    SubjectModel s;
    s.id = sint(r, "id");
    s.serverId = sint(r, "server_id");
    s.schoolId = sint(r, "school_id");
    s.code = textOr(r.value(k("code")), QString());
    s.name = textOr(r.value(k("name")), QString());
    s.category = textOr(r.value(k("category")), QStringLiteral("Umum"));
    s.description = opt(r, "description");
    // A JSON list keeps names with a comma ("Siti, S.Pd."); older rows hold
    // the names joined by commas.
    const QString teachers = textOr(r.value(k("teachers")), QString()).trimmed();
    const QJsonDocument list = teachers.startsWith(QLatin1Char('['))
                                   ? QJsonDocument::fromJson(teachers.toUtf8())
                                   : QJsonDocument();
    // Text that starts with a bracket but does not parse as a JSON array is split at commas too.
    // The stored list ["Siti, S.Pd."] gives one teacher, while the older form of the same text
    // gives two.
    const QStringList names = list.isArray() ? list.toVariant().toStringList() : teachers.split(QLatin1Char(','));
    for (const QString &piece : names) {
        const QString t = piece.trimmed();
        // Dropping empty pieces matters for an empty column: splitting an empty string gives one
        // empty piece, which would otherwise become a nameless teacher.
        if (!t.isEmpty())
            s.teachers.append(t);
    }
    s.teacherName = opt(r, "teacher_name");
    const QVariant active = r.value(k("is_active"));
    // A subject without the column counts as active; only a present value that is not true
    // switches it off.
    s.isActive = isAbsent(active) || isTrue(active);
    s.orderIndex = sintOr(r, "order_index", 0);
    s.updatedAt = opt(r, "updated_at");
    return s;
}

SubjectModel SubjectModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

SubjectModel SubjectModel::fromJson(const QVariantMap &m)
{
    SubjectModel s;
    // The id goes to serverId alone, with subject_id taking precedence over id; the local id stays
    // unset until a row supplies one.
    s.serverId = strictInt(first(m, {k("subject_id"), k("id")}), k("subject_id"));
    s.schoolId = sint(m, "school_id");
    s.code = textOr(first(m, {k("subject_code"), k("code")}), QString());
    s.name = textOr(first(m, {k("subject_name"), k("name")}), QString());
    s.category = textOr(first(m, {k("category"), k("group")}), QStringLiteral("Umum"));
    s.description = opt(m, "description");
    const QVariant teachers = m.value(k("teachers"));
    if (isList(teachers)) {
        const QVariantList items = teachers.typeId() == QMetaType::QJsonArray
                                       ? toVariant(teachers.toJsonArray()).toList()
                                       : teachers.toList();
        for (const QVariant &item : items)
            s.teachers.append(textOr(item, QStringLiteral("null")));
    }
    QString teacherName = textOr(m.value(k("teacher_name")), QString());
    // A name sent by the server wins; otherwise the teacher list is joined, so two teachers "A"
    // and "B" give "A, B". With neither, teacherName stays unset.
    if (teacherName.isEmpty())
        teacherName = s.teachers.join(QStringLiteral(", "));
    s.teacherName = nonEmpty(teacherName);
    const QVariant active = m.value(k("is_active"));
    s.isActive = isAbsent(active) || isTrue(active);
    s.orderIndex = sintOr(m, "order_index", 0);
    s.updatedAt = opt(m, "updated_at");
    return s;
}

QVariantMap SubjectModel::toMap() const
{
    QVariantMap r;
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("code"), code);
    r.insert(k("name"), name);
    r.insert(k("category"), category);
    r.insert(k("description"), orNull(description));
    // The compact JSON array is the form fromMap recognises by its leading bracket, and it
    // preserves commas inside names. An empty list is stored as an empty string, which fromMap
    // reads back as no teachers.
    r.insert(k("teachers"), teachers.isEmpty() ? QString()
                                               : QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(teachers))
                                                                       .toJson(QJsonDocument::Compact)));
    r.insert(k("teacher_name"), orNull(teacherName));
    r.insert(k("is_active"), flag(isActive));
    r.insert(k("order_index"), orderIndex);
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// Teachers, description and the active flag are not in the body, so changing them locally sends
// nothing through this request.
QJsonObject SubjectModel::toApiJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("category"), category);
    body.insert(QStringLiteral("order_index"), orderIndex);
    return body;
}

// A shared name makes two subjects equal even if their codes or categories differ.
bool SubjectModel::operator==(const SubjectModel &o) const
{
    return sameIdentity(*this, o) || name == o.name;
}

// ---- ScheduleCategoryModel ----

ScheduleCategoryModel ScheduleCategoryModel::fromMap(const QVariantMap &r)
{
    ScheduleCategoryModel c;
    c.id = sint(r, "id");
    c.serverId = sint(r, "server_id");
    c.schoolId = sint(r, "school_id");
    c.name = textOr(r.value(k("name")), QString());
    c.isActive = isTrue(r.value(k("is_active")));
    c.updatedAt = opt(r, "updated_at");
    return c;
}

ScheduleCategoryModel ScheduleCategoryModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

ScheduleCategoryModel ScheduleCategoryModel::fromJson(const QVariantMap &m)
{
    ScheduleCategoryModel c;
    // Only serverId is set from the JSON id; the local id comes from the database row.
    c.serverId = sint(m, "id");
    c.schoolId = sint(m, "school_id");
    c.name = textOr(m.value(k("name")), QString());
    // Either sign will do: a status of "Aktif" makes the category active even without is_active.
    c.isActive = isTrue(m.value(k("is_active"))) ||
                 textOr(m.value(k("status")), QString()) == QLatin1String("Aktif");
    // Not kept, but a malformed count marks a malformed item.
    sint(m, "schedules_count");
    sint(m, "schedule_periods_count");
    c.updatedAt = opt(m, "updated_at");
    return c;
}

QVariantMap ScheduleCategoryModel::toMap() const
{
    QVariantMap r;
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("name"), name);
    r.insert(k("is_active"), flag(isActive));
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// Sends the flag as a JSON boolean, whereas toMap converts it with flag() for the table.
QJsonObject ScheduleCategoryModel::toApiJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("is_active"), isActive);
    return body;
}

// Falls back to the name, so a category not yet given a server id can still match the server's
// copy of it.
bool ScheduleCategoryModel::operator==(const ScheduleCategoryModel &o) const
{
    return sameIdentity(*this, o) || name == o.name;
}

// ---- SchedulePeriodModel ----

QString SchedulePeriodModel::mapTime(const QVariant &value)
{
    // A missing time becomes the start of the school day, so callers need no check for an unset
    // value.
    if (isAbsent(value))
        return QStringLiteral("07:00");
    const QString t = textOr(value, QString());
    // Cuts seconds off: "07:45:00" becomes "07:45". Shorter text is passed through as it is, and
    // nothing here checks that the text is a time.
    return t.size() < 5 ? t : t.left(5);
}

// Row times are taken as stored, without mapTime, so a row written with seconds would keep them.
SchedulePeriodModel SchedulePeriodModel::fromMap(const QVariantMap &r)
{
    SchedulePeriodModel p;
    p.id = sint(r, "id");
    p.serverId = sint(r, "server_id");
    p.schoolId = sint(r, "school_id");
    p.scheduleCategoryId = sint(r, "schedule_category_id");
    // The day is a name here, "Senin" by default, whereas ScheduleModel holds a day number; the
    // two fields cannot be compared directly.
    p.dayOfWeek = textOr(r.value(k("day_of_week")), QStringLiteral("Senin"));
    p.periodNumber = sintOr(r, "period_number", 1);
    p.sortOrder = sintOr(r, "sort_order", 1);
    p.startTime = textOr(r.value(k("start_time")), QStringLiteral("07:00"));
    p.endTime = textOr(r.value(k("end_time")), QStringLiteral("07:45"));
    p.isBreak = isTrue(r.value(k("is_break")));
    p.description = opt(r, "description");
    p.updatedAt = opt(r, "updated_at");
    return p;
}

SchedulePeriodModel SchedulePeriodModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

SchedulePeriodModel SchedulePeriodModel::fromJson(const QVariantMap &m)
{
    SchedulePeriodModel p;
    p.serverId = sint(m, "id");
    p.schoolId = sint(m, "school_id");
    p.scheduleCategoryId = sint(m, "schedule_category_id");
    p.dayOfWeek = textOr(m.value(k("day_of_week")), QStringLiteral("Senin"));
    p.periodNumber = sintOr(m, "period_number", 1);
    p.sortOrder = sintOr(m, "sort_order", 1);
    // Server times are shortened before they are stored, which gives rows written from JSON the
    // hour and minute form that the row defaults use.
    p.startTime = mapTime(m.value(k("start_time")));
    p.endTime = mapTime(m.value(k("end_time")));
    p.isBreak = isTrue(m.value(k("is_break")));
    p.description = opt(m, "description");
    p.updatedAt = opt(m, "updated_at");
    return p;
}

QVariantMap SchedulePeriodModel::toMap() const
{
    QVariantMap r;
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("schedule_category_id"), orNull(scheduleCategoryId));
    r.insert(k("day_of_week"), dayOfWeek);
    r.insert(k("period_number"), periodNumber);
    r.insert(k("sort_order"), sortOrder);
    r.insert(k("start_time"), startTime);
    r.insert(k("end_time"), endTime);
    r.insert(k("is_break"), flag(isBreak));
    r.insert(k("description"), orNull(description));
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// Sends schedule_category_id from the model as it is; an unset category goes out as null. The
// period's own ids are not in the body.
QJsonObject SchedulePeriodModel::toApiJson() const
{
    QJsonObject body;
    body.insert(QStringLiteral("schedule_category_id"), jsonOr(scheduleCategoryId));
    body.insert(QStringLiteral("day_of_week"), dayOfWeek);
    body.insert(QStringLiteral("period_number"), periodNumber);
    body.insert(QStringLiteral("sort_order"), sortOrder);
    body.insert(QStringLiteral("start_time"), startTime);
    body.insert(QStringLiteral("end_time"), endTime);
    body.insert(QStringLiteral("is_break"), isBreak);
    body.insert(QStringLiteral("description"), jsonOr(description));
    return body;
}

// Only ids count, so periods with the same day and time stay distinct. A period with neither id
// set equals nothing, not even a copy of itself.
bool SchedulePeriodModel::operator==(const SchedulePeriodModel &o) const
{
    return sameIdentity(*this, o);
}

// ---- ScheduleModel ----

namespace {

// Shared by fromMap and fromRow, so both row types get the same defaults. The names of the class,
// subject and teacher are columns of the row itself and need no lookup here.
template<typename Map>
ScheduleModel scheduleRow(const Map &r)
{
    ScheduleModel s;
    s.id = sint(r, "id");
    s.serverId = sint(r, "server_id");
    s.schoolId = sint(r, "school_id");
    s.classId = sint(r, "class_id");
    s.className = opt(r, "class_name");
    s.subjectTeacherId = sint(r, "subject_teacher_id");
    s.subjectName = opt(r, "subject_name");
    s.teacherName = opt(r, "teacher_name");
    s.scheduleCategoryId = sint(r, "schedule_category_id");
    s.categoryName = opt(r, "category_name");
    s.academicYearId = sint(r, "academic_year_id");
    s.dayOfWeek = sintOr(r, "day_of_week", 1);
    s.startTime = textOr(r.value(k("start_time")), QStringLiteral("07:00"));
    s.endTime = textOr(r.value(k("end_time")), QStringLiteral("07:45"));
    s.semester = sintOr(r, "semester", 1);
    s.isParallel = isTrue(r.value(k("is_parallel")));
    s.notes = opt(r, "notes");
    s.updatedAt = opt(r, "updated_at");
    return s;
}

} // namespace

ScheduleModel ScheduleModel::fromMap(const QVariantMap &r)
{
    return scheduleRow(r);
}

ScheduleModel ScheduleModel::fromRow(const NamedRow &r)
{
    return scheduleRow(r);
}

ScheduleModel ScheduleModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

// Flattens the server's nested answer into one row's worth of fields. Each name is searched from
// the flat key to the nested objects, and the JSON id becomes serverId while the local id stays
// unset.
ScheduleModel ScheduleModel::fromJson(const QVariantMap &m)
{
    ScheduleModel s;
    s.serverId = sint(m, "id");
    s.schoolId = sint(m, "school_id");
    s.classId = sint(m, "class_id");
    s.subjectTeacherId = sint(m, "subject_teacher_id");
    s.scheduleCategoryId = sint(m, "schedule_category_id");
    s.academicYearId = sint(m, "academic_year_id");

    // Each name from the first nested object that has one.
    QString cls = textOr(m.value(k("class_name")), QString());
    // Emptiness, not absence, moves the search on: an empty class_name is treated like a missing
    // one, and school_class is tried before class.
    if (cls.isEmpty())
        if (const auto o = objectIf(m, k("school_class")))
            cls = firstName(*o, "class_name", "name");
    if (cls.isEmpty())
        if (const auto o = objectIf(m, k("class")))
            cls = firstName(*o, "name", "class_name");
    // Set even when nothing was found, in which case it holds an empty string rather than no
    // value; the subject and teacher names below behave the same way.
    s.className = cls;

    // Looked up once because both the subject and the teacher may be nested inside it.
    const auto subjectTeacher = objectIf(m, k("subject_teacher"));
    QString subject = textOr(m.value(k("subject_name")), QString());
    if (subject.isEmpty())
        if (const auto o = objectIf(m, k("subject")))
            subject = firstName(*o, "name", "subject_name");
    // Last nested source for the subject, after the flat key and the direct object. For example,
    // subject_teacher holding a subject named "Fisika" gives "Fisika" when the other two are
    // empty.
    if (subject.isEmpty() && subjectTeacher)
        if (const auto o = objectIf(*subjectTeacher, k("subject")))
            subject = firstName(*o, "name", "subject_name");
    // An activity without a subject (a ceremony) is named by its note; a
    // lesson of a subject teacher is not, or its note would read as the subject.
    if (subject.isEmpty() && !s.subjectTeacherId)
        subject = textOr(m.value(k("notes")), QString()).trimmed();
    s.subjectName = subject;

    QString teacher = textOr(m.value(k("teacher_name")), QString());
    if (teacher.isEmpty())
        if (const auto o = objectIf(m, k("teacher")))
            teacher = firstName(*o, "name", "full_name");
    // A teacher named directly on the schedule takes precedence over the one nested in
    // subject_teacher.
    if (teacher.isEmpty() && subjectTeacher)
        if (const auto o = objectIf(*subjectTeacher, k("teacher")))
            teacher = firstName(*o, "name", "full_name");
    s.teacherName = teacher;

    QString category = textOr(m.value(k("category_name")), QString());
    // Here presence decides, not emptiness: the nested object is read only when category_name is
    // not present. An empty result is then stored as no value, unlike the three names above.
    if (!isPresent(m, k("category_name")))
        if (const auto o = strictObject(m, k("schedule_category")))
            category = textOr(o->value(k("name")), QString());
    s.categoryName = nonEmpty(category);

    // Day: an integer wins, then numeric text.
    const QVariant dow = m.value(k("day_of_week"));
    const QVariant day = m.value(k("day"));
    std::optional<qint64> dayNumber;
    // The type outranks the key: day_of_week as the text "3" beside an integer day of 5 gives 5.
    // Text is parsed only if neither key holds an integer, and a day that cannot be read becomes
    // 1.
    if (isInteger(dow))
        dayNumber = dow.toLongLong();
    else if (isInteger(day))
        dayNumber = day.toLongLong();
    else if (const auto t = text(first(m, {k("day_of_week"), k("day")})))
        dayNumber = parseInteger(*t);
    s.dayOfWeek = static_cast<int>(dayNumber.value_or(1));

    s.startTime = SchedulePeriodModel::mapTime(m.value(k("start_time")));
    s.endTime = SchedulePeriodModel::mapTime(m.value(k("end_time")));
    // Accepts numeric text as well, while the row reader uses the strict form for the same field.
    s.semester = static_cast<int>(intOrNumericText(m, k("semester")).value_or(1));
    s.isParallel = isTrue(m.value(k("is_parallel")));
    s.notes = opt(m, "notes");
    s.updatedAt = opt(m, "updated_at");
    return s;
}

// The names are written next to the ids, so a row can be shown without joins, but a renamed class
// or teacher reaches it only when the schedule is written again.
QVariantMap ScheduleModel::toMap() const
{
    QVariantMap r;
    if (id)
        r.insert(k("id"), *id);
    r.insert(k("server_id"), orNull(serverId));
    r.insert(k("school_id"), orNull(schoolId));
    r.insert(k("class_id"), orNull(classId));
    r.insert(k("class_name"), orNull(className));
    r.insert(k("subject_teacher_id"), orNull(subjectTeacherId));
    r.insert(k("subject_name"), orNull(subjectName));
    r.insert(k("teacher_name"), orNull(teacherName));
    r.insert(k("schedule_category_id"), orNull(scheduleCategoryId));
    r.insert(k("category_name"), orNull(categoryName));
    r.insert(k("academic_year_id"), orNull(academicYearId));
    r.insert(k("day_of_week"), dayOfWeek);
    r.insert(k("start_time"), startTime);
    r.insert(k("end_time"), endTime);
    r.insert(k("semester"), semester);
    r.insert(k("is_parallel"), flag(isParallel));
    r.insert(k("notes"), orNull(notes));
    r.insert(k("updated_at"), stamp(updatedAt));
    return r;
}

// Two lessons in the same class at the same time are still different unless an id matches;
// schedules without ids do not equal each other.
bool ScheduleModel::operator==(const ScheduleModel &o) const
{
    return sameIdentity(*this, o);
}

// ---- GradeLevel, MasterSubject, SubjectTeacherAssignment ----

GradeLevel GradeLevel::fromJson(const QJsonObject &json)
{
    GradeLevel level;
    // Ids are read leniently here and may stay unset; the filter methods below are written to cope
    // with that.
    level.id = lenientInt(json.value(QLatin1String("id")));
    level.name = textOr(json.value(QLatin1String("grade_name")), QString());
    level.order = lenientInt(json.value(QLatin1String("grade_order")));
    return level;
}

QString GradeLevel::filterLabel() const
{
    if (!name.isEmpty())
        return name;
    // Without a name the order stands in: order 7 gives "Kelas 7".
    return QStringLiteral("Kelas ") + (order ? QString::number(*order) : QString());
}

// Goes from the most to the least specific: id 12 with order 7 gives "12", order 7 alone gives
// "7", and with neither the label is used.
QString GradeLevel::filterValue() const
{
    if (id)
        return QString::number(*id);
    if (order)
        return QString::number(*order);
    return filterLabel();
}

std::optional<MasterSubject> MasterSubject::fromJson(const QJsonObject &json)
{
    const std::optional<qint64> id = lenientInt(json.value(QLatin1String("id")));
    // A master subject without a readable id is refused, so callers must be ready to skip nullopt;
    // the other fields fall back to empty text.
    if (!id)
        return std::nullopt;
    MasterSubject subject;
    subject.id = *id;
    subject.code = textOr(json.value(QLatin1String("subject_code")), QString());
    subject.name = textOr(json.value(QLatin1String("subject_name")), QString());
    subject.categoryName = textOr(json.value(QLatin1String("category_name")), QString());
    // Only a true boolean counts; a 1 leaves it to the school's own codes.
    const QJsonValue adopted = json.value(QLatin1String("is_adopted"));
    subject.isAdopted = adopted.isBool() && adopted.toBool();
    return subject;
}

namespace {

// Trimming makes a text of blanks count as empty, which is what lets the fallbacks below move on
// to the next key.
QString trimmedText(const QJsonObject &object, const char *key)
{
    return textOr(object.value(QLatin1String(key)), QString()).trimmed();
}

} // namespace

SubjectTeacherAssignment SubjectTeacherAssignment::fromJson(const QJsonObject &json)
{
    SubjectTeacherAssignment a;
    a.id = lenientInt(json.value(QLatin1String("id")));
    a.teacherId = lenientInt(json.value(QLatin1String("teacher_id")));
    // toObject gives an empty object when the key is missing or holds something else, so the
    // nested reads below return empty text and need no check of their own.
    const QJsonObject teacher = json.value(QLatin1String("teacher")).toObject();
    a.teacherName = trimmedText(teacher, "full_name");
    // The order is the nested full_name, the nested name, then the flat teacher_name. A full_name
    // of blanks does not stop the search.
    if (a.teacherName.isEmpty())
        a.teacherName = trimmedText(teacher, "name");
    if (a.teacherName.isEmpty())
        a.teacherName = trimmedText(json, "teacher_name");
    a.teacherNip = trimmedText(teacher, "nip");
    const QJsonObject schoolClass = json.value(QLatin1String("school_class")).toObject();
    a.classId = lenientInt(json.value(QLatin1String("class_id")));
    // The nested class id is used only if class_id is missing or unreadable; an explicit class_id
    // wins even when the two differ.
    if (!a.classId)
        a.classId = lenientInt(schoolClass.value(QLatin1String("id")));
    a.className = trimmedText(schoolClass, "class_name");
    return a;
}

// ---- PromotionStudentItem ----

QString promotionActionName(PromotionAction action)
{
    // There is no default branch, so compilers that warn about unhandled enumerators can point
    // here when an action is added.
    switch (action) {
    case PromotionAction::Promote:
        return QStringLiteral("promote");
    case PromotionAction::Repeat:
        return QStringLiteral("repeat");
    case PromotionAction::Graduate:
        return QStringLiteral("graduate");
    }
    // Reached only by a value outside the listed enumerators, which is then named like Promote.
    return QStringLiteral("promote");
}

bool PromotionStudentItem::isMale() const
{
    // Lower-casing makes "L", "Male" and "Laki-laki" all match. Any other text, an empty one
    // included, gives false, so false does not prove that a female gender was recorded.
    const QString g = gender.toLower();
    return g == QLatin1String("l") || g == QLatin1String("male") || g == QLatin1String("laki-laki");
}

} // namespace velto
