/*
 * Moves student records between stored rows, server objects and the body sent to the server.
 * readCommon reads the fields that both sources spell alike; readRow and fromJson add the rest
 * with their own keys, fallbacks and defaults. The server's id becomes serverId, and the local id
 * comes only from a row or from the caller. toMap writes every column for storage, whereas
 * toApiJson sends only values that are filled in.
 */
#include "models/student_model.h"

#include "core/database/database.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

namespace velto {

using namespace read;

namespace {

// Shared by rows and JSON: the fields both read the same way. `Map` is a
// QVariantMap or a scan's NamedRow: they read alike.
template<typename Map>
StudentModel readCommon(const Map &m)
{
    StudentModel s;
    s.schoolId = strictIntAt(m, QStringLiteral("school_id"));
    // The name may come under any of three keys and is empty when none has a value.
    s.name = textOr(first(m, {QStringLiteral("name"), QStringLiteral("full_name"), QStringLiteral("nama")}),
                    QString());
    s.nis = textOr(m.value(QStringLiteral("nis")), QString());
    s.nisn = textOr(m.value(QStringLiteral("nisn")), QString());
    s.gender = StudentModel::parseGender(m.value(QStringLiteral("gender")));
    s.classId = strictIntAt(m, QStringLiteral("class_id"));
    s.nik = textAt(m, QStringLiteral("nik"));
    s.birthPlace = textAt(m, QStringLiteral("birth_place"));
    s.birthDate = textAt(m, QStringLiteral("birth_date"));
    s.religion = textAt(m, QStringLiteral("religion"));
    s.address = textAt(m, QStringLiteral("address"));
    s.fatherName = textAt(m, QStringLiteral("father_name"));
    s.motherName = textAt(m, QStringLiteral("mother_name"));
    s.guardianName = textAt(m, QStringLiteral("guardian_name"));
    s.transportation = textAt(m, QStringLiteral("transportation"));
    s.residenceType = textAt(m, QStringLiteral("residence_type"));
    s.isAlumni = isTrue(m.value(QStringLiteral("is_alumni")));
    s.updatedAt = textAt(m, QStringLiteral("updated_at"));
    return s;
}

// Set, trimmed and not empty.
std::optional<QString> trimmedValue(const std::optional<QString> &v)
{
    if (!v)
        return std::nullopt;
    // " Budi " becomes "Budi", and a text of blanks alone becomes unset. toApiJson relies on this
    // to leave blank fields out.
    const QString t = v->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// A stored row.
template<typename Map>
StudentModel readRow(const Map &row)
{
    StudentModel s = readCommon(row);
    s.id = strictIntAt(row, QStringLiteral("id"));
    // The server id comes from its own column alone: a local id is never a server id.
    s.serverId = strictIntAt(row, QStringLiteral("server_id"));
    s.className = textOr(row.value(QStringLiteral("class_name")), QString());
    s.email = textAt(row, QStringLiteral("email"));
    s.phone = textAt(row, QStringLiteral("phone"));
    // Rows prefer the parent's own column and use the father's name as a fallback; fromJson asks
    // in the opposite order.
    s.parentName = text(first(row, {QStringLiteral("parent_name"), QStringLiteral("father_name")}));
    s.parentPhone = textAt(row, QStringLiteral("parent_phone"));
    s.previousSchool = textAt(row, QStringLiteral("previous_school"));
    s.kipNumber = textAt(row, QStringLiteral("kip_number"));
    // No default for a missing flag is given here, while fromJson takes a missing one as active.
    s.isActive = isTrue(row.value(QStringLiteral("is_active")));
    s.syncStatus = textOr(row.value(QStringLiteral("sync_status")), QStringLiteral("synced"));
    return s;
}

} // namespace

StudentModel StudentModel::fromMap(const QVariantMap &row)
{
    return readRow(row);
}

StudentModel StudentModel::fromRow(const NamedRow &row)
{
    return readRow(row);
}

StudentModel StudentModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

StudentModel StudentModel::fromJson(const QVariantMap &m)
{
    StudentModel s = readCommon(m);
    // The server's "id" is its own key, so it goes to serverId and the local id stays unset.
    s.serverId = strictIntAt(m, QStringLiteral("id"));
    // A nested class object takes precedence over the flat class_name. If that object has no name,
    // className is empty and class_name is not tried.
    if (const auto cls = objectIf(m, QStringLiteral("class")))
        s.className = textOr(cls->value(QStringLiteral("name")), QString());
    else
        s.className = textOr(m.value(QStringLiteral("class_name")), QString());
    s.email = textAt(m, QStringLiteral("email"));
    // The account's address is a fallback. `user` is read only when the student has no email, so
    // its content does not matter otherwise.
    if (!s.email) {
        if (const auto user = strictObject(m, QStringLiteral("user")))
            s.email = textAt(*user, QStringLiteral("email"));
    }
    s.phone = text(first(m, {QStringLiteral("phone"), QStringLiteral("mobile_phone")}));
    s.parentName = text(first(m, {QStringLiteral("father_name"), QStringLiteral("parent_name")}));
    // With no separate parent number the student's phone is used: an object holding only phone
    // "0812" fills both phone and parentPhone.
    s.parentPhone = text(first(m, {QStringLiteral("parent_phone"), QStringLiteral("phone")}));
    s.previousSchool =
        text(first(m, {QStringLiteral("previous_school"), QStringLiteral("school_origin")}));
    s.kipNumber = text(first(m, {QStringLiteral("kip_number"), QStringLiteral("pip_number")}));
    const QVariant active = m.value(QStringLiteral("is_active"));
    // A missing flag means active, so a server object that omits it does not turn the student
    // inactive.
    s.isActive = isAbsent(active) || isTrue(active);
    // Fixed, whatever the object itself says, because the data comes straight from the server.
    s.syncStatus = QStringLiteral("synced");
    return s;
}

QVariantMap StudentModel::toMap() const
{
    QVariantMap r;
    // The key is added only for a record that has a local id; server_id is always in the map, null
    // when unset.
    if (id)
        r.insert(QStringLiteral("id"), *id);
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("school_id"), orNull(schoolId));
    r.insert(QStringLiteral("name"), name);
    r.insert(QStringLiteral("nis"), nis);
    r.insert(QStringLiteral("nisn"), nisn);
    r.insert(QStringLiteral("gender"), gender);
    r.insert(QStringLiteral("class_id"), orNull(classId));
    r.insert(QStringLiteral("class_name"), className);
    r.insert(QStringLiteral("email"), orNull(email));
    r.insert(QStringLiteral("nik"), orNull(nik));
    r.insert(QStringLiteral("phone"), orNull(phone));
    r.insert(QStringLiteral("birth_place"), orNull(birthPlace));
    r.insert(QStringLiteral("birth_date"), orNull(birthDate));
    r.insert(QStringLiteral("religion"), orNull(religion));
    r.insert(QStringLiteral("address"), orNull(address));
    r.insert(QStringLiteral("parent_name"), orNull(parentName));
    r.insert(QStringLiteral("parent_phone"), orNull(parentPhone));
    r.insert(QStringLiteral("father_name"), orNull(fatherName));
    r.insert(QStringLiteral("mother_name"), orNull(motherName));
    r.insert(QStringLiteral("guardian_name"), orNull(guardianName));
    r.insert(QStringLiteral("previous_school"), orNull(previousSchool));
    r.insert(QStringLiteral("kip_number"), orNull(kipNumber));
    r.insert(QStringLiteral("transportation"), orNull(transportation));
    r.insert(QStringLiteral("residence_type"), orNull(residenceType));
    r.insert(QStringLiteral("is_active"), flag(isActive));
    r.insert(QStringLiteral("is_alumni"), flag(isAlumni));
    r.insert(QStringLiteral("sync_status"), syncStatus);
    // Keeps the stamp the record came with, so that storing it does not count as a new change; a
    // record without one gets the current stamp.
    r.insert(QStringLiteral("updated_at"),
             updatedAt && !updatedAt->isEmpty() ? *updatedAt : dates::changeStamp());
    return r;
}

// Blank values are left out here, in contrast to the staff body, which sends a set but empty text.
// The ids, the sync status and the change stamp are not part of the body.
QJsonObject StudentModel::toApiJson() const
{
    QJsonObject b;
    // The name goes out under both keys, which are also two of the spellings that readCommon
    // accepts.
    b.insert(QStringLiteral("name"), name);
    b.insert(QStringLiteral("full_name"), name);
    if (!nis.isEmpty())
        b.insert(QStringLiteral("nis"), nis);
    if (const auto v = trimmedValue(nisn))
        b.insert(QStringLiteral("nisn"), *v);
    b.insert(QStringLiteral("gender"), gender);
    // Zero and negative ids stand for no class and are not sent.
    if (classId && *classId > 0)
        b.insert(QStringLiteral("class_id"), *classId);
    if (!className.isEmpty()) {
        // Sent under two keys, here as plain text in both, although fromJson can also take `class`
        // as an object.
        b.insert(QStringLiteral("class_name"), className);
        b.insert(QStringLiteral("class"), className);
    }
    const auto put = [&b](const char *key, const std::optional<QString> &v) {
        // The value is trimmed on the way out, and a blank one adds no key.
        if (const auto t = trimmedValue(v))
            b.insert(QLatin1String(key), *t);
    };
    put("email", email);
    put("nik", nik);
    put("phone", phone);
    put("birth_place", birthPlace);
    put("birth_date", birthDate);
    put("religion", religion);
    put("address", address);
    // The server knows one parent name: the father's, when given, wins.
    put("father_name", parentName);
    // Must follow the line above, because insert replaces the value already under the key. With
    // parentName "Ali" and fatherName "Umar" the body has "Umar"; with a blank or unset fatherName
    // put does nothing and "Ali" remains.
    put("father_name", fatherName);
    put("parent_phone", parentPhone);
    put("mother_name", motherName);
    put("guardian_name", guardianName);
    put("previous_school", previousSchool);
    put("kip_number", kipNumber);
    put("transportation", transportation);
    put("residence_type", residenceType);
    // Sent as a number, 1 or 0.
    b.insert(QStringLiteral("is_active"), isActive ? 1 : 0);
    return b;
}

// Typically of use once a record gains a local id or its sync status changes. An omitted argument
// keeps the old value, so the id cannot be cleared this way.
StudentModel StudentModel::copyWith(std::optional<qint64> newId,
                                    std::optional<QString> newSyncStatus) const
{
    StudentModel copy = *this;
    if (newId)
        copy.id = newId;
    if (newSyncStatus)
        copy.syncStatus = *newSyncStatus;
    return copy;
}

QString StudentModel::parseGender(const QVariant &value)
{
    // The result is "L" or "P" and nothing else, and a missing value gives "L". EmployeeModel uses
    // this parser too.
    if (isAbsent(value))
        return QStringLiteral("L");
    const QString t = textOr(value, QString()).trimmed().toUpper();
    // Works on trimmed upper-case text, so " female", "f" and "Perempuan" all give "P". Anything
    // not matched, including empty text and "M", falls through to "L".
    if (t == QLatin1String("P") || t == QLatin1String("F") || t.startsWith(QLatin1String("FEM")) ||
        t.startsWith(QLatin1String("PER")))
        return QStringLiteral("P");
    return QStringLiteral("L");
}

// Any one shared key makes two students equal: the local id, the server id or the NISN. Unset ids
// and an empty NISN are never a match. Two records with different ids but the same NISN are
// therefore equal, and equality does not carry over from A and B and B and C to A and C.
bool StudentModel::operator==(const StudentModel &other) const
{
    if (this == &other)
        return true;
    if (id && id == other.id)
        return true;
    if (serverId && serverId == other.serverId)
        return true;
    return !nisn.isEmpty() && nisn == other.nisn;
}

} // namespace velto
