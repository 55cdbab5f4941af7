/*
 * Tests the timetable page at two levels. The TimetableBoard tests call the filter and
 * default-category functions directly on hand-made models, with no window or server. The
 * SchedulesSectionTest cases click through the lesson, category and period tabs, then check the
 * requests that reach the test server and the lists shown afterwards. Saves and deletions finish
 * asynchronously, so a test waits for the request or the reload before it reads rows or clicks
 * again.
 */
#include "views/academic/academic_sections_fixture.h"

#include "views/academic/lesson_cards_model.h"
#include "views/academic/schedule_setup_views.h"
#include "views/academic/schedules_section.h"
#include "views/academic/timetable_board.h"
#include "support/geometry_check.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>

using namespace velto;
using namespace velto::test;

namespace {

// Category and class take either a local or a server id, as a stored lesson may carry either one.
// Fields not passed in, such as the end time, keep the model's defaults.
ScheduleModel lessonOf(qint64 id, std::optional<qint64> category, std::optional<qint64> classId, int day,
                       const QString &start, int semester = 1)
{
    ScheduleModel l;
    l.id = id;
    l.scheduleCategoryId = category;
    l.classId = classId;
    l.dayOfWeek = day;
    l.startTime = start;
    l.semester = semester;
    return l;
}

TEST(TimetableBoard, ShowsTheLessonsOfOneDayThatPassEveryFilterInTimeOrder)
{
    // Category "Reguler": local 2, server 42. Class "VII A": local 9, server 4.
    ScheduleCategoryModel reguler;
    reguler.id = 2;
    reguler.serverId = 42;
    ClassModel seven;
    seven.id = 9;
    seven.serverId = 4;
    // Each lesson differs from the first in what one of the filters looks at: 2 uses local ids, 3
    // another category, 4 and 6 another day, 5 another class and semester.
    const QList<ScheduleModel> lessons{
        lessonOf(1, 42, 4, 1, "10:00"), lessonOf(2, 2, 9, 1, "9:00"),  lessonOf(3, 7, 4, 1, "07:00"),
        lessonOf(4, 42, 4, 2, "07:00"), lessonOf(5, 42, 5, 1, "07:30", 2), lessonOf(6, 42, 4, 7, "07:00"),
    };
    struct Case
    {
        const char *name;
        timetable_board::Filter filter;
        QList<qint64> shown;
    };
    // The filter values are category, class, semester and day. Category 42 and category 2 both
    // stand for the pair {2, 42}, so lessons 5, 1 and 2 pass and lesson 3, with category 7, drops
    // out. Class 9 stands for {9, 4}, which keeps 3, 1 and 2 but not lesson 5 in class 5. Results
    // come in order of start time: 07:00, 07:30, 9:00 and 10:00 would be clock order, while the
    // expected lists keep 10:00 ahead of 9:00.
    const Case cases[] = {
        // "9:00" sorts after "10:00" as text.
        {"day only", {std::nullopt, std::nullopt, std::nullopt, 1}, {3, 5, 1, 2}},
        {"category by server id finds the local one too", {42, std::nullopt, std::nullopt, 1}, {5, 1, 2}},
        {"category by local id finds the server one too", {2, std::nullopt, std::nullopt, 1}, {5, 1, 2}},
        {"class either id", {std::nullopt, 9, std::nullopt, 1}, {3, 1, 2}},
        {"semester", {std::nullopt, std::nullopt, 2, 1}, {5}},
        {"a day outside the week shows on no day", {std::nullopt, std::nullopt, std::nullopt, 6}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> ids;
        for (const ScheduleModel &l : timetable_board::lessonsShown(lessons, {reguler}, {seven}, c.filter))
            ids.append(*l.id);
        EXPECT_EQ(ids, c.shown);
    }
}

TEST(TimetableBoard, OpensOnTheFirstActiveCategory)
{
    ScheduleCategoryModel off;
    off.id = 1;
    off.isActive = false;
    ScheduleCategoryModel on;
    on.id = 2;
    on.serverId = 42;
    // An active category wins even when an inactive one comes first, and its server id 42 is
    // preferred to local id 2. With only inactive categories the first is taken, here by local id
    // 1 because it has no server id. An empty list gives no value.
    EXPECT_EQ(timetable_board::defaultCategoryId({off, on}), 42);
    EXPECT_EQ(timetable_board::defaultCategoryId({off}), 1);
    EXPECT_FALSE(timetable_board::defaultCategoryId({}).has_value());
}

class SchedulesSectionTest : public AcademicSectionTest
{
protected:
    void SetUp() override
    {
        AcademicSectionTest::SetUp();
        section = show(new SchedulesSection(academic));
    }

    QListView *cards() { return find<QListView>("boardLessons"); }
    QStringList cardTimes()
    {
        QStringList times;
        for (int r = 0; r < cards()->model()->rowCount(); ++r)
            times.append(cards()->model()->index(r, 0).data(LessonCardsModel::TimeRole).toString());
        return times;
    }
    // The buttons on a card are painted by the delegate and are not widgets, so the click goes to
    // the viewport at the place the delegate computes from the card's rectangle. The row must be
    // laid out and in view for its rectangle to be of use.
    void clickCardAction(int row, LessonAction action)
    {
        const QRect cell = cards()->visualRect(cards()->model()->index(row, 0));
        QTest::mouseClick(cards()->viewport(), Qt::LeftButton, {},
                          LessonCardDelegate::actionRect(cell, action).center());
    }

    SchedulesSection *section = nullptr;
};

TEST_F(SchedulesSectionTest, TheBoardOpensOnTheActiveCategoryAndFollowsDaysAndReset)
{
    EXPECT_EQ(find<QComboBox>("boardCategoryFilter")->currentText(), "Jadwal Reguler (Aktif)");
    for (const char *tab : {"subTab_schedules", "subTab_periods", "subTab_categories"})
        EXPECT_FALSE(find<QPushButton>(tab)->icon().isNull()) << tab;
    EXPECT_EQ(cardTimes(), (QStringList{"07:30 - 09:00", "10:00 - 09:00"}));
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join("\n").toStdString();
    screenshot("timetable_board.png");

    // All categories stays all categories.
    choose(find<QComboBox>("boardCategoryFilter"), "-- Semua Kategori --");
    // One more lesson than under the default category, on the same day.
    EXPECT_EQ(cardTimes().size(), 3);

    find<QPushButton>("boardDay4")->click();
    choose(find<QComboBox>("boardClassFilter"), "VII B");
    EXPECT_TRUE(find<QWidget>("boardEmptyCard")->isVisible());
    EXPECT_EQ(find<QLabel>("boardEmptyTitle")->text(), "Tidak Ada Jadwal di Hari Kamis");
    // Reset drops the class and goes back to the default category 42, though "all categories" was
    // chosen before it. The day is kept: day 4 is Thursday, "Kamis", with Monday as day 1.
    find<QPushButton>("boardResetButton")->click();
    EXPECT_EQ(section->boardDay, 4);
    EXPECT_FALSE(section->boardClassId.has_value());
    EXPECT_EQ(section->boardCategoryId, 42);
    EXPECT_TRUE(find<QPushButton>("boardDay4")->isChecked());
}

TEST_F(SchedulesSectionTest, ANewLessonNamesTheSubjectsAssignmentOrStaysOpen)
{
    find<QPushButton>("schedulesAddButton")->click();
    QDialog *d = dialog("lessonDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLineEdit *>("lessonStartField")->text(), "08:00");
    // Seni Budaya has no teacher on the server: the dialog says so and stays.
    choose(d->findChild<QComboBox *>("lessonSubjectPicker"), "Seni Budaya - Belum Ditugaskan");
    d->findChild<QPushButton *>("lessonSaveButton")->click();
    // The refusal arrives after the click has returned, so the test waits for the message before
    // it checks that nothing was posted.
    ASSERT_TRUE(waitUntil([&] { return d->findChild<QLabel *>("lessonError")->isVisible(); }));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(server.count("POST", "/schedules"), 0);

    choose(d->findChild<QComboBox *>("lessonSubjectPicker"), "Matematika - Bu Sari");
    d->findChild<QLineEdit *>("lessonNotesField")->setText("  Ruang 3 ");
    d->findChild<QPushButton *>("lessonSaveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/schedules") == 1; }));
    const QJsonObject body = server.requests("POST", "/schedules").first().body.toObject();
    // 61 is the id of the assignment that ties a teacher to the subject, not the id of either.
    // Category, class and day were never picked in this test; the dialog filled them in itself.
    EXPECT_EQ(body.value("subject_teacher_id").toInt(), 61);
    EXPECT_EQ(body.value("schedule_category_id").toInt(), 42);
    EXPECT_EQ(body.value("class_id").toInt(), 4);
    EXPECT_EQ(body.value("day_of_week").toInt(), 1);
    EXPECT_EQ(body.value("notes").toString(), "Ruang 3");
}

TEST_F(SchedulesSectionTest, EditingKeepsTheLessonsOwnAssignmentAndDeletingAsksFirst)
{
    ASSERT_EQ(cards()->model()->rowCount(), 2);
    // Each lesson opens on its own subject, whatever its assignment's id.
    const struct {
        int row;
        const char *subject;
    } opened[] = {{0, "Seni Budaya - Belum Ditugaskan"}, {1, "Matematika - Bu Sari"}};
    for (const auto &o : opened) {
        clickCardAction(o.row, LessonAction::Edit);
        // The dialog may be destroyed once it closes, and QPointer turns null then, so the wait
        // below can test it without touching a dead object. Waiting also keeps the next lookup by
        // the same name from finding the dialog of the previous round.
        QPointer<QDialog> shown = dialog("lessonDialog");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->findChild<QComboBox *>("lessonSubjectPicker")->currentText(), o.subject);
        shown->reject();
        ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    }
    clickCardAction(1, LessonAction::Edit);
    QDialog *d = dialog("lessonDialog");
    ASSERT_NE(d, nullptr);
    // Only the end time changes, so assignment 61 in the request must come from the lesson itself.
    d->findChild<QLineEdit *>("lessonEndField")->setText("11:00");
    d->findChild<QPushButton *>("lessonSaveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("PUT", "/schedules/51") == 1; }));
    const QJsonObject body = server.requests("PUT", "/schedules/51").first().body.toObject();
    EXPECT_EQ(body.value("subject_teacher_id").toInt(), 61);
    EXPECT_EQ(body.value("end_time").toString(), "11:00");
    // Saving reloads the schedules. The next click aims at a card's position, which has to belong
    // to the settled list.
    ASSERT_TRUE(waitUntil([&] { return !academic.isLoading(); }));
    spin(50);

    clickCardAction(0, LessonAction::Delete);
    ASSERT_TRUE(confirm(true));
    EXPECT_EQ(lastConfirmation, "Apakah Anda yakin ingin menghapus jadwal Seni Budaya di kelas VII A? Waktu: 07:30 - 09:00.");
    EXPECT_TRUE(waitUntil([&] { return server.count("DELETE", "/schedules/52") == 1; }));
}

TEST_F(SchedulesSectionTest, ALessonDeletedWithTheServerStoppedStaysAndSaysWhy)
{
    ASSERT_EQ(cards()->model()->rowCount(), 2);
    // The server is replaced only after the board has loaded, so there are cards to delete and
    // just the deletion fails.
    useServer(deadServer());
    clickCardAction(0, LessonAction::Delete);
    ASSERT_TRUE(confirm(true));
    EXPECT_TRUE(waitForSnackbar("Gagal menghapus jadwal: server tidak dapat dijangkau."));
    EXPECT_EQ(cards()->model()->rowCount(), 2);
    // The store holds four lessons; the board shows two of them because of its day and category
    // filters.
    EXPECT_EQ(academic.schedules().size(), 4);
}

TEST_F(SchedulesSectionTest, CategoriesAreAddedAndSwitchedLessonSlotsAddedAndRemovedWithoutAsking)
{
    find<QPushButton>("subTab_categories")->click();
    EXPECT_EQ(find<QPushButton>("schedulesAddButton")->text(), "Tambah Kategori");
    EXPECT_EQ(find<QLabel>("categoriesTitle")->text(), "Kategori Jadwal (2 Kategori)");
    find<QPushButton>("categoriesAddButton")->click();
    QDialog *d = dialog("categoryDialog");
    ASSERT_NE(d, nullptr);
    // A name of spaces only must not be saved. The later wait for exactly one POST would time out
    // if this attempt had sent one too.
    d->findChild<QLineEdit *>("categoryNameField")->setText("   ");
    d->findChild<QPushButton *>("categorySaveButton")->click();
    EXPECT_TRUE(d->isVisible());
    d->findChild<QLineEdit *>("categoryNameField")->setText(" Jadwal Ujian ");
    d->findChild<QPushButton *>("categorySaveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/schedule-categories") == 1; }));
    EXPECT_EQ(server.requests("POST", "/schedule-categories").first().body.toObject().value("name").toString(), "Jadwal Ujian");

    // The switch of the first card (the pulled "Jadwal Reguler", active first).
    ASSERT_TRUE(waitUntil([&] { return !academic.isLoading(); }));
    auto *grid = find<QListView>("categoryCards");
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CategoryCardDelegate::switchRect(cell).center());
    EXPECT_TRUE(waitUntil([&] { return server.requests("PATCH", "/schedule-categories/42/toggle-status").size() == 1; }));

    find<QPushButton>("subTab_periods")->click();
    EXPECT_EQ(find<QPushButton>("schedulesAddButton")->text(), "Tambah Jam Belajar");
    // The add button's object name is shared by the empty cards, so the search is limited to the
    // card of this tab.
    find<QPushButton>("emptyStateAddButton", find<QWidget>("periodsEmptyCard"))->click();
    QDialog *p = dialog("periodDialog");
    ASSERT_NE(p, nullptr);
    // Text that is not a number is not refused: "dua" is posted as period 1.
    p->findChild<QLineEdit *>("periodNumberField")->setText("dua");
    p->findChild<QCheckBox *>("periodBreakField")->setChecked(true);
    p->findChild<QLineEdit *>("periodDescriptionField")->setText("Sholat Dzuhur");
    // The description was typed while the slot was a break. Once the box is cleared it must not be
    // sent, either as null or by leaving the key out.
    p->findChild<QCheckBox *>("periodBreakField")->setChecked(false);
    p->findChild<QPushButton *>("periodSaveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/schedule-periods") == 1; }));
    const QJsonObject slot = server.requests("POST", "/schedule-periods").first().body.toObject();
    EXPECT_EQ(slot.value("period_number").toInt(), 1);
    // Periods name their day in words, while lessons send a number: Monday is "Senin" here and 1
    // there.
    EXPECT_EQ(slot.value("day_of_week").toString(), "Senin");
    EXPECT_FALSE(slot.value("is_break").toBool());
    EXPECT_TRUE(slot.value("description").isNull() || !slot.contains("description"));

    auto *slotList = find<QListView>("periodSlots");
    ASSERT_TRUE(waitUntil([&] { return slotList->isVisible() && slotList->model()->rowCount() == 1; }));
    EXPECT_EQ(slotList->model()->index(0, 0).data().toString(), "Jam Ke-1 (Senin)");
    const QRect row = slotList->visualRect(slotList->model()->index(0, 0));
    // The bin acts at once. No confirmation is answered here, so a question added to the page
    // would leave the row in place and fail the wait.
    QTest::mouseClick(slotList->viewport(), Qt::LeftButton, {}, PeriodSlotDelegate::binRect(row).center());
    EXPECT_TRUE(waitUntil([&] { return slotList->model()->rowCount() == 0; }));
}

} // namespace
