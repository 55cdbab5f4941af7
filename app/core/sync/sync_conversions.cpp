/*
 * Turns JSON items from the server into local database rows, and local rows into the JSON sent
 * back. Most kinds pass through a model's fromJson and toMap by way of the `plain` and `plainAt`
 * templates; students and employees given a `now` are read key by key through Fields instead,
 * straight into the row. A school year also yields one child row per period. Nothing here queries
 * the database or the network: the caller supplies the item or row and stores or sends the result.
 * An item with an unusable value throws, so the caller gets a whole row or none.
 */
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

// Works for a model that offers fromJson, toMap and `serverId`, and leaves `children` empty. A
// kind with nested rows needs its own function, as academicYear has.
template<typename Model>
Converted plain(const QJsonObject &item)
{
    const Model model = Model::fromJson(item);
    return Converted{model.toMap(), {}, model.serverId};
}

// As above, an item without a change stamp taking `now`: one clock and
// time-zone reading per page, not per item.
template<typename Model>
Converted plainAt(const QJsonObject &item, const QString &now)
{
    // Not const, unlike in `plain`: the stamp is put into the model, so that toMap carries it into
    // the row.
    Model model = Model::fromJson(item);
    // Tested before the stamp is filled in; afterwards the answer would be false for every item.
    // An empty text counts as no stamp, like a missing one.
    const bool stampedHere = !model.updatedAt || model.updatedAt->isEmpty();
    if (stampedHere)
        model.updatedAt = now;
    return Converted{model.toMap(), {}, model.serverId, stampedHere};
}

// The values of one server item, read by key as the records read them.
struct Fields
{
    // A reference, not a copy: a Fields must not outlive the item it was made from. Both users
    // keep it as a local of one conversion.
    const QJsonObject &item;

    QVariant value(const char *key) const { return read::toVariant(item.value(QLatin1String(key))); }
    // The first of the keys that holds a value.
    QVariant firstOf(std::initializer_list<const char *> keys) const
    {
        // The order of the list is the priority. With `name` absent and `full_name` set, {"name",
        // "full_name", "nama"} gives `full_name` and never looks at `nama`.
        for (const char *key : keys) {
            QVariant v = value(key);
            if (!read::isAbsent(v))
                return v;
        }
        // An invalid variant, which the callers turn into a null column or a fallback text.
        return {};
    }
};

// Keeps the key in the request with an explicit null when there is no value. A text that is
// present but empty goes out as "", not as null.
QJsonValue orJsonNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The route through the model. Its row and that of the overload below have to agree, so a field
// changed in StudentModel must be changed there too.
Converted student(const QJsonObject &item) { return plain<StudentModel>(item); }

// Follows StudentModel::fromJson and toMap field by field; a pull converts
// thousands of these, and the record's map in between costs more than the rest.
Converted student(const QJsonObject &item, const QString &now)
{
    using namespace read;
    const Fields fields{item};
    const auto value = [&fields](const char *key) { return fields.value(key); };
    const auto firstOf = [&fields](std::initializer_list<const char *> keys) { return fields.firstOf(keys); };
    const auto optText = [&fields](const char *key) { return orNull(text(fields.value(key))); };

    const std::optional<qint64> schoolId = strictInt(value("school_id"), QStringLiteral("school_id"));
    const std::optional<qint64> classId = strictInt(value("class_id"), QStringLiteral("class_id"));
    const std::optional<qint64> serverId = strictInt(value("id"), QStringLiteral("id"));

    QString className;
    // A nested class object wins over the flat `class_name`, even when it has no name: {"class":
    // {}, "class_name": "X A"} gives an empty class name.
    const QJsonValue schoolClass = item.value(QLatin1String("class"));
    if (schoolClass.isObject())
        className = textOr(toVariant(schoolClass.toObject().value(QLatin1String("name"))), QString());
    else
        className = textOr(value("class_name"), QString());

    std::optional<QString> email = text(value("email"));
    // The student's own email comes first, then that of the nested user. The type of `user` is
    // checked only on this path: a `user` of 5 throws when the email is missing and goes unnoticed
    // when there is one.
    if (!email) {
        const QJsonValue user = item.value(QLatin1String("user"));
        if (!user.isUndefined() && !user.isNull()) {
            if (!user.isObject())
                throw ConversionError(QStringLiteral("Nilai 'user' harus berupa objek").toStdString());
            email = text(toVariant(user.toObject().value(QLatin1String("email"))));
        }
    }
    const QVariant active = value("is_active");
    const std::optional<QString> updatedAt = text(value("updated_at"));

    Row r;
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("school_id"), orNull(schoolId));
    r.insert(QStringLiteral("name"), textOr(firstOf({"name", "full_name", "nama"}), QString()));
    r.insert(QStringLiteral("nis"), textOr(value("nis"), QString()));
    r.insert(QStringLiteral("nisn"), textOr(value("nisn"), QString()));
    r.insert(QStringLiteral("gender"), StudentModel::parseGender(value("gender")));
    r.insert(QStringLiteral("class_id"), orNull(classId));
    r.insert(QStringLiteral("class_name"), className);
    r.insert(QStringLiteral("email"), orNull(email));
    r.insert(QStringLiteral("nik"), optText("nik"));
    r.insert(QStringLiteral("phone"), orNull(text(firstOf({"phone", "mobile_phone"}))));
    r.insert(QStringLiteral("birth_place"), optText("birth_place"));
    r.insert(QStringLiteral("birth_date"), optText("birth_date"));
    r.insert(QStringLiteral("religion"), optText("religion"));
    r.insert(QStringLiteral("address"), optText("address"));
    // The father's name takes priority here and also fills its own column below. An item with
    // father_name "A" and parent_name "B" stores "A" in both, and "B" is dropped.
    r.insert(QStringLiteral("parent_name"), orNull(text(firstOf({"father_name", "parent_name"}))));
    // Falls back to the student's own number: an item holding only phone "0812" gets "0812" as
    // `phone` and as `parent_phone`.
    r.insert(QStringLiteral("parent_phone"), orNull(text(firstOf({"parent_phone", "phone"}))));
    r.insert(QStringLiteral("father_name"), optText("father_name"));
    r.insert(QStringLiteral("mother_name"), optText("mother_name"));
    r.insert(QStringLiteral("guardian_name"), optText("guardian_name"));
    r.insert(QStringLiteral("previous_school"), orNull(text(firstOf({"previous_school", "school_origin"}))));
    r.insert(QStringLiteral("kip_number"), orNull(text(firstOf({"kip_number", "pip_number"}))));
    r.insert(QStringLiteral("transportation"), optText("transportation"));
    r.insert(QStringLiteral("residence_type"), optText("residence_type"));
    // A missing `is_active` means active, so a server that leaves the key out does not deactivate
    // its students. `is_alumni` has no such default and needs a true value.
    r.insert(QStringLiteral("is_active"), flag(isAbsent(active) || isTrue(active)));
    r.insert(QStringLiteral("is_alumni"), flag(isTrue(value("is_alumni"))));
    // Set whatever the item says, since the row mirrors the server. Writing it over a row with
    // unsent changes would lose them and their pending mark, so the caller has to check first.
    r.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
    r.insert(QStringLiteral("updated_at"), updatedAt && !updatedAt->isEmpty() ? *updatedAt : now);
    return Converted{std::move(r), {}, serverId};
}
Converted employee(const QJsonObject &item) { return plain<EmployeeModel>(item); }

// Follows EmployeeModel::fromJson and toMap field by field, like the student
// row above.
Converted employee(const QJsonObject &item, const QString &now)
{
    using namespace read;
    const Fields fields{item};
    const auto value = [&fields](const char *key) { return fields.value(key); };
    const auto firstOf = [&fields](std::initializer_list<const char *> keys) { return fields.firstOf(keys); };
    const auto optText = [&fields](const char *key) { return orNull(text(fields.value(key))); };
    // The text "null" is what some servers send for a missing account.
    const auto accountOf = [](const QVariant &v) -> std::optional<QString> {
        // Blank text is no account either, and a real name is stored without the spaces around it.
        const std::optional<QString> t = text(v);
        if (!t || t->trimmed().isEmpty() || *t == QLatin1String("null"))
            return std::nullopt;
        return t->trimmed();
    };

    const std::optional<qint64> schoolId = strictInt(value("school_id"), QStringLiteral("school_id"));
    const std::optional<qint64> serverId = strictInt(value("id"), QStringLiteral("id"));

    QVariant account = firstOf({"user_account", "username"});
    const QVariant user = value("user");
    // The nested user is consulted only when neither flat key holds an account; only then does a
    // `user` that is no object throw.
    if (isAbsent(account) && !isAbsent(user)) {
        if (!isObject(user))
            throw ConversionError(QStringLiteral("Nilai 'user' harus berupa objek").toStdString());
        account = toVariant(item.value(QLatin1String("user")).toObject().value(QLatin1String("username")));
    }
    const std::optional<QString> userAccount = accountOf(account);
    // Without an account the employee is never linked, whatever `is_user_linked` says. With one, a
    // missing flag counts as linked, and a false flag is overruled when both `user_id` and `user`
    // are present: account "guru1", flag false, user_id 7 and a user object give linked.
    bool linked = false;
    if (userAccount) {
        const QVariant linkedValue = value("is_user_linked");
        linked = isAbsent(linkedValue) || isTrue(linkedValue) || (!isAbsent(value("user_id")) && !isAbsent(user));
    }
    const QVariant active = value("is_active");
    const std::optional<QString> updatedAt = text(value("updated_at"));

    Row r;
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("school_id"), orNull(schoolId));
    r.insert(QStringLiteral("name"), textOr(firstOf({"name", "full_name", "nama"}), QString()));
    // `nip` and `nik` fall back to empty text, whereas a student's missing `nik` is stored as
    // null.
    r.insert(QStringLiteral("nip"), textOr(value("nip"), QString()));
    r.insert(QStringLiteral("nik"), textOr(value("nik"), QString()));
    // The student's parser serves here too, so both tables hold gender in the same form.
    r.insert(QStringLiteral("gender"), StudentModel::parseGender(value("gender")));
    // The fallbacks here and for `position` are stored as real values; afterwards the row does not
    // show that the server sent none.
    r.insert(QStringLiteral("employment_type"),
             textOr(firstOf({"employment_status", "employment_type"}), QStringLiteral("PNS / Tetap Yayasan")));
    r.insert(QStringLiteral("position"), textOr(firstOf({"role_position", "position"}), QStringLiteral("Guru Mapel")));
    r.insert(QStringLiteral("subject"), optText("subject"));
    r.insert(QStringLiteral("join_date"), optText("join_date"));
    r.insert(QStringLiteral("birth_place"), optText("birth_place"));
    r.insert(QStringLiteral("birth_date"), optText("birth_date"));
    r.insert(QStringLiteral("address"), optText("address"));
    r.insert(QStringLiteral("email"), optText("email"));
    r.insert(QStringLiteral("phone"), orNull(text(firstOf({"phone", "phone_number"}))));
    r.insert(QStringLiteral("user_account"), orNull(userAccount));
    r.insert(QStringLiteral("is_user_linked"), flag(linked));
    r.insert(QStringLiteral("is_active"), flag(isAbsent(active) || isTrue(active)));
    r.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
    r.insert(QStringLiteral("updated_at"), updatedAt && !updatedAt->isEmpty() ? *updatedAt : now);
    return Converted{std::move(r), {}, serverId};
}
Converted schoolClass(const QJsonObject &item) { return plain<ClassModel>(item); }
Converted subject(const QJsonObject &item) { return plain<SubjectModel>(item); }
Converted scheduleCategory(const QJsonObject &item) { return plain<ScheduleCategoryModel>(item); }
Converted schedulePeriod(const QJsonObject &item) { return plain<SchedulePeriodModel>(item); }
Converted schedule(const QJsonObject &item) { return plain<ScheduleModel>(item); }
Converted schoolClass(const QJsonObject &item, const QString &now) { return plainAt<ClassModel>(item, now); }
Converted subject(const QJsonObject &item, const QString &now) { return plainAt<SubjectModel>(item, now); }
Converted scheduleCategory(const QJsonObject &item, const QString &now)
{
    return plainAt<ScheduleCategoryModel>(item, now);
}
Converted schedulePeriod(const QJsonObject &item, const QString &now)
{
    return plainAt<SchedulePeriodModel>(item, now);
}
Converted schedule(const QJsonObject &item, const QString &now) { return plainAt<ScheduleModel>(item, now); }

Converted academicYear(const QJsonObject &item)
{
    const AcademicYearModel year = AcademicYearModel::fromJson(item);
    // The flag is taken from the year alone; the periods' stamps play no part in it.
    Converted converted{year.toMap(), {}, year.serverId, !year.updatedAt || year.updatedAt->isEmpty()};
    // Read once, so all periods of the year carry the same stamp.
    const QString now = dates::changeStamp();
    for (const AcademicYearPeriodModel &period : year.periods) {
        Row row;
        row.insert(QStringLiteral("server_id"), read::orNull(period.serverId));
        // Without a server id the caller puts in the id of the year's row.
        row.insert(QStringLiteral("academic_year_id"), read::orNull(year.serverId));
        // A period's own school comes first, then the year's: a period without one in a year of
        // school 3 gets 3. If both lack it, the column is null.
        row.insert(QStringLiteral("school_id"), read::orNull(period.schoolId ? period.schoolId : year.schoolId));
        row.insert(QStringLiteral("period_name"), period.periodName);
        row.insert(QStringLiteral("semester"), period.semester);
        row.insert(QStringLiteral("start_date"), read::orNull(period.startDate));
        row.insert(QStringLiteral("end_date"), read::orNull(period.endDate));
        row.insert(QStringLiteral("is_active"), read::flag(period.isActive));
        // Always the time of this conversion, so a period's stamp does not tell when the server
        // last changed it.
        row.insert(QStringLiteral("updated_at"), now);
        converted.children.append(row);
    }
    return converted;
}

QJsonObject letterPushItem(const Row &row)
{
    const LetterModel letter = LetterModel::fromMap(row);
    QJsonObject item;
    // The engine finds the letter again by this key: the push answer must repeat `local_uuid`, and
    // a result whose uuid was not sent is ignored.
    item.insert(QStringLiteral("local_uuid"), letter.uuid);
    // Null for a letter the server has not yet given an id.
    item.insert(QStringLiteral("id"), letter.serverId ? QJsonValue(*letter.serverId) : QJsonValue(QJsonValue::Null));
    item.insert(QStringLiteral("uuid"), letter.uuid);
    item.insert(QStringLiteral("reference_number"), orJsonNull(letter.referenceNumber));
    item.insert(QStringLiteral("correspondence_type"), letter.correspondenceType);
    item.insert(QStringLiteral("category"), orJsonNull(letter.category));
    item.insert(QStringLiteral("type"), orJsonNull(letter.type));
    // The engine inserts this key again before sending, which replaces the local id with the
    // template's server id, or with null when none is found.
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
    // Reads the id the same way letterPushItem does, so the template looked up is the one the item
    // names.
    return LetterModel::fromMap(row).templateId;
}

StudentPush studentPush(const Row &row)
{
    const StudentModel student = StudentModel::fromMap(row);
    // The class id travels beside the body and is empty when the student has no class, so the
    // caller need not convert the row again to learn it.
    return StudentPush{student.toApiJson(), student.classId};
}

Row schoolRow(const QVariantMap &map)
{
    // The columns are those SchoolModel::toMap writes, not the keys of the incoming map; a new
    // profile column is therefore added in the model.
    return SchoolModel::fromMap(map).toMap();
}

Row templateRow(const QVariantMap &map)
{
    return TemplateModel::fromMap(map).toMap();
}

} // namespace velto::sync_conversions
