/*
 * Checks that a RegisterArea shows exactly one of its spinner, its empty message and its table for
 * each pairing of busy and empty. One area goes through all the states in turn, so each showState
 * call must also undo the one before.
 */
#include "widget_fixture.h"

#include "widgets/register_area.h"

#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <QVBoxLayout>

namespace {

class RegisterAreaTest : public WidgetTest
{
};

TEST_F(RegisterAreaTest, BusyWinsOverEmptyAndTheTableShowsOtherwise)
{
    auto *area = new velto::RegisterArea(Qt::blue, QPixmap(), QStringLiteral("Tidak ada data."), window.get());
    auto *table = new QTableView(area);
    area->setTable(table);
    (new QVBoxLayout(window.get()))->addWidget(area);
    area->show();

    struct Case
    {
        // When both flags are set the spinner wins, as {true, true} expects the spinner alone.
        bool busy, empty;
        bool spinner, message, rows;
    };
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
    EXPECT_EQ(area->emptyLabel()->textFormat(), Qt::PlainText);
}

} // namespace
