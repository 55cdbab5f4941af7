/*
 * Runs AcademicProvider against a fake server and a local database and checks what its lists hold
 * after a reload. A test first fills the server or the local tables, then awaits a load on a new
 * provider and reads the getters, so server answers pass through the tables before they show.
 * Stopping the server leaves the local rows as the whole input, which is how sorting, filters and
 * counts are tested on known data. The change signal and the server's request log show how often a
 * load notifies and in which order it asks.
 */
#include <gtest/gtest.h>

#include "core/database/tables.h"
#include "providers/academic_provider.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/sync_fixtures.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <functional>

using velto::AcademicProvider;
using velto::ClassModel;
using velto::ClassYearFilter;
using velto::test::await;
using velto::test::FakeReply;

namespace {

// Keeps the order of the list, so comparing with an expected list checks the sorting as well as
// the content.
QStringList classNames(const QList<ClassModel> &classes)
{
    QStringList names;
    for (const ClassModel &c : classes)
        names.append(c.name);
    return names;
}

} // namespace

// Adds nothing to its base, which supplies the server, insertRow(), db() and requestLine(); it
// gives these tests a suite name of their own.
class AcademicLoadTest : public velto::test::SyncServerTest
{
};

// The two notifications are loading switched on and loading switched off. The spy is connected
// before the load starts, so that the first of them is counted too.
TEST_F(AcademicLoadTest, ReloadPullsEveryListAndNotifiesTwice)
{
    server.seedSampleSchool();
    AcademicProvider provider;
    QSignalSpy spy(&provider, &AcademicProvider::changed);
    await(provider.loadAllAcademicData());

    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(provider.isLoading());
    EXPECT_EQ(classNames(provider.classes()), (QStringList{"7A", "8A", "9A"}));
    // A pulled class keeps the server's id as its local id.
    EXPECT_EQ(provider.classes().first().id, 1);
    EXPECT_EQ(provider.classes().first().serverId, 1);
    // ASSERT rather than EXPECT, because first() below needs a non-empty list.
    ASSERT_EQ(provider.academicYears().size(), 2);
    EXPECT_EQ(provider.academicYears().first().name, "2026/2027");
    EXPECT_EQ(provider.academicYears().first().periods.size(), 2);
    EXPECT_EQ(provider.activeYear()->name, "2026/2027");
    EXPECT_EQ(provider.activeYearName(), "2026/2027");
    EXPECT_EQ(provider.subjects().size(), 4);
    EXPECT_EQ(provider.schedules().size(), 2);
    EXPECT_EQ(provider.scheduleCategories().size(), 2);
    ASSERT_EQ(provider.gradeLevels().size(), 3);
    EXPECT_EQ(provider.gradeLevels().first().filterValue(), "7");
    // Lesson slots come only with the full synchronisation.
    EXPECT_TRUE(provider.schedulePeriods().isEmpty());
    // The order is fixed, and other tests build on it: a failure at the second request must leave
    // the third and fourth unasked.
    EXPECT_EQ(requestLine(), (QStringList{"GET /classes", "GET /academic-years", "GET /subjects", "GET /schedules"}));
    EXPECT_EQ(server.requests("GET", "/schedules").first().query.value("all_categories"), "1");
}

// A reload without a server still ends normally and shows what the tables hold. With no year
// stored, activeYear() is empty while activeYearName() still gives a name, spelled with a hyphen
// where the stored names have a slash. The three grade levels appear although the only class is of
// another grade.
TEST_F(AcademicLoadTest, WithoutAServerTheLocalRowsAndTheBuiltInsStay)
{
    insertRow(velto::tables::academicClasses, {{"name", "Kelas Lokal"}, {"grade_order", 1}});
    server.stop();
    AcademicProvider provider;
    await(provider.loadAllAcademicData());

    EXPECT_FALSE(provider.isLoading());
    EXPECT_EQ(classNames(provider.classes()), (QStringList{"Kelas Lokal"}));
    EXPECT_TRUE(provider.academicYears().isEmpty());
    EXPECT_FALSE(provider.activeYear().has_value());
    EXPECT_EQ(provider.activeYearName(), "2026-2027");
    QStringList grades;
    for (const velto::GradeLevel &level : provider.gradeLevels())
        grades.append(level.filterLabel());
    EXPECT_EQ(grades, (QStringList{"Kelas 7", "Kelas 8", "Kelas 9"}));
}

// A reload takes a list from the last read while its tables are unchanged:
// a row written into any one table must show at the next reload.
TEST_F(AcademicLoadTest, AReloadShowsARowWrittenIntoAnyOfItsTables)
{
    namespace tables = velto::tables;
    // The id is kept because the semester case below has to attach its row to this year.
    const qint64 year = insertRow(tables::academicYears, {{"name", "2026/2027"}, {"is_active", 1}});
    // No employee has server id 77 yet, so the class starts without a homeroom name; the teacher
    // case supplies that row later.
    insertRow(tables::academicClasses, {{"name", "Kelas Lokal"}, {"homeroom_teacher_id", 77}});
    server.stop();
    AcademicProvider provider;
    await(provider.loadAllAcademicData());
    // Sums the periods of all years, so a new semester changes the number whichever year it hangs
    // on: here from 0 to 1.
    const auto periods = [&provider] {
        qsizetype count = 0;
        for (const velto::AcademicYearModel &y : provider.academicYears())
            count += y.periods.size();
        return count;
    };
    // Looks the class up by name because the first case adds a second class and the position may
    // shift. A teacher not yet found reads as an empty string.
    const auto homeroom = [&provider] {
        for (const ClassModel &c : provider.classes())
            if (c.name == QLatin1String("Kelas Lokal"))
                return c.homeroomTeacherName.value_or(QString());
        return QString();
    };
    // One row to write and one reader for the place where it must show. Readers return text so
    // that counts and the teacher's name can be compared in the same way.
    struct Case
    {
        const char *what;
        QString table;
        velto::Row row;
        std::function<QString()> shown;
    };
    // Turns a reader of a number into a reader of text. The inner lambda takes its copy of the
    // reader by value, since it is called long after this call has returned.
    const auto count = [](auto read) { return [read] { return QString::number(read()); }; };
    const Case cases[] = {
        {"class", tables::academicClasses, {{"name", "Kelas Dua"}}, count([&] { return provider.classes().size(); })},
        {"year", tables::academicYears, {{"name", "2027/2028"}}, count([&] { return provider.academicYears().size(); })},
        {"semester", tables::schoolYearPeriods, {{"academic_year_id", year}, {"period_name", "Ganjil"}, {"semester", 1}},
         count(periods)},
        {"teacher", tables::employees, {{"server_id", 77}, {"name", "Bu Wali"}}, homeroom},
        {"subject", tables::subjects, {{"name", "Seni Budaya"}, {"code", "SBD"}},
         count([&] { return provider.subjects().size(); })},
        {"category", tables::scheduleCategories, {{"name", "Ujian"}},
         count([&] { return provider.scheduleCategories().size(); })},
        {"lesson slot", tables::schedulePeriods, {{"day_of_week", "Senin"}, {"start_time", "07:00"}},
         count([&] { return provider.schedulePeriods().size(); })},
        {"lesson", tables::schedules, {{"class_name", "Kelas Lokal"}, {"day_of_week", 1}},
         count([&] { return provider.schedules().size(); })},
    };
    // Rows pile up from case to case, so the value before is read again for each one. For the
    // class case it goes from "1" to "2"; the teacher case goes from an empty text to the name.
    for (const Case &c : cases) {
        const QString before = c.shown();
        insertRow(c.table, c.row);
        await(provider.loadAllAcademicData());
        EXPECT_NE(c.shown(), before) << c.what;
    }
    // The loop accepts any change at all; this pins down that the name came from the employee
    // whose server id the class carries.
    EXPECT_EQ(homeroom(), "Bu Wali");
}

// Two kinds of trouble with different reach. A status that is neither the expected one nor an
// error skips that list and goes on with the next; an error status stops the remaining requests.
TEST_F(AcademicLoadTest, AnOddStatusSkipsOnePullAndAFailureEndsTheRemotePart)
{
    server.seedSampleSchool();
    {
        // The body holds a well-formed class, so an empty class list afterwards can come only from
        // the status 201.
        server.script("GET", "/classes", FakeReply::json(201, QJsonObject{{"data", QJsonArray{velto::test::serverClass(50, "X")}}}));
        AcademicProvider provider;
        await(provider.loadAllAcademicData());
        EXPECT_TRUE(provider.classes().isEmpty());
        EXPECT_EQ(provider.academicYears().size(), 2);
        // The last request of the run was still made, so the skipped list did not end it.
        EXPECT_EQ(server.count("GET", "/schedules"), 1);
    }
    // The scripted 201 would otherwise answer the second part as well, and the log must hold that
    // part's requests alone.
    server.clearScripts();
    server.clearLog();
    {
        // The first part stored no classes, so the three found below were pulled in this run, by
        // the one request that came before the failure.
        server.failNext("GET", "/academic-years", 1, 500);
        AcademicProvider provider;
        await(provider.loadAllAcademicData());
        EXPECT_EQ(requestLine(), (QStringList{"GET /classes", "GET /academic-years"}));
        EXPECT_EQ(provider.classes().size(), 3); // written before the failure, read again after it
        EXPECT_FALSE(provider.isLoading());
    }
}

// A pull deletes rows that carry a server id missing from the answer, and leaves rows that have no
// server id, since the server cannot know about those.
TEST_F(AcademicLoadTest, PullsKeepRowsThatNeverReachedTheServer)
{
    server.seedSampleSchool();
    // A pulled class uses the server's id as its local id, so a class written here takes one from
    // a separate range to avoid a clash.
    const qint64 localClass = AcademicProvider::localOnlyIdStart;
    insertRow(velto::tables::academicClasses, {{"id", localClass}, {"name", "7Z"}, {"grade_order", 7}});
    insertRow(velto::tables::subjects, {{"name", "Bahasa Jepang"}, {"code", "BJP"}, {"order_index", 9}});
    // Id 77 is not among the sample subjects: this row stands for one the server has since
    // deleted. The category with id 99 plays the same part.
    insertRow(velto::tables::subjects, {{"server_id", 77}, {"name", "Lama"}, {"code", "LMA"}});
    insertRow(velto::tables::scheduleCategories, {{"name", "Ujian"}, {"is_active", 1}});
    insertRow(velto::tables::scheduleCategories, {{"server_id", 99}, {"name", "Dihapus"}, {"is_active", 1}});

    AcademicProvider provider;
    await(provider.loadAllAcademicData());

    // The local class is sorted in among the pulled ones, by its grade 7 and then its name, and
    // not put at the end.
    EXPECT_EQ(classNames(provider.classes()), (QStringList{"7A", "7Z", "8A", "9A"}));
    QStringList subjects;
    for (const auto &s : provider.subjects())
        subjects.append(s.code);
    // The server's old subject is gone, the one written here stays.
    EXPECT_TRUE(subjects.contains("BJP"));
    EXPECT_FALSE(subjects.contains("LMA"));
    // Four pulled subjects plus the local BJP; the deleted one no longer counts.
    EXPECT_EQ(subjects.size(), 5);
    QStringList categories;
    for (const auto &c : provider.scheduleCategories())
        categories.append(c.name);
    EXPECT_TRUE(categories.contains("Ujian"));
    EXPECT_FALSE(categories.contains("Dihapus"));

    // An empty subject list keeps the local subjects.
    server.setRecords("subjects", QJsonArray{});
    await(provider.loadAllAcademicData());
    EXPECT_EQ(provider.subjects().size(), 5);
}

// A trigger makes SQLite refuse each insert into the lessons' table, which breaks a write in the
// middle without touching the server's answers.
TEST_F(AcademicLoadTest, AWriteThatFailsTakesBackOnlyItsOwnPull)
{
    server.seedSampleSchool();
    // The lessons' write (with their categories) fails; the pulls before it stay written.
    await(db()->execute("CREATE TRIGGER refuse_lessons BEFORE INSERT ON schedules "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    AcademicProvider provider;
    await(provider.loadAllAcademicData());
    EXPECT_EQ(provider.classes().size(), 3);
    EXPECT_EQ(provider.academicYears().size(), 2);
    EXPECT_EQ(provider.subjects().size(), 4);
    EXPECT_TRUE(provider.schedules().isEmpty());
    // The trigger does not refuse categories. That they are missing too shows that lessons and
    // categories are written as one unit, and taken back as one.
    EXPECT_TRUE(provider.scheduleCategories().isEmpty());
    EXPECT_FALSE(provider.isLoading());

    // Nothing of the failed write is left open: the next reload writes it all.
    await(db()->execute("DROP TRIGGER refuse_lessons"));
    await(provider.loadAllAcademicData());
    EXPECT_EQ(provider.schedules().size(), 2);
    EXPECT_EQ(provider.scheduleCategories().size(), 2);
}

// Covers the merging of duplicate subjects, the order of the category list and the two subject
// filters, all on local rows.
TEST_F(AcademicLoadTest, SubjectsAppearOncePerCodeAndCategoriesSortByCharacterCode)
{
    server.stop();
    const auto subject = [this](const char *code, const char *name, int order, const char *category) {
        insertRow(velto::tables::subjects, {{"code", code}, {"name", name}, {"order_index", order}, {"category", category}});
    };
    // Codes are compared trimmed and without regard to case, so "mtk " and "MTK" are one subject,
    // and the row with the lower order_index (1 before 2) is kept. Of the two rows without a code
    // and with the same name, the first is kept as well.
    subject("mtk ", "Matematika Wajib", 1, "Umum");
    subject("MTK", "Matematika", 2, "Umum");
    subject("", "Seni Budaya", 3, "pilihan");
    subject("", "Seni Budaya", 4, "Kejuruan");
    subject("BSD", "Bahasa Sunda", 5, "Muatan Lokal");
    subject("PRK", "Prakarya", 6, "");

    AcademicProvider provider;
    await(provider.loadAllAcademicData());
    QStringList names;
    for (const auto &s : provider.subjects())
        names.append(s.name);
    EXPECT_EQ(names, (QStringList{"Matematika Wajib", "Seni Budaya", "Bahasa Sunda", "Prakarya"}));
    // Capitals come before small letters by character code, so "pilihan" stands after "Umum".
    // "Kejuruan" is missing because its one row was dropped as a duplicate, and an empty category
    // makes no entry.
    EXPECT_EQ(provider.availableSubjectCategories(), (QStringList{"Muatan Lokal", "Umum", "pilihan"}));

    provider.setSubjectCategoryFilter("Umum");
    EXPECT_EQ(provider.filteredSubjects().size(), 1);
    // The category has to be cleared first: Bahasa Sunda is not in "Umum", and both filters apply
    // together. The search text is trimmed and matches the code BSD in any case.
    provider.setSubjectCategoryFilter("");
    provider.setSubjectSearchQuery("  bsd ");
    ASSERT_EQ(provider.filteredSubjects().size(), 1);
    EXPECT_EQ(provider.filteredSubjects().first().name, "Bahasa Sunda");
}

// Year, grade and search text narrow the class list together, and both figures are worked out from
// the narrowed list, not from all classes.
TEST_F(AcademicLoadTest, ClassFiltersAndFigures)
{
    server.stop();
    // Links real student rows to the new class by its id, as the student figure is counted from
    // them. An empty QVariant stores NULL, for a class with no year, grade or teacher.
    const auto add = [this](const char *name, QVariant yearId, QVariant gradeId, const char *grade, QVariant teacher,
                            int students) {
        const qint64 id = insertRow(velto::tables::academicClasses, {{"name", name},
                                                                     {"academic_year_id", yearId},
                                                                     {"grade_level_id", gradeId},
                                                                     {"grade_level", grade},
                                                                     {"homeroom_teacher_name", teacher}});
        for (int i = 0; i < students; ++i)
            insertRow(velto::tables::students, {{"name", QStringLiteral("Siswa %1").arg(i)}, {"class_id", id}});
    };
    // Of the four teacher values only the first counts as assigned; a dash, blanks and NULL all
    // mean that the class has no homeroom teacher.
    add("7A", 2, 7, "Kelas 7", "Siti Rahmawati", 30);
    add("7B", 2, 7, "Kelas 7", "-", 28);
    add("8A", 1, 8, "Kelas 8", "  ", 25);
    add("Tanpa Tahun", QVariant(), QVariant(), "Umum", QVariant(), 3);

    AcademicProvider provider;
    await(provider.loadAllAcademicData());

    struct Case
    {
        std::optional<qint64> year;
        const char *grade;
        const char *search;
        QStringList expected;
        int homerooms;
        int students;
    };
    // With no filter the students are 30 + 28 + 25 + 3 = 86, and for year 2 they are 30 + 28 = 58.
    // No year means all classes, including the one without a year. The grade filter takes a number
    // such as "8" or a label such as "Umum" for a class without a grade id. The search is trimmed,
    // ignores case and also finds the teacher.
    const Case cases[] = {
        {std::nullopt, "", "", {"7A", "7B", "8A", "Tanpa Tahun"}, 1, 86},
        {2, "", "", {"7A", "7B"}, 1, 58},
        {3, "", "", {}, 0, 0},
        {std::nullopt, "8", "", {"8A"}, 0, 25},
        {std::nullopt, "Umum", "", {"Tanpa Tahun"}, 0, 3},
        {std::nullopt, "", " SITI ", {"7A"}, 1, 30},
        {std::nullopt, "", "7", {"7A", "7B"}, 1, 58},
    };
    for (const Case &c : cases) {
        // All three are set on each pass, so nothing from the previous case stays in force.
        provider.setClassYearFilter(ClassYearFilter{c.year});
        provider.setClassGradeFilter(c.grade);
        provider.setClassSearchQuery(c.search);
        EXPECT_EQ(classNames(provider.filteredClasses()), c.expected) << c.year.value_or(-1) << "/" << c.grade << "/" << c.search;
        EXPECT_EQ(provider.assignedHomeroomCount(), c.homerooms) << c.search;
        EXPECT_EQ(provider.totalStudentsInFilteredClasses(), c.students) << c.search;
    }

    // Connected after the loop, so that the setters above are not counted: resetting all three
    // filters must notify once, not once per filter.
    QSignalSpy spy(&provider, &AcademicProvider::changed);
    provider.resetClassFilters();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(provider.classYearFilter(), ClassYearFilter{});
    EXPECT_TRUE(provider.classGradeFilter().isEmpty());
    EXPECT_TRUE(provider.classSearchQuery().isEmpty());
}

// Neither year is marked active, so one has to be picked: 2025/2026, which is the later of the two
// both by id and by name.
TEST_F(AcademicLoadTest, WithoutACurrentYearTheNewestIsActive)
{
    server.stop();
    insertRow(velto::tables::academicYears, {{"id", 3}, {"name", "2024/2025"}, {"is_active", 0}});
    insertRow(velto::tables::academicYears, {{"id", 5}, {"name", "2025/2026"}, {"is_active", 0}});
    AcademicProvider provider;
    await(provider.loadAllAcademicData());
    EXPECT_EQ(provider.activeYear()->name, "2025/2026");
    EXPECT_EQ(provider.activeYearName(), "2025/2026");
}

TEST_F(AcademicLoadTest, OverlappingReloadsRunOneAfterTheOtherAndTheLastWins)
{
    server.seedSampleSchool();
    // The first reload's class answer is slow; a second reload asked for
    // meanwhile must not interleave with it and must see the newer data.
    server.scriptNext("GET", "/classes", FakeReply::delayed(400));
    AcademicProvider provider;
    QSignalSpy spy(&provider, &AcademicProvider::changed);
    // Held without awaiting, so that the other two calls can be made while this one is still under
    // way.
    auto first = provider.loadAllAcademicData();
    // Lets the event loop run for 100 ms, well within the 400 ms delay: the first run has sent its
    // class request and is still waiting for the answer.
    velto::test::spin(100);
    QJsonArray classes = server.records("classes");
    classes.append(velto::test::serverClass(4, "9B"));
    server.setRecords("classes", classes);
    auto second = provider.loadAllAcademicData();
    auto third = provider.loadAllAcademicData();
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));

    EXPECT_FALSE(provider.isLoading());
    EXPECT_EQ(provider.classes().size(), 4);
    // Two runs (the later two asks share one), never interleaved.
    const QStringList run = {"GET /classes", "GET /academic-years", "GET /subjects", "GET /schedules"};
    // Interleaved runs would show the same path twice in a row or mix the two sequences; here one
    // full sequence follows the other.
    EXPECT_EQ(requestLine(), run + run);
    // Loading set once and cleared once for the whole overlap.
    EXPECT_EQ(spy.count(), 2);
}

// The catalogue is loaded by its own call with its own loading flag. A failed load must switch
// that flag off again and leave the three subjects of the earlier answer in place.
TEST_F(AcademicLoadTest, MasterCatalogueKeepsItsListOnFailure)
{
    server.seedSampleSchool();
    AcademicProvider provider;
    QSignalSpy spy(&provider, &AcademicProvider::changed);
    await(provider.fetchMasterSubjects());
    EXPECT_EQ(spy.count(), 2);
    ASSERT_EQ(provider.masterSubjects().size(), 3);
    EXPECT_EQ(provider.masterSubjects().first().code, "PAI");
    EXPECT_FALSE(provider.isLoadingMasterSubjects());

    server.failNext("GET", "/subjects/master", 1, 500);
    await(provider.fetchMasterSubjects());
    EXPECT_EQ(provider.masterSubjects().size(), 3);
    EXPECT_FALSE(provider.isLoadingMasterSubjects());
}

// The count of a class is that of its active students stored here, whatever
// the server's last answer said: by the class id they carry (its server id
// or, for a class written here, its local id), else by the class name.
TEST_F(AcademicLoadTest, AClassCountsTheStudentsStoredHere)
{
    server.stop();
    // The stored totals of 30 and 9 are deliberately far from the real rows, so a count taken from
    // them would be noticed.
    insertRow(velto::tables::academicClasses, {{"id", 5}, {"server_id", 5}, {"name", "7A"}, {"total_students", 30}});
    insertRow(velto::tables::academicClasses, {{"id", 1000000001}, {"name", "7B"}, {"total_students", 9}});
    const auto student = [this](QVariant classId, const char *className, int active = 1, int alumni = 0) {
        insertRow(velto::tables::students, {{"name", "Siswa"}, {"class_id", classId}, {"class_name", className},
                                            {"is_active", active}, {"is_alumni", alumni}});
    };
    // For 7A two students count by id and one by name, which makes 3; the graduate and the one who
    // left do not. The name matches without regard to case, "7a" for "7A".
    student(5, "7A");
    student(5, "7A");
    student(5, "7A", 1, 1);      // graduated
    student(5, "7A", 0);         // left the school
    student(1000000001, "7B");
    student(QVariant(), "7a");   // no class id: by its class's name

    AcademicProvider provider;
    await(provider.loadAllAcademicData());
    ASSERT_EQ(classNames(provider.classes()), (QStringList{"7A", "7B"}));
    EXPECT_EQ(provider.classes().at(0).totalStudents, 3);
    EXPECT_EQ(provider.classes().at(1).totalStudents, 1);
    EXPECT_EQ(provider.totalStudentsInFilteredClasses(), 4);

    // A student added since the last read is counted at the next one.
    student(1000000001, "7B");
    await(provider.loadAllAcademicData());
    EXPECT_EQ(provider.classes().at(1).totalStudents, 2);
}
