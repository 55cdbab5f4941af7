/*
 * Holds the direct conversion of server items against the longer way through the model classes.
 * Each case runs the same JSON item down both paths, catches either a row or an error message in
 * an Outcome, and compares the two. The model path is the reference, so the tests state few
 * expected values of their own. The clock is frozen first, because the direct path is handed its
 * time while the model path is not.
 */
#include <gtest/gtest.h>

#include "core/support/clock.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"
#include "core/sync/sync_conversions.h"
#include "models/employee_model.h"
#include "models/student_model.h"

#include <QJsonArray>

using namespace velto;

namespace {

// The row the record path gives, or the message it throws.
struct Outcome
{
    // Empty exactly when the conversion threw, in which case error holds the message.
    std::optional<Row> row;
    // Can be empty after a successful conversion too, so it does not show whether a row was made.
    std::optional<qint64> serverId;
    QString error;
};

// Takes a callable rather than a finished result, so that the conversion runs inside the try
// block. Only ConversionError becomes an outcome; another exception leaves the function and fails
// the test.
template<typename F>
Outcome outcomeOf(F convert)
{
    Outcome outcome;
    try {
        const sync_conversions::Converted converted = convert();
        outcome.row = converted.row;
        outcome.serverId = converted.serverId;
    } catch (const ConversionError &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

// Two failures count as equal when their messages are the same, so the direct path must also
// reject an item for the same stated reason.
void expectSameRow(const Outcome &direct, const Outcome &record)
{
    EXPECT_EQ(direct.error, record.error);
    EXPECT_EQ(direct.serverId, record.serverId);
    // Leaves this helper before a missing row could be dereferenced. The test that called it goes
    // on with its next case.
    ASSERT_EQ(direct.row.has_value(), record.row.has_value());
    if (!record.row)
        return;
    // With equal keys on both sides, walking the record's row below covers the direct row
    // completely.
    EXPECT_EQ(direct.row->keys(), record.row->keys());
    for (auto it = record.row->cbegin(); it != record.row->cend(); ++it) {
        const QVariant mine = direct.row->value(it.key());
        // Needed beside the text comparison: an invalid QVariant and an empty string both give ""
        // from toString, but only one of them is a missing value.
        EXPECT_EQ(mine.isValid(), it.value().isValid()) << it.key().toStdString();
        // Compared as text, so 3 held as an int equals 3 held as a qint64; a difference in the
        // variant's type alone does not fail the test.
        EXPECT_EQ(mine.toString(), it.value().toString()) << it.key().toStdString();
    }
}

} // namespace

// The pull's direct conversion of a server student must write exactly the
// row that the record (fromJson, then toMap) gives, for every shape the
// record reads: alternative keys, nested objects, numbers as text, flags.
TEST(StudentConversion, DirectRowEqualsTheRecordsRow)
{
    // Without a fixed time the two conversions could run in different milliseconds, and the stamp
    // of an item that brings none would then differ.
    Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(7, 30, 5, 123)));
    const QString now = dates::changeStamp();
    // Mixes the shapes on purpose: numbers where text is usual (nis, pip_number), a class object
    // beside a class_name, an explicit null, and flags as both 0 and true.
    const QJsonObject full{{"id", 12},
                           {"school_id", 3},
                           {"name", "Ani Lestari"},
                           {"nis", 24001},
                           {"nisn", "0012345678"},
                           {"gender", "perempuan"},
                           {"class_id", 7},
                           {"class", QJsonObject{{"name", "VII A"}}},
                           {"class_name", "diabaikan"},
                           {"email", "ani@contoh.id"},
                           {"nik", "3402"},
                           {"mobile_phone", "0812"},
                           {"birth_place", "Bantul"},
                           {"birth_date", "2011-05-12"},
                           {"religion", "Islam"},
                           {"address", "Jl. Parangtritis"},
                           {"parent_name", "Pak Budi"},
                           {"mother_name", "Bu Sri"},
                           {"guardian_name", QJsonValue::Null},
                           {"school_origin", "SD 1"},
                           {"pip_number", 998877},
                           {"transportation", "Sepeda"},
                           {"residence_type", "Orang tua"},
                           {"is_active", 0},
                           {"is_alumni", true},
                           {"updated_at", "2026-12-01T08:00:00.000"}};
    // Here the email is found only inside the nested user, and updated_at is present but empty,
    // which is a different case from a missing key.
    const QJsonObject sparse{{"id", 5}, {"full_name", "Budi"}, {"user", QJsonObject{{"email", "budi@contoh.id"}}},
                             {"phone", "0813"}, {"father_name", "Pak Joko"}, {"kip_number", "K-1"},
                             {"updated_at", ""}};
    struct Case
    {
        const char *name;
        QJsonObject item;
    };
    // Counts the cases that gave a row. expectSameRow accepts two equal failures, so without this
    // count an item that wrongly failed on both paths would go unnoticed.
    int converted = 0;
    const Case cases[] = {
        {"every field, alternative keys", full},
        {"few fields, nested user, empty stamp", sparse},
        {"nothing but an id", QJsonObject{{"id", 1}}},
        {"no id", QJsonObject{{"nama", "Tanpa Id"}, {"gender", "L"}, {"is_active", "1"}}},
        {"text id", QJsonObject{{"id", "dua"}, {"name", "Id Teks"}}},
        {"school id as text", QJsonObject{{"id", 8}, {"school_id", "3"}}},
        {"fractional class id", QJsonObject{{"id", 2}, {"class_id", 1.5}}},
        {"user that is no object", QJsonObject{{"id", 3}, {"user", "bukan objek"}}},
        {"user ignored when an email is given", QJsonObject{{"id", 4}, {"email", "x@y.id"}, {"user", 7}}},
        {"class that is no object", QJsonObject{{"id", 6}, {"class", "VII B"}, {"class_name", "VII C"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome record = outcomeOf([&] {
            const StudentModel model = StudentModel::fromJson(c.item);
            // The middle member is left empty because outcomeOf takes only the row and the server
            // id.
            return sync_conversions::Converted{model.toMap(), {}, model.serverId};
        });
        const Outcome direct = outcomeOf([&] { return sync_conversions::student(c.item, now); });
        expectSameRow(direct, record);
        if (record.row)
            ++converted;
    }
    // The error cases are only the four meant to fail.
    EXPECT_EQ(converted, int(std::size(cases)) - 4);
    // The test clock is shared state; left frozen, it would reach the tests that run after this
    // one.
    Clock::resetForTests();
}

// The same for a server employee: account names from three places, the
// link flag, alternative keys and the error cases.
TEST(EmployeeConversion, DirectRowEqualsTheRecordsRow)
{
    Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(7, 30, 5, 123)));
    const QString now = dates::changeStamp();
    // The username has blanks around it and is_user_linked is 0 although an account name is
    // present, so trimming and the link flag have to agree on both paths.
    const QJsonObject full{{"id", 21},
                           {"school_id", 3},
                           {"full_name", "Dewi Sartika"},
                           {"nip", 19800101},
                           {"nik", "3402"},
                           {"gender", "P"},
                           {"employment_status", "Honorer"},
                           {"employment_type", "diabaikan"},
                           {"role_position", "Wali Kelas"},
                           {"subject", "Matematika"},
                           {"join_date", "2020-07-01"},
                           {"birth_place", "Sleman"},
                           {"birth_date", "1980-01-01"},
                           {"address", "Jl. Kaliurang"},
                           {"email", "dewi@contoh.id"},
                           {"phone_number", 812},
                           {"username", " dewi "},
                           {"is_user_linked", 0},
                           {"is_active", "0"},
                           {"updated_at", "2026-12-01T08:00:00.000"}};
    struct Case
    {
        const char *name;
        QJsonObject item;
        // Says for each case whether an error is expected, where the student test only counts the
        // successes.
        bool fails;
    };
    // A user that is no object is an error only when it has to be read: with user_account given,
    // the value 7 is ignored, while the text in the later case fails. The text "null" and a blank
    // account are kept apart from a missing one.
    const Case cases[] = {
        {"every field, alternative keys", full, false},
        {"nothing but an id", QJsonObject{{"id", 1}}, false},
        {"account from the nested user, linked by user id",
         QJsonObject{{"id", 2}, {"user_id", 9}, {"user", QJsonObject{{"username", "budi"}}}, {"is_user_linked", false}},
         false},
        {"account text null", QJsonObject{{"id", 3}, {"user_account", "null"}, {"is_user_linked", 1}}, false},
        {"blank account", QJsonObject{{"id", 4}, {"user_account", "  "}, {"updated_at", ""}}, false},
        {"user ignored when an account is given", QJsonObject{{"id", 5}, {"user_account", "sri"}, {"user", 7}}, false},
        {"user that is no object", QJsonObject{{"id", 6}, {"user", "bukan objek"}}, true},
        {"text id", QJsonObject{{"id", "dua"}}, true},
        {"fractional school id", QJsonObject{{"id", 7}, {"school_id", 1.5}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome record = outcomeOf([&] {
            const EmployeeModel model = EmployeeModel::fromJson(c.item);
            return sync_conversions::Converted{model.toMap(), {}, model.serverId};
        });
        const Outcome direct = outcomeOf([&] { return sync_conversions::employee(c.item, now); });
        // Checks the reference path against the flag first. The comparison after it then holds the
        // direct path to the same outcome.
        EXPECT_EQ(record.error.isEmpty(), !c.fails) << record.error.toStdString();
        expectSameRow(direct, record);
    }
    Clock::resetForTests();
}
