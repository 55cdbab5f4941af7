/*
 * Checks which page a StateArea shows for each mix of busy, empty and read outcome, and what goes
 * with the switch: keyboard focus, size hints and the retry and add buttons. Each test gives an
 * area its pages and content. Most then drive it through showState and compare visibility or the
 * current widget. Tests that depend on being visible or focused use the fixture's shown window,
 * while the size and card tests need only an area without a parent.
 */
#include "widget_fixture.h"

#include "core/support/outcome.h"
#include "widgets/busy_indicator.h"
#include "widgets/state_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

class StateAreaTest : public WidgetTest
{
};

TEST_F(StateAreaTest, BusyWinsOverEmptyAndTheTableShowsOtherwise)
{
    auto *area = new velto::StateArea(window.get());
    area->setBusyRing(Qt::blue);
    area->setEmptyMessage(QPixmap(), QStringLiteral("Tidak ada data."));
    auto *table = new QTableView(area);
    area->addContent(table);
    (new QVBoxLayout(window.get()))->addWidget(area);
    // The window is already visible, so a child added to it now is not shown at once. isVisible()
    // is true only when the widget and its ancestors are all shown, which the checks below rely
    // on.
    area->show();

    struct Case
    {
        bool busy, empty;
        bool spinner, message, rows;
    };
    // While busy, the empty flag makes no difference: the first two rows expect the spinner alone.
    // Exactly one of the three widgets may be visible in each row.
    const Case cases[] = {
        {true, true, true, false, false},
        {true, false, true, false, false},
        {false, true, false, true, false},
        {false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "busy " << c.busy << ", empty " << c.empty);
        area->showState(c.busy, c.empty);
        EXPECT_EQ(area->spinner()->isVisible(), c.spinner);
        EXPECT_EQ(area->emptyLabel()->isVisible(), c.message);
        EXPECT_EQ(table->isVisible(), c.rows);
    }
    // Plain text keeps markup characters in a message from being interpreted as rich text.
    EXPECT_EQ(area->emptyLabel()->textFormat(), Qt::PlainText);
}

// A failed read with nothing to show says why; busy still wins, and rows
// kept from an earlier read still show.
TEST_F(StateAreaTest, AFailedReadWithNoRowsShowsItsReasonAndRetries)
{
    auto *area = new velto::StateArea(window.get());
    area->setBusyRing(Qt::blue);
    area->setEmptyText(QStringLiteral("Tidak ada data."));
    int retries = 0;
    // The phrase given here ends up inside the failure message checked below. The callback holds a
    // reference to a local counter, so it may run only while this test body does.
    area->setFailedPage(QStringLiteral("memuat data"), [&retries] { ++retries; });
    auto *table = new QTableView(area);
    area->addContent(table);
    (new QVBoxLayout(window.get()))->addWidget(area);
    area->show();

    const velto::Outcome failed = velto::Outcome::unreachable();
    struct Case
    {
        bool busy, empty;
        velto::Outcome read;
        // Compared by pointer with currentWidget(), so the page accessors have to return the very
        // widgets the area switches between.
        QWidget *shown;
    };
    const Case cases[] = {
        {true, true, failed, area->busyPage()},
        {false, true, failed, area->failedPage()},
        {false, false, failed, table},
        {false, true, velto::Outcome::ok(), area->emptyPage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "busy " << c.busy << ", empty " << c.empty << ", read " << c.read.success);
        area->showState(c.busy, c.empty, c.read);
        EXPECT_EQ(area->currentWidget(), c.shown);
    }

    // The label joins the phrase from setFailedPage with the outcome's own text and status:
    // "memuat data", "Akses ditolak." and 403 give the sentence expected here.
    area->showState(false, true, velto::Outcome::refused(QStringLiteral("Akses ditolak."), 403));
    EXPECT_EQ(area->failedLabel()->text(), QStringLiteral("Gagal memuat data: Akses ditolak. (HTTP 403)"));
    EXPECT_EQ(area->failedLabel()->textFormat(), Qt::PlainText);
    area->retryButton()->click();
    EXPECT_EQ(retries, 1);
}

// A reload hides the rows for a moment; the keyboard that was on them comes
// back, unless the user moved it meanwhile.
TEST_F(StateAreaTest, TheKeyboardComesBackToTheRowsAfterAReload)
{
    auto *column = new QVBoxLayout(window.get());
    auto *search = new QLineEdit(window.get());
    auto *area = new velto::StateArea(window.get());
    area->setBusyRing(Qt::blue);
    auto *table = new QTableView(area);
    area->addContent(table);
    // Another widget that takes focus, besides the search field. When the focused table is hidden,
    // Qt moves the focus on to some other widget, and the area has to bring it back from there.
    auto *next = new QPushButton(QStringLiteral("Halaman berikutnya"), window.get());
    column->addWidget(search);
    column->addWidget(area);
    column->addWidget(next);
    window->activateWindow();
    // hasFocus() is true only in the active window, so without this wait the focus checks would
    // say nothing about the area.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    struct Case
    {
        const char *name;
        QWidget *movedTo; // where the user puts the keyboard during the reload
        QWidget *expected;
    };
    const Case cases[] = {
        {"left alone", nullptr, table},
        {"typed in the search meanwhile", search, search},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the rows visible, because a hidden table cannot take the focus.
        area->showState(false, false);
        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(table->hasFocus());
        area->showState(true, false);
        EXPECT_FALSE(table->hasFocus());
        // With a null target the focus stays wherever hiding the table left it, which must not
        // count as a move by the user.
        if (c.movedTo)
            c.movedTo->setFocus(Qt::MouseFocusReason);
        area->showState(false, false);
        EXPECT_EQ(QApplication::focusWidget(), c.expected);
    }
}

// An area without a busy page shows its rows (or its empty page) while it
// loads, and the content asked for among several.
TEST_F(StateAreaTest, MissingPagesFallBackAndTheChosenContentShows)
{
    auto *area = new velto::StateArea(window.get());
    QLabel *empty = area->setEmptyText(QStringLiteral("Kosong."));
    auto *grid = new QListView(area);
    auto *table = new QTableView(area);
    area->addContent(grid);
    // addContent returns the position of the content: the grid is 0 and the table 1. showState
    // takes that number as its third argument.
    EXPECT_EQ(area->addContent(table), 1);
    (new QVBoxLayout(window.get()))->addWidget(area);

    // No busy page was set, so busy falls through to the empty flag: not empty shows content 1,
    // empty shows the label.
    area->showState(true, false, 1);
    EXPECT_EQ(area->currentWidget(), table);
    area->showState(true, true, 1);
    EXPECT_EQ(area->currentWidget(), empty);
    area->showState(false, false, 0);
    EXPECT_EQ(area->currentWidget(), grid);
    EXPECT_EQ(empty->alignment(), Qt::AlignCenter);
    EXPECT_EQ(empty->textFormat(), Qt::PlainText);
}

// Sized to the shown page, a section's area leaves no gap under a short
// page; a plain area is as tall as its tallest page.
TEST_F(StateAreaTest, AShownPageAreaIsAsTallAsThePageItShows)
{
    for (const auto height : {velto::StateArea::Height::shownPage, velto::StateArea::Height::tallestPage}) {
        velto::StateArea area(nullptr, height);
        QLabel *empty = area.setEmptyText(QStringLiteral("Kosong."));
        // The spacing alone makes this page at least 400 pixels high, a height the one-line label
        // stays well below.
        auto *tall = new QWidget(&area);
        (new QVBoxLayout(tall))->addSpacing(400);
        area.addContent(tall);

        area.showState(false, true);
        const bool shown = height == velto::StateArea::Height::shownPage;
        EXPECT_EQ(area.sizeHint().height() < 400, shown);
        EXPECT_EQ(area.minimumSizeHint().height() < 400, shown);
        if (shown) {
            EXPECT_EQ(area.sizeHint().height(), empty->sizeHint().height());
        }
        // Switching to the tall page must raise the hint in both modes, so a height worked out for
        // the earlier page may not be kept.
        area.showState(false, false);
        EXPECT_GE(area.sizeHint().height(), 400);
    }
}

TEST_F(StateAreaTest, TheEmptyCardRunsItsAddAction)
{
    velto::StateArea area;
    int added = 0;
    QWidget *card = area.setEmptyCard(QStringLiteral("Belum ada data."), [&] { ++added; });
    EXPECT_EQ(area.emptyLabel()->text(), QStringLiteral("Belum ada data."));
    // The button is found by its object name, so renaming it breaks this lookup; the assertion
    // stops the test before a null pointer is used.
    auto *add = card->findChild<QPushButton *>(QStringLiteral("emptyStateAddButton"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("Tambah Data Baru"));
    add->click();
    EXPECT_EQ(added, 1);
}

} // namespace
