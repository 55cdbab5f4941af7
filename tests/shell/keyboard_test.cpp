// The keyboard alone through the signed-in program: every tab reached by its
// key, every control of it reached by Tab with a visible focus mark, a table
// one Tab stop; dialogs that open on their first field, Enter on the main
// button and Escape that asks before a changed form is closed.

#include "signed_in_fixture.h"

#include "core/database/sqlite_database.h"
#include "core/network/http_client.h"

#include "support/await.h"
#include "support/ribbon_lookup.h"
#include "views/attendance/attendance_sheet_model.h"
#include "views/layout/file_menu_overlay.h"
#include "views/layout/ribbon_tabs.h"
#include "widgets/keyboard_contract.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>

#include <set>

namespace velto::test {
namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused() ? focused() : QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    spin(5);
}

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    const QString name = !w->accessibleName().isEmpty() ? w->accessibleName() : w->objectName();
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

// A widget that is part of another stop: a combo box's or spin box's own
// line edit, a view's editors.
bool insideAnotherStop(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// Every control below `window` that Tab should reach.
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && !hiddenByHand(w, window) && !insideAnotherStop(w, window))
            out << w;
    }
    return out;
}

// No request of the program is open and the database is idle: what a
// tab's loads show or hide has been shown or hidden.
bool programIdle()
{
    return HttpClient::requestsInFlight() == 0 && SqliteDatabase::worker().activeThreadCount() == 0;
}

bool sameImage(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Buttons of an exclusive group are one stop, as a table is: Tab reaches
// the checked one and the arrows move inside the group.
bool groupReached(QWidget *w, const QList<QWidget *> &reached)
{
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button || !button->isCheckable())
        return false;
    QList<QAbstractButton *> members;
    if (button->group() && button->group()->exclusive())
        members = button->group()->buttons();
    else if (button->autoExclusive())
        members = button->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    for (QAbstractButton *m : std::as_const(members))
        if (m != button && reached.contains(m))
            return true;
    return false;
}

struct TabWalk {
    QList<QWidget *> order;       // the stops in the order Tab reached them
    QStringList unmarked;         // stops whose focused look equals the unfocused one
    QString trap;                 // a stop that kept the focus on Tab
};

// Presses Tab from the focused widget until the focus comes back to it,
// comparing each stop focused and after it was left.
TabWalk walkByTab(int limit = 600)
{
    TabWalk walk;
    QWidget *start = focused();
    QPointer<QWidget> previous;
    QImage previousFocused;
    for (int i = 0; i < limit; ++i) {
        QWidget *now = focused();
        if (previous && previous != now && previous->isVisible()) {
            if (sameImage(previousFocused, previous->grab().toImage()))
                walk.unmarked << describe(previous);
        }
        if (i > 0 && now == start)
            break;
        walk.order << now;
        previous = now;
        previousFocused = now ? now->grab().toImage() : QImage();
        press(Qt::Key_Tab);
        if (focused() == now) {
            walk.trap = describe(now);
            break;
        }
    }
    return walk;
}

// Saves a picture of `what` when VELTO_SCREENSHOT_DIR is set.
void shot(QWidget *what, const QString &name)
{
    const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty() && what) {
        EXPECT_TRUE(what->grab().save(QDir(QString::fromUtf8(dir)).filePath(name + QStringLiteral(".png"))));
    }
}

class KeyboardContractTest : public SignedInFixture
{
protected:
    QWidget *window() { return router.get(); }
};

TEST_F(KeyboardContractTest, EveryTabIsReachedByItsKeyAndWalkedByTab)
{
    const struct {
        RibbonTab tab;
        Qt::Key key;
    } tabs[] = {
        {RibbonTab::Students, Qt::Key_2}, {RibbonTab::Staff, Qt::Key_3},    {RibbonTab::Academic, Qt::Key_4},
        {RibbonTab::Letters, Qt::Key_5},  {RibbonTab::Agenda, Qt::Key_6},   {RibbonTab::Envelope, Qt::Key_7},
        {RibbonTab::Settings, Qt::Key_8}, {RibbonTab::Billing, Qt::Key_9},  {RibbonTab::Sync, Qt::Key_0},
        {RibbonTab::Home, Qt::Key_1},
    };
    for (const auto &t : tabs) {
        const std::string name = ribbon_tabs::labels().at(tabIndex(t.tab)).toStdString();
        SCOPED_TRACE(name);
        press(t.key, Qt::AltModifier);
        flushDeletes();
        spin(100);
        ASSERT_EQ(mainWindow()->selectedTab(), t.tab);
        ASSERT_EQ(focused(), ribbonTab(window(), t.tab)) << "the keyboard waits on the tab row";

        // The tab's loads may still show or hide controls: walk once they
        // stand and the program has taken in every answer.
        QList<QWidget *> expected = tabStops(window());
        for (int settle = 0; settle < 25; ++settle) {
            spin(200);
            const QList<QWidget *> now = tabStops(window());
            if (now == expected && programIdle())
                break;
            expected = now;
        }
        ASSERT_EQ(focused(), ribbonTab(window(), t.tab));
        shot(window(), QStringLiteral("keyboard_tab_%1").arg(tabIndex(t.tab)));
        TabWalk walk = walkByTab();
        // A control a late load showed or hid during the walk is no Tab stop
        // to miss: only those that stood throughout count. A register that
        // reloaded mid-walk hides its table for a moment, so a miss is walked
        // once more from the tab row before it counts.
        const auto missedBy = [&](const TabWalk &w) {
            const QList<QWidget *> after = tabStops(window());
            QStringList missed;
            for (QWidget *stop : expected)
                if (after.contains(stop) && !w.order.contains(stop) && !groupReached(stop, w.order))
                    missed << describe(stop);
            return missed;
        };
        QStringList missed = missedBy(walk);
        if (!missed.isEmpty()) {
            spin(300);
            waitUntil(programIdle);
            ribbonTab(window(), t.tab)->setFocus(Qt::TabFocusReason);
            spin(50);
            walk = walkByTab();
            missed = missedBy(walk);
        }
        EXPECT_TRUE(walk.trap.isEmpty()) << "Tab stays on " << walk.trap.toStdString();
        EXPECT_TRUE(missed.isEmpty()) << "not reached by Tab: " << missed.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(walk.unmarked.isEmpty()) << "no focus mark: " << walk.unmarked.join(QStringLiteral(", ")).toStdString();
        QStringList cellByCell;
        for (QWidget *w : std::as_const(walk.order))
            if (qobject_cast<QAbstractItemView *>(w) && walk.order.count(w) > 1)
                cellByCell << describe(w);
        EXPECT_TRUE(cellByCell.isEmpty()) << "a table takes more than one Tab stop: "
                                          << cellByCell.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(KeyboardContractTest, CtrlTabWalksTheTabsBothWays)
{
    const struct {
        RibbonTab from;
        bool back;
        RibbonTab to;
    } steps[] = {
        {RibbonTab::Home, false, RibbonTab::Students},
        {RibbonTab::Students, true, RibbonTab::Home},
        {RibbonTab::Home, true, RibbonTab::Sync},   // past FILE to the end of the row
        {RibbonTab::Sync, false, RibbonTab::Home},
        {RibbonTab::Settings, false, RibbonTab::Billing},
    };
    for (const auto &s : steps) {
        mainWindow()->selectTab(s.from);
        flushDeletes();
        ribbonTab(window(), s.from)->setFocus(Qt::TabFocusReason);
        if (s.back)
            press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(mainWindow()->selectedTab(), s.to) << tabIndex(s.from) << (s.back ? " back" : " on");
    }

    // Ctrl+Shift+Tab as an X server hands it over: the Tab key with Shift
    // held, or Backtab with only Control left.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } backKeys[] = {{Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Backtab, Qt::ControlModifier}};
    for (const auto &k : backKeys) {
        mainWindow()->selectTab(RibbonTab::Staff);
        flushDeletes();
        ribbonTab(window(), RibbonTab::Staff)->setFocus(Qt::TabFocusReason);
        press(k.key, k.modifiers);
        EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Students) << int(k.key);
    }

    // On the tab row the arrows move along it and select.
    mainWindow()->selectTab(RibbonTab::Staff);
    ribbonTab(window(), RibbonTab::Staff)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Academic);
    EXPECT_EQ(focused(), ribbonTab(window(), RibbonTab::Academic));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Students);
}

// A focus mark that only shows on a keyboard's way in: a click on a button
// leaves it plain.
TEST_F(KeyboardContractTest, TheRingFollowsTheKeyboardNotTheMouse)
{
    QToolButton *tab = ribbonTab(window(), RibbonTab::Staff);
    tab->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(keyboard::focusRing());
    EXPECT_EQ(keyboard::focusRing()->parentWidget(), tab);
    EXPECT_EQ(keyboard::focusRing()->geometry(), tab->rect());
    tab->clearFocus();
    EXPECT_FALSE(keyboard::focusRing());
    tab->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(keyboard::focusRing());
}

QDialog *shownDialog(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == objectName)
            return d;
    return nullptr;
}

QDialog *question()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w);
            d && d->isVisible() && d->windowTitle() == QString::fromUtf8(keyboard::kDiscardTitle))
            return d;
    return nullptr;
}

bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w);
}

struct DialogCase {
    RibbonTab tab;
    const char *command;
    const char *dialog;
};

const DialogCase kForms[] = {
    {RibbonTab::Students, "Tambah Siswa", "studentFormDialog"},
    {RibbonTab::Staff, "Tambah Pegawai", "employeeFormDialog"},
};

class DialogKeysTest : public KeyboardContractTest
{
protected:
    QDialog *open(const DialogCase &c)
    {
        mainWindow()->selectTab(c.tab);
        flushDeletes();
        RibbonButton *command = ribbonCommand(router.get(), QString::fromUtf8(c.command));
        EXPECT_TRUE(command) << c.command;
        if (!command)
            return nullptr;
        command->click();
        QDialog *dialog = nullptr;
        waitUntil([&] { return (dialog = shownDialog(QString::fromUtf8(c.dialog))) != nullptr; });
        EXPECT_TRUE(dialog) << c.dialog;
        if (dialog) {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            spin(50);
        }
        return dialog;
    }
};

TEST_F(DialogKeysTest, AFormOpensOnItsFirstFieldAndEnterPressesItsMainButton)
{
    for (const DialogCase &c : kForms) {
        SCOPED_TRACE(c.dialog);
        QDialog *dialog = open(c);
        ASSERT_TRUE(dialog);
        QWidget *start = focused();
        ASSERT_TRUE(start && start->window() == dialog) << describe(start).toStdString();
        EXPECT_TRUE(isField(start)) << "opens on " << describe(start).toStdString();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(start);
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << "the first field has a name";

        // Nothing before it takes the focus: Shift+Tab leaves the dialog's fields.
        QWidget *w = dialog;
        while ((w = w->nextInFocusChain()) != start)
            EXPECT_FALSE(w->window() == dialog && isField(w) && w->isVisible() && w->isEnabled()
                         && (w->focusPolicy() & Qt::TabFocus))
                << describe(w).toStdString() << " comes before " << describe(start).toStdString();

        QPushButton *main = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->isDefault())
                main = b;
        ASSERT_TRUE(main) << "the dialog has a main button";
        EXPECT_NE(main->property("role").toString(), QStringLiteral("text")) << main->text().toStdString();
        QSignalSpy pressed(main, &QPushButton::clicked);
        if (auto *line = qobject_cast<QLineEdit *>(start))
            QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(pressed.count(), 1) << "Enter in the first field presses " << main->text().toStdString();
        spin(100);
        if ((dialog = shownDialog(QString::fromUtf8(c.dialog))))
            dialog->reject();
        flushDeletes();
    }
}

TEST_F(DialogKeysTest, EscapeClosesAnUntouchedFormAndAsksBeforeAChangedOneCloses)
{
    for (const DialogCase &c : kForms) {
        SCOPED_TRACE(c.dialog);
        QDialog *dialog = open(c);
        ASSERT_TRUE(dialog);
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !shownDialog(QString::fromUtf8(c.dialog)); })) << "untouched: closes";
        EXPECT_FALSE(question());
        flushDeletes();

        dialog = open(c);
        ASSERT_TRUE(dialog);
        auto *line = qobject_cast<QLineEdit *>(focused());
        ASSERT_TRUE(line) << describe(focused()).toStdString();
        QTest::keyClicks(line, QStringLiteral("Siti"));
        const QString typed = line->text();
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return question() != nullptr; })) << "a changed form asks first";
        EXPECT_TRUE(dialog->isVisible());
        shot(question(), QStringLiteral("keyboard_discard_question"));

        // Going on keeps what was typed.
        QTest::keyClick(question(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !question(); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(line->text(), typed);

        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        line->setFocus();
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
        auto *discard = question()->findChild<QPushButton *>(QStringLiteral("confirmationConfirm"));
        ASSERT_TRUE(discard);
        discard->click();
        EXPECT_TRUE(waitUntil([&] { return !shownDialog(QString::fromUtf8(c.dialog)); })) << "closed after yes";
        flushDeletes();
    }
}

// Presses Tab until `target` holds the keyboard; false when it never does.
bool tabTo(const QWidget *target, int limit = 80)
{
    for (int i = 0; i < limit && focused() != target; ++i)
        press(Qt::Key_Tab);
    return focused() == target;
}

template<typename W>
W *shown(const QWidget *root, const char *name)
{
    for (W *w : root->findChildren<W *>(QLatin1String(name)))
        if (w->isVisible())
            return w;
    return nullptr;
}

TEST_F(KeyboardContractTest, AClassIsMarkedPresentSickOrExcusedByKeys)
{
    press(Qt::Key_2, Qt::AltModifier);
    flushDeletes();
    ASSERT_EQ(mainWindow()->selectedTab(), RibbonTab::Students);
    // The sub-view's switch is a button: Enter presses it.
    QPushButton *attendancePill = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (attendancePill = shown<QPushButton>(window(), "presensiSiswaPill")); }));
    ASSERT_TRUE(tabTo(attendancePill));
    press(Qt::Key_Return);
    QTableView *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = shown<QTableView>(window(), "attendanceSheet");
        return sheet && sheet->model()->rowCount() >= 2 && programIdle();
    }, 20000));
    ASSERT_TRUE(tabTo(sheet));

    const auto status = [&](int row) {
        return sheet->model()->index(row, AttendanceSheetModel::Status).data(AttendanceSheetModel::StatusRole).toString();
    };
    const auto spoken = [&](int row) {
        return sheet->model()->index(row, AttendanceSheetModel::Status).data(Qt::AccessibleTextRole).toString();
    };
    const QString first = sheet->model()->index(0, AttendanceSheetModel::Name).data().toString();
    // A status key marks the row and leaves the keyboard on its status,
    // which a screen reader reads with the student's name.
    const struct {
        int key;
        int row;
        const char *status;
    } steps[] = {
        {Qt::Key_S, 0, "Sakit"},
        {Qt::Key_Down, 1, "Hadir"},
        {Qt::Key_I, 1, "Izin"},
        {Qt::Key_Space, 1, "Alpa"},  // Space: the next status
        {Qt::Key_Space, 1, "Hadir"}, // after Alpa comes Hadir again
        {Qt::Key_Up, 0, "Sakit"},
        {Qt::Key_H, 0, "Hadir"},
        {Qt::Key_S, 0, "Sakit"},
    };
    for (const auto &step : steps) {
        press(step.key);
        EXPECT_EQ(sheet->currentIndex().row(), step.row) << step.status;
        EXPECT_EQ(sheet->currentIndex().column(), int(AttendanceSheetModel::Status)) << step.status;
        EXPECT_EQ(status(step.row), QLatin1String(step.status));
    }
    press(Qt::Key_Down);
    press(Qt::Key_I);
    EXPECT_EQ(spoken(0), QStringLiteral("Status kehadiran %1: Sakit").arg(first));
    EXPECT_EQ(status(1), QStringLiteral("Izin"));
    auto *count = shown<QLabel>(window(), "attendanceCountSakit");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_EQ(focused(), sheet);
}

TEST_F(KeyboardContractTest, EnterPressesTheFocusedButton)
{
    // A ribbon command.
    mainWindow()->selectTab(RibbonTab::Home);
    flushDeletes();
    RibbonButton *students = ribbonCommand(window(), QStringLiteral("Siswa"));
    ASSERT_TRUE(students);
    ribbonTab(window(), RibbonTab::Home)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(students));
    press(Qt::Key_Return);
    EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Students);

    // The billing chip of the title bar, with the keypad's Enter.
    QWidget *chip = window()->findChild<QWidget *>(QStringLiteral("billingChip"));
    ASSERT_TRUE(chip);
    ASSERT_TRUE(tabTo(chip));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Billing);

    // A push button of a screen.
    press(Qt::Key_1, Qt::AltModifier);
    flushDeletes();
    QPushButton *sync = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sync = shown<QPushButton>(window(), "berandaSyncButton")) && sync->isEnabled(); }));
    const int pulls = server.count(QStringLiteral("GET"), QStringLiteral("/students"));
    ASSERT_TRUE(tabTo(sync));
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return server.count(QStringLiteral("GET"), QStringLiteral("/students")) > pulls; }))
        << "Enter started the synchronisation";
    EXPECT_TRUE(waitUntil([&] { return !scope->get<AppProvider>().isSyncing(); }, 30000));
}

// A button that disables itself while its work runs keeps the keyboard:
// keys pressed meanwhile reach no other control, and the focus is back on
// the button when its work is done.
TEST_F(KeyboardContractTest, TheSyncButtonKeepsTheKeyboardWhileItRuns)
{
    press(Qt::Key_0, Qt::AltModifier);
    flushDeletes();
    QPushButton *sync = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sync = shown<QPushButton>(window(), "syncSyncButton")) && sync->isEnabled(); }));
    ASSERT_TRUE(tabTo(sync));
    server.scriptNext(QStringLiteral("GET"), QStringLiteral("/students"), FakeReply::delayed(1500));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !sync->isEnabled(); }));
    EXPECT_FALSE(focused() && focused()->window() == window()) << "focus moved to " << describe(focused()).toStdString();
    // A second Space starts nothing else (the re-login dialog least of all).
    press(Qt::Key_Space);
    spin(100);
    EXPECT_FALSE(shownDialog(QStringLiteral("syncReloginDialog")));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QDialog *>(w) && w->isVisible()) << describe(w).toStdString();
    ASSERT_TRUE(waitUntil([&] { return sync->isEnabled(); }, 30000));
    EXPECT_EQ(focused(), sync);
    EXPECT_TRUE(keyboard::focusRing()) << "it came back by key: it shows its ring";
}

TEST_F(KeyboardContractTest, TheFileMenuKeepsTheKeyboardUntilEscapeGivesItBack)
{
    QToolButton *file = ribbonTab(window(), RibbonTab::File);
    ribbonTab(window(), RibbonTab::Home)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Left); // the arrows stop on FILE without opening it
    ASSERT_EQ(focused(), file);
    press(Qt::Key_Return);
    auto *menu = window()->findChild<FileMenuOverlay *>();
    ASSERT_TRUE(menu);
    const QStringList order{QStringLiteral("fileMenuSyncEntry"), QStringLiteral("fileMenuSettingsEntry"),
                            QStringLiteral("fileMenuLogoutEntry")};
    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        QWidget *now = focused();
        ASSERT_TRUE(now && menu->isAncestorOf(now)) << "Tab " << i << " left the menu for " << describe(now).toStdString();
        reached << now->objectName();
        EXPECT_TRUE(keyboard::focusRing() && keyboard::focusRing()->parentWidget() == now)
            << now->objectName().toStdString() << " shows no ring";
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(reached, order + QStringList{order.first()});
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused()->objectName(), order.first());
    press(Qt::Key_Up);
    EXPECT_EQ(focused()->objectName(), order.last());

    press(Qt::Key_Escape);
    flushDeletes();
    EXPECT_FALSE(window()->findChild<FileMenuOverlay *>());
    EXPECT_EQ(focused(), file);

    // Opened again, Enter on an entry goes where it says, keyboard and all.
    press(Qt::Key_Return);
    ASSERT_TRUE(window()->findChild<FileMenuOverlay *>());
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    flushDeletes();
    EXPECT_EQ(mainWindow()->selectedTab(), RibbonTab::Settings);
    EXPECT_EQ(focused(), ribbonTab(window(), RibbonTab::Settings));
}

TEST_F(DialogKeysTest, EnterInTheStudentFormGoesThroughItsStepsBeforeItSaves)
{
    QDialog *dialog = open(kForms[0]);
    ASSERT_TRUE(dialog);
    auto *steps = dialog->findChild<QStackedWidget *>();
    ASSERT_TRUE(steps);
    ASSERT_TRUE(qobject_cast<QLineEdit *>(focused()));
    QTest::keyClicks(focused(), QStringLiteral("S"));
    const int sent = server.count(QStringLiteral("POST"), QStringLiteral("/students"));
    for (int step = 1; step <= 2; ++step) {
        press(Qt::Key_Return);
        EXPECT_EQ(steps->currentIndex(), step);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(focused() && steps->currentWidget()->isAncestorOf(focused()) && isField(focused()))
            << "step " << step + 1 << " opens on " << describe(focused()).toStdString();
    }
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/students")), sent) << "nothing saved before the last step";
    // The last step's Enter saves: the name is all the form asks for.
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shownDialog(QStringLiteral("studentFormDialog")); }));
    EXPECT_TRUE(waitUntil([&] { return server.count(QStringLiteral("POST"), QStringLiteral("/students")) == sent + 1; }));
}

// The sign-in screen by keyboard against a server that answers late.
class SignInKeysTest : public ShellFixture
{
};

TEST_F(SignInKeysTest, TheCheckButtonKeepsTheKeyboardWhileTheCheckRuns)
{
    useServer(server.baseUrl());
    startRouter();
    ASSERT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
    LoginView *view = loginView();
    ASSERT_TRUE(waitForLoginIdle(view));
    router->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(router.get()));
    auto *address = child<QLineEdit>(view, "serverUrlField");
    auto *check = child<QPushButton>(view, "checkConnectionButton");
    auto *identifier = child<QLineEdit>(view, "identifierField");
    const auto pings = [&] { return server.count(QStringLiteral("GET"), QStringLiteral("/ping")); };

    // Enter in the address checks it.
    address->setFocus(Qt::TabFocusReason);
    int before = pings();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return pings() == before + 1 && !login_screen::checking(view); }));

    // Space and Enter on the button, each through a check that takes time.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(int(key));
        ASSERT_TRUE(tabTo(check));
        server.scriptNext(QStringLiteral("GET"), QStringLiteral("/ping"), FakeReply::delayed(1200));
        before = pings();
        press(key);
        ASSERT_TRUE(login_screen::checking(view));
        QTest::keyClicks(focused() ? focused() : router.get(), QStringLiteral("admin"));
        EXPECT_TRUE(identifier->text().isEmpty()) << "typed into the e-mail field: " << identifier->text().toStdString();
        EXPECT_NE(focused(), identifier);
        ASSERT_TRUE(waitUntil([&] { return !login_screen::checking(view); }));
        EXPECT_EQ(pings(), before + 1);
        EXPECT_EQ(focused(), check) << describe(focused()).toStdString();
    }

    // Moved by the clerk meanwhile, the keyboard stays where it was put.
    server.scriptNext(QStringLiteral("GET"), QStringLiteral("/ping"), FakeReply::delayed(800));
    press(Qt::Key_Space);
    ASSERT_TRUE(login_screen::checking(view));
    identifier->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return !login_screen::checking(view); }));
    EXPECT_EQ(focused(), identifier);
}

} // namespace
} // namespace velto::test
