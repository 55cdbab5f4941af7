/*
 * Checks the student and employee models in their three outside forms: server JSON, database rows
 * and the body sent to the server. JSON and rows share many keys but not their rules: a missing
 * active flag or an id means something different in each, so both readers are tested side by side.
 * The body for the server is one-way and has its own rules for trimming and leaving out fields.
 * Equality and the account link are checked separately, as they depend on several fields together.
 */
#include <gtest/gtest.h>

#include "model_test_util.h"
#include "models/employee_model.h"
#include "models/student_model.h"

using namespace velto;
using velto::test::json;
using velto::test::row;

TEST(StudentModel, FromJsonReadsServerShape)
{
    const StudentModel s = StudentModel::fromJson(
        json(R"({"full_name": "A", "gender": "Perempuan", "class": {"name": "X-1"}, "nisn": 12345})"));
    EXPECT_EQ(s.name, "A");
    EXPECT_EQ(s.gender, "P");
    EXPECT_EQ(s.className, "X-1");
    EXPECT_EQ(s.nisn, "12345"); // a number in a text field becomes its text
    EXPECT_TRUE(s.isActive);
    EXPECT_FALSE(s.isAlumni);
    EXPECT_EQ(s.syncStatus, "synced");
    EXPECT_FALSE(s.id);
    EXPECT_FALSE(s.serverId);

    // The same keys in a row: a missing is_active means inactive there.
    const StudentModel r =
        StudentModel::fromMap(row(R"({"full_name": "A", "gender": "Perempuan"})"));
    EXPECT_FALSE(r.isActive);
}

TEST(StudentModel, ClassNameFromObjectOrText)
{
    // A class given as plain text gives way to class_name.
    EXPECT_EQ(StudentModel::fromJson(json(R"({"class": "ignored", "class_name": "7A"})")).className, "7A");
    EXPECT_EQ(StudentModel::fromJson(json(R"({})")).className, "");
    // A class object wins even when it has no name, so the result is empty and not "7A".
    EXPECT_EQ(StudentModel::fromJson(json(R"({"class": {}, "class_name": "7A"})")).className, "");
}

TEST(StudentModel, AlternativeKeysAndNestedUser)
{
    const StudentModel s = StudentModel::fromJson(json(
        R"({"id": 9, "user": {"email": "u@x.id"}, "mobile_phone": "0812", "school_origin": "SD 1",
            "pip_number": "P1", "parent_name": "Ayah"})"));
    // In a server object the id is the server's own. A row has a separate server_id column for it.
    EXPECT_EQ(s.serverId, 9);
    // With no e-mail at the top level, the one inside the user object is used.
    EXPECT_EQ(s.email, "u@x.id");
    EXPECT_EQ(s.phone, "0812");
    EXPECT_EQ(s.parentPhone, std::nullopt); // `phone` absent too
    EXPECT_EQ(s.previousSchool, "SD 1");
    EXPECT_EQ(s.kipNumber, "P1");
    EXPECT_EQ(s.parentName, "Ayah");
}

TEST(StudentModel, WrongTypesFailTheConversion)
{
    const char *items[] = {
        R"({"id": "7"})",
        R"({"id": 7.5})",
        R"({"school_id": "1"})",
        R"({"class_id": true})",
        R"({"user": "someone"})", // e-mail needed from a user that is not an object
    };
    // Ids are not converted from text, fractions or booleans. A guessed id could tie the student
    // to another record, so the whole conversion fails.
    for (const char *item : items)
        EXPECT_THROW(StudentModel::fromJson(json(item)), ConversionError) << item;
    EXPECT_THROW(StudentModel::fromMap(row(R"({"server_id": "3"})")), ConversionError);
}

TEST(StudentModel, RowTakesServerIdFromItsOwnColumnOnly)
{
    // In a row, id is the local number. Taking it as the server's would make later requests name a
    // different student.
    EXPECT_EQ(StudentModel::fromMap(row(R"({"id": 7, "server_id": null})")).serverId, std::nullopt);
    EXPECT_EQ(StudentModel::fromMap(row(R"({"id": 7, "server_id": 70})")).serverId, 70);
    EXPECT_EQ(EmployeeModel::fromMap(row(R"({"id": 7})")).serverId, std::nullopt);
}

TEST(StudentModel, RowRoundTrip)
{
    StudentModel s;
    s.id = 3;
    s.serverId = 30;
    s.name = "Budi";
    s.nisn = "001";
    s.gender = "P";
    s.classId = 4;
    s.className = "7A";
    s.parentName = "Ayah";
    s.isActive = false;
    s.isAlumni = true;
    s.syncStatus = "pending";
    s.updatedAt = "2026-01-02T03:04:05.000000";
    const QVariantMap m = s.toMap();
    // A time already set is kept on writing; the unsaved student at the end, which has none, gets
    // one.
    EXPECT_EQ(m.value("updated_at").toString(), "2026-01-02T03:04:05.000000");
    EXPECT_FALSE(m.value("email").isValid());
    const StudentModel back = StudentModel::fromMap(m);
    // Row is compared with row, so unset columns such as the e-mail must come back unset and not
    // as empty text.
    EXPECT_EQ(back.toMap(), m);

    StudentModel fresh;
    // Leaving the id out lets the database assign one to a new student.
    EXPECT_FALSE(fresh.toMap().contains("id"));
    EXPECT_FALSE(fresh.toMap().value("updated_at").toString().isEmpty());
}

TEST(StudentModel, ApiBody)
{
    StudentModel s;
    s.name = "A";
    s.nisn = "  123  ";
    s.parentName = "Ayah";
    s.classId = 0;
    s.email = "   ";
    QJsonObject b = s.toApiJson();
    EXPECT_EQ(b.value("full_name").toString(), "A");
    EXPECT_EQ(b.value("nisn").toString(), "123");
    // No father's name is set, so the parent's name is sent in its place. Once fatherName is
    // filled further down, it takes over.
    EXPECT_EQ(b.value("father_name").toString(), "Ayah");
    EXPECT_EQ(b.value("is_active").toInt(), 1);
    s.isAlumni = true;
    b = s.toApiJson();
    // A class id of 0 counts as no class, and an e-mail of blanks counts as none. The alumni flag
    // is not sent even though it was just set to true.
    for (const char *absent : {"nis", "class_id", "class_name", "class", "email", "is_alumni"})
        EXPECT_FALSE(b.contains(absent)) << absent;

    s.fatherName = " Bapak ";
    s.classId = 5;
    s.className = "8B";
    b = s.toApiJson();
    EXPECT_EQ(b.value("father_name").toString(), "Bapak");
    EXPECT_EQ(b.value("class_id").toInt(), 5);
    // With a class id of 5 the name goes out as well, under the key "class".
    EXPECT_EQ(b.value("class").toString(), "8B");
}

TEST(StudentModel, ParseGender)
{
    // L is also the fallback: null, empty text and the unknown "X" all end here, so a wrong entry
    // is not reported.
    for (const QVariant &v : {QVariant(), QVariant(""), QVariant("male"), QVariant("laki-laki"),
                              QVariant("L"), QVariant("X")})
        EXPECT_EQ(StudentModel::parseGender(v), "L") << v.toString().toStdString();
    // Case and surrounding blanks are ignored, and the short forms "F" and "Per" are understood.
    for (const QVariant &v : {QVariant("p"), QVariant("  perempuan "), QVariant("Female"),
                              QVariant("F"), QVariant("Per")})
        EXPECT_EQ(StudentModel::parseGender(v), "P") << v.toString().toStdString();
}

TEST(StudentModel, Equality)
{
    StudentModel a, b;
    a.id = 1;
    b.id = 2;
    a.serverId = b.serverId = 10;
    // The shared server id decides, although the local ids 1 and 2 differ.
    EXPECT_EQ(a, b);

    StudentModel c, d; // no ids and no NISN: never equal, whatever else matches
    c.name = d.name = "X";
    EXPECT_FALSE(c == d);
    c.nisn = d.nisn = "N1";
    EXPECT_EQ(c, d);
    // The NISN is compared exactly, so N1 and n1 are two different students.
    d.nisn = "n1";
    EXPECT_FALSE(c == d);
}

TEST(StudentModel, CopyWithKeepsWhatIsNotGiven)
{
    StudentModel s;
    s.id = 1;
    s.name = "A";
    // An empty optional means "keep the value": the id stays 1 while the sync status changes.
    const StudentModel c = s.copyWith(std::nullopt, QStringLiteral("pending"));
    EXPECT_EQ(c.id, 1);
    EXPECT_EQ(c.syncStatus, "pending");
    EXPECT_EQ(s.copyWith(5).id, 5);
}

TEST(EmployeeModel, AccountAndLinkRules)
{
    // An account is trimmed, and blanks or the word "null" count as none; without an account the
    // employee is unlinked even if the flag says 1. With an account and no flag the employee is
    // linked. A flag of 0 unlinks, unless the item also carries a user id and a user object, as
    // the fourth case does.
    struct Case { const char *item; std::optional<QString> account; bool linked; };
    const Case cases[] = {
        {R"({"username": "null", "is_user_linked": 1})", std::nullopt, false},
        {R"({"username": "  guru1  "})", QStringLiteral("guru1"), true},
        {R"({"username": "guru1", "is_user_linked": 0})", QStringLiteral("guru1"), false},
        {R"({"username": "guru1", "is_user_linked": 0, "user_id": 4, "user": {}})", QStringLiteral("guru1"), true},
        {R"({"user": {"username": "g2"}, "is_user_linked": true})", QStringLiteral("g2"), true},
        {R"({"user_account": "  "})", std::nullopt, false},
    };
    for (const Case &c : cases) {
        const EmployeeModel e = EmployeeModel::fromJson(json(c.item));
        EXPECT_EQ(e.userAccount, c.account) << c.item;
        EXPECT_EQ(e.isUserLinked, c.linked) << c.item;
        // isConnected() must agree with the stored flag in each case, so callers may use either.
        EXPECT_EQ(e.isConnected(), c.linked) << c.item;
    }
    // A user that is a list is refused, not treated as a missing account.
    EXPECT_THROW(EmployeeModel::fromJson(json(R"({"user": [1]})")), ConversionError);

    // Rows: no account means unlinked, a missing flag means linked.
    EXPECT_FALSE(EmployeeModel::fromMap(row(R"({"is_user_linked": 1})")).isUserLinked);
    EXPECT_TRUE(EmployeeModel::fromMap(row(R"({"username": "a"})")).isUserLinked);
    EXPECT_FALSE(EmployeeModel::fromMap(row(R"({"user_account": "a", "is_user_linked": 0})")).isUserLinked);
}

TEST(EmployeeModel, DefaultsAndAlternatives)
{
    const EmployeeModel e = EmployeeModel::fromJson(json(R"({"nip": 1987, "phone_number": "08"})"));
    EXPECT_EQ(e.employmentType, "PNS / Tetap Yayasan");
    EXPECT_EQ(e.position, "Guru Mapel");
    EXPECT_EQ(e.nip, "1987");
    EXPECT_EQ(e.phone, "08");
    EXPECT_TRUE(e.isActive);

    const EmployeeModel f = EmployeeModel::fromJson(
        json(R"({"employment_status": "Honorer", "employment_type": "PNS", "role_position": "TU"})"));
    // When both keys are present, employment_status outranks employment_type.
    EXPECT_EQ(f.employmentType, "Honorer");
    EXPECT_EQ(f.position, "TU");
}

TEST(EmployeeModel, ApiBodySendsEmptyButNotAbsent)
{
    EmployeeModel e;
    e.name = "G";
    // An unset optional is left out of the body, but an empty text is sent. This keeps "not known
    // here" apart from "cleared by the user".
    EXPECT_FALSE(e.toApiJson().contains("email"));
    e.email = QString("");
    e.address = QString(" Jl. 1 ");
    const QJsonObject b = e.toApiJson();
    EXPECT_TRUE(b.contains("email"));
    EXPECT_EQ(b.value("email").toString(), "");
    // The address goes out with its outer blanks, unlike the student's trimmed fields.
    EXPECT_EQ(b.value("address").toString(), " Jl. 1 ");
    EXPECT_EQ(b.value("is_user_linked").toInt(), 0);
    // These keys are present even when nothing was entered; only the name was set here.
    for (const char *key : {"name", "nip", "nik", "gender", "employment_type", "position"})
        EXPECT_TRUE(b.contains(key)) << key;
}

TEST(EmployeeModel, RowRoundTrip)
{
    EmployeeModel e;
    e.id = 2;
    e.serverId = 20;
    e.name = "G";
    e.nip = "199";
    e.userAccount = "guru";
    e.isUserLinked = true;
    e.isActive = true;
    e.syncStatus = "pending";
    e.updatedAt = "2026-02-01T00:00:00.000000";
    const QVariantMap m = e.toMap();
    EXPECT_EQ(EmployeeModel::fromMap(m).toMap(), m);
}
