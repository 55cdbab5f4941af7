// The keyboard alone through the signed-in program: every tab reached by its
// key, every control of it reached by Tab with a visible focus mark, a table
// one Tab stop; dialogs that open on their first field, Enter on the main
// button and Escape that asks before a changed form is closed.

#include "signed_in_fixture.h"

#include "core/database/sqlite_database.h"
#include "core/network/http_client.h"

#include "support/await.h"
#include "support/ribbon_lookup.h"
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

} // namespace
} // namespace velto::test
