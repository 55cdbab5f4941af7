// The Windows host program under wine, against the recording stand-in engine and add-ons.
#include <gtest/gtest.h>

#include <iostream>

#include "wine_session.h"

namespace velto::test {
namespace {

// WS_OVERLAPPEDWINDOW: caption, system menu, sizing border, minimise and maximise boxes.
constexpr unsigned long kOverlappedWindowStyle = 0x00CF0000ul;
constexpr char kPersonalize[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Fields stay text, exactly as logged, so they can be compared with literals such as
// "10,10,1280,720" and a failure shows the logged form. Only the style becomes a number, because
// it is tested by bits.
struct WindowState
{
    bool found = false;
    // window is "x,y,width,height" on the screen, client is "width,height", and view is
    // "x,y,width,height" measured from the window's client area. A view that fills the window is
    // therefore "0,0," followed by client.
    std::string visible, iconic, zoomed, window, client, view, viewParentIsWindow, title;
    unsigned long style = 0;
};

WindowState parseState(const std::string &line)
{
    WindowState state;
    state.found = true;
    state.visible = field(line, "visible");
    state.iconic = field(line, "iconic");
    state.zoomed = field(line, "zoomed");
    state.window = field(line, "window");
    state.client = field(line, "client");
    state.view = field(line, "view");
    state.viewParentIsWindow = field(line, "view-parent-is-window");
    state.title = field(line, "title");
    // The base is 16 and the logged "0x" prefix is accepted. A style field without hex digits
    // makes std::stoul throw, so a broken line fails the test instead of passing as style 0.
    state.style = std::stoul(field(line, "style"), nullptr, 16);
    return state;
}

class HostUnderWine : public ::testing::Test
{
protected:
    // Each script passed here ends in close or destroy, because a host with a window stays in its
    // message loop until something ends it.
    WineRun runHost(const std::vector<std::string> &arguments, const std::map<std::string, std::string> &env)
    {
        last_ = session_.run(WineSession::binDir() + "/velto_desktop.exe", arguments, env);
        return last_;
    }

    WineRun runTool(const std::string &tool, const std::vector<std::string> &arguments,
                    const std::map<std::string, std::string> &env = {})
    {
        last_ = session_.run(WineSession::binDir() + "/" + tool, arguments, env);
        return last_;
    }

    std::vector<std::string> log() const { return session_.logLines(); }

    // Rebuilds the arguments from lines such as "arg 0 65696e73", which gives "eins". They are
    // logged in hex so that blanks and non-ASCII bytes survive the line format.
    std::vector<std::string> receivedArguments() const
    {
        const std::vector<std::string> lines = log();
        std::vector<std::string> arguments;
        for (const std::string &line : linesStartingWith(lines, "arg ")) {
            // The search starts at 4 to step over the blank after "arg". In "arg 12 7a" it finds
            // position 6, so index numbers of any length work. With no second blank the argument
            // counts as empty.
            const size_t space = line.find(' ', 4);
            arguments.push_back(fromHex(space == std::string::npos ? "" : line.substr(space + 1)));
        }
        // The separately logged count shows up a lost or surplus "arg" line. EXPECT is used with a
        // guard because ASSERT cannot return from a function that has a result, and -1 must not be
        // used as an index.
        const int argc = findLine(lines, "argc ");
        EXPECT_NE(argc, -1);
        if (argc != -1) {
            EXPECT_EQ(std::to_string(arguments.size()), lines[argc].substr(5));
        }
        return arguments;
    }

    // Log order is kept, so the first "state" action of a script is element 0, the second is
    // element 1.
    std::vector<WindowState> states() const
    {
        std::vector<WindowState> found;
        for (const std::string &line : linesStartingWith(log(), "state ")) {
            found.push_back(parseState(line));
        }
        return found;
    }

    void TearDown() override
    {
        // The log and output are printed only for a failed test. last_ is the latest run, so after
        // several runs in one test the output shown is that of the last one.
        if (HasFailure()) {
            std::cout << "--- stand-in log ---\n" << session_.logText() << "--- program output ---\n"
                      << last_.output << "---\n";
        }
    }

    WineSession session_;
    WineRun last_;
};

// --- command line ---

struct ArgumentCase
{
    // This becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char *name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this through the argument's namespace; without it a failure would print the
// struct's raw bytes.
void PrintTo(const ArgumentCase &c, std::ostream *out)
{
    *out << c.name;
}

class HostArguments : public HostUnderWine, public ::testing::WithParamInterface<ArgumentCase>
{
};

TEST_P(HostArguments, ReachTheLogicAsTheyWereGiven)
{
    // The script closes the window after the first frame; the arguments were already logged when
    // the view controller was created.
    const WineRun run = runHost(GetParam().arguments, {{"VELTO_STANDIN_SCRIPT", "close"}});
    // Checked first, and fatally, because the exit code and log of a run that was cut short would
    // only add misleading failures.
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(receivedArguments(), GetParam().arguments);
}

// Blanks would split one argument into several if quoting were lost, and a dropped empty argument
// would move "last" to the front. The escapes in the last row are UTF-8 bytes, for example e2 82
// ac for the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Table, HostArguments,
    ::testing::Values(ArgumentCase{"none", {}}, ArgumentCase{"two_words", {"eins", "zwei"}},
                      ArgumentCase{"blanks_inside_one_argument", {"Tata Kelola Surat", "--mode=dev"}},
                      ArgumentCase{"empty_argument_keeps_its_place", {"", "last"}},
                      ArgumentCase{"non_ascii", {"Surat \xe2\x84\x96 7", "caf\xc3\xa9 \xe2\x82\xac"}}),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

// Texts that are not valid UTF-16 cannot come from a shell; a Windows parent passes them.
TEST_F(HostUnderWine, InvalidUtf16ArgumentsArriveEmptyInTheirPlaces)
{
    const WineRun run = runTool("spawn_host.exe",
                                {WineSession::windowsPath(WineSession::binDir() + "/velto_desktop.exe"), "\\uD800",
                                 "ok", "a\\uDC00b", "\\uD83D\\uDE00"},
                                {{"VELTO_STANDIN_SCRIPT", "close"}});
    ASSERT_FALSE(run.timedOut);
    // spawn_host.exe hands on the host's own exit code. Its codes 120 and 121 would mean that it
    // had no program to start or could not start it.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(receivedArguments(), (std::vector<std::string>{"", "ok", "", "\xf0\x9f\x98\x80"}));
}

// --- start-up, show at first frame, shutdown ---

TEST_F(HostUnderWine, StartsTheEngineRegistersAddonsAndShowsAtTheFirstFrame)
{
    // The state action runs after the next-frame callback in the same frame, so it sees the window
    // as that callback left it.
    const WineRun run = runHost({}, {{"VELTO_STANDIN_SCRIPT", "state;close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = log();

    EXPECT_NE(findLine(lines, "assets data"), -1);
    EXPECT_NE(findLine(lines, "icu data\\icudtl.dat"), -1);
    EXPECT_NE(findLine(lines, "aot data\\app.so"), -1);

    // Both kinds of line are gathered in one pass to keep their interleaving. Two separate lists
    // would not show that each add-on is registered right after its registrar is fetched.
    const std::vector<std::string> registrations = [&] {
        std::vector<std::string> found;
        for (const std::string &line : lines) {
            if (line.rfind("registrar ", 0) == 0 || line.rfind("addon ", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }();
    EXPECT_EQ(registrations, (std::vector<std::string>{
                                 "registrar velto_connectivity",
                                 "addon velto_connectivity registrar=velto_connectivity",
                                 "registrar velto_printing",
                                 "addon velto_printing registrar=velto_printing",
                                 "registrar velto_screen_info",
                                 "addon velto_screen_info registrar=velto_screen_info",
                                 "registrar velto_window_control",
                                 "addon velto_window_control registrar=velto_window_control",
                             }));

    // Hidden until the engine's first frame, then shown in its normal state.
    const int callbackSet = findLine(lines, "next-frame-callback-set");
    // The callback has to be set before the redraw is asked for, because the redraw is what brings
    // about the frame that runs it.
    const int redraw = findLine(lines, "redraw");
    const int frame = findLine(lines, "frame ");
    const int callbackRun = findLine(lines, "next-frame-callback-run");
    const int shown = findLine(lines, "show-window");
    // This index is used on lines below, so it must exist. The callback and show lines need no
    // such check: if either were absent, its -1 would fail the order comparisons.
    ASSERT_NE(frame, -1);
    EXPECT_LT(callbackSet, redraw);
    EXPECT_EQ(field(lines[frame], "window-visible"), "0");
    EXPECT_GT(shown, callbackRun);
    EXPECT_GT(callbackRun, frame);

    const std::vector<WindowState> state = states();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].visible, "1");
    EXPECT_EQ(state[0].iconic, "0");
    EXPECT_EQ(state[0].zoomed, "0");
    EXPECT_EQ(state[0].title, "velto_desktop");
    // Masking both tests that every bit of the style is present and ignores others: 0x14CF0000
    // passes, since the visible and clipping bits fall outside the mask.
    EXPECT_EQ(state[0].style & kOverlappedWindowStyle, kOverlappedWindowStyle);

    // The view is made at the client size, then fills the client area and has the focus.
    const int create = findLine(lines, "create ");
    ASSERT_NE(create, -1);
    // client is already "width,height", so joining the two logged numbers with a comma makes them
    // comparable. The sizes are not written out because the frame's thickness depends on the
    // desktop.
    EXPECT_EQ(field(lines[create], "width") + "," + field(lines[create], "height"), state[0].client);
    EXPECT_EQ(state[0].view, "0,0," + state[0].client);
    EXPECT_EQ(state[0].viewParentIsWindow, "1");
    // Other tests' windows on the shared wine desktop may take the focus later; the view got it.
    EXPECT_NE(findLine(lines, "view-focus"), -1);
}

TEST_F(HostUnderWine, ClosingShutsTheEngineDownBeforeTheLoopEndsAndExitsWithZero)
{
    const WineRun run = runHost({}, {{"VELTO_STANDIN_SCRIPT", "close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = log();
    const int destroy = findLine(lines, "window-destroy");
    const int shutdown = findLine(lines, "shutdown ");
    const int ncdestroy = findLine(lines, "window-ncdestroy");
    // The position has to be valid before its fields are read, and the comparisons then place the
    // shutdown between the two destroy messages.
    ASSERT_NE(shutdown, -1);
    EXPECT_LT(destroy, shutdown);
    EXPECT_LT(shutdown, ncdestroy);
    // Still inside the destroy message, and the quit that ends the loop is not posted yet.
    EXPECT_EQ(field(lines[shutdown], "quit-pending"), "0");
    EXPECT_EQ(field(lines[shutdown], "window-alive"), "1");
    // A second line would mean that a controller was destroyed twice or that a second one had been
    // made.
    EXPECT_EQ(linesStartingWith(lines, "shutdown ").size(), 1u);
}

struct FailureCase
{
    const char *name;
    const char *flag;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class HostWithoutView : public HostUnderWine, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(HostWithoutView, ExitsWithOneAndNeverShowsTheWindow)
{
    // The close in this script does not run: without a redraw there is no frame and hence no
    // script. The host has to leave by itself.
    const WineRun run = runHost({}, {{GetParam().flag, "1"}, {"VELTO_STANDIN_SCRIPT", "close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = log();
    // Proves that the host got as far as asking for a controller; otherwise the absent lines below
    // would prove nothing.
    EXPECT_NE(findLine(lines, "create "), -1);
    EXPECT_EQ(findLine(lines, "show-window"), -1);
    EXPECT_EQ(findLine(lines, "registrar "), -1);
    EXPECT_EQ(findLine(lines, "redraw"), -1);
    // The window object is released on the way out: controller first, then the native window.
    const int shutdown = findLine(lines, "shutdown ");
    const int destroy = findLine(lines, "window-destroy");
    ASSERT_NE(shutdown, -1);
    // This is the reverse of a normal close, where the destroy message comes first and the engine
    // is shut down inside it.
    EXPECT_GT(destroy, shutdown);
}

INSTANTIATE_TEST_SUITE_P(Table, HostWithoutView,
                         ::testing::Values(FailureCase{"no_view", "VELTO_STANDIN_NO_VIEW"},
                                           FailureCase{"no_engine", "VELTO_STANDIN_NO_ENGINE"}),
                         [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// --- DPI ---

struct DpiCase
{
    const char *dpi;
    const char *window; // x,y,width,height
};

void PrintTo(const DpiCase &c, std::ostream *out)
{
    *out << c.dpi << " dpi";
}

class HostDpi : public HostUnderWine, public ::testing::WithParamInterface<DpiCase>
{
};

TEST_P(HostDpi, ScalesTheRequestedOriginAndSize)
{
    const WineRun run = runHost({}, {{"VELTO_STANDIN_DPI", GetParam().dpi}, {"VELTO_STANDIN_SCRIPT", "state;close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const int query = findLine(log(), "dpi-query ");
    ASSERT_NE(query, -1);
    // 1 means the host asked with a real monitor handle, not null.
    EXPECT_EQ(field(log()[query], "monitor"), "1");
    const std::vector<WindowState> state = states();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].window, GetParam().window);
}

// The requested 10,10 and 1280x720 are scaled by dpi/96. At 144 the factor is 1.5, giving 15,15
// and 1920x1080. At 120 it is 1.25: 1280 becomes 1600, 720 becomes 900, and the origin's 12.5 ends
// as 12.
INSTANTIATE_TEST_SUITE_P(Table, HostDpi,
                         ::testing::Values(DpiCase{"96", "10,10,1280,720"}, DpiCase{"144", "15,15,1920,1080"},
                                           DpiCase{"120", "12,12,1600,900"}),
                         [](const ::testing::TestParamInfo<DpiCase> &info) { return std::string("dpi_") + info.param.dpi; });

// --- window base behaviour ---

TEST_F(HostUnderWine, ContentFollowsResizeAndTheWindowTakesTheSuggestedDpiRectangle)
{
    const WineRun run =
        runHost({}, {{"VELTO_STANDIN_SCRIPT", "resize:1000:700;state;dpichanged:144:40:50:1500:900;state;close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<WindowState> state = states();
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0].window, "10,10,1000,700");
    // The view is compared with the logged client area, since 1000x700 is the outer size and
    // includes the frame.
    EXPECT_EQ(state[0].view, "0,0," + state[0].client);
    // The suggested rectangle is taken as it stands; its 1500x900 is not scaled again by 144/96.
    EXPECT_EQ(state[1].window, "40,50,1500,900");
    EXPECT_EQ(state[1].view, "0,0," + state[1].client);
}

TEST_F(HostUnderWine, FontChangeReloadsTheEnginesFonts)
{
    const WineRun run = runHost({}, {{"VELTO_STANDIN_SCRIPT", "send:0x1d;close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = log();
    const int offer = findLine(lines, "offer 0x001d");
    const int reload = findLine(lines, "reload-fonts");
    ASSERT_NE(reload, -1);
    EXPECT_LT(offer, reload);
    EXPECT_EQ(linesStartingWith(lines, "reload-fonts").size(), 1u);
}

// --- messages the engine handles ---

TEST_F(HostUnderWine, HandledCloseIsAnsweredByTheEngineAndKeepsTheWindow)
{
    // Left to the base handler, WM_CLOSE would destroy the window.
    const WineRun run = runHost({}, {{"VELTO_STANDIN_HANDLE", "0x10=5"}, {"VELTO_STANDIN_SCRIPT", "send:0x10;destroy"}});
    ASSERT_FALSE(run.timedOut);
    // The script ends with destroy because a posted WM_CLOSE would be answered by the engine as
    // well and leave the loop running.
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = log();
    const int sent = findLine(lines, "sent 0x0010");
    ASSERT_NE(sent, -1);
    // 5 is what the environment told the engine to answer; getting it back from the sent message
    // shows that the host returned it unchanged.
    EXPECT_EQ(field(lines[sent], "result"), "5");
    EXPECT_EQ(field(lines[sent], "window-alive"), "1");
    EXPECT_NE(findLine(lines, "handled 0x0010 result=5"), -1);
    EXPECT_GT(findLine(lines, "window-destroy"), sent);
}

TEST_F(HostUnderWine, HandledSizeNeverReachesTheBaseHandler)
{
    // 0x5 is WM_SIZE. The first state is the reference for the view, taken before the resize.
    const WineRun run =
        runHost({}, {{"VELTO_STANDIN_HANDLE", "0x5=0"}, {"VELTO_STANDIN_SCRIPT", "state;resize:1000:700;state;close"}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<WindowState> state = states();
    ASSERT_EQ(state.size(), 2u);
    // The window itself still changes, since Windows has already resized it when WM_SIZE arrives.
    // Only the content's adjustment depends on that message.
    EXPECT_EQ(state[1].window, "10,10,1000,700");
    EXPECT_EQ(state[1].view, state[0].view) << "the base handler resized the content";
}

// --- title-bar theme ---

// One test on purpose: the cases share the prefix's registry value.
TEST_F(HostUnderWine, TitleBarFollowsTheAppsUseLightThemeSetting)
{
    struct ThemeCase
    {
        const char *name;
        std::vector<std::string> regAdd; // empty: the value is absent
        const char *script;
        std::vector<std::string> darkValues; // immersive dark mode values set, in order
    };
    // A setting of 0 asks for dark, so the attribute becomes 1, and a setting of 1 gives 0.
    // Without a usable number no attribute is set at all. The last row starts light, rewrites the
    // setting and sends 0x320, WM_DWMCOLORIZATIONCOLORCHANGED, after which the host has to read it
    // again: 0, then 1.
    const std::vector<ThemeCase> cases = {
        {"absent", {}, "close", {}},
        {"dark", {"/t", "REG_DWORD", "/d", "0"}, "close", {"1"}},
        {"light", {"/t", "REG_DWORD", "/d", "1"}, "close", {"0"}},
        {"not_a_number", {"/t", "REG_SZ", "/d", "0"}, "close", {}},
        {"switched_to_dark_while_running", {"/t", "REG_DWORD", "/d", "1"}, "theme:0;send:0x320;close", {"0", "1"}},
    };
    for (const ThemeCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.regAdd.empty()) {
            // The result is not checked because the value may already be absent, which is the
            // state wanted here.
            session_.reg({"delete", kPersonalize, "/v", "AppsUseLightTheme", "/f"});
        } else {
            std::vector<std::string> add = {"add", kPersonalize, "/v", "AppsUseLightTheme", "/f"};
            add.insert(add.end(), c.regAdd.begin(), c.regAdd.end());
            ASSERT_TRUE(session_.reg(add));
        }
        // All cases share one session, so lines of the previous case would otherwise be counted
        // again.
        session_.clearLog();
        const WineRun run = runHost({}, {{"VELTO_STANDIN_SCRIPT", c.script}});
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<std::string> lines = log();
        // Without the redirected import no attribute line could appear, and the cases that expect
        // none would pass for the wrong reason.
        ASSERT_NE(findLine(lines, "dwm-recorder installed"), -1);
        std::vector<std::string> values;
        for (const std::string &line : linesStartingWith(lines, "dwm-attribute ")) {
            // 20 is DWMWA_USE_IMMERSIVE_DARK_MODE, 4 is the size of a BOOL, and host=1 means the
            // call was aimed at the host's own window.
            EXPECT_EQ(field(line, "attr"), "20");
            EXPECT_EQ(field(line, "size"), "4");
            EXPECT_EQ(field(line, "host"), "1");
            values.push_back(field(line, "value"));
        }
        EXPECT_EQ(values, c.darkValues);
    }
    // Removes the value so that later tests do not start with the last case's setting.
    session_.reg({"delete", kPersonalize, "/v", "AppsUseLightTheme", "/f"});
}

// --- the host's own pieces, checked inside Windows ---

TEST_F(HostUnderWine, HostPiecesPassTheirChecks)
{
    // The program's path is passed along because the resource checks open velto_desktop.exe as a
    // file.
    const WineRun run =
        runTool("host_unit_test.exe", {WineSession::windowsPath(WineSession::binDir() + "/velto_desktop.exe")});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

} // namespace
} // namespace velto::test
