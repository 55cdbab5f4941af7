/*
 * Drives the class promotion page through its widgets against the fixture's test server, and
 * checks both what the page shows and what `academic` holds. SetUp pulls the students and shows a
 * new section; every test then goes through chooseSourceClass, because the worklist and the
 * execute button depend on a loaded class. From there the tests set decisions on the rows or run
 * the promotion. Widgets are found by object name and choices by their visible text, so changing
 * either in the page breaks these tests.
 */
#include "views/academic/academic_sections_fixture.h"

#include "views/academic/promotion_section.h"
#include "views/academic/promotion_worklist_model.h"
#include "support/geometry_check.h"

#include <QStackedWidget>
#include <QTableView>

using namespace velto;
using namespace velto::test;

namespace {

class PromotionSectionTest : public AcademicSectionTest
{
protected:
    void SetUp() override
    {
        AcademicSectionTest::SetUp();
        await(SyncEngine::instance().pullStudents());
        section = show(new PromotionSection(academic));
    }

    // The label must be the entry's full text, which carries the head count when the class has
    // students: "VII A (3 Siswa)", but plain "VII B". A timeout in the ASSERT leaves only this
    // helper; the failure is recorded and the calling test runs on.
    void chooseSourceClass(const QString &label)
    {
        choose(find<QComboBox>("promotionSourceClass"), label);
        ASSERT_TRUE(waitUntil([&] { return !academic.isPromotionLoading(); }));
        spin(30);
    }

    QTableView *table() { return find<QTableView>("promotionWorklist"); }
    QString cell(int row, int column) { return table()->model()->index(row, column).data().toString(); }

    PromotionSection *section = nullptr;
};

TEST_F(PromotionSectionTest, APlaceholderUntilAClassIsChosenThenTheClassAsWorklist)
{
    auto *body = find<QStackedWidget>("promotionBody");
    EXPECT_EQ(body->currentWidget()->objectName(), "promotionPlaceholder");
    // Both years default to the active one.
    EXPECT_EQ(find<QComboBox>("promotionSourceYear")->currentText(), "2025/2026 (Aktif Saat Ini)");
    EXPECT_EQ(find<QComboBox>("promotionTargetYear")->currentText(), "2025/2026 (Aktif)");
    EXPECT_FALSE(find<QPushButton>("promotionExecuteButton")->isEnabled());

    chooseSourceClass("VII A (3 Siswa)");
    EXPECT_EQ(body->currentWidget()->objectName(), "promotionWorklistCard");
    EXPECT_EQ(find<QLabel>("promotionWorklistTitle")->text(), "Daftar Siswa untuk Promosi: VII A");
    EXPECT_EQ(find<QLabel>("promotionCount")->text(), "3 Siswa");
    ASSERT_EQ(table()->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, PromotionWorklistModel::Name), "Ayu Lestari");
    EXPECT_EQ(table()->model()->index(1, PromotionWorklistModel::Name).data(PromotionWorklistModel::GenderRole), "Laki-laki");
    EXPECT_EQ(cell(0, PromotionWorklistModel::Decision), "Naik Kelas");
    EXPECT_EQ(cell(0, PromotionWorklistModel::Target), "-- Pilih Rombel Baru --");
    // The button is already enabled although the first row has no target yet: a loaded class with
    // students is enough.
    EXPECT_TRUE(find<QPushButton>("promotionExecuteButton")->isEnabled());
    EXPECT_TRUE(layoutProblems(window.get()).isEmpty()) << layoutProblems(window.get()).join("\n").toStdString();
    screenshot("promotion_section.png");
}

TEST_F(PromotionSectionTest, TheDefaultTargetAndTheRowPickersSetEachDecision)
{
    choose(find<QComboBox>("promotionTargetYear"), "2026/2027");
    ASSERT_TRUE(waitUntil([&] { return !academic.isPromotionLoading(); }));
    chooseSourceClass("VII A (3 Siswa)");
    choose(find<QComboBox>("promotionDefaultTarget"), "VIII A");
    EXPECT_EQ(cell(2, PromotionWorklistModel::Target), "VIII A");

    // The decision picker of the second row: "Tinggal Kelas".
    const QModelIndex decision = table()->model()->index(1, PromotionWorklistModel::Decision);
    // The picker is an editor that the delegate makes on demand, so edit() has to come before the
    // lookup by name.
    table()->edit(decision);
    auto *picker = table()->findChild<QComboBox *>("promotionDecisionPicker");
    ASSERT_NE(picker, nullptr);
    choose(picker, "Tinggal Kelas");
    spin(30);
    EXPECT_EQ(academic.promotionStudents().at(1).action, PromotionAction::Repeat);
    EXPECT_EQ(cell(1, PromotionWorklistModel::Target), "Tetap di tingkat ini");

    find<QPushButton>("promotionAllGraduate")->click();
    EXPECT_EQ(cell(0, PromotionWorklistModel::Target), "Tercatat sebagai Alumni");
    // Row 1 was set to repeat, then to graduate. Promoting all overrides both and gives it target
    // id 7 again, the class chosen above as default target, without a new pick.
    find<QPushButton>("promotionAllPromote")->click();
    EXPECT_EQ(cell(1, PromotionWorklistModel::Decision), "Naik Kelas");
    EXPECT_EQ(academic.promotionStudents().at(1).targetClassId, 7);
}

TEST_F(PromotionSectionTest, ExecutingAsksFirstAndReportsTheOutcome)
{
    struct Case
    {
        const char *name;
        int status;
        QString message;
        bool worklistStays;
    };
    const Case cases[] = {
        {"taken", 200, "Kenaikan kelas massal berhasil diproses!", false},
        {"refused", 422, "Gagal memproses kenaikan kelas.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A successful round leaves promotionStudents() empty, so the class is chosen again at the
        // start of each round.
        chooseSourceClass("VII A (3 Siswa)");
        // Only the refused round scripts a reply; the other takes the test server's normal answer.
        // The snackbar is expected to show the page's own sentence, not the "Ditolak" sent here.
        if (c.status != 200)
            server.scriptNext("POST", "/promotions/execute", FakeReply::error(c.status, "Ditolak"));
        find<QPushButton>("promotionExecuteButton")->click();
        ASSERT_TRUE(confirm());
        EXPECT_EQ(lastConfirmation, "Apakah Anda yakin ingin memproses 3 siswa pada rombel ini ke tahun ajaran tujuan?");
        EXPECT_TRUE(waitForSnackbar(c.message));
        EXPECT_EQ(academic.promotionStudents().isEmpty(), !c.worklistStays);
        server.clearLog();
    }
}

TEST_F(PromotionSectionTest, AClassWithoutStudentsShowsAnEmptyListAndCannotBePromoted)
{
    chooseSourceClass("VII B");
    EXPECT_EQ(find<QStackedWidget>("promotionBody")->currentWidget()->objectName(), "promotionWorklistCard");
    EXPECT_TRUE(find<QLabel>("promotionEmpty")->isVisible());
    EXPECT_FALSE(find<QPushButton>("promotionExecuteButton")->isEnabled());
}

} // namespace
