/*
 * Checks the messages a window shows through its SnackbarHost: how long they stay, how they
 * replace each other, and how their buttons, place and accessible name behave. A message goes in
 * through showSnackbar with any widget, the host is found from that widget, and the tests read the
 * state back from the host. One host serves a window and shows one message at a time, so a new
 * message ends the one before it. Several tests depend on real time, and their waits are chosen to
 * fall between the ends of two timers.
 */
#include "widget_fixture.h"

#include "support/await.h"
#include "widgets/snackbar_host.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include "support/find_child.h"

using velto::Snackbar;
using velto::SnackbarHost;
using velto::SnackbarKind;
using velto::test::spin;

namespace {

class SnackbarTest : public WidgetTest
{
protected:
    SnackbarHost *host() { return SnackbarHost::of(window.get()); }
};

TEST_F(SnackbarTest, DisappearsAfterItsDurationAndDefaultsToFourSeconds)
{
    velto::showSnackbar(window.get(), QStringLiteral("Data tersimpan."));
    // No duration was passed, so this is the default.
    EXPECT_EQ(host()->currentDurationMs(), 4000);

    velto::showSnackbar(window.get(), QStringLiteral("Sebentar"), SnackbarKind::Neutral, 300);
    EXPECT_TRUE(host()->isVisible());
    EXPECT_EQ(host()->currentText(), "Sebentar");
    spin(50);
    // 50 ms into a message of 300 ms, so it must still be up.
    EXPECT_TRUE(host()->isShowing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host()->isShowing(); }, 2000));
    EXPECT_FALSE(host()->isVisible());
}

TEST_F(SnackbarTest, NewMessageReplacesTheOldAndKeepsItsOwnDuration)
{
    velto::showSnackbar(window.get(), QStringLiteral("lama"), SnackbarKind::Success, 200);
    QStringList dismissed;
    // Connected after the first message is shown. The signal carries the text of the message that
    // went away, not of the one that took its place.
    QObject::connect(host(), &SnackbarHost::dismissed, [&](const QString &t) { dismissed << t; });
    spin(50);
    velto::showSnackbar(window.get(), QStringLiteral("Gagal menyimpan."), SnackbarKind::Failure, 800);
    // Being replaced counts as a dismissal, and it is reported within the showSnackbar call,
    // before any event loop runs.
    EXPECT_EQ(dismissed, QStringList{"lama"});
    EXPECT_EQ(host()->currentText(), "Gagal menyimpan.");
    EXPECT_EQ(host()->currentKind(), SnackbarKind::Failure);
    // Past the first message's end: the old timer must not close the new one.
    spin(300);
    // About 350 ms have passed since the first message, whose 200 ms are over, while the second
    // runs until about 850 ms. A timer left over from the first would have closed it by now.
    EXPECT_TRUE(host()->isShowing());
    EXPECT_EQ(host()->currentText(), "Gagal menyimpan.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host()->isShowing(); }, 2000));
    EXPECT_EQ(dismissed, (QStringList{"lama", "Gagal menyimpan."}));
}

TEST_F(SnackbarTest, UntilDismissedStaysAndCanBeClosed)
{
    Snackbar s;
    s.text = QStringLiteral("Sesi berakhir.");
    s.durationMs = Snackbar::UntilDismissed;
    velto::showSnackbar(window.get(), s);
    spin(200);
    ASSERT_TRUE(host()->isShowing());
    // A message without an end of its own needs a way to be closed, so the close button shows
    // here. A timed message without an action hides it.
    ASSERT_TRUE(velto::test::child<QToolButton>(host(), "SnackbarClose")->isVisible());
    QTest::mouseClick(velto::test::child<QToolButton>(host(), "SnackbarClose"), Qt::LeftButton);
    EXPECT_FALSE(host()->isShowing());
}

TEST_F(SnackbarTest, ActionRunsOnceAndClosesTheMessage)
{
    int calls = 0;
    Snackbar s;
    s.text = QStringLiteral("Gagal sinkronisasi: token ditolak");
    s.kind = SnackbarKind::Failure;
    s.durationMs = Snackbar::UntilDismissed;
    s.actionLabel = QStringLiteral("Login Ulang");
    s.action = [&] { ++calls; };
    velto::showSnackbar(window.get(), s);
    ASSERT_TRUE(velto::test::child<QPushButton>(host(), "SnackbarAction")->isVisible());
    EXPECT_EQ(velto::test::child<QPushButton>(host(), "SnackbarAction")->text(), "Login Ulang");
    QTest::mouseClick(velto::test::child<QPushButton>(host(), "SnackbarAction"), Qt::LeftButton);
    // The click both runs the action and closes the message, although its duration was
    // UntilDismissed.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host()->isShowing());

    // A later message without an action shows no button.
    velto::showSnackbar(window.get(), QStringLiteral("ok"), SnackbarKind::Success, 1000);
    // The host keeps its buttons and only hides them, so the action button from the message before
    // must be hidden again.
    EXPECT_FALSE(velto::test::child<QPushButton>(host(), "SnackbarAction")->isVisible());
    EXPECT_FALSE(velto::test::child<QToolButton>(host(), "SnackbarClose")->isVisible());
}

TEST_F(SnackbarTest, ActionMayShowTheNextMessage)
{
    Snackbar s;
    s.text = QStringLiteral("pertama");
    s.actionLabel = QStringLiteral("Ulangi");
    // Runs while the click on the first message is still being handled. Closing the first message
    // must not take the second one with it.
    s.action = [this] { velto::showSnackbar(window.get(), QStringLiteral("kedua")); };
    velto::showSnackbar(window.get(), s);
    QTest::mouseClick(velto::test::child<QPushButton>(host(), "SnackbarAction"), Qt::LeftButton);
    EXPECT_TRUE(host()->isShowing());
    EXPECT_EQ(host()->currentText(), "kedua");
}

TEST_F(SnackbarTest, DialogMessagesGoToTheWindowBeneathAndSurviveTheDialog)
{
    auto *dialog = new QDialog(window.get());
    auto *field = new QLabel(dialog);
    dialog->show();
    // A widget inside a dialog leads to the host of the window beneath the dialog, not to one
    // owned by the dialog.
    EXPECT_EQ(SnackbarHost::of(field), host());
    EXPECT_EQ(SnackbarHost::of(field), SnackbarHost::of(window.get())); // one host per window
    velto::showSnackbar(field, QStringLiteral("Gagal menyimpan pegawai."), SnackbarKind::Failure, 1000);
    // Deletes the label as well, the widget the message was shown through, so the message must not
    // depend on it.
    delete dialog;
    EXPECT_TRUE(host()->isShowing());
    EXPECT_EQ(SnackbarHost::of(nullptr), nullptr);
}

TEST_F(SnackbarTest, ShowsDataAsPlainTextAtTheBottomOfTheWindow)
{
    velto::showSnackbar(window.get(), QStringLiteral("<b>Budi</b> & <i>Ani</i>"));
    // Markup in the data must appear letter by letter, so a name that contains tags is not
    // formatted.
    EXPECT_EQ(velto::test::child<QLabel>(host(), "SnackbarText")->textFormat(), Qt::PlainText);
    EXPECT_EQ(velto::test::child<QLabel>(host(), "SnackbarText")->text(), "<b>Budi</b> & <i>Ani</i>");
    const QRect g = host()->geometry();
    EXPECT_TRUE(window->rect().contains(g));
    // Allows two pixels for rounding when the widths do not halve evenly.
    EXPECT_NEAR(g.center().x(), window->rect().center().x(), 2);
    EXPECT_GT(g.top(), window->height() / 2);

    window->resize(500, 400);
    // Lets pending events run, so the host can follow the window's new size before its place is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(window->rect().contains(host()->geometry()));
    // 200 is half of the new height of 400, so the message is still in the lower half.
    EXPECT_GT(host()->geometry().top(), 200);
}

TEST_F(SnackbarTest, ResultHelperPicksGreenOrRed)
{
    velto::showResultSnackbar(window.get(), "Berhasil", true);
    EXPECT_EQ(host()->currentKind(), SnackbarKind::Success);
    // Carries a duration of its own, which must reach the host unchanged.
    velto::showResultSnackbar(window.get(), "Gagal", false, 5000);
    EXPECT_EQ(host()->currentKind(), SnackbarKind::Failure);
    EXPECT_EQ(host()->currentDurationMs(), 5000);
}

} // namespace

namespace {

TEST_F(SnackbarTest, AScreenReaderHearsEachMessageAsAnAlert)
{
    velto::showSnackbar(window.get(), QStringLiteral("Nama lengkap siswa wajib diisi"), SnackbarKind::Failure);
    // Fetched once and used again after the second message, so the name must follow the text now
    // shown and not the one at the time of the query.
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(host());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), "Nama lengkap siswa wajib diisi");

    velto::showSnackbar(window.get(), QStringLiteral("Gagal menyimpan siswa."), SnackbarKind::Failure);
    EXPECT_EQ(alert->text(QAccessible::Name), "Gagal menyimpan siswa.");

    host()->dismiss();
    EXPECT_EQ(alert->text(QAccessible::Name), QString());
}

} // namespace
