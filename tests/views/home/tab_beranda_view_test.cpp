/*
 * Runs the home tab in the documents test window and checks what it shows and which requests it
 * sends. Tests put rows into the local database or records on the fake server, let the providers
 * load them, then read widgets back by object name. The view and the tests share the providers
 * registered in the scope, so a change made through a provider has to reach the labels through the
 * view's own updating. Rows inserted directly stay unseen until a fetch, and widgets are looked up
 * again after a change because the view may have replaced them.
 */
#include "views/documents/documents_fixture.h"

#include "support/geometry_check.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/employee_provider.h"
#include "providers/student_provider.h"
#include "views/home/tab_beranda_view.h"
#include "widgets/busy_indicator.h"
#include "widgets/switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

// Writes straight to the table, past the student provider, so the figure on the card stays as it
// was until fetchStudents() runs. The row is active, not an alumnus and already synced; name and
// gender are what the tests vary.
void insertStudentRowForHome(const QString &name, const QString &gender)
{
    await(documentsDb().insert(QStringLiteral("students"), Row{{"name", name}, {"gender", gender}, {"is_active", 1},
                                                               {"is_alumni", 0}, {"sync_status", "synced"}}));
}

// Adds to the documents fixture the three providers this view needs and lookups by object name.
// The letters provider already comes with the base.
class HomeTabTest : public DocumentsTabTest
{
protected:
    // The base runs first, because the lines after it work on its window and scope. The providers
    // must be registered before a test opens the tab or fetches through one of them.
    void SetUp() override
    {
        DocumentsTabTest::SetUp();
        // This is the width the layout test at the end checks and names its screenshot after.
        window->resize(1050, 700);
        scope->registerHolder<StudentProvider>([] { return std::make_unique<StudentProvider>(); }, {});
        scope->registerHolder<EmployeeProvider>([] { return std::make_unique<EmployeeProvider>(); }, {});
        scope->registerHolder<AcademicProvider>([] { return std::make_unique<AcademicProvider>(); }, {});
    }

    // Stands in for the main window's tab switching: the callback notes the requested index in
    // `visited` and opens nothing.
    TabBerandaView *openTab()
    {
        return show(new TabBerandaView(*scope, [this](int index) { visited.push_back(index); }));
    }

    QString text(const QString &card, const QString &label)
    {
        auto *box = window->findChild<QWidget *>(card);
        auto *found = box ? box->findChild<QLabel *>(label) : nullptr;
        return found ? found->text() : QStringLiteral("<none>");
    }

    // The dialog of that name once it is open.
    QDialog *dialog(const QString &name)
    {
        // Polls the top-level windows for up to three seconds, as a dialog may open some time
        // after the click. Hidden dialogs are passed over, so one that was closed earlier under
        // the same name is not returned. On a timeout the result is null, which callers assert
        // against before using it.
        QDialog *found = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
                    found = d;
            return found != nullptr;
        }, 3000);
        return found;
    }

    // Finds a card by its yearName property, as the cards share one object name. Hidden cards are
    // skipped, so one that has been replaced but not yet destroyed does not match. Null means that
    // no visible card has that name.
    QWidget *yearCard(const QString &name)
    {
        for (QWidget *card : window->findChildren<QWidget *>(QStringLiteral("yearCard")))
            if (card->isVisible() && card->property("yearName").toString() == name)
                return card;
        return nullptr;
    }

    // A school year as the server's records hold it. Left out, `periods` is an empty array,
    // meaning a year without semesters.
    static QJsonObject year(qint64 id, const QString &name, bool current, QJsonArray periods = {})
    {
        return QJsonObject{{"id", id}, {"year_name", name}, {"is_current", current}, {"periods", periods}};
    }

    // A semester record with a start date but no end date, which is why the dialog test expects
    // the dates to read "2026-07-13 s/d -". An empty name is allowed, and the view then falls back
    // on the number.
    static QJsonObject semester(qint64 id, int number, const QString &name, bool active)
    {
        return QJsonObject{{"id", id}, {"semester", number}, {"period_name", name}, {"is_active", active},
                           {"start_date", "2026-07-13"}};
    }

    AcademicProvider &academic() { return scope->get<AcademicProvider>(); }

    // Tab indexes in the order they were asked for, repeats included.
    std::vector<int> visited;
};

// The tab is opened before anything is fetched, so the figures can only become right by following
// the providers' changes.
TEST_F(HomeTabTest, CountsFollowTheHoldersAndTheirFilters)
{
    // Of the five, "P" and "perempuan" count as female and the two "L" as male. "X" counts in the
    // total alone, so 5 stands above "2 L • 2 P".
    for (const auto &[name, gender] : std::vector<std::pair<QString, QString>>{
             {"Ayu", "P"}, {"Bima", "L"}, {"Citra", "perempuan"}, {"Dedi", "L"}, {"Eko", "X"}})
        insertStudentRowForHome(name, gender);
    for (const auto &[name, type] : std::vector<std::pair<QString, QString>>{
             {"Sari", "PNS"}, {"Tono", "PPPK"}, {"Umar", "Honorer"}, {"Vina", "Tetap Yayasan"}})
        await(documentsDb().insert(QStringLiteral("employees"),
                                   Row{{"name", name}, {"employment_type", type}, {"sync_status", "synced"}}));
    // One letter of each type: the internal one raises the total to 3 but has no place in the
    // detail line.
    insertRegisterLetter(1, "outgoing");
    insertRegisterLetter(2, "incoming");
    insertRegisterLetter(3, "internal");
    server.setRecords("classes", QJsonArray{QJsonObject{{"id", 4}, {"class_name", "VII A"}},
                                            QJsonObject{{"id", 5}, {"class_name", "VII B"}}});
    server.setRecords("subjects", QJsonArray{QJsonObject{{"id", 31}, {"name", "Matematika"}}});

    openTab();
    // The rows are in the database already, yet the card reads 0 until the provider has fetched
    // them.
    EXPECT_EQ(text("studentsCard", "statValue"), "0");
    await(scope->get<StudentProvider>().fetchStudents());
    await(scope->get<EmployeeProvider>().fetchEmployees());
    await(letters().fetchLetters());
    await(academic().loadAllAcademicData());
    // Leaves the tab a moment to bring its labels up to date after the last load.
    spin(30);
    EXPECT_EQ(text("studentsCard", "statValue"), "5");
    // Only the male and female codes count in the detail line.
    EXPECT_EQ(text("studentsCard", "statDetail"), "2 L • 2 P");
    EXPECT_EQ(text("staffCard", "statValue"), "4");
    // Permanent foundation staff are not counted as civil servants.
    EXPECT_EQ(text("staffCard", "statDetail"), "1 PNS • 1 PPPK");
    EXPECT_EQ(text("classesCard", "statValue"), "2");
    EXPECT_EQ(text("classesCard", "statDetail"), "1 Mapel Kurikulum");
    EXPECT_EQ(text("lettersCard", "statValue"), "3");
    EXPECT_EQ(text("lettersCard", "statDetail"), "1 Keluar • 1 Masuk");

    // A register filter changes the large figure, not the whole-table line.
    scope->get<StudentProvider>().setSearchQuery(QStringLiteral("Ayu"));
    // The detail line is checked only after the filter has reached the large figure. Checked
    // earlier, it could pass simply because nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] { return text("studentsCard", "statValue") == "1"; }));
    EXPECT_EQ(text("studentsCard", "statDetail"), "2 L • 2 P");
    letters().setTypeFilter(QStringLiteral("outgoing"));
    ASSERT_TRUE(waitUntil([&] { return text("lettersCard", "statValue") == "1"; }));
    EXPECT_EQ(text("lettersCard", "statDetail"), "1 Keluar • 1 Masuk");
}

// Clicks go out in a fixed order, so the recorded indexes show which control asked for which tab.
TEST_F(HomeTabTest, CardsTilesAndTheAgendaLinkSelectTheirTabs)
{
    openTab();
    for (const char *card : {"studentsCard", "staffCard", "classesCard", "lettersCard"})
        QTest::mouseClick(window->findChild<QWidget *>(card), Qt::LeftButton);
    for (QWidget *tile : window->findChildren<QWidget *>(QStringLiteral("actionTile")))
        QTest::mouseClick(tile, Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("openAgendaButton")), Qt::LeftButton);
    // The keyboard reaches a card too.
    auto *staff = window->findChild<QWidget *>(QStringLiteral("staffCard"));
    staff->setFocus();
    QTest::keyClick(staff, Qt::Key_Space);
    // In order: the four cards give 2, 3, 4, 6, the action tiles 2, 3, 4, 7, the agenda button 6,
    // and the space key on the staff card 3.
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 6, 2, 3, 4, 7, 6, 3}));
}

// A second click during a run must not start another one, and the student figure must follow what
// the run brought in.
TEST_F(HomeTabTest, TheBannerShowsTheSchoolAndTheSyncButtonStartsOneRun)
{
    openTab();
    auto *line = window->findChild<QLabel *>(QStringLiteral("berandaSchoolLine"));
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Sekolah • Status: "))) << line->text().toStdString();

    // Counts changes from idle to syncing, not signals: `changed` can be emitted several times
    // within one run, and only the first of those finds wasSyncing false.
    int runs = 0;
    bool wasSyncing = false;
    QObject::connect(&app(), &AppProvider::changed, window.get(), [&] {
        if (app().isSyncing() && !wasSyncing)
            ++runs;
        wasSyncing = app().isSyncing();
    });
    // The run brings students the register page did not count yet.
    server.setRecords("students", QJsonArray{QJsonObject{{"id", 21}, {"full_name", "Ayu Lestari"}, {"gender", "P"}},
                                             QJsonObject{{"id", 22}, {"full_name", "Bima Sakti"}, {"gender", "L"}}});
    // The delays keep the run going long enough for the second click to land in it and for the
    // busy text to be read.
    server.script("POST", "/correspondence/sync-push", FakeReply::delayed(300));
    server.script("GET", "/correspondence/sync-pull", FakeReply::delayed(300));
    auto *sync = window->findChild<BusyButton *>(QStringLiteral("berandaSyncButton"));
    QTest::mouseClick(sync, Qt::LeftButton);
    QTest::mouseClick(sync, Qt::LeftButton);
    ASSERT_TRUE(app().isSyncing());
    EXPECT_EQ(sync->text(), "Sinkronisasi...");
    // The holder announces the end once it has read the school profile again.
    ASSERT_TRUE(waitUntil([&] { return !app().isSyncing() && sync->text() == "Sinkron Sekarang"; }, 30000));
    EXPECT_EQ(runs, 1);
    // No fetch is called here: the end of the run itself has to make the student figure go from 0
    // to 2.
    EXPECT_TRUE(waitUntil([&] { return text("studentsCard", "statValue") == "2"; }))
        << text("studentsCard", "statValue").toStdString();
    EXPECT_EQ(text("studentsCard", "statDetail"), "1 L • 1 P");
}

// Seven letters are stored, so the box has to cut the list, and one of them lacks its number and
// recipient.
TEST_F(HomeTabTest, TheLettersBoxListsTheFirstFiveOfThePage)
{
    openTab();
    EXPECT_TRUE(window->findChild<QLabel *>(QStringLiteral("berandaNoLetters")));
    for (int n = 1; n <= 7; ++n)
        insertRegisterLetter(n, n == 6 ? "incoming" : "outgoing");
    // Changed in the database before the fetch, so the provider reads letter 6 with null fields
    // and a pending state.
    await(documentsDb().update(QStringLiteral("correspondence"), Row{{"reference_number", QVariant()}, {"recipient", QVariant()},
                                                                     {"sync_status", "pending"}},
                               QStringLiteral("uuid = ?"), QVariantList{"u-6"}));
    await(letters().fetchLetters());
    spin(30);
    QList<QWidget *> rows;
    // Hidden rows and dividers are left out of the counts, as the view may keep widgets it does
    // not show.
    for (QWidget *row : window->findChildren<QWidget *>(QStringLiteral("berandaLetterRow")))
        if (row->isVisible())
            rows << row;
    ASSERT_EQ(rows.size(), 5);
    int dividers = 0;
    for (QWidget *d : window->findChildren<QWidget *>(QStringLiteral("letterRowDivider")))
        dividers += d->isVisible() ? 1 : 0;
    // Dividers stand between rows, so five rows have four and none follows the last.
    EXPECT_EQ(dividers, 4);
    QStringList subjects;
    for (QWidget *row : rows)
        subjects << row->findChild<QLabel *>(QStringLiteral("letterSubject"))->text();
    // Taken from the provider's own list, so the check follows whatever order the page has.
    QStringList expected;
    for (const LetterModel &letter : letters().letters().mid(0, 5))
        expected << letter.subject;
    EXPECT_EQ(subjects, expected);
    for (QWidget *row : rows) {
        if (row->findChild<QLabel *>(QStringLiteral("letterSubject"))->text() != "Rapat 6")
            continue;
        // A null number and a null recipient each read as a dash, and the state "pending" is
        // worded "Pending Sync".
        EXPECT_TRUE(row->findChild<QLabel *>(QStringLiteral("incomingIcon")));
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("letterLine"))->text(), "No: - • Tgl: 2026-12-07 • Tujuan: -");
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("letterStatus"))->text(), "Pending Sync");
    }
}

// An empty list means two different things before and after the first load, and the section must
// tell them apart.
TEST_F(HomeTabTest, UntilTheYearsAreReadTheSectionSaysItIsLoadingNotThatThereAreNone)
{
    // Started without being awaited, so the view is built while the provider is still loading.
    detach(academic().loadAllAcademicData(), "[HomeTabTest] loadAllAcademicData");
    ASSERT_TRUE(academic().isLoading());
    // Held by the test and not put into the window, so the lookups below go through `view`.
    std::unique_ptr<TabBerandaView> view(new TabBerandaView(*scope, [](int) {}));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("yearCountLabel"))->text(), "Memuat tahun ajaran...");
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("yearsLoadingBox")));
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("noYearsBox")));

    // Read, and none there: now it says so.
    ASSERT_TRUE(waitUntil([&] { return !academic().isLoading(); }));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("yearCountLabel"))->text(), "0 Tahun Ajaran Terdaftar");
    // Waited for separately from the label, since the box may be put in place a little after
    // loading ends.
    EXPECT_TRUE(waitUntil([&] { return view->findChild<QWidget *>(QStringLiteral("noYearsBox")) != nullptr; }));
}

// Follows the dialog from a refused blank name to a saved year, then opens it again to see how the
// preset changes once a year exists.
TEST_F(HomeTabTest, WithoutYearsTheFirstNewYearIsActiveAndABlankNameSavesNothing)
{
    openTab();
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("yearCountLabel"))->text(), "0 Tahun Ajaran Terdaftar");
    EXPECT_TRUE(window->findChild<QWidget *>(QStringLiteral("noYearsBox")));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("addYearButton")), Qt::LeftButton);
    QDialog *d = dialog(QStringLiteral("schoolYearDialog"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "Tambah Tahun Ajaran Baru");
    // With no year listed, the new one is preset as the active year. The second dialog below
    // expects the opposite.
    EXPECT_TRUE(d->findChild<QCheckBox *>(QStringLiteral("yearActiveField"))->isChecked());
    auto *save = d->findChild<QPushButton *>(QStringLiteral("yearSaveButton"));
    EXPECT_EQ(save->text(), "Tambah Tahun");
    // Spaces alone count as no name, so the dialog stays open.
    d->findChild<QLineEdit *>(QStringLiteral("yearNameField"))->setText(QStringLiteral("   "));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());

    d->findChild<QLineEdit *>(QStringLiteral("yearNameField"))->setText(QStringLiteral(" 2026-2027 "));
    // The name is saved without its outer spaces, and an end date made of spaces is stored as no
    // date at all.
    d->findChild<QLineEdit *>(QStringLiteral("yearEndField"))->setText(QStringLiteral("  "));
    // A closing dialog may be deleted, which would leave `d` dangling. The guarded pointer turns
    // null then, and the wait accepts either a deleted or a hidden dialog.
    QPointer<QDialog> open(d);
    QTest::mouseClick(save, Qt::LeftButton);
    // It closes once the year is saved.
    ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    // Waits for the provider's list and for the card, as the card may follow the list later.
    ASSERT_TRUE(waitUntil([&] { return academic().academicYears().size() == 1 && yearCard("2026-2027"); }));
    const AcademicYearModel stored = academic().academicYears().first();
    EXPECT_TRUE(stored.isCurrent);
    EXPECT_FALSE(stored.startDate.has_value());
    EXPECT_FALSE(stored.endDate.has_value());
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("yearCountLabel"))->text(), "1 Tahun Ajaran Terdaftar");
    // Each missing date reads as a dash, and the semester count is 0.
    EXPECT_EQ(yearCard("2026-2027")->findChild<QLabel *>(QStringLiteral("yearPeriodLine"))->text(),
              "Periode: - s/d - • 0 Semester");

    // With a year listed, a new one opens clear.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("addYearButton")), Qt::LeftButton);
    d = dialog(QStringLiteral("schoolYearDialog"));
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->findChild<QCheckBox *>(QStringLiteral("yearActiveField"))->isChecked());
    d->reject();
}

// Clicking the switch of the active year must neither turn it off nor send anything; clicking
// another year's switch moves the active badge there.
TEST_F(HomeTabTest, OnlyTurningASwitchOnActivatesThatYear)
{
    // Year 1 is current and has two semesters, the second without a name; year 2 is not current
    // and has none.
    server.setRecords("academic_years",
                      QJsonArray{year(1, "2025/2026", true,
                                      QJsonArray{semester(11, 1, "Semester Ganjil", true), semester(12, 2, "", false)}),
                                 year(2, "2026/2027", false)});
    await(academic().loadAllAcademicData());
    // Cleared after loading, so the empty log expected below covers opening the tab and clicking
    // the active switch.
    server.clearLog();
    openTab();
    QWidget *current = yearCard("2025/2026");
    ASSERT_TRUE(current);
    EXPECT_TRUE(current->findChild<QLabel *>(QStringLiteral("activeYearBadge")));
    // Two semesters are the most a year takes, so the label says it is full. A year with one or
    // none offers to add another.
    EXPECT_EQ(current->findChild<QLabel *>(QStringLiteral("semesterRoomLabel"))->text(), "Lengkap (Maks. 2 Semester)");
    QStringList names;
    for (QLabel *name : current->findChildren<QLabel *>(QStringLiteral("semesterName")))
        names << name->text();
    // The nameless second semester is called after its number.
    EXPECT_EQ(names, (QStringList{"Semester Ganjil", "Semester 2"}));
    // The semester list belongs to the active year's card, so the other card has no such box yet.
    EXPECT_FALSE(yearCard("2026/2027")->findChild<QWidget *>(QStringLiteral("semesterBox")));

    auto *on = current->findChild<Switch *>(QStringLiteral("yearSwitch"));
    QTest::mouseClick(on, Qt::LeftButton);
    // Gives a request sent by mistake time to reach the log before it is found empty.
    spin(200);
    EXPECT_TRUE(on->isChecked());
    EXPECT_TRUE(server.requests().isEmpty());

    QTest::mouseClick(yearCard("2026/2027")->findChild<Switch *>(QStringLiteral("yearSwitch")), Qt::LeftButton);
    // The card is looked up anew at each try, since activating a year may rebuild the cards and
    // leave an older pointer invalid.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *next = yearCard("2026/2027");
        return next && next->findChild<QLabel *>(QStringLiteral("activeYearBadge"));
    }));
    QWidget *next = yearCard("2026/2027");
    EXPECT_EQ(next->findChild<QLabel *>(QStringLiteral("semesterRoomLabel"))->text(), "+ Tambah Semester");
    EXPECT_TRUE(next->findChild<QLabel *>(QStringLiteral("noSemestersLabel")));
    EXPECT_FALSE(yearCard("2025/2026")->findChild<QLabel *>(QStringLiteral("activeYearBadge")));
}

// Edits an existing semester from number 1 to number 2 and follows the change into the provider
// and the request.
TEST_F(HomeTabTest, TheSemesterDialogNamesTheChosenNumberAndSavesTheSemester)
{
    server.setRecords("academic_years", QJsonArray{year(1, "2025/2026", true, QJsonArray{semester(11, 1, "", true)})});
    await(academic().loadAllAcademicData());
    server.clearLog();
    openTab();
    QWidget *card = yearCard("2025/2026");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("semesterName"))->text(), "Semester 1");
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("semesterDates"))->text(), "2026-07-13 s/d -");
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("semesterRoomLabel"))->text(), "+ Tambah Semester");
    QTest::mouseClick(card->findChild<QToolButton *>(QStringLiteral("editSemesterButton")), Qt::LeftButton);
    QDialog *d = dialog(QStringLiteral("semesterDialog"));
    ASSERT_TRUE(d);
    auto *label = d->findChild<QLineEdit *>(QStringLiteral("semesterLabelField"));
    label->setText(QStringLiteral("Semester Genap Khusus"));
    auto *choice = d->findChild<QComboBox *>(QStringLiteral("semesterChoiceField"));
    choice->setCurrentIndex(1);
    // Setting the index from code does not emit `activated`, which Qt keeps for a choice made by
    // the user, so it is emitted by hand. Index 1 is semester 2.
    Q_EMIT choice->activated(1);
    // Choosing a number replaces even a label the user had typed.
    EXPECT_EQ(label->text(), "Semester 2");
    d->findChild<QCheckBox *>(QStringLiteral("semesterActiveField"))->setChecked(false);
    QPointer<QDialog> open(d);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("semesterSaveButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] {
        const QList<AcademicYearModel> &years = academic().academicYears();
        return !years.isEmpty() && !years.first().periods.isEmpty() && years.first().periods.first().semester == 2;
    }));
    const AcademicYearPeriodModel saved = academic().academicYears().first().periods.first();
    EXPECT_EQ(saved.periodName, "Semester 2");
    EXPECT_FALSE(saved.isActive);
    // A PUT to year 1 and period 11 shows that the existing semester was updated, not a second one
    // created.
    bool sent = false;
    for (const RecordedRequest &r : server.requests())
        sent = sent || (r.method == "PUT" && r.path == "/academic-years/1/periods/11");
    EXPECT_TRUE(sent);
}

// Fills the tab with a full year, an empty year and more letters than the box lists, then looks
// for layout problems at the fixture's window size.
TEST_F(HomeTabTest, FitsTheSmallestWindow)
{
    server.setRecords("academic_years",
                      QJsonArray{year(1, "2025/2026", true,
                                      QJsonArray{semester(11, 1, "Semester Ganjil", true), semester(12, 2, "", false)}),
                                 year(2, "2026/2027", false)});
    await(academic().loadAllAcademicData());
    for (int n = 1; n <= 6; ++n)
        insertRegisterLetter(n, n % 2 ? "outgoing" : "incoming");
    await(letters().fetchLetters());
    auto *tab = openTab();
    spin(100);
    // Both checks go into one list, so a failure prints the problems of both together.
    QStringList problems = layoutProblems(tab);
    problems += sidewaysPages(tab);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
    screenshot(QStringLiteral("tab_beranda_1050.png"));
}

} // namespace
