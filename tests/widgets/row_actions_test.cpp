/*
 * Checks the per-row actions of a table: how keys, the menu and mouse clicks run them, where their
 * buttons sit and how they are read out. The fixture's build() makes a table with RowActions
 * attached and records each triggered signal in runs, which the tests then compare with the action
 * and row they expect. An action is known by its position in the list passed in, and callbacks
 * given to RowActions decide per row whether it is enabled and what its text is. The placement and
 * accessible text tests call static functions and need no table.
 */
#include "widget_fixture.h"

#include "widgets/row_actions.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace {

using velto::RowAction;
using velto::RowActions;
using velto::icons::Glyph;

// Positions in this list are the action numbers the tests expect: 0 views, 1 edits, 2 deletes. The
// true marks the danger action, which the Delete key runs, and the key sequence gives an action a
// key of its own.
const QList<RowAction> kThree{
    {Glyph::View, QStringLiteral("Lihat Detail")},
    {Glyph::Edit, QStringLiteral("Edit Siswa"), false, QKeySequence(Qt::Key_F2)},
    {Glyph::Delete, QStringLiteral("Hapus Siswa"), true},
};
// The only action here is a dangerous one, so Enter has nothing it may run.
const QList<RowAction> kBinOnly{{Glyph::Delete, QStringLiteral("Hapus slot"), true}};
const QList<RowAction> kNoDanger{{Glyph::Settings, QStringLiteral("Atur Penugasan")}};

// A three-row table whose second row is current, with the actions attached.
class RowActionsTest : public WidgetTest
{
protected:
    // Must be called before a test uses model, table or actions. With no parent given, the table
    // goes into the fixture's window.
    void build(const QList<RowAction> &list, QWidget *parent = nullptr)
    {
        model = new QStandardItemModel(3, 2, window.get());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                model->setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
        QWidget *host = parent ? parent : window.get();
        table = new QTableView(host);
        table->setModel(model);
        // A widget holds only one layout, so a second build() under the same host adds its table
        // to the layout already there.
        if (!host->layout())
            new QVBoxLayout(host);
        host->layout()->addWidget(table);
        actions = new RowActions(list, table);
        actions->attach(table);
        // The table is the context object, so the connection ends when the table is deleted and a
        // later build() does not record runs twice.
        QObject::connect(actions, &RowActions::triggered, table,
                         [this](int action, const QModelIndex &index) { runs.append({action, index.row()}); });
        host->show();
        table->setFocus();
        table->setCurrentIndex(model->index(1, 0));
    }

    // Null when no popup is open, and also when the open popup is not a QMenu.
    QMenu *openMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    QStandardItemModel *model = nullptr;
    QTableView *table = nullptr;
    RowActions *actions = nullptr;
    QList<std::pair<int, int>> runs; // action, row
};

TEST_F(RowActionsTest, EachKeyRunsItsActionOnTheCurrentRow)
{
    struct Case
    {
        const char *name;
        const QList<RowAction> *list;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected; // -1: nothing runs
    };
    // The keypad's Enter arrives with KeypadModifier, which must not stop it, while Shift must.
    // Enter stands for the first action unless that one is dangerous, so a single mistaken Enter
    // cannot delete a row.
    const Case cases[] = {
        {"Enter runs the first action", &kThree, Qt::Key_Return, Qt::NoModifier, 0},
        {"the keypad's Enter too", &kThree, Qt::Key_Enter, Qt::KeypadModifier, 0},
        {"Delete runs the danger action", &kThree, Qt::Key_Delete, Qt::NoModifier, 2},
        {"an action's own key runs it", &kThree, Qt::Key_F2, Qt::NoModifier, 1},
        {"Shift+Enter is no Enter", &kThree, Qt::Key_Return, Qt::ShiftModifier, -1},
        {"Enter never deletes", &kBinOnly, Qt::Key_Return, Qt::NoModifier, -1},
        {"Delete with a lone bin", &kBinOnly, Qt::Key_Delete, Qt::NoModifier, 0},
        {"Delete without a danger action", &kNoDanger, Qt::Key_Delete, Qt::NoModifier, -1},
        {"Enter with a lone safe action", &kNoDanger, Qt::Key_Return, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(*c.list);
        QTest::keyClick(table, c.key, c.modifiers);
        if (c.expected < 0) {
            EXPECT_TRUE(runs.isEmpty());
        } else {
            ASSERT_EQ(runs.size(), 1);
            // The row is 1 in each case, since build() makes the second row current.
            EXPECT_EQ(runs.first(), std::make_pair(c.expected, 1));
        }
        // Each case builds its own table, so the old one is deleted first, which also takes it out
        // of the window's layout. The recorded runs belong to the fixture and have to be cleared
        // separately.
        delete table;
        runs.clear();
    }
}

TEST_F(RowActionsTest, KeysDoNothingWithoutACurrentRowOrForADisabledAction)
{
    build(kThree);
    // Refuses only action 2, the one Delete would run on the current row.
    actions->setEnabled([](int action, const QModelIndex &) { return action != 2; });
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_TRUE(runs.isEmpty()) << "a disabled action does not run";

    // An invalid index leaves the table without a current row. Action 0 is still enabled, so the
    // missing row is the only thing that can stop Enter here.
    table->setCurrentIndex(QModelIndex());
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_TRUE(runs.isEmpty()) << "no row, no action";
}

TEST_F(RowActionsTest, TheMenuKeyAndShiftF10ListEveryActionOfTheRow)
{
    build(kThree);
    // Action 1 is disabled but must still be listed, greyed, so the menu keeps three entries and
    // their order.
    actions->setEnabled([](int action, const QModelIndex &) { return action != 1; });
    // The menu takes its entries from this text rather than from the list's labels: action 2 on
    // row 1 reads "2 baris 1".
    actions->setTooltip([](int action, const QModelIndex &index) {
        return QStringLiteral("%1 baris %2").arg(action).arg(index.row());
    });
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        QTest::keyClick(table, k.key, k.modifiers);
        QMenu *menu = nullptr;
        // The condition also stores the menu it finds, so menu is set once the wait succeeds. The
        // assertion ends the test before a null menu could be used.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = openMenu()) != nullptr; }));
        ASSERT_EQ(menu->actions().size(), 3);
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        EXPECT_EQ(texts, QStringList({"0 baris 1", "1 baris 1", "2 baris 1"}));
        EXPECT_FALSE(menu->actions().at(1)->isEnabled()) << "a disabled action is greyed";
        EXPECT_TRUE(runs.isEmpty()) << "opening the menu runs nothing";
        // Triggering an action from code does not close its menu, so the close() that follows is
        // needed.
        menu->actions().at(2)->trigger();
        menu->close();
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.first(), std::make_pair(2, 1));
        runs.clear();
        // The next key must start with no popup open, or openMenu() could return this menu instead
        // of the new one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == nullptr; }));
    }
}

TEST_F(RowActionsTest, TheKeysWinOverTheDialogsDefaultButtonAndWindowShortcuts)
{
    QDialog dialog(window.get());
    auto *ok = new QPushButton(QStringLiteral("Simpan"), &dialog);
    // A dialog clicks its default button on an Enter that reaches it, so pressed counts any Enter
    // the table let through.
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { ++pressed; });
    int shortcut = 0;
    auto *remove = new QAction(&dialog);
    // Qt looks for a matching shortcut before it delivers the key press, unless the focused widget
    // claims the key first. This action shows whether the table does so for Delete.
    remove->setShortcut(QKeySequence::Delete);
    QObject::connect(remove, &QAction::triggered, &dialog, [&] { ++shortcut; });
    dialog.addAction(remove);
    // build() gives the dialog its layout and shows it, so the button can be added to the layout
    // only afterwards.
    build(kThree, &dialog);
    dialog.layout()->addWidget(ok);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    table->setFocus();

    QTest::keyClick(table, Qt::Key_Return);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(pressed, 0) << "Enter on a row is the row's";
    EXPECT_EQ(shortcut, 0) << "Delete on a row is the row's";
    // Enter ran action 0 and Delete action 2, in that order and both on row 1.
    EXPECT_EQ(runs, (QList<std::pair<int, int>>{{0, 1}, {2, 1}}));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(RowActionsTest, AClickRunsTheActionUnderThePointerUnlessItIsDisabled)
{
    build(kThree);
    // Refuses action 0 on the last row only, so the same action stays enabled on the others.
    actions->setEnabled([](int action, const QModelIndex &index) { return !(action == 0 && index.row() == 2); });
    const QRect cell = table->visualRect(model->index(0, 1));
    for (int i = 0; i < 3; ++i) {
        const QRect box = actions->rect(cell, i);
        EXPECT_EQ(actions->hit(cell, box.center()), i);
        // The corner pixels belong to the button, as QRect's bottomRight() is the last pixel
        // inside.
        EXPECT_EQ(actions->hit(cell, box.topLeft()), i);
        EXPECT_EQ(actions->hit(cell, box.bottomRight()), i);
    }
    // One pixel outside the box already misses. On the right that pixel lies in the gap before the
    // next button, which belongs to neither.
    EXPECT_EQ(actions->hit(cell, actions->rect(cell, 0).topLeft() - QPoint(1, 0)), -1) << "left of the first";
    EXPECT_EQ(actions->hit(cell, actions->rect(cell, 0).topRight() + QPoint(1, 0)), -1) << "in the gap";

    // Sends a button release straight to the actions, with the cell's area and row, and returns
    // whether they took the event.
    const auto release = [&](const QRect &area, const QPoint &at, int row, Qt::MouseButton button) {
        QMouseEvent event(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        return actions->mouse(&event, area, model->index(row, 1));
    };
    EXPECT_TRUE(release(cell, actions->rect(cell, 1).center(), 0, Qt::LeftButton));
    EXPECT_FALSE(release(cell, actions->rect(cell, 1).center(), 0, Qt::RightButton));
    const QRect last = table->visualRect(model->index(2, 1));
    EXPECT_TRUE(release(last, actions->rect(last, 0).center(), 2, Qt::LeftButton)) << "the click is taken";
    // Only the left click on row 0 ran. The right click was not taken, and the click on the
    // disabled action was taken but ran nothing.
    EXPECT_EQ(runs, (QList<std::pair<int, int>>{{1, 0}})) << "but a disabled action does not run";
}

TEST_F(RowActionsTest, TheButtonsSitWhereEachRegisterDrewThem)
{
    // The places the registers drew by hand before they shared this part.
    const QRect cell(100, 40, 200, 50);
    struct Case
    {
        const char *name;
        RowActions::Look look;
        int count, i;
        QRect expected;
    };
    // A Look holds the button size, the gap, the alignment and the margin. QRect's right() is 100
    // + 200 - 1 = 299 and its centre is (199, 64). Three centred buttons of 26 with gaps of 6 are
    // 3 * 26 + 2 * 6 = 90 wide, so the first starts at 199 - 45 = 154. On the right the last
    // button ends the row: 299 - 12 - 26 = 261.
    const Case cases[] = {
        {"left, after a margin", {26, 4, Qt::AlignLeft | Qt::AlignVCenter, QPoint(6, 0)}, 3, 2,
         QRect(100 + 6 + 2 * 30, 40 + 25 - 13 - 1, 26, 26)},
        {"centred", {26, 6, Qt::AlignCenter, QPoint()}, 3, 0, QRect(199 - 45, 64 - 13, 26, 26)},
        {"right, below the top", {26, 4, Qt::AlignRight | Qt::AlignTop, QPoint(12, 12)}, 2, 1,
         QRect(299 - 12 - 26, 52, 26, 26)},
        {"one at the right end", {28, 6, Qt::AlignRight | Qt::AlignVCenter, QPoint(12, 0)}, 1, 0,
         QRect(299 - 40, 64 - 14, 28, 28)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowActions::place(c.look, c.count, cell, c.i), c.expected);
    }
}

TEST_F(RowActionsTest, TheCellSaysEachActionWithItsKey)
{
    EXPECT_EQ(RowActions::accessibleText(kThree),
              "Lihat Detail (Enter), Edit Siswa (F2), Hapus Siswa (Delete), menu aksi (Shift+F10)");
    // A lone danger action is named with Delete and not with Enter, in step with what the keys do.
    EXPECT_EQ(RowActions::accessibleText(kBinOnly), "Hapus slot (Delete), menu aksi (Shift+F10)");
}

} // namespace
