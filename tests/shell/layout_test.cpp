// The shell read at the smallest window (1050 x 700) and at 1920 x 1080:
// no widget cut by its parent, none lying on a sibling, no text squeezed,
// in every message state. With VELTO_SCREENSHOT_DIR set, each state is also
// written as a picture. And what a screen reader finds on the sign-in screen.

#include "shell_fixture.h"

#include "support/accessibility.h"
#include "support/geometry_check.h"
#include "support/ribbon_lookup.h"
#include "support/find_child.h"
#include "views/auth/server_presets.h"
#include "views/layout/file_menu_overlay.h"
#include "views/layout/startup_error_view.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>

using velto::test::child;

namespace velto::test {
namespace {

// Puts the sign-in screen, the start-up error and the main window into their states at two window
// sizes and reports layout faults, sheet differences and controls without a name. Two fixtures
// build the screens: one starts the router on a stored server address, the other opens the main
// window directly. A test changes the state through text and clicks, waits for the answer, and
// then hands the widget to a helper that settles, checks and captures it. That order matters,
// because a capture taken during a request would show the busy state instead of the one named.
const QList<QSize> &windowSizes()
{
    static const QList<QSize> sizes{{1050, 700}, {1920, 1080}};
    return sizes;
}

// Gives "1050x700" for QSize(1050, 700). The text ends up in failure messages and, behind an
// underscore, in picture file names, so it holds no character that a path would split on.
QString sizeName(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A fixed wait for layout and repaint work, split into rounds so that work queued during one round
// gets a later one. It tests no condition: where a state depends on a server reply, wait for that
// reply first and settle afterwards.
void settle()
{
    for (int i = 0; i < 5; ++i)
        spin(20);
}

// Checks `widget` and, when asked for, saves it as `<name>_<size>.png`.
void expectReadable(QWidget *widget, const QString &name)
{
    // New text or a new size reaches child geometry through posted layout events, so checking
    // before they run would measure the old layout.
    settle();
    const QStringList problems = layoutProblems(widget);
    // EXPECT rather than ASSERT: after a failed check the picture is still written and the
    // remaining states still run.
    EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
    // An unset variable and an empty one both give an empty array here, and no picture is written.
    const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        // The size is not added here: callers already pass it in the name, as in
        // "sign_in_connected_1050x700". QImage::save creates no folders, so the directory must
        // exist beforehand.
        EXPECT_TRUE(image.save(QDir(QString::fromUtf8(dir)).filePath(name + QStringLiteral(".png"))));
    }
}

class ShellLayoutTest : public ShellFixture
{
protected:
    // Brings up the sign-in screen for a stored address and returns its view, which can be null;
    // callers assert on it before use. The checks inside are EXPECT because gtest's ASSERT macros
    // need a function returning void.
    LoginView *openSignIn(const QString &address)
    {
        // Stored before the router starts, so that the address is already there when the router
        // comes up.
        storeServer(address);
        startRouter();
        EXPECT_TRUE(waitForScreen(RootAuthRouter::Screen::login));
        LoginView *view = loginView();
        // Lets work begun at start-up finish, so that a test's first click does not meet a button
        // disabled by a running check.
        if (view) {
            EXPECT_TRUE(waitForLoginIdle(view));
        }
        return view;
    }
};

// The states follow one another on the same view, so the second size begins with the refused
// sign-in left by the first. The opening steps of the loop therefore set the address again and run
// a new check.
TEST_F(ShellLayoutTest, SignInReadsInEveryMessageState)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    auto *serverUrl = view->findChild<QLineEdit *>(QStringLiteral("serverUrlField"));
    auto *check = view->findChild<QPushButton *>(QStringLiteral("checkConnectionButton"));
    auto *login = view->findChild<QPushButton *>(QStringLiteral("loginButton"));
    ASSERT_TRUE(serverUrl && check && login);

    for (const QSize &size : windowSizes()) {
        router->resize(size);
        settle();
        // Qt does not shrink a window below its minimum size. If the content needed 720 pixels of
        // height, asking for 1050 x 700 would leave 1050 x 720 and this comparison would fail.
        EXPECT_EQ(router->size(), size) << "the sign-in fits " << sizeName(size).toStdString();
        const QString at = QStringLiteral("_") + sizeName(size);

        // Connected: the green result under the address.
        serverUrl->setText(server.baseUrl());
        QTest::mouseClick(check, Qt::LeftButton);
        ASSERT_TRUE(waitForLoginIdle(view));
        expectReadable(router.get(), QStringLiteral("sign_in_connected") + at);

        // Not reachable: the red result, once.
        serverUrl->setText(QStringLiteral("http://127.0.0.1:9/api"));
        QTest::mouseClick(check, Qt::LeftButton);
        // The green answer from the step before may still be on screen, so an idle button is not
        // enough: the wait also needs an answer that is present and unsuccessful. The presence
        // test comes before the dereference of the optional.
        ASSERT_TRUE(waitUntil([&] { return !login_screen::checking(view) && login_screen::connection(view)
                                           && !login_screen::connection(view)->success; }));
        expectReadable(router.get(), QStringLiteral("sign_in_unreachable") + at);
        // Counts visible labels whose whole text equals the given one. An empty text counts as
        // zero, so blank labels cannot pass for a message.
        const auto shown = [&](const QString &text) {
            int n = 0;
            for (QLabel *label : view->findChildren<QLabel *>())
                if (label->isVisible() && !text.isEmpty() && label->text() == text)
                    ++n;
            return n;
        };
        EXPECT_EQ(shown(login_screen::connection(view)->message), 1) << "the connection message is shown once";

        // Blank fields: the address and field messages.
        serverUrl->clear();
        child<QLineEdit>(view, "identifierField")->clear();
        child<QLineEdit>(view, "passwordField")->clear();
        // Address, identifier and password are blank together, so one click puts their messages
        // into the same layout.
        QTest::mouseClick(login, Qt::LeftButton);
        settle();
        expectReadable(router.get(), QStringLiteral("sign_in_field_errors") + at);

        // A refused sign-in: the red box above the button.
        serverUrl->setText(server.baseUrl());
        typeCredentials(view, QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("salah"));
        QTest::mouseClick(login, Qt::LeftButton);
        // Both conditions are needed: the box shows that the refusal arrived, and the enabled
        // button shows that the sign-in has ended, so the picture does not catch the busy ring.
        ASSERT_TRUE(waitUntil([&] {
            auto *box = view->findChild<QWidget *>(QStringLiteral("loginErrorBox"));
            return box && box->isVisible() && login->isEnabled();
        }));
        expectReadable(router.get(), QStringLiteral("sign_in_refused") + at);
    }
}

// The program starts with the first screens' part of the style sheet and
// takes the whole sheet for the main window; a sign-in screen that needed a
// rule outside that part would look different at start than after signing
// out. Each state is drawn under both sheets and compared pixel for pixel.
TEST_F(ShellLayoutTest, FirstScreensLookTheSameUnderTheirOwnSheet)
{
    // A blinking caret would differ from one picture to the next.
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 stops the blinking. The setting belongs to the whole application, which is
    // why the old value is kept and put back at the end.
    QApplication::setCursorFlashTime(0);
    // Captures one state under the whole sheet and then under the smaller one. Setting a sheet
    // restyles the widgets, so each capture waits for the layout to settle again.
    const auto sameUnderBoth = [&](QWidget *screen, const QString &state) {
        qApp->setStyleSheet(theme::styleSheet(theme::Sheet::whole));
        settle();
        const QImage whole = screen->grab().toImage();
        qApp->setStyleSheet(theme::styleSheet(theme::Sheet::firstScreens));
        settle();
        const QImage first = screen->grab().toImage();
        // Back to the whole sheet, so that the next clicks and waits run under the same style
        // whichever state was compared before.
        qApp->setStyleSheet(theme::styleSheet(theme::Sheet::whole));
        settle();
        // Two null images compare equal, so without this check a failed capture would pass as a
        // match.
        EXPECT_FALSE(whole.isNull());
        // QImage's comparison covers dimensions as well as pixels, so a sheet that changed the
        // screen's size fails here too.
        EXPECT_TRUE(whole == first) << state.toStdString() << " differs under the first screens' sheet";
    };

    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    auto *serverUrl = child<QLineEdit>(view, "serverUrlField");
    auto *login = child<QPushButton>(view, "loginButton");
    for (const QSize &size : windowSizes()) {
        router->resize(size);
        const QString at = QStringLiteral(" at ") + sizeName(size);
        sameUnderBoth(router.get(), QStringLiteral("connected") + at);

        // A highlighted preset, then the other one.
        serverUrl->setText(server_presets::cloud());
        // The preset is reached through the address text alone, without a click on its button, so
        // no hover or pressed look enters the comparison.
        sameUnderBoth(router.get(), QStringLiteral("cloud preset") + at);
        serverUrl->setText(server_presets::local());
        sameUnderBoth(router.get(), QStringLiteral("local preset") + at);

        serverUrl->setText(QStringLiteral("http://127.0.0.1:9/api"));
        QTest::mouseClick(child<QPushButton>(view, "checkConnectionButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !login_screen::checking(view) && login_screen::connection(view)
                                           && !login_screen::connection(view)->success; }));
        sameUnderBoth(router.get(), QStringLiteral("unreachable") + at);

        serverUrl->clear();
        child<QLineEdit>(view, "identifierField")->clear();
        child<QLineEdit>(view, "passwordField")->clear();
        QTest::mouseClick(login, Qt::LeftButton);
        sameUnderBoth(router.get(), QStringLiteral("field errors") + at);

        serverUrl->setText(server.baseUrl());
        typeCredentials(view, QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("salah"));
        QTest::mouseClick(child<QToolButton>(view, "revealPasswordButton"), Qt::LeftButton);
        QTest::mouseClick(login, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            auto *box = view->findChild<QWidget *>(QStringLiteral("loginErrorBox"));
            return box && box->isVisible() && login->isEnabled();
        }));
        // Focus is moved on purpose, so that the field's focus style is part of what the two
        // sheets must agree on.
        child<QLineEdit>(view, "identifierField")->setFocus();
        sameUnderBoth(router.get(), QStringLiteral("refused, password shown, identifier focused") + at);
    }

    // This view stands alone, without router or server. Its message holds a line break, so a text
    // of more than one line is compared as well.
    StartupErrorView failure(QStringLiteral("Database lokal tidak dapat disiapkan"),
                             QStringLiteral("Mesin database SQLite gagal dimulai.\nTutup aplikasi lalu jalankan kembali."));
    failure.resize(1050, 700);
    failure.show();
    sameUnderBoth(&failure, QStringLiteral("start-up error"));
    QApplication::setCursorFlashTime(flashTime);
}

TEST_F(ShellLayoutTest, SignInFieldsAndButtonsHaveNames)
{
    LoginView *view = openSignIn(server.baseUrl());
    ASSERT_TRUE(view);
    EXPECT_TRUE(unnamedControls(view).isEmpty()) << unnamedControls(view).join(QStringLiteral("\n")).toStdString();

    // Role and name are checked together, so a label with the right words does not count as the
    // button. The reveal control is a QToolButton, yet it is expected under the push button role.
    const struct {
        QAccessible::Role role;
        const char *name;
    } expected[] = {
        {QAccessible::EditableText, "Alamat Server API"},
        {QAccessible::EditableText, "Email atau Username Pengguna"},
        {QAccessible::EditableText, "Kata Sandi"},
        {QAccessible::PushButton, "Online (velto)"},
        {QAccessible::PushButton, "Offline / Lokal"},
        {QAccessible::PushButton, "Cek Koneksi"},
        {QAccessible::PushButton, "Tampilkan kata sandi"},
        {QAccessible::PushButton, "Masuk ke Sistem"},
    };
    for (const auto &e : expected)
        EXPECT_TRUE(hasControl(view, e.role, QString::fromUtf8(e.name))) << e.name;

    // The reveal button says what it will do next; the sign-in button keeps
    // its name while its label gives way to the busy ring.
    QTest::mouseClick(view->findChild<QToolButton *>(QStringLiteral("revealPasswordButton")), Qt::LeftButton);
    EXPECT_TRUE(hasControl(view, QAccessible::PushButton, QStringLiteral("Sembunyikan kata sandi")));
    typeCredentials(view, QStringLiteral("tu@sekolah.sch.id"), QStringLiteral("salah"));
    QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
    // Read straight after the click, while the sign-in is still running; once the reply is in, the
    // button returns to its normal state.
    EXPECT_TRUE(child<QPushButton>(view, "loginButton")->text().isEmpty()) << "signing in shows the ring";
    // Qt takes a button's accessible name from its text when no other is set. With the text now
    // empty, the name has to be set separately or a screen reader would find nothing.
    EXPECT_TRUE(hasControl(view, QAccessible::PushButton, QStringLiteral("Masuk ke Sistem")));
    // Lets the sign-in finish before the fixture is torn down.
    waitUntil([&] { return child<QPushButton>(view, "loginButton")->isEnabled(); });
}

class MainWindowLayoutTest : public ShellFixture
{
protected:
    // The window takes the scope by reference, so the scope is made first. The wait ends once the
    // session check has left its checking state, so the tests do not measure the screen of that
    // short phase.
    void SetUp() override
    {
        ShellFixture::SetUp();
        storeServer(server.baseUrl());
        scope = std::make_unique<AppScope>();
        window = std::make_unique<OfficeRibbonScaffold>(*scope);
        window->show();
        waitUntil([&] { return scope->get<AppProvider>().authState() != AppAuthState::checking; });
    }
    void TearDown() override
    {
        // The window goes before the base class tears down what it refers to, and the flush
        // carries out deletions that were only scheduled.
        window.reset();
        flushDeletes();
        ShellFixture::TearDown();
    }
    std::unique_ptr<OfficeRibbonScaffold> window;
};

TEST_F(MainWindowLayoutTest, TabsAndTheFileMenuReadAtBothSizes)
{
    const struct {
        RibbonTab tab;
        const char *name;
    } tabs[] = {{RibbonTab::Home, "main_home"},         {RibbonTab::Students, "main_students"},
                {RibbonTab::Staff, "main_staff"},       {RibbonTab::Academic, "main_academic"},
                {RibbonTab::Letters, "main_letters"},   {RibbonTab::Agenda, "main_agenda"},
                {RibbonTab::Envelope, "main_envelope"}, {RibbonTab::Settings, "main_settings"},
                {RibbonTab::Billing, "main_billing"},   {RibbonTab::Sync, "main_sync"}};
    for (const QSize &size : windowSizes()) {
        window->resize(size);
        settle();
        EXPECT_EQ(window->size(), size) << "the window fits " << sizeName(size).toStdString();
        const QString at = QStringLiteral("_") + sizeName(size);
        for (const auto &t : tabs) {
            window->selectTab(t.tab);
            // Removes the previous tab's widget now; otherwise the checks below could still find
            // its children and report them under this tab's name.
            flushDeletes();
            settle();
            // Checked again for each tab, because a page with a larger minimum size can push the
            // window wider after the first check passed.
            EXPECT_EQ(window->size(), size) << t.name << " fits " << sizeName(size).toStdString();
            expectReadable(window.get(), QString::fromUtf8(t.name) + at);
            EXPECT_TRUE(sidewaysPages(window.get()).isEmpty())
                << t.name << at.toStdString() << ": " << sidewaysPages(window.get()).join(QStringLiteral(", ")).toStdString();
            EXPECT_TRUE(unnamedControls(window.get()).isEmpty())
                << t.name << ": " << unnamedControls(window.get()).join(QStringLiteral(", ")).toStdString();
        }
        // The File tab opens an overlay on the window instead of a page, so it is clicked here and
        // left out of the table above.
        QTest::mouseClick(ribbonTab(window, RibbonTab::File), Qt::LeftButton);
        ASSERT_TRUE(window->findChild<FileMenuOverlay *>());
        expectReadable(window->findChild<FileMenuOverlay *>(), QStringLiteral("file_menu") + at);
        QTest::keyClick(window->findChild<FileMenuOverlay *>(), Qt::Key_Escape);
        // The overlay has to be gone before the next size, or its children would be found among
        // those of the tabs.
        waitUntil([&] { return !window->findChild<FileMenuOverlay *>(); });
    }
}

} // namespace
} // namespace velto::test
