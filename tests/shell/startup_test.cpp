// The logic's start-up sequence against the engine fakes.

#include "app_main.h"

#include "core/database/local_database.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "velto_channels.h"
#include "velto_desktop_app.h"
#include "views/auth/root_auth_router.h"
#include "views/layout/startup_error_view.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <stdexcept>

namespace velto::test {
namespace {

// An empty SQLite file whose schema version is `version`.
QByteArray newerFile(int version)
{
    // The directory is removed when dir goes out of scope, so the file has to be read into memory
    // before the return. The file object is declared later and is therefore closed first, before
    // its folder is deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath("newer.db");
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql = "CREATE TABLE students (id INTEGER PRIMARY KEY, name TEXT); PRAGMA user_version = "
                           + QByteArray::number(version);
    // One call runs both statements: the table without rows, then the version, which SQLite keeps
    // in the file's own header. That is why the number survives in the returned bytes.
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the engine fakes that a start of the program talks to. The window fake is left to each
// test, because one test needs the program to start without it.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        binding = std::make_unique<FakeBinding>();
        connectivity = std::make_unique<FakeConnectivity>(*binding);
        screens = std::make_unique<FakeScreenInfo>(*binding);
        screens->setDisplays({{QStringLiteral("1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}});
    }
    void TearDown() override
    {
        // The program goes first, while the fakes it talks to still exist. The fakes follow, and
        // the binding goes last because the others were constructed on it.
        shutdownApplication();
        window.reset();
        screens.reset();
        connectivity.reset();
        binding.reset();
    }

    std::unique_ptr<FakeBinding> binding;
    std::unique_ptr<FakeConnectivity> connectivity;
    std::unique_ptr<FakeScreenInfo> screens;
    // Null until a test creates it, so a test must do that before it reads the window's state.
    std::unique_ptr<FakeWindowControl> window;
};

TEST_F(StartupTest, StartsTheRouterAndShowsTheWindowAfterItsOptions)
{
    window = std::make_unique<FakeWindowControl>(*binding);
    await(velto::main());
    // The cast gives null for any other root widget, such as the start-up error view, so the
    // assertion below also rules out a failed start.
    auto *root = qobject_cast<VeltoDesktopApp *>(binding->rootWidget());
    ASSERT_TRUE(root);
    // The window has its size before the root widget is laid out and
    // painted: a resize after the first frame repaints everything again.
    EXPECT_EQ(window->state().size, QSize(1280, 820));
    ASSERT_TRUE(root->router());
    ASSERT_TRUE(applicationScope());
    EXPECT_TRUE(applicationScope()->isCreated<AppProvider>()) << "the router's first build creates the session";
    EXPECT_EQ(qApp->styleSheet(), theme::styleSheet(theme::Sheet::firstScreens));

    // The options run one call after another, beside the first screen's build.
    const auto shown = [&] { return window->methods().endsWith(QStringLiteral("focus")); };
    // main() can return before the window calls have finished, so the event loop is run until
    // focus is the last call. After 10 seconds the loop gives up without a failure of its own, and
    // the checks below report what is missing.
    QElapsedTimer waited;
    waited.start();
    while (!shown() && waited.elapsed() < 10000)
        spin(10);
    const QStringList methods = window->methods();
    // Guards the first(), at() and mid() calls below against a list that is too short.
    ASSERT_GE(methods.size(), 4);
    EXPECT_EQ(methods.first(), QStringLiteral("ensureInitialized"));
    EXPECT_EQ(methods.at(1), QStringLiteral("setSize"));
    EXPECT_EQ(methods.at(2), QStringLiteral("waitUntilReadyToShow"));
    EXPECT_EQ(methods.mid(methods.size() - 2), (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
    EXPECT_TRUE(window->state().visible);
    // Centred in the work area of 1920x1040 with a window of 1280x820: (1920 - 1280) / 2 = 320 and
    // (1040 - 820) / 2 = 110.
    EXPECT_EQ(window->state().position, QPoint(320, 110));
}

// The window shows with its first screen, never empty before it: the
// sign-in screen when the checks decide in time (no splash is made), the
// splash when they are still running at the end of the wait.
TEST_F(StartupTest, WindowShowsWithTheScreenTheChecksChose)
{
    // connectivityAnswers selects whether the check gets a reply at all, and waitMs is the limit
    // on how long the window waits for the first screen. With no reply and 50 ms the wait has to
    // run out.
    const struct {
        const char *name;
        bool connectivityAnswers;
        int waitMs;
        RootAuthRouter::Screen first;
    } cases[] = {
        {"the checks decide at once", true, 10000, RootAuthRouter::Screen::login},
        {"the connectivity check hangs", false, 50, RootAuthRouter::Screen::splash},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a fresh start, so the previous program and its fakes are taken down in
        // the same order as in TearDown before a new binding replaces the old one.
        shutdownApplication();
        window.reset();
        screens.reset();
        connectivity.reset();
        binding = std::make_unique<FakeBinding>();
        screens = std::make_unique<FakeScreenInfo>(*binding);
        screens->setDisplays({{QStringLiteral("1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}});
        // Keeps the unanswered reply of the hanging case. The handler stores it here instead of
        // calling it, so the connectivity check stays pending; in the other case it remains empty.
        ReplyCallback held;
        if (c.connectivityAnswers)
            connectivity = std::make_unique<FakeConnectivity>(*binding);
        else
            binding->setMethodHandler(QString::fromLatin1(channels::kConnectivity),
                                      [&held](const QString &, const QVariant &, ReplyCallback r) { held = r; });
        window = std::make_unique<FakeWindowControl>(*binding);

        bool shownEmpty = false;
        QTimer watch;
        // Looks every millisecond, whenever the event loop runs, for a visible window without a
        // root widget. It must be started before main(), since the state it looks for could be
        // over by the time main() returns.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (window->state().visible && !binding->rootWidget())
                shownEmpty = true;
        });
        watch.start(1);
        StartupOptions options;
        options.firstScreenWaitMs = c.waitMs;
        await(velto::main(options));
        auto *root = qobject_cast<VeltoDesktopApp *>(binding->rootWidget());
        ASSERT_TRUE(root);
        // Read before the held reply is given, so the hanging case is judged while its check is
        // still pending.
        EXPECT_EQ(root->router()->currentScreen(), c.first);
        EXPECT_TRUE(waitUntil([&] { return window->state().visible; }));
        EXPECT_FALSE(shownEmpty);
        // Answers the pending check only after the expectations, so that the reply cannot
        // influence the screen they look at.
        if (held)
            held(ChannelReply::success(QStringList{QStringLiteral("none")}));
    }
}

TEST_F(StartupTest, DatabaseFailureShowsAMessageInsteadOfABlankWindow)
{
    window = std::make_unique<FakeWindowControl>(*binding);
    StartupOptions options;
    // Replaces the real opening of the database. The text of the exception must reach the details
    // of the error view, which is checked below.
    options.initDatabase = [] { throw std::runtime_error("libsqlite3 tidak ditemukan"); };
    await(velto::main(options));
    auto *error = qobject_cast<StartupErrorView *>(binding->rootWidget());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->title(), databaseFailureTitle());
    EXPECT_TRUE(error->details().contains(QStringLiteral("libsqlite3 tidak ditemukan")));
    EXPECT_FALSE(applicationScope());
    // Gives the window calls time to get as far as show, since they may still be running when
    // main() returns.
    spin(100);
    EXPECT_TRUE(window->state().visible);
}

// A file the program will not use is said as what it is, in place of a
// sign-in screen that could only report an unreachable server.
TEST_F(StartupTest, AnUnusableDatabaseFileIsShownInsteadOfTheSignIn)
{
    // The damaged file is 8192 times the letter x and so lacks the SQLite header. The newer one is
    // a valid database that is refused for its version alone, hence a different title and text.
    const struct {
        const char *name;
        QByteArray file;
        const char *title;
        const char *says;
    } cases[] = {
        {"damaged", QByteArray(8192, 'x'), "Database lokal rusak", "rusak"},
        // A header of SQLite with a schema version from a later release.
        {"newer", newerFile(7), "Database dari Velto Desktop versi lebih baru", "versi yang lebih baru"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shutdownApplication();
        // The running program and the database state are let go before the folder is deleted. The
        // folder must then be created again, because removeRecursively() removes it too and QFile
        // does not create missing folders.
        LocalDatabase::resetForTests();
        QDir(LocalDatabase::databaseFolder()).removeRecursively();
        QDir().mkpath(LocalDatabase::databaseFolder());
        {
            // The inner block closes the file, which flushes the bytes to disk before the program
            // starts and reads them.
            QFile file(LocalDatabase::databasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        // Reset before the new fake is made; a plain assignment would construct the second fake on
        // the same binding while the first still existed, and destroy the first afterwards.
        window.reset();
        window = std::make_unique<FakeWindowControl>(*binding);
        await(velto::main());
        StartupErrorView *error = nullptr;
        // The error view may replace the root widget only after main() has returned, so the cast
        // is repeated until it succeeds. The lambda assigns error as it tests it.
        EXPECT_TRUE(waitUntil([&] { return (error = qobject_cast<StartupErrorView *>(binding->rootWidget())); }));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->title(), QString::fromUtf8(c.title));
        EXPECT_TRUE(error->details().contains(QDir::toNativeSeparators(LocalDatabase::databasePath())));
        EXPECT_TRUE(error->details().contains(QString::fromUtf8(c.says))) << error->details().toStdString();
        EXPECT_TRUE(waitUntil([&] { return window->state().visible; }));
        QFile file(LocalDatabase::databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The refused file must still be there byte for byte: the program may neither repair nor
        // recreate it, as it could hold the school's data.
        EXPECT_EQ(file.readAll(), c.file);
    }
}

TEST_F(StartupTest, MissingWindowControlShowsAMessage)
{
    // No window fake exists here, so nothing answers the window calls and the start has to end in
    // the error view. The window's visibility cannot be checked for the same reason.
    await(velto::main());
    auto *error = qobject_cast<StartupErrorView *>(binding->rootWidget());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->title(), windowFailureTitle());
    EXPECT_FALSE(error->details().isEmpty());
}

} // namespace
} // namespace velto::test
