/*
 * Moves staff records between three shapes: a stored row, an object from the server and the JSON
 * body sent back to it. Both kinds of reading start in readCommon and then add the fields whose
 * keys or defaults differ. A row keeps its local id and server id in separate columns, while
 * fromJson files the server's own id under serverId and leaves the local id unset. toMap writes
 * the row again, and toApiJson builds a body that carries neither id.
 */
#include "models/employee_model.h"

#include "core/database/database.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"
#include "models/student_model.h"

namespace velto {

using namespace read;

namespace {

// The text "null" is what some servers send for a missing account.
std::optional<QString> accountOf(const QVariant &value)
{
    // Blank text counts as no account too. A name such as " budi " comes back as "budi".
    const auto t = text(value);
    if (!t || t->trimmed().isEmpty() || *t == QLatin1String("null"))
        return std::nullopt;
    return t->trimmed();
}

// Shared by rows and JSON. `Map` is a QVariantMap or a scan's NamedRow:
// they read alike.
template<typename Map>
EmployeeModel readCommon(const Map &m)
{
    EmployeeModel e;
    e.schoolId = strictIntAt(m, QStringLiteral("school_id"));
    // Three spellings of the key are accepted; with none of them the name ends up empty, not
    // unset.
    e.name = textOr(first(m, {QStringLiteral("name"), QStringLiteral("full_name"), QStringLiteral("nama")}),
                    QString());
    e.nip = textOr(m.value(QStringLiteral("nip")), QString());
    e.nik = textOr(m.value(QStringLiteral("nik")), QString());
    // Staff share the students' parser, so the field holds "L" or "P" and a missing value gives
    // "L".
    e.gender = StudentModel::parseGender(m.value(QStringLiteral("gender")));
    e.subject = textAt(m, QStringLiteral("subject"));
    e.joinDate = textAt(m, QStringLiteral("join_date"));
    e.birthPlace = textAt(m, QStringLiteral("birth_place"));
    e.birthDate = textAt(m, QStringLiteral("birth_date"));
    e.address = textAt(m, QStringLiteral("address"));
    e.email = textAt(m, QStringLiteral("email"));
    e.updatedAt = textAt(m, QStringLiteral("updated_at"));
    return e;
}

// A stored row.
template<typename Map>
EmployeeModel readRow(const Map &row)
{
    EmployeeModel e = readCommon(row);
    e.id = strictIntAt(row, QStringLiteral("id"));
    // The server id comes from its own column alone: a local id is never a server id.
    e.serverId = strictIntAt(row, QStringLiteral("server_id"));
    // Rows are read by column name alone. The server's other spellings are handled in fromJson.
    e.employmentType =
        textOr(row.value(QStringLiteral("employment_type")), QStringLiteral("PNS / Tetap Yayasan"));
    e.position = textOr(row.value(QStringLiteral("position")), QStringLiteral("Guru Mapel"));
    e.phone = textAt(row, QStringLiteral("phone"));
    e.userAccount =
        accountOf(first(row, {QStringLiteral("user_account"), QStringLiteral("username")}));
    const QVariant linked = row.value(QStringLiteral("is_user_linked"));
    // A link needs an account first. With an account, a missing flag counts as linked and a flag
    // that is there decides, so account "budi" with a false flag gives an unlinked record.
    e.isUserLinked = e.userAccount && (isAbsent(linked) || isTrue(linked));
    // isTrue alone decides here, whereas fromJson explicitly takes a missing flag as active.
    e.isActive = isTrue(row.value(QStringLiteral("is_active")));
    e.syncStatus = textOr(row.value(QStringLiteral("sync_status")), QStringLiteral("synced"));
    return e;
}

} // namespace

EmployeeModel EmployeeModel::fromMap(const QVariantMap &row)
{
    return readRow(row);
}

EmployeeModel EmployeeModel::fromRow(const NamedRow &row)
{
    return readRow(row);
}

EmployeeModel EmployeeModel::fromJson(const QJsonObject &json)
{
    return fromJson(toVariantMap(json));
}

EmployeeModel EmployeeModel::fromJson(const QVariantMap &m)
{
    EmployeeModel e = readCommon(m);
    // The server calls its key plain "id". Storing it as serverId keeps it out of the local id,
    // which stays unset until copyWith or the caller fills it in.
    e.serverId = strictInt(m, QStringLiteral("id"));
    e.employmentType =
        textOr(first(m, {QStringLiteral("employment_status"), QStringLiteral("employment_type")}),
               QStringLiteral("PNS / Tetap Yayasan"));
    e.position = textOr(first(m, {QStringLiteral("role_position"), QStringLiteral("position")}),
                        QStringLiteral("Guru Mapel"));
    e.phone = text(first(m, {QStringLiteral("phone"), QStringLiteral("phone_number")}));

    QVariant account = first(m, {QStringLiteral("user_account"), QStringLiteral("username")});
    // The nested user object is consulted only when neither flat key gave an account, so a
    // malformed `user` does not stop the reading of a record that has its account at the top
    // level.
    if (isAbsent(account)) {
        if (const auto user = strictObject(m, QStringLiteral("user")))
            account = user->value(QStringLiteral("username"));
    }
    e.userAccount = accountOf(account);
    if (e.userAccount) {
        const QVariant linked = m.value(QStringLiteral("is_user_linked"));
        // Looser than the row rule: a record that brings both user_id and user is linked even if
        // its flag says otherwise. For example, a false flag with user_id 7, a user object and an
        // account still gives true. Without an account this block is skipped and the default false
        // stands.
        e.isUserLinked = isAbsent(linked) || isTrue(linked) ||
                         (isPresent(m, QStringLiteral("user_id")) && isPresent(m, QStringLiteral("user")));
    }
    const QVariant active = m.value(QStringLiteral("is_active"));
    // An object that leaves the flag out describes an active person.
    e.isActive = isAbsent(active) || isTrue(active);
    // The data has just come from the server, so any sync_status inside the object is ignored.
    e.syncStatus = QStringLiteral("synced");
    return e;
}

QVariantMap EmployeeModel::toMap() const
{
    QVariantMap r;
    // An unset id adds no key at all, while the other unset fields below go in through orNull.
    if (id)
        r.insert(QStringLiteral("id"), *id);
    r.insert(QStringLiteral("server_id"), orNull(serverId));
    r.insert(QStringLiteral("school_id"), orNull(schoolId));
    r.insert(QStringLiteral("name"), name);
    r.insert(QStringLiteral("nip"), nip);
    r.insert(QStringLiteral("nik"), nik);
    r.insert(QStringLiteral("gender"), gender);
    r.insert(QStringLiteral("employment_type"), employmentType);
    r.insert(QStringLiteral("position"), position);
    r.insert(QStringLiteral("subject"), orNull(subject));
    r.insert(QStringLiteral("join_date"), orNull(joinDate));
    r.insert(QStringLiteral("birth_place"), orNull(birthPlace));
    r.insert(QStringLiteral("birth_date"), orNull(birthDate));
    r.insert(QStringLiteral("address"), orNull(address));
    r.insert(QStringLiteral("email"), orNull(email));
    r.insert(QStringLiteral("phone"), orNull(phone));
    r.insert(QStringLiteral("user_account"), orNull(userAccount));
    r.insert(QStringLiteral("is_user_linked"), flag(isUserLinked));
    r.insert(QStringLiteral("is_active"), flag(isActive));
    r.insert(QStringLiteral("sync_status"), syncStatus);
    // The record's own stamp is kept so that storing a server record does not make it look newly
    // changed; only an unset or empty one is replaced by a new stamp.
    r.insert(QStringLiteral("updated_at"),
             updatedAt && !updatedAt->isEmpty() ? *updatedAt : dates::changeStamp());
    return r;
}

// The school id, sync status and change stamp stay out of the body along with the ids; toMap is
// the one that carries them.
QJsonObject EmployeeModel::toApiJson() const
{
    QJsonObject b;
    b.insert(QStringLiteral("name"), name);
    b.insert(QStringLiteral("nip"), nip);
    b.insert(QStringLiteral("nik"), nik);
    b.insert(QStringLiteral("gender"), gender);
    b.insert(QStringLiteral("employment_type"), employmentType);
    b.insert(QStringLiteral("position"), position);
    // Sent when set, even when empty: an empty text clears the value on the server.
    const auto put = [&b](const char *key, const std::optional<QString> &v) {
        if (v)
            b.insert(QLatin1String(key), *v);
    };
    put("subject", subject);
    put("join_date", joinDate);
    put("birth_place", birthPlace);
    put("birth_date", birthDate);
    put("address", address);
    put("email", email);
    put("phone", phone);
    put("user_account", userAccount);
    // Both flags travel as the numbers 1 and 0, not as JSON booleans.
    b.insert(QStringLiteral("is_user_linked"), isUserLinked ? 1 : 0);
    b.insert(QStringLiteral("is_active"), isActive ? 1 : 0);
    return b;
}

// An argument left out means "keep", so this can replace the id but never clear it. All other
// fields are carried over unchanged.
EmployeeModel EmployeeModel::copyWith(std::optional<qint64> newId,
                                      std::optional<QString> newSyncStatus) const
{
    EmployeeModel copy = *this;
    if (newId)
        copy.id = newId;
    if (newSyncStatus)
        copy.syncStatus = *newSyncStatus;
    return copy;
}

bool EmployeeModel::isConnected() const
{
    // The fields are public and can be filled without accountOf, so blank and "null" names are
    // ruled out again here.
    return isUserLinked && userAccount && !userAccount->trimmed().isEmpty() &&
           *userAccount != QLatin1String("null");
}

// One matching key is enough, and a differing one does not rule equality out: records with ids 3
// and 4 but the same NIP are equal. Unset ids and empty NIPs never match each other. The relation
// is not transitive: A may equal B by id and B equal C by NIP while A and C share nothing, so do
// not rely on it for grouping.
bool EmployeeModel::operator==(const EmployeeModel &other) const
{
    if (this == &other)
        return true;
    if (id && id == other.id)
        return true;
    if (serverId && serverId == other.serverId)
        return true;
    return !nip.isEmpty() && nip == other.nip;
}

} // namespace velto
