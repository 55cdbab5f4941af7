// The window options over the window-control and screen-information fakes.

#include "platform/window_setup.h"

#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"

#include <gtest/gtest.h>

namespace velto::test {
namespace {

using window_setup::DisplayInfo;

// Runs the window setup without starting the program. The fakes keep state that a test sets
// beforehand, such as a maximised window or the cursor's place, and record the calls that the
// setup makes.
class WindowSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        binding = std::make_unique<FakeBinding>();
        window = std::make_unique<FakeWindowControl>(*binding);
        screens = std::make_unique<FakeScreenInfo>(*binding);
        // Primary full HD with a task bar; a larger display to its right.
        screens->setDisplays({{QStringLiteral("1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0},
                              {QStringLiteral("2"), QRect(1920, 0, 2560, 1440), QRect(1920, 0, 2560, 1400), 1.5}});
    }

    // Runs the complete setup and waits for its end. It can be called repeatedly in one test; the
    // window fake is the same each time, so its state carries over unless the test sets it again.
    QPoint positionAfterSetup()
    {
        // showAndFocus is handed over as the step to run once the options are applied, which is
        // why show and focus close the list of calls.
        await(window_setup::applyWhenReady(&window_setup::showAndFocus));
        return window->state().position;
    }

    // Declared first and so destroyed last, after the two fakes that were constructed on it.
    std::unique_ptr<FakeBinding> binding;
    std::unique_ptr<FakeWindowControl> window;
    std::unique_ptr<FakeScreenInfo> screens;
};

TEST_F(WindowSetupTest, OptionsAreSentInOrderAndEndWithShowAndFocus)
{
    // Makes the answer to isMaximized true, so unmaximize has to follow it. The full-screen and
    // minimised questions are answered with no, and therefore no call to undo either state is in
    // the list.
    window->state().maximized = true;
    screens->setCursor(QPoint(500, 500));
    positionAfterSetup();

    const QStringList expected{
        QStringLiteral("waitUntilReadyToShow"), QStringLiteral("setTitleBarStyle"), QStringLiteral("isFullScreen"),
        QStringLiteral("isMaximized"),          QStringLiteral("unmaximize"),       QStringLiteral("isMinimized"),
        QStringLiteral("setSize"),              QStringLiteral("getSize"),          QStringLiteral("setPosition"),
        QStringLiteral("setMinimumSize"),       QStringLiteral("setBackgroundColor"), QStringLiteral("setSkipTaskbar"),
        QStringLiteral("setTitle"),             QStringLiteral("show"),             QStringLiteral("focus"),
    };
    // Compares the whole list, so an additional, missing or moved call fails. The size has to be
    // set before the position, because centring depends on the size.
    EXPECT_EQ(window->methods(), expected);

    const auto &st = window->state();
    EXPECT_EQ(st.size, QSize(1280, 820));
    EXPECT_EQ(st.minimumSize, QSize(1050, 700));
    EXPECT_EQ(st.title, QStringLiteral("Velto Desktop - Tata Kelola Administrasi & Persuratan"));
    EXPECT_EQ(st.titleBarStyle, QStringLiteral("normal"));
    EXPECT_TRUE(st.buttonsVisible);
    EXPECT_FALSE(st.maximized);
    EXPECT_FALSE(st.skipTaskbar);
    EXPECT_TRUE(st.visible);
    EXPECT_TRUE(st.focused);
    EXPECT_EQ(st.background.value(QStringLiteral("alpha")).toInt(), 0);
    // Each question is put to the screen information once, in this order.
    EXPECT_EQ(screens->calls(), (QStringList{QStringLiteral("getPrimaryDisplay"), QStringLiteral("getAllDisplays"),
                                             QStringLiteral("getCursorScreenPoint")}));
}

// The size is set only after the window has left these states. Since it was never maximised,
// unmaximize must not be sent.
TEST_F(WindowSetupTest, FullScreenAndMinimisedWindowsAreRestoredFirst)
{
    window->state().fullScreen = true;
    window->state().minimized = true;
    positionAfterSetup();
    const QStringList methods = window->methods();
    EXPECT_LT(methods.indexOf(QStringLiteral("setFullScreen")), methods.indexOf(QStringLiteral("setSize")));
    EXPECT_LT(methods.indexOf(QStringLiteral("restore")), methods.indexOf(QStringLiteral("setSize")));
    EXPECT_FALSE(methods.contains(QStringLiteral("unmaximize")));
    EXPECT_FALSE(window->state().fullScreen);
}

// The display whose area contains the cursor is used, and the primary one when none does. The
// displays meet at x = 1920, which already counts as the second.
TEST_F(WindowSetupTest, CentresOnTheDisplayUnderTheCursor)
{
    struct Case {
        const char *name;
        QPoint cursor;
        QPoint expected;
        double ratio;
    };
    const Case cases[] = {
        // Work area 1920x1040 at (0,0): (960-640, 520-410).
        {"primary", {500, 500}, {320, 110}, 1.0},
        // Work area 2560x1400 at (1920,0): (1920+1280-640, 700-410).
        {"second display", {2000, 900}, {2560, 290}, 1.5},
        // The left edge belongs to the second display.
        {"edge", {1920, 0}, {2560, 290}, 1.5},
        {"outside every display", {-300, -300}, {320, 110}, 1.0},
        {"below the primary", {100, 1200}, {320, 110}, 1.0},
    };
    for (const Case &c : cases) {
        // Starts every round from a position that no case expects, so the result of the round
        // before cannot pass. The height of 720 also differs from the 820 behind the expected
        // positions, so the setup must set the size itself.
        window->state().position = QPoint(10, 10);
        window->state().size = QSize(1280, 720);
        screens->setCursor(c.cursor);
        EXPECT_EQ(positionAfterSetup(), c.expected) << c.name;
        // No case expects 0, so it stands for a call that never came. The loop keeps the value of
        // the last setMinimumSize, which is the one from this round when earlier calls are still
        // recorded.
        double ratio = 0;
        for (const auto &call : window->calls()) {
            if (call.method == QLatin1String("setMinimumSize"))
                ratio = call.args.toMap().value(QStringLiteral("devicePixelRatio")).toDouble();
        }
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.name;
    }
}

TEST_F(WindowSetupTest, DisplayWithoutVisibleAreaUsesItsFullSizeFromOrigin)
{
    DisplayInfo bare;
    bare.size = QSizeF(1600, 900);
    // Without a visible area the full size counts from (0,0): (1600 - 1280) / 2 = 160 and (900 -
    // 820) / 2 = 40.
    EXPECT_EQ(window_setup::centredPosition(bare, QSizeF(1280, 820)), QPointF(160, 40));
    // The point lies inside 1600x900 from the origin, so the bare display is found. The fallback
    // is an empty DisplayInfo, whose size would not match.
    EXPECT_EQ(window_setup::displayUnderCursor({bare}, DisplayInfo{}, QPointF(800, 450)).size, bare.size);
}

// The window is reduced to the work area but not below 1050x700. For 1366x768 the width of 1280
// fits and the height drops from 820 to 738, so x = (1366 - 1280) / 2 = 43 and y = 30, the top of
// the work area. For 1024x600 the minimum wins, and centring would give (-13, -50), so the
// position is held at (0,0).
TEST_F(WindowSetupTest, ADisplaySmallerThanTheWindowGetsTheWholeWindowOnIt)
{
    struct Case {
        const char *name;
        QRect full;
        QRect visible;
        QSize size;
        QPoint position;
    };
    const Case cases[] = {
        // The minimum size itself: the window fills the working area.
        {"1050 x 700", QRect(0, 0, 1050, 700), QRect(0, 0, 1050, 700), {1050, 700}, {0, 0}},
        // Wide but short, with a task bar on top: only the height shrinks.
        {"1366 x 768", QRect(0, 0, 1366, 768), QRect(0, 30, 1366, 738), {1280, 738}, {43, 30}},
        // Smaller than the minimum: the minimum holds, the title bar stays on the display.
        {"1024 x 600", QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600), {1050, 700}, {0, 0}},
    };
    for (const Case &c : cases) {
        screens->setDisplays({{QStringLiteral("1"), c.full, c.visible, 1.0}});
        screens->setCursor(QPoint(10, 10));
        EXPECT_EQ(positionAfterSetup(), c.position) << c.name;
        EXPECT_EQ(window->state().size, c.size) << c.name;
    }
}

TEST_F(WindowSetupTest, MissingScreenInformationStillShowsTheWindow)
{
    // Takes away the answers about displays and cursor. The title, show and focus must still come;
    // the position is not checked, as it depends on those answers.
    screens.reset();
    positionAfterSetup();
    EXPECT_TRUE(window->state().visible);
    EXPECT_TRUE(window->state().focused);
    EXPECT_EQ(window->state().title, QStringLiteral("Velto Desktop - Tata Kelola Administrasi & Persuratan"));
}

} // namespace
} // namespace velto::test
