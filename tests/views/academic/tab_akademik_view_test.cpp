/*
 * Drives the academic tab through a real window against a fake school server, checking both what
 * the widgets show and what requests were sent. A test opens the tab, waits for its load, acts
 * through clicks, keys or the academic holder, and then reads labels, models or the server's log.
 * The holder belongs to the scope and outlives the tab, so deleting the tab and opening another
 * stands for a second visit with the section, view mode and search text kept. Widgets are found by
 * object name, which makes those names part of what the tests depend on. A few tests build the
 * class dialog directly, without a tab action.
 */
#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "providers/academic_provider.h"
#include "providers/employee_provider.h"
#include "support/geometry_check.h"
#include "core/sync/sync_engine.h"
#include "views/academic/academic_ribbon_commands.h"
#include "views/academic/class_dialog.h"
#include "views/academic/class_list_model.h"
#include "views/academic/tab_akademik_view.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include "support/find_child.h"

using namespace velto;
using namespace velto::test;

namespace {

// Holds one tab at a time inside the base fixture's window. The helpers look widgets up afresh on
// each call, so they keep working after a tab has been deleted and replaced.
class AcademicTabTest : public TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        // The figures expected below come from this sample: three classes, four subjects, five
        // students and the active year 2026/2027. It has to be seeded before the student pull,
        // which asks the server for them.
        server.seedSampleSchool();
        // The classes count the students stored here, as after a synchronisation.
        await(SyncEngine::instance().pullStudents());
        window->resize(1050, 700);
    }

    AcademicProvider &academic() { return scope->get<AcademicProvider>(); }

    // A visit counts as open once the schedules have been asked for and the holder is idle. The
    // idle flag alone would not do on a first visit, because it is also false before the load has
    // begun. The short spin afterwards lets queued events reach the widgets.
    TabAkademikView *openTab()
    {
        tab = show(new TabAkademikView(*scope));
        EXPECT_TRUE(waitUntil([&] { return server.count("GET", "/schedules") >= 1 && !academic().isLoading(); }));
        spin(30);
        return tab;
    }

    // The search covers the whole window, so it also reaches dialogs parented there. A name that
    // is not found records a failure but does not stop the test, and the caller still receives
    // null.
    template<typename T>
    T *find(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Appends "Value" to the card's name, so "totalClassesCard" reads the label
    // "totalClassesCardValue". The full text is compared, because the painted text may be
    // shortened to fit the width.
    QString figure(const char *card)
    {
        return find<ElidedLabel>((QByteArray(card) + "Value").constData())->fullText();
    }

    // Returns null when no dialog turns up before the wait gives up, so callers assert on the
    // result before using it. The lambda stores the pointer as a side effect of its test.
    ClassDialog *openDialog()
    {
        QTest::mouseClick(find<QPushButton>("addClassButton"), Qt::LeftButton);
        ClassDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = window->findChild<ClassDialog *>(QStringLiteral("classDialog"))) != nullptr; });
        return dialog;
    }

    // A plain pointer that tests delete to end a visit. It has to be assigned again before further
    // use, which openTab() does.
    TabAkademikView *tab = nullptr;
};

} // namespace

// The doubled ampersand in the expected texts is Qt's escape for a literal one in a button; text()
// returns it unreduced.
TEST_F(AcademicTabTest, PillsCountTheWholeListsAndSwitchTheSection)
{
    openTab();
    EXPECT_EQ(find<QPushButton>("classesPill")->text(), "Rombel && Kelas (3)");
    EXPECT_EQ(find<QPushButton>("subjectsPill")->text(), "Kurikulum && Mapel (4)");
    auto *body = find<QStackedWidget>("academicBody");
    EXPECT_EQ(body->currentWidget()->objectName(), "classesSectionScroll");
    EXPECT_TRUE(find<QPushButton>("classesPill")->property("selected").toBool());

    // A filter changes the rows, not the counts.
    find<QLineEdit>("classSearchField")->setText(QString());
    // Of the sample's classes just one matches "9", so the card falls from 3 to 1 while the pill
    // stays at 3.
    QTest::keyClicks(find<QLineEdit>("classSearchField"), "9");
    EXPECT_EQ(figure("totalClassesCard"), "1 Kelas");
    EXPECT_EQ(find<QPushButton>("classesPill")->text(), "Rombel && Kelas (3)");

    QTest::mouseClick(find<QPushButton>("subjectsPill"), Qt::LeftButton);
    EXPECT_EQ(academic().activeSection(), velto::AcademicSection::Subjects);
    EXPECT_EQ(body->currentWidget()->objectName(), "subjectsSectionScroll");

    // The ribbon's commands set the section of the open tab.
    RibbonContext context;
    context.scope = scope.get();
    const QList<RibbonCommandGroup> groups = academicRibbonGroups(context);
    // Stops here on an empty list, since the lines below take its first element.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().caption, "Pengaturan Akademik");
    QStringList labels;
    for (const RibbonCommand &command : groups.first().commands)
        labels.append(command.label);
    EXPECT_EQ(labels, (QStringList{"Kelola Rombel", "Jadwal KBM", "Mata Pelajaran", "Kenaikan Kelas"}));
    // Index 3 is "Kenaikan Kelas", the last label in the list compared above. The action is called
    // directly and the page is read on the next line without waiting, so the tab has to follow the
    // holder synchronously.
    groups.first().commands.at(3).action();
    EXPECT_EQ(body->currentWidget()->objectName(), "promotionSectionScroll");
    EXPECT_EQ(find<QPushButton>("promotionPill")->property("tone").toString(), "violet");

    // No section of the tab shows the classes with no pill chosen.
    academic().setActiveSection(std::nullopt);
    EXPECT_EQ(body->currentWidget()->objectName(), "classesSectionScroll");
    for (const char *pill : {"classesPill", "schedulesPill", "subjectsPill", "promotionPill"})
        EXPECT_FALSE(find<QPushButton>(pill)->property("selected").toBool()) << pill;
}

// Every change of the holder refreshes the pills: their icons keep the
// look of their state, however often that happens.
TEST_F(AcademicTabTest, PillIconsKeepTheirLookThroughRefreshes)
{
    openTab();
    // Renders the icon to a 16 x 16 image so that two looks can be compared pixel by pixel.
    const auto look = [this](const char *pill) {
        return find<QPushButton>(pill)->icon().pixmap(16, 16).toImage();
    };
    const QImage unselected = look("schedulesPill");
    const QImage selected = look("classesPill");
    ASSERT_FALSE(unselected.isNull());
    // The two looks must differ to begin with; otherwise the comparisons below would pass even if
    // the pills had swapped states.
    ASSERT_NE(unselected, selected);
    // The queries run from "0" to "5", each different from the one before, so every pass is a real
    // change of the holder. The empty query afterwards restores the full list.
    for (int i = 0; i < 6; ++i)
        academic().setClassSearchQuery(QString::number(i));
    academic().setClassSearchQuery(QString());
    EXPECT_EQ(look("schedulesPill"), unselected);
    EXPECT_EQ(look("classesPill"), selected);

    // Chosen and left again, a pill looks as it did.
    academic().setActiveSection(velto::AcademicSection::Schedules);
    EXPECT_NE(look("schedulesPill"), unselected);
    academic().setActiveSection(velto::AcademicSection::Classes);
    EXPECT_EQ(look("schedulesPill"), unselected);
    EXPECT_EQ(look("classesPill"), selected);
}

TEST_F(AcademicTabTest, EveryVisitReloadsAndTheBodyWaitsForTheLoad)
{
    openTab();
    // Taken as a baseline because the log keeps counting across visits; the second visit is
    // expected to add exactly one request to it.
    const int before = server.count("GET", "/classes");
    EXPECT_GE(before, 1);
    delete tab;
    // A slow answer keeps the busy page up; the pills still switch meanwhile.
    server.scriptNext("GET", "/classes", FakeReply::delayed(600));
    tab = show(new TabAkademikView(*scope));
    ASSERT_TRUE(waitUntil([&] { return academic().isLoading(); }));
    auto *body = find<QStackedWidget>("academicBody");
    EXPECT_EQ(body->currentWidget()->objectName(), "academicBusyPage");
    // The click changes the section held by the provider, but the busy page stays in front until
    // the load ends. The chosen page then appears without a second click.
    QTest::mouseClick(find<QPushButton>("schedulesPill"), Qt::LeftButton);
    EXPECT_EQ(body->currentWidget()->objectName(), "academicBusyPage");
    ASSERT_TRUE(waitUntil([&] { return !academic().isLoading(); }));
    EXPECT_EQ(body->currentWidget()->objectName(), "schedulesSectionScroll");
    EXPECT_EQ(server.count("GET", "/classes"), before + 1);

    // The first frame of a visit already shows the busy page: the stored
    // section is not flashed before the reload hides it.
    delete tab;
    server.scriptNext("GET", "/classes", FakeReply::delayed(300));
    // Records the name of the page that is current at the first paint. Later paints are ignored
    // because the string is then no longer empty. Returning false lets the event go on to the
    // widget. The cast relies on the filter being installed on the stacked widget and nowhere
    // else.
    struct FirstPaint : QObject
    {
        QString shown;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && shown.isEmpty())
                shown = static_cast<QStackedWidget *>(watched)->currentWidget()->objectName();
            return false;
        }
    } firstPaint;
    // The tab is built by hand here instead of through show(), so that the filter is in place
    // before the tab joins the window and can be painted. The holder still has the schedules
    // section from the click above, and that is the page which must not appear first.
    tab = new TabAkademikView(*scope);
    tab->findChild<QStackedWidget *>(QStringLiteral("academicBody"))->installEventFilter(&firstPaint);
    window->layout()->addWidget(tab);
    ASSERT_TRUE(waitUntil([&] { return !firstPaint.shown.isEmpty(); }));
    EXPECT_EQ(firstPaint.shown, "academicBusyPage");
    ASSERT_TRUE(waitUntil([&] { return !academic().isLoading(); }));
    tab->findChild<QStackedWidget *>(QStringLiteral("academicBody"))->removeEventFilter(&firstPaint);
}

TEST_F(AcademicTabTest, ClassesShowAsCardsOrTableWithTheirFigures)
{
    // Set before the tab is built, so the test does not depend on which view mode the holder
    // starts with.
    academic().setClassViewMode(velto::ClassViewMode::Grid);
    openTab();
    EXPECT_EQ(find<QLabel>("activeYearChip")->text(), "Tahun Aktif: 2026/2027");
    EXPECT_EQ(figure("totalClassesCard"), "3 Kelas");
    EXPECT_EQ(figure("totalStudentsCard"), "5 Siswa");
    EXPECT_EQ(figure("homeroomsCard"), "3 Rombel");
    EXPECT_EQ(figure("activeYearCard"), "2026/2027");
    auto *grid = find<QListView>("classGrid");
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // When the layout check finds something, its findings are joined into the failure message, one
    // to a line.
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join("\n").toStdString();
    screenshot("academic_classes_grid_1050.png");

    QTest::mouseClick(find<QWidget>("classTableViewButton"), Qt::LeftButton);
    EXPECT_EQ(academic().classViewMode(), velto::ClassViewMode::Table);
    auto *table = find<QTableView>("classTable");
    ASSERT_TRUE(table->isVisible());
    const QAbstractItemModel *model = table->model();
    EXPECT_EQ(model->headerData(ClassListModel::Students, Qt::Horizontal).toString(), "Siswa / Kapasitas");
    EXPECT_EQ(model->index(0, ClassListModel::Homeroom).data().toString(), "Siti Rahmawati, S.Pd.");
    // The cell joins the number of students to the capacity: two students in a class with room for
    // 32.
    EXPECT_EQ(model->index(0, ClassListModel::Students).data().toString(), "2 / 32");
    // The number column counts from one, so the third row, index 2, shows 3.
    EXPECT_EQ(model->index(2, ClassListModel::No).data().toInt(), 3);
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join("\n").toStdString();
    screenshot("academic_classes_table_1050.png");

    // Filters that match nothing show the empty card and zero figures.
    QTest::keyClicks(find<QLineEdit>("classSearchField"), "tidak ada");
    EXPECT_EQ(find<QStackedWidget>("classList")->currentWidget()->objectName(), "emptyStateCard");
    EXPECT_EQ(figure("totalClassesCard"), "0 Kelas");
    EXPECT_EQ(figure("totalStudentsCard"), "0 Siswa");
    EXPECT_EQ(figure("homeroomsCard"), "0 Rombel");
    // The reset has to clear both the text in the field and the filter in the holder; the two
    // checks below look at one each.
    QTest::mouseClick(find<QPushButton>("resetClassFilters"), Qt::LeftButton);
    EXPECT_TRUE(find<QLineEdit>("classSearchField")->text().isEmpty());
    EXPECT_EQ(figure("totalClassesCard"), "3 Kelas");
}

// The empty card, the cards and the table are each built when first shown:
// whichever comes later, the Tab order is the empty card, the cards, the table.
TEST_F(AcademicTabTest, ListPagesBuiltLaterKeepTheirPlaceInTheTabOrder)
{
    // Runs once from each starting mode, so the pages are built in the order cards, table, empty
    // card in one pass and table, cards, empty card in the other. The same Tab order is expected
    // from both.
    for (const velto::ClassViewMode first : {velto::ClassViewMode::Grid, velto::ClassViewMode::Table}) {
        academic().setClassViewMode(first);
        openTab();
        // The next visit starts with the classes the holder has.
        delete tab;
        openTab();
        // Asks the window directly, because find() would record a failure for the null that is
        // expected here. With classes already held, the empty card has not been built yet.
        EXPECT_EQ(window->findChild<QWidget *>("emptyStateCard"), nullptr);
        const bool grid = first == velto::ClassViewMode::Grid;
        // Switching to the other view builds the second page, and the search that matches nothing
        // then builds the empty card last.
        QTest::mouseClick(find<QWidget>(grid ? "classTableViewButton" : "classGridViewButton"), Qt::LeftButton);
        QTest::keyClicks(find<QLineEdit>("classSearchField"), "tidak ada");
        ASSERT_TRUE(find<QPushButton>("emptyStateAddButton")->isVisible());
        QStringList order;
        QWidget *w = find<QLineEdit>("classSearchField");
        // Walks Qt's focus chain from the search field and notes the three names in the order they
        // are met. The chain is a ring, so the limit of 500 steps ends the walk if one of the
        // names is not in it.
        for (int i = 0; i < 500 && order.size() < 3; ++i) {
            w = w->nextInFocusChain();
            for (const char *name : {"emptyStateAddButton", "classGrid", "classTable"})
                if (w->objectName() == QLatin1String(name))
                    order.append(name);
        }
        EXPECT_EQ(order, (QStringList{"emptyStateAddButton", "classGrid", "classTable"})) << grid;
        // Clears the field and the holder's query, because the holder outlives the tab and the
        // next pass has to start with classes to show.
        find<QLineEdit>("classSearchField")->clear();
        academic().setClassSearchQuery(QString());
        delete tab;
        tab = nullptr;
    }
}

TEST_F(AcademicTabTest, CardAndTableTextsFollowTheirRules)
{
    struct Case
    {
        int gradeOrder;
        const char *name;
        const char *card;
        const char *table;
    };
    // A grade order above zero is shown as it is, so 8 gives "8" in both places. With grade order
    // 0 the card takes up to two letters of the name: "Kelas Unggulan" gives "Ke" and "X" gives
    // "X". The table gives "K" even for "X", so that letter does not come from the name. An empty
    // name gives "K" in both.
    const Case cases[] = {{8, "8B", "8", "8"}, {0, "Kelas Unggulan", "Ke", "K"}, {0, "X", "X", "K"}, {0, "", "K", "K"}};
    for (const Case &c : cases) {
        ClassModel model;
        model.gradeOrder = c.gradeOrder;
        model.name = c.name;
        EXPECT_EQ(ClassListModel::cardBadge(model), c.card) << c.name;
        EXPECT_EQ(ClassListModel::tableBadge(model), c.table) << c.name;
    }
    ClassModel odd;
    // A status the program does not offer reads as inactive, and a homeroom name of "-" reads the
    // same as having no teacher.
    odd.status = "archived";
    odd.homeroomTeacherName = "-";
    EXPECT_EQ(ClassListModel::statusText(odd), "Nonaktif");
    EXPECT_EQ(ClassListModel::homeroomText(odd), "Belum Ditentukan");
    // Surrounding spaces are ignored, so "  40  " gives 40. Empty text, letters and the fraction
    // "12.5" are not whole numbers and fall back to 32.
    for (const char *text : {"", "abc", "12.5", "  40  "})
        EXPECT_EQ(ClassDialog::capacityFrom(text), QString(text).trimmed() == "40" ? 40 : 32) << text;
}

TEST_F(AcademicTabTest, TheDialogSavesOnlyANamedClassAndClosesFirst)
{
    openTab();
    // Clears the requests made by opening the tab, so later counts start at zero.
    server.clearLog();
    ClassDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(find<QLineEdit>("classCapacityField")->text(), "32");
    EXPECT_EQ(find<QComboBox>("classGradeField")->currentText(), "7 - Kelas 7");
    EXPECT_EQ(find<QComboBox>("classYearField")->currentText(), "2026/2027 (Aktif)");
    // The teacher list arrives from the staff register.
    ASSERT_TRUE(waitUntil([&] { return find<QComboBox>("classTeacherField")->count() >= 1; }));
    // The picture is taken only when the environment variable names a folder. It grabs the dialog
    // alone, after a short spin that lets it finish drawing.
    if (const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        spin(50);
        EXPECT_TRUE(dialog->grab().save(QDir(QString::fromUtf8(dir)).filePath("academic_class_dialog.png")));
    }

    // A blank name leaves it open and sends nothing.
    find<QLineEdit>("classNameField")->setText("   ");
    QTest::mouseClick(find<QPushButton>("classSaveButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());

    // Three inputs are changed at once to show what is sent: " 7C " is trimmed to "7C", the word
    // in the capacity field becomes 32, and the status button becomes "inactive".
    find<QLineEdit>("classNameField")->setText(" 7C ");
    find<QLineEdit>("classCapacityField")->setText("banyak");
    QTest::mouseClick(find<QPushButton>("classStatusInactive"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("classSaveButton"), Qt::LeftButton);
    // The log was cleared before the dialog opened, so this count covers the blank attempt as well
    // as the real save.
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/classes") == 1; }));
    const QJsonObject body = server.requests("POST", "/classes").first().body.toObject();
    EXPECT_EQ(body.value("class_name").toString(), "7C");
    EXPECT_EQ(body.value("capacity").toInt(), 32);
    EXPECT_EQ(body.value("status").toString(), "inactive");
    // Grade and year were left as the dialog preselected them, so the ids sent are those behind "7
    // - Kelas 7" and "2026/2027 (Aktif)".
    EXPECT_EQ(body.value("grade_level_id").toInt(), 7);
    EXPECT_EQ(body.value("academic_year_id").toInt(), 2);
    // The three sample classes and the new one, read once the holder is idle again.
    ASSERT_TRUE(waitUntil([&] { return academic().classes().size() == 4 && !academic().isLoading(); }));
}

TEST_F(AcademicTabTest, TheTeacherChoicesAreTheStaffPageMembersTheServerKnows)
{
    Database &db = *await(LocalDatabase::database());
    // The three rows differ in what decides a choice: one has a server id and a NIP, one has no
    // server id yet, and one has a server id but a blank NIP. They are stored before the tab opens
    // so that its load finds them.
    await(db.insert(tables::employees, {{"server_id", 11}, {"name", "Rina Marlina"}, {"nip", "1985"}}));
    await(db.insert(tables::employees, {{"name", "Guru Baru"}, {"nip", ""}, {"sync_status", "pending"}}));
    await(db.insert(tables::employees, {{"server_id", 12}, {"name", "Asep"}, {"nip", ""}}));
    openTab();
    // Waits for all three, the pending one included, so that its absence from the choices comes
    // from the dialog and not from a list still loading.
    ASSERT_TRUE(waitUntil([&] { return scope->get<EmployeeProvider>().employees().size() == 3; }));
    ClassDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *teacher = find<QComboBox>("classTeacherField");
    QStringList labels;
    for (int i = 0; i < teacher->count(); ++i)
        labels.append(teacher->itemText(i));
    // "Guru Baru" is left out because a class can only refer to a teacher by server id. "Asep"
    // comes before "Rina Marlina" although stored after her, and the NIP is added only where there
    // is one.
    EXPECT_EQ(labels, (QStringList{"-- Belum Ditentukan --", "Asep", "Rina Marlina (NIP: 1985)"}));
    // The data behind a choice is the server id 11, not the row's local id.
    EXPECT_EQ(teacher->itemData(2).toLongLong(), 11);
    dialog->reject();
}

TEST_F(AcademicTabTest, BeforeAnyLoadTheDialogOffersItsOwnLevelsAndYearButChoosesNone)
{
    // A provider of its own that never loads, separate from the one in the scope. It is declared
    // before the dialog and therefore outlives it.
    AcademicProvider unloaded;
    ClassDialog dialog(unloaded, std::nullopt, {});
    auto *grade = dialog.findChild<QComboBox *>("classGradeField");
    ASSERT_EQ(grade->count(), 6);
    EXPECT_EQ(grade->itemText(0), "7 - Kelas 7");
    EXPECT_EQ(grade->itemText(5), "12 - Kelas 12");
    EXPECT_EQ(grade->currentIndex(), 0);
    // The picker shows its first level, yet no id is reported: the built-in levels are text to
    // look at, and without loaded data there is no server id behind them. The year below behaves
    // the same.
    EXPECT_FALSE(dialog.chosenGradeLevelId().has_value());
    auto *year = dialog.findChild<QComboBox *>("classYearField");
    ASSERT_EQ(year->count(), 1);
    EXPECT_EQ(year->itemText(0), "2026/2027 (Aktif)");
    EXPECT_FALSE(dialog.chosenYearId().has_value());
    EXPECT_EQ(dialog.findChild<QLineEdit *>("classCapacityField")->text(), "32");
}

TEST_F(AcademicTabTest, EditingKeepsAChoiceNoListShowsUntilAnotherIsPicked)
{
    openTab();
    // Works on a copy, so the holder's own class keeps its values.
    ClassModel item = academic().classes().first();
    item.homeroomTeacherId = 999;  // not on the staff page
    item.gradeLevelId = 55;        // not among the grade levels
    item.status = "archived";
    ClassDialog dialog(academic(), item, {});
    EXPECT_EQ(dialog.findChild<QComboBox *>("classTeacherField")->currentText(), "-- Belum Ditentukan --");
    EXPECT_EQ(dialog.findChild<QComboBox *>("classGradeField")->currentIndex(), 0);
    // What the picker displays and what the dialog would save are separate here. The picker falls
    // back to its first entry, while the id from the class is kept, so saving another field does
    // not wipe the teacher.
    EXPECT_EQ(dialog.chosenTeacherId(), 999);
    EXPECT_EQ(dialog.chosenGradeLevelId(), 55);
    EXPECT_FALSE(dialog.findChild<QPushButton *>("classStatusActive")->isChecked());
    EXPECT_FALSE(dialog.findChild<QPushButton *>("classStatusInactive")->isChecked());
    EXPECT_EQ(dialog.status(), "archived");

    auto *teacher = dialog.findChild<QComboBox *>("classTeacherField");
    teacher->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test emits
    // it. The index was 0 already; it is the signal that turns the kept 999 into no teacher.
    Q_EMIT teacher->activated(0);
    EXPECT_FALSE(dialog.chosenTeacherId().has_value());
}

TEST_F(AcademicTabTest, DeletingAsksFirstAndNamesTheServerId)
{
    academic().setClassViewMode(velto::ClassViewMode::Table);
    openTab();
    server.clearLog();
    auto *table = find<QTableView>("classTable");
    // The Delete key acts on the current row, so a row is made current and the table focused
    // first. Row 2 is class 9A, whose server id is 3, as the path of the request below shows.
    table->setCurrentIndex(table->model()->index(2, ClassListModel::Name));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Delete);
    ConfirmationDialog *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = window->findChild<ConfirmationDialog *>()) != nullptr; }));
    EXPECT_TRUE(velto::test::child<QLabel>(confirm, "confirmationMessage")->text().contains("rombel 9A?"));
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.count("DELETE", "/classes/3") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return academic().classes().size() == 2 && !academic().isLoading(); }));
}

TEST_F(AcademicTabTest, WithTheServerStoppedAnEditOrDeleteIsNeitherAppliedNorReportedDone)
{
    academic().setClassViewMode(velto::ClassViewMode::Table);
    openTab();
    // The address is kept because useServer() replaces it, and the test returns to this server at
    // the end.
    const QString address = server.baseUrl();
    auto *table = find<QTableView>("classTable");
    table->setCurrentIndex(table->model()->index(0, ClassListModel::Name));
    table->setFocus();
    const QString name = academic().classes().first().name;
    useServer(deadServer());

    // The edit: the dialog stays open with what was typed and says why.
    QTest::keyClick(table, Qt::Key_Return);
    ClassDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<ClassDialog *>("classDialog")) != nullptr; }));
    find<QLineEdit>("classNameField")->setText("7A Baru");
    QTest::mouseClick(find<QPushButton>("classSaveButton"), Qt::LeftButton);
    // The failure is shown in the dialog itself, so the typed name can be checked next to the
    // message.
    auto *line = find<QLabel>("classError");
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), "Gagal menyimpan rombel: server tidak dapat dijangkau.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(find<QLineEdit>("classNameField")->text(), "7A Baru");
    screenshot("academic_class_edit_unreachable.png");
    dialog->reject();

    // The deletion: the class stays and the clerk is told.
    table->setFocus();
    // The table still has its first row current from before the edit, so the deletion concerns the
    // same class.
    QTest::keyClick(table, Qt::Key_Delete);
    ConfirmationDialog *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = window->findChild<ConfirmationDialog *>()) != nullptr; }));
    QTest::mouseClick(velto::test::child<QPushButton>(confirm, "confirmationConfirm"), Qt::LeftButton);
    EXPECT_TRUE(waitForSnackbar("Gagal menghapus rombel: server tidak dapat dijangkau."));
    EXPECT_EQ(academic().classes().size(), 3);

    // The server back: nothing of either reached it, nothing came back.
    useServer(address);
    // Loads again from the live server, so the lists compared below are the server's and not what
    // the holder kept while it was unreachable.
    await(academic().loadAllAcademicData());
    EXPECT_EQ(academic().classes().size(), 3);
    EXPECT_EQ(academic().classes().first().name, name);
    // The log was not cleared in this test, so a change held back and sent once the server
    // answered again would be counted here.
    EXPECT_EQ(server.count("PUT", "/classes/{id}") + server.count("DELETE", "/classes/{id}"), 0);
    EXPECT_EQ(server.records("classes").size(), 3);
}

TEST_F(AcademicTabTest, EveryVisitLoadsThePromotionContextAndThePickersAgreeOnTheNextVisit)
{
    // Gives year 1 a class of its own, so that the picker's contents tell the two years apart. It
    // is added before the tab opens.
    server.addRecord("classes", QJsonObject{{"id", 10}, {"class_name", "6A"}, {"academic_year_id", 1}, {"grade_order", 6}});
    academic().setActiveSection(velto::AcademicSection::Promotion);
    openTab();
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/promotions/context") == 1 && !academic().isPromotionLoading(); }));
    // The first request names no year or class, which leaves the starting choice to the server.
    EXPECT_TRUE(server.requests("GET", "/promotions/context").first().query.isEmpty());

    // The clerk looks at last year's classes.
    auto *sourceYear = find<QComboBox>("promotionSourceYear");
    const int last = sourceYear->findText("2025/2026");
    ASSERT_GE(last, 0);
    sourceYear->setCurrentIndex(last);
    Q_EMIT sourceYear->activated(last);
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/promotions/context") == 2 && !academic().isPromotionLoading(); }));
    // Finds the picker anew on each call, because it is used again after the tab has been
    // replaced.
    auto classChoices = [&] {
        QStringList names;
        auto *picker = find<QComboBox>("promotionSourceClass");
        for (int i = 0; i < picker->count(); ++i)
            names.append(picker->itemText(i));
        return names;
    };
    EXPECT_EQ(classChoices(), QStringList{"6A"});

    // The next visit starts on the active year, and its classes are that year's.
    delete tab;
    tab = show(new TabAkademikView(*scope));
    // Both loads have to finish: the class choices depend on the academic lists as well as on the
    // promotion context.
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/promotions/context") == 3 && !academic().isPromotionLoading()
                                       && !academic().isLoading(); }));
    spin(30);
    EXPECT_EQ(find<QComboBox>("promotionSourceYear")->currentText(), "2026/2027 (Aktif Saat Ini)");
    const QStringList shown = classChoices();
    EXPECT_EQ(shown.size(), 3) << shown.join(", ").toStdString();
    // The year chosen in the last visit must not leave its class behind under the active year.
    EXPECT_FALSE(shown.contains("6A"));
}

TEST_F(AcademicTabTest, ANewVisitShowsTheSearchTextThatStillFiltersTheList)
{
    academic().setClassViewMode(velto::ClassViewMode::Table);
    openTab();
    QTest::keyClicks(find<QLineEdit>("classSearchField"), "9");
    EXPECT_EQ(figure("totalClassesCard"), "1 Kelas");
    delete tab;
    openTab();
    // If the field came up empty while the holder kept "9", the list would be short with nothing
    // on screen to explain it.
    EXPECT_EQ(find<QLineEdit>("classSearchField")->text(), "9");
    EXPECT_EQ(figure("totalClassesCard"), "1 Kelas");
}

TEST_F(AcademicTabTest, AYearAndAClassMadeInTheProgramAreFoundByTheYearFilter)
{
    openTab();
    AcademicYearModel year;
    year.name = "2027/2028";
    ASSERT_TRUE(await(academic().saveAcademicYearOutcome(year)).success);
    // The model passed in carried no id, so the new year is looked up by name in the holder's list
    // to learn the id the class needs.
    std::optional<qint64> yearId;
    for (const AcademicYearModel &y : academic().academicYears())
        if (y.name == "2027/2028")
            yearId = y.id;
    ASSERT_TRUE(yearId);
    ASSERT_TRUE(await(academic().createClassOutcome(yearId, 32, "7Z", 7, std::nullopt, "active")).success);
    ASSERT_TRUE(waitUntil([&] { return !academic().isLoading(); }));
    spin(30);
    auto *filter = find<QComboBox>("classYearFilter");
    ASSERT_NE(filter, nullptr);
    // findText() gives -1 for a text that is not there, so this check also shows that the filter
    // offers the new year without the tab being reopened.
    const int at = filter->findText("2027/2028");
    ASSERT_GE(at, 0);
    filter->setCurrentIndex(at);
    Q_EMIT filter->activated(at);
    // One class of the four now held belongs to the new year.
    EXPECT_EQ(figure("totalClassesCard"), "1 Kelas");
    screenshot("academic_year_filter_new_year.png");
}
