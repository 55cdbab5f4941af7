// The engine's C interface: paths, loading the logic, frames, registrars.
#include <gtest/gtest.h>

#include "engine_paths.h"
#include "support/await.h"
#include "velto_addons.h"
#include "velto_binding.h"
#include "velto_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Collects the warnings the engine writes to standard error.
class WarningCapture
{
public:
    // The message handler is one for the whole process and the lines are shared by all instances,
    // so captures must not overlap: a second one would empty the list of the first. Messages are
    // collected and not printed while a capture lives.
    WarningCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type != QtDebugMsg)
                s_lines << msg;
        });
    }
    // Puts the former handler back, so later tests log as before.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join('\n'); }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda cannot
    // capture the object.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Owns the strings behind a VeltoProject, whose fields are plain pointers.
struct Project {
    std::string assets = "data";
    std::string icu = "data/icudtl.dat";
    std::string module;
    std::vector<const char *> argv;
    // The result points into this object, so the Project must stay alive and unchanged while the
    // result is in use. Without arguments it gives a count of 0 and a null pointer.
    VeltoProject c() const
    {
        return {assets.c_str(), icu.c_str(), module.c_str(), int(argv.size()), argv.empty() ? nullptr : argv.data()};
    }
};

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    // The count belongs to the caller and must outlive the counter. Qt drops the filter by itself
    // when either object is destroyed.
    EventCounter(QObject *target, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // False lets the event go on to the widget, so counting changes nothing.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

// For "starts" this gives velto_test_logic_starts.so in the test module folder.
QString testModule(const char *kind)
{
    return QStringLiteral(VELTO_TEST_MODULE_DIR "/velto_test_logic_%1.so").arg(QLatin1String(kind));
}

} // namespace

// Relative paths are joined and tidied, so "data/../data/icudtl.dat" loses its detour. An absolute
// path stays as it is, and an empty one stays empty instead of turning into the program folder.
TEST(EnginePaths, RelativePathsJoinTheProgramFolder)
{
    struct Case {
        const char *path;
        const char *expected;
    } cases[] = {
        {"data", "/opt/velto/data"},
        {"data/app.so", "/opt/velto/data/app.so"},
        {"data/../data/icudtl.dat", "/opt/velto/data/icudtl.dat"},
        {"/srv/other/app.so", "/srv/other/app.so"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(velto::engine::resolveProjectPath("/opt/velto", c.path), QString::fromLatin1(c.expected)) << c.path;
}

// The cases fail one step later each time: no file, a file the loader rejects, a library without
// the entry function, and an entry function that returns 3. The controller is created in each case
// and has to be destroyed; only its view and engine are null.
TEST(Engine, MissingOrBrokenLogicGivesNoViewAndSaysWhy)
{
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared object");
    broken.close();
    struct Case {
        QString module;
        const char *expected;
    } cases[] = {
        {dir.filePath("absent.so"), "not found"},
        {broken.fileName(), "cannot load"},
        {testModule("no_entry"), "has no entry"},
        {testModule("refuses"), "returned 3"},
    };
    for (const auto &c : cases) {
        // A new capture for each case, so that a message from an earlier case cannot satisfy this
        // one.
        WarningCapture capture;
        Project p;
        p.module = c.module.toStdString();
        const VeltoProject project = p.c();
        VeltoViewControllerRef controller = VeltoViewControllerCreate(800, 600, &project);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(VeltoViewControllerGetView(controller), nullptr) << c.expected;
        EXPECT_EQ(VeltoViewControllerGetEngine(controller), nullptr);
        EXPECT_TRUE(capture.all().contains(QLatin1String(c.expected))) << capture.all().toStdString();
        EXPECT_TRUE(capture.all().contains("no view"));
        VeltoViewControllerDestroy(controller);
    }
}

TEST(Engine, RelativeModuleIsLookedForNextToTheProgramNotInTheWorkingFolder)
{
    // A module in the working folder must not be picked up.
    QTemporaryDir cwd;
    QDir(cwd.path()).mkpath("data");
    QFile::copy(testModule("starts"), QDir(cwd.path()).filePath("data/velto_engine_test_app.so"));
    const QString before = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back right after the create
    // call, before any check.
    QDir::setCurrent(cwd.path());
    WarningCapture capture;
    Project p;
    p.module = "data/velto_engine_test_app.so";
    const VeltoProject project = p.c();
    VeltoViewControllerRef controller = VeltoViewControllerCreate(800, 600, &project);
    QDir::setCurrent(before);
    EXPECT_EQ(VeltoViewControllerGetView(controller), nullptr);
    // The warning must name the full path beside the program, which shows where the engine looked
    // and not only that it failed.
    EXPECT_TRUE(capture.all().contains(QCoreApplication::applicationDirPath() + "/data/velto_engine_test_app.so"))
        << capture.all().toStdString();
    VeltoViewControllerDestroy(controller);
}

// Follows one engine from its start to its shutdown; later steps build on earlier ones, such as
// the window staying hidden until the frame checks are done.
TEST(Engine, StartsTheLogicWithItsArgumentsAndServesChannels)
{
    Project p;
    p.module = testModule("starts").toStdString();
    // The empty argument in the middle must keep its place: the logic joins the three with '|',
    // which gives "eins||drei zwei".
    p.argv = {"eins", "", "drei zwei"};
    const VeltoProject project = p.c();
    VeltoViewControllerRef controller = VeltoViewControllerCreate(640, 480, &project);
    VeltoEngineRef engine = VeltoViewControllerGetEngine(controller);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(VeltoViewControllerGetView(controller), nullptr);

    VeltoRegistrarRef registrar = VeltoEngineGetRegistrarForAddon(engine, VELTO_ADDON_WINDOW_CONTROL);
    ASSERT_NE(registrar, nullptr);
    // Asking again under the same name gives the same registrar, not a second one.
    EXPECT_EQ(registrar, VeltoEngineGetRegistrarForAddon(engine, VELTO_ADDON_WINDOW_CONTROL));
    velto::Binding *binding = registrar->binding;
    auto *root = qobject_cast<QLabel *>(binding->rootWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), "eins||drei zwei");
    // The view (not yet in a host window) is its own top-level window.
    QWidget *window = registrar->topLevelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(640, 480));
    EXPECT_TRUE(window->isAncestorOf(root));
    EXPECT_TRUE(QDir(binding->assetsPath()).isAbsolute());
    EXPECT_TRUE(binding->assetsPath().startsWith(QCoreApplication::applicationDirPath()));

    QVariant echoed;
    binding->invokeMethod("test/echo", "hello", 7, [&](const velto::ChannelReply &r) { echoed = r.value; });
    // The reply comes through the event loop, so echoed is filled only after this.
    velto::test::spin(20);
    EXPECT_EQ(echoed.toList(), (QVariantList{"hello", 7}));

    // The next-frame callback runs once, after a frame laid out while
    // hidden; the hidden tree is not painted until the window is shown.
    int paints = 0;
    EventCounter paintCounter(root, QEvent::Paint, &paints);
    int frames = 0;
    // The callback is a C function pointer without captures, so the counter travels as the user
    // data and must outlive the callback.
    VeltoEngineSetNextFrameCallback(engine, [](void *n) { ++*static_cast<int *>(n); }, &frames);
    VeltoViewControllerForceRedraw(controller);
    // Forcing a redraw only asks for a frame; the callback does not run inside the call.
    EXPECT_EQ(frames, 0);
    velto::test::spin(20);
    EXPECT_EQ(frames, 1);
    VeltoViewControllerForceRedraw(controller);
    velto::test::spin(20);
    // Another frame was forced but no new callback was set, so the count stays at 1.
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(root->size(), QSize(640, 480));
    window->show();
    // The paint comes whenever the platform delivers it, so this polls up to 100 times and stops
    // at the first one.
    for (int i = 0; i < 100 && paints == 0; ++i)
        velto::test::spin(20);
    EXPECT_GT(paints, 0);
    window->hide();

    // Shutting down deletes the add-on registered on it and the view with the root.
    VeltoWindowControlAddonRegister(registrar);
    // Turns null when the label is deleted, which makes the deletion visible without touching the
    // dead pointer.
    QPointer<QWidget> rootGuard(root);
    VeltoViewControllerDestroy(controller);
    EXPECT_TRUE(rootGuard.isNull());
}

// The logic starts with success but sets no root until "test/root" is called, so engine and
// binding exist while there is nothing to show.
TEST(Engine, NoFrameBeforeTheLogicGivesItsRoot)
{
    // The host shows its window after the first frame: a frame without a
    // root would show an empty window, painted again once the root comes.
    Project p;
    p.module = testModule("late").toStdString();
    const VeltoProject project = p.c();
    VeltoViewControllerRef controller = VeltoViewControllerCreate(640, 480, &project);
    VeltoEngineRef engine = VeltoViewControllerGetEngine(controller);
    ASSERT_NE(engine, nullptr);
    velto::Binding *binding = VeltoEngineGetRegistrarForAddon(engine, VELTO_ADDON_WINDOW_CONTROL)->binding;
    int frames = 0;
    VeltoEngineSetNextFrameCallback(engine, [](void *n) { ++*static_cast<int *>(n); }, &frames);
    VeltoViewControllerForceRedraw(controller);
    velto::test::spin(50);
    // The redraw asked for above must not use up the callback: it stays pending and is not set
    // again later in the test.
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(binding->rootWidget(), nullptr);

    bool answered = false;
    binding->invokeMethod("test/root", "give", QVariant(), [&](const velto::ChannelReply &) { answered = true; });
    // The answer and the frame may come in either order, so the loop waits for both, at most 100
    // rounds.
    for (int i = 0; i < 100 && (frames == 0 || !answered); ++i)
        velto::test::spin(20);
    EXPECT_TRUE(answered);
    // Exactly one frame, though a redraw was forced before the root came and the root itself calls
    // for one.
    EXPECT_EQ(frames, 1);
    ASSERT_NE(binding->rootWidget(), nullptr);
    // The frame laid the root out at the view's size before anything showed it.
    EXPECT_EQ(binding->rootWidget()->size(), QSize(640, 480));
    VeltoViewControllerDestroy(controller);
}
