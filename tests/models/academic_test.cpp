/*
 * Pins how the school models turn server JSON and stored rows into typed fields, mostly through
 * tables of small literals that are printed when a case fails. The fromJson checks cover which key
 * wins, what replaces a missing value and which wrong types raise ConversionError. The fromMap
 * checks cover rows, where the same key can mean something else, notably id. Round trips compare
 * the toMap() output before and after another fromMap(), so they do not depend on the models' own
 * equality, which has a separate test.
 */
#include <gtest/gtest.h>

#include "model_test_util.h"
#include "models/academic_model.h"

using namespace velto;
using velto::test::json;
using velto::test::row;

// The server's id has to land in both id and serverId, and toMap() has to write it as the row's
// id. An item carrying just server_id fills id as well.
TEST(ClassModel, PulledClassKeepsServerIdAsLocalId)
{
    const ClassModel c = ClassModel::fromJson(json(R"({"id": 12, "class_name": "7A"})"));
    EXPECT_EQ(c.id, 12);
    EXPECT_EQ(c.serverId, 12);
    EXPECT_EQ(c.toMap().value("id").toLongLong(), 12);
    EXPECT_EQ(ClassModel::fromJson(json(R"({"server_id": 5})")).id, 5);
}

TEST(ClassModel, HomeroomRule)
{
    struct Case { const char *item; std::optional<QString> name; };
    // The placeholder "-" gives way to the nested full_name. In the second row the nested object
    // has name instead of full_name, and that is not picked up. In the third, homeroom_teacher is
    // plain text rather than an object, so teacher_name supplies C.
    const Case cases[] = {
        {R"({"homeroom_teacher_name": "-", "homeroom_teacher": {"full_name": "B"}})", QStringLiteral("B")},
        {R"({"homeroom_teacher_name": "", "homeroom_teacher": {"name": "B"}})", std::nullopt},
        {R"({"homeroom_teacher": "B", "teacher_name": "C"})", QStringLiteral("C")},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassModel::fromJson(json(c.item)).homeroomTeacherName, c.name) << c.item;
}

TEST(ClassModel, CountsAndNumericText)
{
    struct Case { const char *item; int students; int capacity; int gradeOrder; };
    // With both keys present, student_count wins with 30 over 10. Text "30" is accepted there, yet
    // text "5" under students_count leaves 0. The unreadable "x" falls through to total_students
    // and gives 8. Capacity becomes 36 when it is missing or is text without a number.
    const Case cases[] = {
        {R"({"student_count": 30, "total_students": 10})", 30, 36, 0},
        {R"({"student_count": "30"})", 30, 36, 0},
        {R"({"students_count": "5"})", 0, 36, 0},
        {R"({"members_count": "x", "total_students": 8})", 8, 36, 0},
        {R"({"capacity": "banyak", "grade_order": "2"})", 0, 36, 2},
        {R"({"capacity": 40})", 0, 40, 0},
    };
    for (const Case &c : cases) {
        const ClassModel m = ClassModel::fromJson(json(c.item));
        EXPECT_EQ(m.totalStudents, c.students) << c.item;
        EXPECT_EQ(m.capacity, c.capacity) << c.item;
        EXPECT_EQ(m.gradeOrder, c.gradeOrder) << c.item;
    }
    // Not every bad value falls back to a default: a fractional capacity throws, and so do ids
    // sent as text, even when that text is a clean number.
    EXPECT_THROW(ClassModel::fromJson(json(R"({"capacity": 3.5})")), ConversionError);
    EXPECT_THROW(ClassModel::fromJson(json(R"({"id": "12"})")), ConversionError);
    EXPECT_THROW(ClassModel::fromJson(json(R"({"academic_year_id": "1"})")), ConversionError);
}

TEST(ClassModel, RowRoundTripAndD1)
{
    // In a row, id is the local key, so serverId stays empty here, whereas fromJson copies id into
    // both.
    const ClassModel c = ClassModel::fromMap(row(R"({"id": 4, "name": "8B", "student_count": 3})"));
    EXPECT_EQ(c.serverId, std::nullopt);
    EXPECT_EQ(c.totalStudents, 3);
    EXPECT_EQ(c.capacity, 36);
    EXPECT_EQ(c.gradeLevel, "Umum");
    const QVariantMap m = c.toMap();
    // Comparing whole maps catches any stored value that changes on the way through, which
    // comparing the models with == might not.
    EXPECT_EQ(ClassModel::fromMap(m).toMap(), m);
}

TEST(AcademicRecords, EqualityByKeyWithoutIds)
{
    // Two classes without ids are equal through their name alone.
    ClassModel a, b;
    a.name = b.name = "7A";
    EXPECT_EQ(a, b);
    SchedulePeriodModel p, q;
    // Periods without a server id must differ even though all their fields match; otherwise two
    // unsaved ones would pass for the same record. Schedules follow the same rule below.
    EXPECT_FALSE(p == q);
    p.serverId = q.serverId = 3;
    EXPECT_EQ(p, q);
    ScheduleModel s, t;
    EXPECT_FALSE(s == t);

    AcademicYearModel y1, y2;
    y1.name = y2.name = "2025/2026";
    // The semester is part of a year's identity, so two halves of 2025/2026 stay distinct.
    y2.semester = "Genap";
    EXPECT_FALSE(y1 == y2);
    AcademicYearPeriodModel s1, s2;
    s2.semester = 2;
    EXPECT_FALSE(s1 == s2);
}

TEST(SubjectModel, TeachersListAndRow)
{
    // Comma-separated text is split, trimmed and stripped of blanks, so "A, ,B," gives two names,
    // not four.
    const SubjectModel r = SubjectModel::fromMap(row(R"({"id": 1, "name": "IPA", "teachers": "A, ,B,"})"));
    EXPECT_EQ(r.teachers, QStringList({"A", "B"}));
    // Stored as a list, so a name with a comma in its title stays one name.
    SubjectModel titled = r;
    titled.teachers = {"Siti Rahmawati, S.Pd.", "Budi"};
    EXPECT_EQ(SubjectModel::fromMap(titled.toMap()).teachers, titled.teachers);
    // A row without is_active counts as active; it takes an explicit 0 to switch the subject off.
    EXPECT_TRUE(r.isActive);
    EXPECT_FALSE(SubjectModel::fromMap(row(R"({"is_active": 0})")).isActive);

    // Here subject_id takes precedence over id for serverId, and the local id stays empty, unlike
    // ClassModel. The group key fills category, and the blank teacher_name is replaced by the
    // joined list.
    const SubjectModel j = SubjectModel::fromJson(
        json(R"({"subject_id": 8, "id": 1, "subject_name": "IPA", "group": "Wajib",
                 "teacher_name": "", "teachers": ["A", "B"]})"));
    EXPECT_EQ(j.serverId, 8);
    EXPECT_FALSE(j.id);
    EXPECT_EQ(j.category, "Wajib");
    EXPECT_EQ(j.teacherName, "A, B");
    // With neither a name nor a list of teachers the result is no value, not empty text.
    EXPECT_EQ(SubjectModel::fromJson(json(R"({"name": "X"})")).teacherName, std::nullopt);
}

TEST(AcademicYearModel, CurrentRuleAndPeriods)
{
    struct Case { const char *item; bool current; };
    // For a year from the server, is_active has to be a real boolean: the number 1 leaves it not
    // current, while is_current accepts 1. The status text works in English and Indonesian.
    const Case cases[] = {
        {R"({"is_active": 1})", false},
        {R"({"is_active": true})", true},
        {R"({"is_current": 1})", true},
        {R"({"status": "active"})", true},
        {R"({"status": "Aktif"})", true},
        {R"({"status": "Selesai"})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AcademicYearModel::fromJson(json(c.item)).isCurrent, c.current) << c.item;

    // The first period has its semester as text and is_active as the number 1, which a period
    // accepts although the year does not. The second has an unreadable semester and no name, so it
    // falls back to semester 1 and its name is built from that.
    const AcademicYearModel y = AcademicYearModel::fromJson(json(
        R"({"id": 3, "year_name": "2025/2026", "periods": [
             {"id": 31, "name": "Ganjil", "semester": "2", "is_active": 1},
             {"id": 32, "semester": "dua"}]})"));
    EXPECT_EQ(y.id, 3);
    EXPECT_EQ(y.serverId, 3);
    EXPECT_EQ(y.name, "2025/2026");
    // ASSERT rather than EXPECT, because the lines below index the list and must not run if it is
    // short.
    ASSERT_EQ(y.periods.size(), 2);
    EXPECT_EQ(y.periods[0].serverId, 31);
    // A nested period gets just its server id; the year itself gets both ids.
    EXPECT_FALSE(y.periods[0].id);
    EXPECT_EQ(y.periods[0].periodName, "Ganjil");
    EXPECT_EQ(y.periods[0].semester, 2);
    EXPECT_TRUE(y.periods[0].isActive);
    EXPECT_EQ(y.periods[1].semester, 1);
    EXPECT_EQ(y.periods[1].periodName, "Semester 1");

    // A periods value that is not a list is ignored, but a list holding something other than an
    // object throws.
    EXPECT_TRUE(AcademicYearModel::fromJson(json(R"({"periods": "x"})")).periods.isEmpty());
    EXPECT_THROW(AcademicYearModel::fromJson(json(R"({"periods": [1]})")), ConversionError);
}

TEST(AcademicYearModel, RowWithHandedInPeriods)
{
    const AcademicYearPeriodModel p =
        AcademicYearPeriodModel::fromMap(row(R"({"id": 4, "server_id": null, "start_date": "2025-07-01"})"));
    // An explicit null server_id stays empty and is not filled from the row's id of 4.
    EXPECT_EQ(p.serverId, std::nullopt);
    EXPECT_EQ(p.startDateFormatted, "2025-07-01");
    // The row carries no periods, so the caller passes them in. Unlike in fromJson, the number 1
    // makes the year current here.
    const AcademicYearModel y =
        AcademicYearModel::fromMap(row(R"({"id": 1, "name": "2025/2026", "is_active": 1})"), {p});
    EXPECT_TRUE(y.isCurrent);
    EXPECT_EQ(y.periods.size(), 1);
    const QVariantMap m = y.toMap();
    EXPECT_EQ(m.value("is_active").toInt(), 1);
    // The year's map leaves its periods out, so saving that map alone would lose them.
    EXPECT_FALSE(m.contains("periods"));
    EXPECT_EQ(AcademicYearModel::fromMap(m).toMap(), m);
    const QVariantMap pm = p.toMap();
    EXPECT_EQ(AcademicYearPeriodModel::fromMap(pm).toMap(), pm);
}

TEST(SchedulePeriodModel, MapTimeAndDefaults)
{
    // Null becomes 07:00 and seconds are cut off, but a short hour is not padded, so "7:30" stays
    // as it is.
    EXPECT_EQ(SchedulePeriodModel::mapTime(QVariant()), "07:00");
    EXPECT_EQ(SchedulePeriodModel::mapTime(QStringLiteral("7:30")), "7:30");
    EXPECT_EQ(SchedulePeriodModel::mapTime(QStringLiteral("07:30:00")), "07:30");

    // The two sources have different defaults for a missing end: JSON gives 07:00, even before the
    // 08:00 start, while a row gives 07:45.
    EXPECT_EQ(SchedulePeriodModel::fromJson(json(R"({"start_time": "08:00:00"})")).endTime, "07:00");
    EXPECT_EQ(SchedulePeriodModel::fromMap(row(R"({})")).endTime, "07:45");
    const SchedulePeriodModel p = SchedulePeriodModel::fromJson(json(R"({"id": 2, "is_break": true})"));
    EXPECT_TRUE(p.isBreak);
    const QVariantMap m = p.toMap();
    EXPECT_EQ(SchedulePeriodModel::fromMap(m).toMap(), m);
}

TEST(ScheduleCategoryModel, ActiveAndCounts)
{
    EXPECT_TRUE(ScheduleCategoryModel::fromJson(json(R"({"status": "Aktif"})")).isActive);
    // Missing activity means inactive in both JSON and rows, the opposite of the SubjectModel row
    // default.
    EXPECT_FALSE(ScheduleCategoryModel::fromJson(json(R"({})")).isActive);
    EXPECT_FALSE(ScheduleCategoryModel::fromMap(row(R"({})")).isActive);
    // Text is refused for this count, although ClassModel reads "30" as a student count.
    EXPECT_THROW(ScheduleCategoryModel::fromJson(json(R"({"schedules_count": "3"})")), ConversionError);
}

TEST(ScheduleModel, NamesFromNestedObjects)
{
    // Names come from objects up to two levels deep, each with its own name key. The day arrives
    // under the short key day and, like semester, as text that must become a number; the start
    // time loses its seconds.
    const ScheduleModel s = ScheduleModel::fromJson(json(
        R"({"id": 5, "school_class": {"name": "7A"}, "subject_teacher":
             {"subject": {"subject_name": "IPA"}, "teacher": {"full_name": "Bu Ani"}},
             "schedule_category": {"name": "Reguler"}, "day": "3", "semester": "2",
             "start_time": "07:00:00"})"));
    EXPECT_EQ(s.serverId, 5);
    EXPECT_EQ(s.className, "7A");
    EXPECT_EQ(s.subjectName, "IPA");
    EXPECT_EQ(s.teacherName, "Bu Ani");
    EXPECT_EQ(s.categoryName, "Reguler");
    EXPECT_EQ(s.dayOfWeek, 3);
    EXPECT_EQ(s.semester, 2);
    EXPECT_EQ(s.startTime, "07:00");

    const ScheduleModel upacara =
        ScheduleModel::fromJson(json(R"({"notes": "  Upacara Bendera  ", "day_of_week": 6})"));
    // With no subject and no subject teacher, the trimmed note becomes the title. The missing
    // class is empty text, while the missing category is no value at all.
    EXPECT_EQ(upacara.subjectName, "Upacara Bendera");
    EXPECT_EQ(upacara.className, "");
    EXPECT_EQ(upacara.categoryName, std::nullopt);
    EXPECT_EQ(upacara.dayOfWeek, 6);
    // A lesson of a subject teacher is never titled with its note.
    const ScheduleModel lesson =
        ScheduleModel::fromJson(json(R"({"notes": "Lab IPA", "subject_teacher_id": 7, "day_of_week": 2})"));
    // The bare subject_teacher_id is enough to block the title, even though no subject name is
    // known; the note stays in its own field.
    EXPECT_EQ(lesson.subjectName, "");
    EXPECT_EQ(lesson.notes, "Lab IPA");

    // Plain text where a category object belongs throws, whereas ClassModel tolerates text under
    // homeroom_teacher.
    EXPECT_THROW(ScheduleModel::fromJson(json(R"({"schedule_category": "Reguler"})")), ConversionError);
    const QVariantMap m = s.toMap();
    EXPECT_EQ(ScheduleModel::fromMap(m).toMap(), m);
}

TEST(PromotionStudentItem, IsMale)
{
    for (const char *g : {"L", "male", "Laki-Laki"})
        EXPECT_TRUE((PromotionStudentItem{1, "A", "-", "-", g, PromotionAction::Promote, std::nullopt}).isMale()) << g;
    // Blank gender also gives false, so a false result does not by itself mean female.
    for (const char *g : {"P", "female", ""})
        EXPECT_FALSE((PromotionStudentItem{1, "A", "-", "-", g, PromotionAction::Promote, std::nullopt}).isMale()) << g;
}

TEST(SubjectTeacherAssignment, NamesAndClassFromWhereverTheAnswerPutsThem)
{
    struct Case
    {
        const char *answer;
        std::optional<qint64> id;
        std::optional<qint64> teacherId;
        QString teacherName;
        QString nip;
        std::optional<qint64> classId;
        QString className;
    };
    // Ids are accepted as numbers or as text, so "5" becomes 5, and names and nip are trimmed. In
    // the second row the class id is 3 and not the nested 12, and className stays empty because
    // the nested class has no name. An empty teacher object yields empty text for names but no
    // value for ids.
    const Case cases[] = {
        {R"({"id": 4, "teacher_id": 9, "teacher": {"full_name": " Bu Ani ", "name": "ani", "nip": " 1987 "},
             "school_class": {"id": 12, "class_name": " 7A "}})",
         4, 9, "Bu Ani", "1987", 12, "7A"},
        // A blank full name gives way to the short one; `class_id` wins over the nested class.
        {R"({"id": "5", "teacher": {"full_name": "  ", "name": "Pak Budi"}, "class_id": "3",
             "school_class": {"id": 12}})",
         5, std::nullopt, "Pak Budi", "", 3, ""},
        // The item's own name when the teacher object names none; no class: every class.
        {R"({"id": 6, "teacher_id": "11", "teacher_name": "Bu Citra", "teacher": null})",
         6, 11, "Bu Citra", "", std::nullopt, ""},
        {R"({"teacher": {}})", std::nullopt, std::nullopt, "", "", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        const SubjectTeacherAssignment a = SubjectTeacherAssignment::fromJson(json(c.answer));
        EXPECT_EQ(a.id, c.id) << c.answer;
        EXPECT_EQ(a.teacherId, c.teacherId) << c.answer;
        EXPECT_EQ(a.teacherName, c.teacherName) << c.answer;
        EXPECT_EQ(a.teacherNip, c.nip) << c.answer;
        EXPECT_EQ(a.classId, c.classId) << c.answer;
        EXPECT_EQ(a.className, c.className) << c.answer;
    }
}

TEST(MasterSubject, OnlyABooleanTrueMarksAnItemAdopted)
{
    // Number 1 and the text "true" must both count as not adopted, as must a missing key. None of
    // these makes fromJson reject the item.
    const struct {
        const char *item;
        bool adopted;
    } cases[] = {
        {R"({"id": 1, "is_adopted": true})", true},
        {R"({"id": 1, "is_adopted": 1})", false},
        {R"({"id": 1, "is_adopted": "true"})", false},
        {R"({"id": 1, "is_adopted": false})", false},
        {R"({"id": 1})", false},
    };
    for (const auto &c : cases) {
        const std::optional<MasterSubject> m = MasterSubject::fromJson(json(c.item));
        // fromJson returns an optional, so this has to stop the test before m is dereferenced
        // below.
        ASSERT_TRUE(m.has_value()) << c.item;
        EXPECT_EQ(m->isAdopted, c.adopted) << c.item;
    }
}
