// The four add-ons on the offscreen platform, driven through a binding.
#include <gtest/gtest.h>

#include "connectivity_addon.h"
#include "services/direct_print_service.h"
#include "printing_addon.h"
#include "screen_info_addon.h"
#include "support/await.h"
#include "support/fake_binding.h"
#include "velto_addons.h"
#include "velto_channels.h"
#include "window_control_addon.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QCursor>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

using namespace velto;
namespace ch = velto::channels;
using velto::test::FakeBinding;

namespace {

// Turns the callback API into a blocking one by spinning the event loop for up to 500 rounds until
// the lambda has stored a reply. Without a reply it records a test failure and returns a "timeout"
// failure, so the caller's later checks fail on ok or error.code instead of hanging.
ChannelReply call(Binding &binding, const char *channel, const QString &method, const QVariant &args = {})
{
    std::optional<ChannelReply> reply;
    binding.invokeMethod(QString::fromLatin1(channel), method, args, [&](const ChannelReply &r) { reply = r; });
    for (int i = 0; i < 500 && !reply; ++i)
        velto::test::spin(10);
    EXPECT_TRUE(reply.has_value()) << method.toStdString();
    return reply.value_or(ChannelReply::failure("timeout", "no reply"));
}

// Counts the hides of the object it is installed on. The filter returns false, so the event still
// reaches the widget and the window behaves as it would unobserved.
struct HideCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++count;
        return false;
    }
};

// Builds a PDF in memory with one line of text per page. ExactMatch and zero margins keep the page
// at exactly the size asked for, so tests can compare the printed size with the requested one.
QByteArray pdfOfPages(int pages, QSizeF pointSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(pointSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts out with its first page open, so a new one is begun only from the
        // second round on: two pages need a single newPage call.
        if (i)
            writer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Halaman %1").arg(i + 1));
    }
    // Ending the painter finishes the PDF and flushes it into bytes. Returning before that would
    // hand out a truncated document.
    painter.end();
    return bytes;
}

} // namespace

// The rows show which input wins. A missing backend gives unknown even when Online over WiFi, and
// Disconnected gives none whatever the medium. Site and Local count as connected just as Online
// does, so for them the medium decides, and a connected but unknown medium is reported as other.
TEST(ConnectivityAddon, KindsFollowReachabilityAndMedium)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    struct Case {
        bool backend;
        R reachability;
        M medium;
        const char *kind;
    } cases[] = {
        {false, R::Online, M::WiFi, ch::kKindUnknown}, {true, R::Unknown, M::WiFi, ch::kKindUnknown},
        {true, R::Disconnected, M::WiFi, ch::kKindNone}, {true, R::Online, M::WiFi, ch::kKindWifi},
        {true, R::Site, M::Ethernet, ch::kKindEthernet}, {true, R::Online, M::Cellular, ch::kKindMobile},
        {true, R::Local, M::Bluetooth, ch::kKindBluetooth}, {true, R::Online, M::Unknown, ch::kKindOther},
    };
    for (const auto &c : cases)
        EXPECT_EQ(addons::connectivityKinds(c.backend, c.reachability, c.medium),
                  QStringList{QString::fromLatin1(c.kind)})
            << c.kind;
}

TEST(ConnectivityAddon, ReportsUnknownWithoutBackend)
{
    FakeBinding binding(false);
    addons::ConnectivityAddon addon(&binding);
    // Checks asked while the backend is starting are each answered once it
    // has started (or failed to), with the same kinds.
    std::optional<ChannelReply> early;
    // This request is sent without waiting, so it is still outstanding when the next one is made.
    // Its answer must have arrived by the time the second one returns.
    binding.invokeMethod(ch::kConnectivity, ch::kConnectivityCheck, {}, [&](const ChannelReply &reply) { early = reply; });
    const ChannelReply r = call(binding, ch::kConnectivity, ch::kConnectivityCheck);
    ASSERT_TRUE(addon.isReady());
    ASSERT_TRUE(early.has_value());
    // Checked before the possible skip, so the rule that both callers get the same answer is
    // tested on every machine. Only the checks after the skip need a machine without a backend.
    EXPECT_EQ(early->value, r.value);
    if (addon.hasBackend())
        GTEST_SKIP() << "this machine has a network information backend";
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.toStringList(), QStringList{ch::kKindUnknown});
    EXPECT_EQ(call(binding, ch::kConnectivity, "bogus").error.code, kErrorNotImplemented);
}

TEST(ScreenInfoAddon, ReportsTheDisplaysAndTheCursor)
{
    FakeBinding binding(false);
    addons::ScreenInfoAddon addon(&binding);
    QScreen *primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);

    const QVariantMap p = call(binding, ch::kScreenInfo, ch::kGetPrimaryDisplay).value.toMap();
    EXPECT_EQ(p.value("id").toString(), primary->name());
    EXPECT_EQ(p.value("size").toMap().value("width").toDouble(), primary->geometry().width());
    EXPECT_EQ(p.value("visibleSize").toMap().value("height").toDouble(), primary->availableGeometry().height());
    EXPECT_EQ(p.value("visiblePosition").toMap().value("x").toDouble(), primary->availableGeometry().x());

    const QVariantList all = call(binding, ch::kScreenInfo, ch::kGetAllDisplays).value.toList();
    ASSERT_EQ(all.size(), QGuiApplication::screens().size());
    // The primary display must come first in the list and be described by the same map as the
    // single-display call returns.
    EXPECT_EQ(all.first().toMap(), p);

    // The reply is compared with the position read back from Qt, not with 33 and 44, so the test
    // also holds where the platform refuses or adjusts the move.
    QCursor::setPos(primary, 33, 44);
    const QVariantMap cursor = call(binding, ch::kScreenInfo, ch::kGetCursorScreenPoint).value.toMap();
    EXPECT_EQ(cursor.value("x").toDouble(), QCursor::pos().x());
    EXPECT_EQ(cursor.value("y").toDouble(), QCursor::pos().y());
}

TEST(WindowControlAddon, ActsOnTheTopLevelWindow)
{
    QWidget window;
    window.setWindowTitle("velto_desktop");
    window.resize(640, 480);
    FakeBinding binding(false);
    // The window is declared before the add-on and so outlives it, which matters because the
    // callback returns its address.
    addons::WindowControlAddon addon(&binding, [&] { return &window; });
    auto wc = [&](const QString &method, const QVariant &args = {}) {
        return call(binding, ch::kWindowControl, method, args);
    };

    EXPECT_TRUE(wc("ensureInitialized").ok);
    EXPECT_TRUE(wc("waitUntilReadyToShow").ok);
    EXPECT_TRUE(wc("setSize", QVariantMap{{"width", 1280.0}, {"height", 820.0}}).ok);
    EXPECT_EQ(window.size(), QSize(1280, 820));
    EXPECT_EQ(wc("getSize").value.toMap().value("width").toDouble(), 1280.0);
    EXPECT_TRUE(wc("setMinimumSize", QVariantMap{{"width", 1050.0}, {"height", 700.0}, {"devicePixelRatio", 1.0}}).ok);
    window.resize(400, 300); // the user cannot shrink it below the minimum
    EXPECT_EQ(window.size(), QSize(1050, 700));
    EXPECT_TRUE(wc("setPosition", QVariantMap{{"x", 120.0}, {"y", 80.0}}).ok);
    EXPECT_EQ(wc("getPosition").value.toMap(), (QVariantMap{{"x", 120.0}, {"y", 80.0}}));
    EXPECT_TRUE(wc("setTitle", QVariantMap{{"title", "Velto Desktop"}}).ok);
    EXPECT_EQ(wc("getTitle").value.toString(), "Velto Desktop");

    // Leaving the taskbar is done by turning the window into a Tool window, and coming back
    // restores the plain Window type. Either way it has to remain a top-level window.
    EXPECT_TRUE(wc("setSkipTaskbar", QVariantMap{{"skip", true}}).ok);
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(wc("setSkipTaskbar", QVariantMap{{"skip", false}}).ok);
    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_TRUE(window.isWindow());

    // The hidden style is expressed as the frameless hint, and going back to normal has to clear
    // that hint again, not merely add others.
    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "hidden"}}).ok);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "normal"}, {"windowButtonVisibility", true}}).ok);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    // An alpha of 0 must reach the palette and also switch off the automatic background fill.
    EXPECT_TRUE(wc("setBackgroundColor", QVariantMap{{"alpha", 0}, {"red", 0}, {"green", 0}, {"blue", 0}}).ok);
    EXPECT_EQ(window.palette().color(QPalette::Window).alpha(), 0);
    EXPECT_FALSE(window.autoFillBackground());

    EXPECT_TRUE(wc("show").ok);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(wc("focus").ok);
    // The look it already has keeps the shown window as it is: new flags
    // would hide it, re-create it and paint everything in it again.
    HideCounter hides;
    // Installed only after the window is shown, so the count covers just the style call that
    // follows.
    window.installEventFilter(&hides);
    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "normal"}, {"windowButtonVisibility", true}}).ok);
    EXPECT_EQ(hides.count, 0);
    EXPECT_TRUE(window.isVisible());
    // Here the look really changes, so the flags must be replaced. The test does not count hides
    // this time; it only asks that the window is visible again afterwards.
    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "normal"}, {"windowButtonVisibility", false}}).ok);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "normal"}, {"windowButtonVisibility", true}}).ok);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::CustomizeWindowHint));

    // Full-screen, maximised and minimised are asked and left.
    struct StateCase {
        const char *enter;
        const char *ask;
        const char *leave;
        Qt::WindowState state;
    } states[] = {
        {"maximize", "isMaximized", "unmaximize", Qt::WindowMaximized},
        {"minimize", "isMinimized", "restore", Qt::WindowMinimized},
    };
    // Each state is entered, queried and left before the next, so minimising starts from a window
    // that is no longer maximised. The last query proves that the leaving method cleared the state
    // and did not just reply ok.
    for (const auto &s : states) {
        EXPECT_TRUE(wc(s.enter).ok);
        EXPECT_TRUE(window.windowState().testFlag(s.state)) << s.enter;
        EXPECT_TRUE(wc(s.ask).value.toBool()) << s.ask;
        EXPECT_TRUE(wc(s.leave).ok);
        EXPECT_FALSE(wc(s.ask).value.toBool()) << s.leave;
    }
    // Full screen has one method with a flag for both directions, so it does not fit the table of
    // enter and leave names above.
    EXPECT_TRUE(wc("setFullScreen", QVariantMap{{"isFullScreen", true}}).ok);
    EXPECT_TRUE(wc("isFullScreen").value.toBool());
    EXPECT_TRUE(wc("setFullScreen", QVariantMap{{"isFullScreen", false}}).ok);
    EXPECT_FALSE(wc("isFullScreen").value.toBool());

    // Bad input is refused and changes nothing.
    const QSize before = window.size();
    // The three inputs are no arguments at all, a width given as text, and a negative width. The
    // last two carry a valid height of 820, so the size check below also proves that a half-valid
    // request is not applied in part.
    for (const QVariant &bad : {QVariant(), QVariant(QVariantMap{{"width", "1280"}, {"height", 820.0}}),
                                QVariant(QVariantMap{{"width", -5.0}, {"height", 820.0}})})
        EXPECT_EQ(wc("setSize", bad).error.code, kErrorBadArguments);
    EXPECT_EQ(window.size(), before);
    EXPECT_EQ(wc("setTitleBarStyle", QVariantMap{{"style", "fancy"}}).error.code, kErrorBadArguments);
    // An unknown method has its own error code, which lets a caller tell it apart from a known
    // method with bad arguments.
    EXPECT_EQ(wc("fly").error.code, kErrorNotImplemented);
}

TEST(WindowControlAddon, CentresInTheWorkAreaUnderTheCursor)
{
    QWidget window;
    window.resize(300, 200);
    FakeBinding binding(false);
    addons::WindowControlAddon addon(&binding, [&] { return &window; });
    QScreen *screen = QGuiApplication::primaryScreen();
    // The screen is picked by the cursor's position, so the cursor is first put in the middle of
    // the primary one.
    QCursor::setPos(screen, screen->geometry().center());
    ASSERT_TRUE(call(binding, ch::kWindowControl, "center").ok);
    const QRect area = screen->availableGeometry();
    // Integer division by 10 compares the centres in steps of ten pixels: 401 and 407 both become
    // 40. That leaves room for the rounding of odd sizes and for the window frame.
    EXPECT_EQ(window.frameGeometry().center().x() / 10, area.center().x() / 10);
    EXPECT_EQ(window.frameGeometry().center().y() / 10, area.center().y() / 10);
}

TEST(AddonRegistration, RegistersOnTheChannelsAndLeavesAtShutdown)
{
    QWidget window;
    // Held by pointer so that the test can destroy the binding at a moment of its choosing, while
    // the window is still alive.
    auto binding = std::make_unique<FakeBinding>(false);
    VeltoRegistrar registrar;
    registrar.binding = binding.get();
    registrar.topLevelWindow = [&] { return &window; };
    VeltoConnectivityAddonRegister(&registrar);
    VeltoPrintingAddonRegister(&registrar);
    VeltoScreenInfoAddonRegister(&registrar);
    VeltoWindowControlAddonRegister(&registrar);
    for (const char *channel : {ch::kConnectivity, ch::kPrinting, ch::kScreenInfo, ch::kWindowControl})
        EXPECT_TRUE(binding->hasMethodHandler(QString::fromLatin1(channel))) << channel;
    EXPECT_TRUE(call(*binding, ch::kWindowControl, "setTitle", QVariantMap{{"title", "x"}}).ok);
    EXPECT_EQ(window.windowTitle(), "x");
    // Printing loads its library at the first call; that call and the next
    // are answered by the add-on itself.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(call(*binding, ch::kPrinting, ch::kPrintLayoutPdf, QVariantMap{{"name", "x"}}).error.code,
                  kErrorBadArguments);
    binding.reset(); // runs the shutdown callbacks: the add-ons are deleted
    VeltoConnectivityAddonRegister(nullptr); // a missing registrar is ignored
}

// Runs print jobs without a real dialog or printer. The dialog runner stands in for the user and
// sends the output to a PDF in a temporary folder, and the layout handler stands in for the side
// that produces the document. Tests set accept, layoutFails, pages or chosenPaper before sending a
// job, then look at what was recorded and at the file.
class PrintingAddonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addon = std::make_unique<addons::PrintingAddon>(&binding, [] { return nullptr; });
        // The document name and paper are recorded before anything on the printer is changed, so
        // they show what the add-on proposed rather than what the simulated user chose.
        addon->setDialogRunner([this](QPrinter *printer, QWidget *, std::function<void(bool)> done) {
            dialogShown = true;
            dialogDocName = printer->docName();
            dialogPaper = printer->pageLayout().fullRect(QPageLayout::Point).size();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir.filePath("out.pdf"));
            printer->setResolution(96); // keeps the rasterised pages small
            if (!chosenPaper.isEmpty())
                printer->setPageSize(QPageSize(chosenPaper, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
            // The answer comes from the event loop, after the runner has returned, as with a
            // dialog a user has to close. This keeps the job open for a while, which the test of a
            // second job depends on. The accept flag is read only when the timer fires.
            QTimer::singleShot(0, [done, this] { done(accept); });
        });
        // Each request is recorded before the outcome is decided, so failed layouts are counted
        // too. A successful one returns pages of exactly the requested size, so the printed paper
        // follows the request.
        binding.setMethodHandler(ch::kPrintingLayout, [this](const QString &, const QVariant &args, ReplyCallback r) {
            const QVariantMap m = args.toMap();
            layoutRequests.append(m);
            if (layoutFails)
                return r(ChannelReply::failure("broken", "layout broke"));
            r(ChannelReply::success(pdfOfPages(pages, QSizeF(m.value("width").toDouble(), m.value("height").toDouble()))));
        });
    }

    // A complete request for upright A4, 595.28 by 841.89 points. The argument decides whether the
    // layout follows the paper chosen in the dialog or keeps this size.
    QVariantMap job(bool dynamic) const
    {
        return {{"jobId", 7}, {"name", "Surat_Keterangan.pdf"}, {"width", 595.28}, {"height", 841.89},
                {"dynamicLayout", dynamic}};
    }

    QTemporaryDir dir;
    FakeBinding binding{false};
    // Declared after the binding it points to, so it is destroyed first. The temporary folder
    // comes before both and outlives them.
    std::unique_ptr<addons::PrintingAddon> addon;
    bool accept = true;
    bool layoutFails = false;
    int pages = 2;
    // Left empty, it means the user keeps the proposed paper.
    QSizeF chosenPaper;
    bool dialogShown = false;
    QString dialogDocName;
    QSizeF dialogPaper;
    QList<QVariantMap> layoutRequests;
};

TEST_F(PrintingAddonTest, PrintsEveryPageOfTheLaidOutPdf)
{
    const ChannelReply r = call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(false));
    ASSERT_TRUE(r.ok) << r.error.message.toStdString();
    EXPECT_EQ(r.value.toMap().value("status").toString(), ch::kPrintStatusPrinted);
    EXPECT_EQ(dialogDocName, "Surat_Keterangan.pdf");
    // The printer's paper is read in whole points, so 595.28 can only be matched approximately.
    EXPECT_NEAR(dialogPaper.width(), 595, 1.5); // proposed A4
    ASSERT_EQ(layoutRequests.size(), 1);
    // The job id has to be passed on unchanged, since it is how the layout side knows which
    // document is meant.
    EXPECT_EQ(layoutRequests.first().value("jobId").toInt(), 7);
    QPdfDocument printed;
    ASSERT_EQ(printed.load(dir.filePath("out.pdf")), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), 2);
}

// The same A5 choice is printed twice, once with dynamic layout and once without. Only in the
// first case may the choice reach the layout request.
TEST_F(PrintingAddonTest, DynamicLayoutAsksForTheChosenPaper)
{
    chosenPaper = QPageSize(QPageSize::A5).size(QPageSize::Point);
    ASSERT_TRUE(call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(true)).ok);
    ASSERT_EQ(layoutRequests.size(), 1);
    EXPECT_NEAR(layoutRequests.first().value("width").toDouble(), chosenPaper.width(), 1.0);
    EXPECT_NEAR(layoutRequests.first().value("height").toDouble(), chosenPaper.height(), 1.0);

    // Without dynamic layout the proposal is laid out whatever paper was chosen.
    layoutRequests.clear();
    ASSERT_TRUE(call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(false)).ok);
    ASSERT_EQ(layoutRequests.size(), 1);
    // A5 is still chosen here, about 420 points wide, so a request that followed it would miss by
    // far. The tight tolerance also shows that the job's own figure is passed on rather than the
    // printer's rounded one.
    EXPECT_NEAR(layoutRequests.first().value("width").toDouble(), 595.28, 0.01);
}

TEST_F(PrintingAddonTest, CancelledDialogIsReportedAndLaysNothingOut)
{
    // Cancelling is a normal outcome: the reply is ok and only its status differs. With dynamic
    // layout the document is asked for after the dialog, so a cancelled job must make no layout
    // request and leave no file.
    accept = false;
    const ChannelReply r = call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(true));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.toMap().value("status").toString(), ch::kPrintStatusCancelled);
    EXPECT_TRUE(layoutRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
}

TEST_F(PrintingAddonTest, FailuresAreReportedNotPrinted)
{
    // Three failures with three codes: the layout side reports an error, the layout succeeds but
    // its bytes are not a readable PDF, and the request lacks its required fields. They must not
    // be merged, because callers tell them apart by code.
    layoutFails = true;
    EXPECT_EQ(call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(false)).error.code, ch::kErrorLayoutFailed);
    layoutFails = false;
    binding.setMethodHandler(ch::kPrintingLayout, [](const QString &, const QVariant &, ReplyCallback r) {
        r(ChannelReply::success(QByteArray("%PDF-garbage")));
    });
    EXPECT_EQ(call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(false)).error.code, ch::kErrorPrintFailed);
    EXPECT_EQ(call(binding, ch::kPrinting, ch::kPrintLayoutPdf, QVariantMap{{"name", "x"}}).error.code,
              kErrorBadArguments);
}

TEST_F(PrintingAddonTest, SecondJobWhileTheDialogIsOpenIsRefused)
{
    std::optional<ChannelReply> first, second;
    // Both jobs are sent back to back without spinning the loop in between, so the second arrives
    // before the first one's dialog has been answered. It must be refused without disturbing the
    // first, which still prints.
    binding.invokeMethod(ch::kPrinting, ch::kPrintLayoutPdf, job(false), [&](const ChannelReply &r) { first = r; });
    binding.invokeMethod(ch::kPrinting, ch::kPrintLayoutPdf, job(false), [&](const ChannelReply &r) { second = r; });
    for (int i = 0; i < 500 && !(first && second); ++i)
        velto::test::spin(10);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ok);
    EXPECT_EQ(second->error.code, ch::kErrorBusy);
}

// Pages are never enlarged: 467.72 by 595.28 stays at 1.0 on A4. A page lying the other way is
// turned, so the 651.97 wide envelope, too wide for A4's 595.28, fits along its 841.89 side at
// full size. Only A4 on A5 shrinks, and the tighter side decides: 419.53 / 595.28 is 0.705,
// against 0.707 for the height.
TEST(PagePlacement, KeepsTheSizeAndShrinksOnlyWhatCannotFit)
{
    const QSizeF a4(595.28, 841.89);
    struct Case {
        const char *what;
        QSizeF page, paper;
        double scale;
        bool rotated;
    } cases[] = {
        {"same paper", {651.97, 311.81}, {652, 312}, 1.0, false},
        {"rounded paper a little smaller", {651.97, 311.81}, {651.6, 311.6}, 1.0, false},
        {"larger paper", {467.72, 595.28}, a4, 1.0, false},
        {"landscape page on the same paper upright", {841.89, 595.28}, a4, 1.0, true},
        {"envelope on upright A4", {651.97, 311.81}, a4, 1.0, true},
        {"A4 on A5", a4, {419.53, 595.28}, 419.53 / 595.28, false},
    };
    for (const Case &c : cases) {
        const addons::PagePlacement p = addons::placePage(c.page, c.paper);
        EXPECT_NEAR(p.scale, c.scale, 1e-3) << c.what;
        EXPECT_EQ(p.rotated, c.rotated) << c.what;
    }
}

namespace {

// A word's box on a page, in points from the top-left, as pdftotext -bbox
// reports it.
std::optional<QRectF> wordBox(const QString &pdfPath, const QString &word)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // A tool that is not installed or does not finish in 20 seconds gives the same empty result as
    // a word that is not found, so callers have to check before using the box.
    if (!tool.waitForFinished(20000))
        return std::nullopt;
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    // Captures 1 to 4 are the left, top, right and bottom edges and capture 5 is the text. The
    // pattern is static so that it is compiled only once.
    static const QRegularExpression re(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                                      "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The whole word has to match, and the first occurrence in reading order of the output
        // wins.
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return std::nullopt;
}

// The box of everything dark on a page, in points.
QRectF inkBox(const QString &pdfPath)
{
    QPdfDocument doc;
    if (doc.load(pdfPath) != QPdfDocument::Error::None)
        return {};
    // Two pixels per point, so edges are found to half a point.
    constexpr int perPoint = 2;
    const QSizeF pt = doc.pagePointSize(0);
    // On white paper: a page's unpainted ground renders clear.
    const QImage page = doc.render(0, (pt * perPoint).toSize());
    QImage image(page.size(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter onPaper(&image);
        onPaper.drawImage(0, 0, page);
    }
    // The bounds start inside out, so the first dark pixel sets all four. A right edge still at -1
    // means that nothing dark was found, and the result is then an empty rectangle.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    // Adding 1 moves from the last dark pixel to its far edge: a lone dark pixel at x = 100 gives
    // a box from 50 to 50.5 points instead of one without width.
    return QRectF(QPointF(left, top) / perPoint, QPointF(right + 1, bottom + 1) / perPoint);
}

// A page with one word near its top-left and one near its bottom-right.
QByteArray pdfWithCorners(QSizeF pt)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The size is given upright and the orientation turns it. An envelope of 651.97 by 311.81
    // becomes a 311.81 by 651.97 page size with Landscape, which is again 651.97 wide when painted
    // on.
    const bool landscape = pt.width() > pt.height();
    writer.setPageLayout(QPageLayout(QPageSize(landscape ? pt.transposed() : pt, QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    // At 72 dots per inch one painter unit is one point, so the coordinates and the 14 pixel font
    // below are in points as well.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(QPointF(30, 40), QStringLiteral("KIRI"));
    // Placed relative to the far corner, so it follows the page size: on 841.89 by 595.28 the text
    // starts at 751.89 with its baseline at 570.28.
    painter.drawText(QPointF(pt.width() - 90, pt.height() - 25), QStringLiteral("KANAN"));
    painter.end();
    return bytes;
}

} // namespace

// The real dialog and the real printer, printing to a PDF file: the paper is
// the document's own, in its orientation, and the page is not scaled.
class PrintedPaperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No dialog runner is set here, so the add-on opens its own dialog, and answerTheDialog
        // has to be called before each job or nobody would close it.
        addon = std::make_unique<addons::PrintingAddon>(&binding, [] { return nullptr; });
        binding.setMethodHandler(ch::kPrintingLayout, [this](const QString &, const QVariant &, ReplyCallback r) {
            r(ChannelReply::success(document));
        });
    }

    // Presses Print in the dialog once it is up, after an optional visit of
    // its properties sheet, which reports what it showed.
    void answerTheDialog(bool visitProperties)
    {
        // Only arms a timer and returns. The dialog appears later, while the caller is waiting for
        // the print reply, so the timer looks for it every 20 milliseconds from within that
        // waiting loop and removes itself once it has found it.
        auto *poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [this, poll, visitProperties] {
            QPrintDialog *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog)
                return;
            // Stopped before the properties button is clicked, because that click runs a nested
            // event loop in which the timer would fire again and handle the same dialog twice. It
            // is deleted later since this code runs inside its own signal.
            poll->stop();
            poll->deleteLater();
            dialogPaper = dialog->printer()->pageLayout().fullRect(QPageLayout::Point).size();
            if (visitProperties) {
                // Scheduled before the click, which does not return until the sheet is closed. The
                // timer fires inside the sheet's loop, reads the values and closes it, and only
                // then does the code after the click go on.
                QTimer::singleShot(100, [this] {
                    auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                    if (!sheet)
                        return;
                    if (auto *w = sheet->findChild<QDoubleSpinBox *>("pageWidth"))
                        sheetSize.setWidth(w->value());
                    if (auto *h = sheet->findChild<QDoubleSpinBox *>("pageHeight"))
                        sheetSize.setHeight(h->value());
                    // The width and height are shown in whatever unit the sheet has selected, so
                    // the unit is kept with them for the later conversion.
                    if (auto *units = sheet->findChild<QComboBox *>("unitCombo"))
                        sheetUnit = units->currentData().value<QPageLayout::Unit>();
                    sheet->accept();
                });
                if (auto *properties = dialog->findChild<QPushButton *>("properties"))
                    properties->click(); // runs the sheet's own loop
            }
            if (auto *file = dialog->findChild<QLineEdit *>("filename"))
                file->setText(dir.filePath("printed.pdf"));
            dialog->printer()->setResolution(150); // keeps the raster small
            dialog->accept();
        });
        poll->start();
    }

    QTemporaryDir dir;
    FakeBinding binding{false};
    std::unique_ptr<addons::PrintingAddon> addon;
    QByteArray document;
    QSizeF dialogPaper;
    QSizeF sheetSize;
    // Stays at millimetres when the sheet offers no unit box, and the comparison then converts
    // from millimetres.
    QPageLayout::Unit sheetUnit = QPageLayout::Millimeter;
};

TEST_F(PrintedPaperTest, DocumentsPrintAtTheirOwnSizeOnTheirOwnPaper)
{
    // Points per millimetre, about 2.835, so 230 by 110 mm becomes 651.97 by 311.81 points.
    constexpr double mm = 72 / 25.4;
    struct Case {
        const char *what;
        QSizeF page;
        bool visitProperties;
    } cases[] = {
        {"envelope 230 x 110 mm", {230 * mm, 110 * mm}, false},
        {"envelope, properties looked at", {230 * mm, 110 * mm}, true},
        {"label sheet turned, custom", {210 * mm, 165 * mm}, false},
        {"label sheet, properties looked at", {210 * mm, 165 * mm}, true},
        {"A4 landscape agenda book", {841.89, 595.28}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's output, so a case that prints nothing cannot pass on an old
        // file.
        QFile::remove(dir.filePath("printed.pdf"));
        sheetSize = {};
        document = pdfWithCorners(c.page);
        const QString source = dir.filePath("source.pdf");
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(document);
        }
        // The expected positions come from the text of the source PDF. The printed file is
        // measured by its dark pixels instead, so the check does not need the printed words to
        // survive as text.
        const auto left = wordBox(source, "KIRI");
        const auto right = wordBox(source, "KANAN");
        ASSERT_TRUE(left && right) << "pdftotext found no corner words";

        answerTheDialog(c.visitProperties);
        const ChannelReply r = call(binding, ch::kPrinting, ch::kPrintLayoutPdf,
                                    QVariantMap{{"jobId", 1}, {"name", "Amplop_Budi.pdf"}, {"width", c.page.width()},
                                                {"height", c.page.height()}, {"dynamicLayout", false}});
        ASSERT_TRUE(r.ok) << r.error.message.toStdString();
        ASSERT_EQ(r.value.toMap().value("status").toString(), ch::kPrintStatusPrinted);

        // The dialog opened on the document's paper, and its sheet showed it.
        EXPECT_NEAR(dialogPaper.width(), c.page.width(), 1.0);
        EXPECT_NEAR(dialogPaper.height(), c.page.height(), 1.0);
        if (c.visitProperties) {
            // Brings the sheet's figures to points: 230 shown in millimetres becomes 651.97, while
            // values already in points stay as they are.
            const double factor = sheetUnit == QPageLayout::Point ? 1.0 : mm;
            EXPECT_NEAR(sheetSize.width() * factor, c.page.width(), 1.0);
            EXPECT_NEAR(sheetSize.height() * factor, c.page.height(), 1.0);
        }

        // The printed file has the document's paper, turned the same way.
        QPdfDocument printed;
        ASSERT_EQ(printed.load(dir.filePath("printed.pdf")), QPdfDocument::Error::None);
        const QSizeF paper = printed.pagePointSize(0);
        // Width and height are compared separately, so paper of the right size turned the wrong
        // way, 311.81 by 651.97, fails as well.
        EXPECT_NEAR(paper.width(), c.page.width(), 1.0);
        EXPECT_NEAR(paper.height(), c.page.height(), 1.0);

        // Kept for a look when VELTO_SCREENSHOT_DIR is set.
        if (const QByteArray keep = qgetenv("VELTO_SCREENSHOT_DIR"); !keep.isEmpty())
            QFile::copy(dir.filePath("printed.pdf"),
                        QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("printed_%1.pdf")
                                                                         .arg(QString::fromLatin1(c.what).replace(' ', '_').remove(','))));

        // The corner words sit where the layout put them: nothing scaled or moved.
        const QRectF ink = inkBox(dir.filePath("printed.pdf"));
        ASSERT_FALSE(ink.isEmpty());
        // The top-left word gives the expected left and top, the bottom-right word the right and
        // bottom. The tolerances allow for a word's box being a little larger than its ink, more
        // so vertically, where it covers the height of the font and not just of these letters.
        EXPECT_NEAR(ink.left(), left->left(), 3.0);
        EXPECT_NEAR(ink.top(), left->top(), 4.0);
        EXPECT_NEAR(ink.right(), right->right(), 3.0);
        EXPECT_NEAR(ink.bottom(), right->bottom(), 4.0);
    }
}

// The whole way of an envelope: the service lays it out, the add-on opens
// the real dialog and prints it to a file. The printed sheet is the saved
// PDF's paper with everything where the saved PDF has it.
TEST_F(PrintedPaperTest, TheServicesEnvelopePrintsLikeItsSavedPdf)
{
    // A binding of its own, because the fixture's add-on and its layout handler are on the other
    // one. The document printed here is therefore the service's and not the fixture's fixed bytes.
    FakeBinding channels{true}; // the logic's side reaches this add-on
    addons::PrintingAddon realAddon(&channels, [] { return nullptr; });
    DirectPrintService::setWebFontSourceForTests(QStringLiteral("http://127.0.0.1:1/css"), 1000);
    SchoolModel school;
    school.name = QStringLiteral("SMP Negeri 3 Contoh");
    school.address = QStringLiteral("Jl. Pendidikan No. 1");
    // Built from the same values as are passed to the print call below, so any difference between
    // the two files comes from printing.
    const PdfDocument saved = DirectPrintService::buildEnvelope(
        pdf::FontTheme::helvetica(), false, QStringLiteral("Jl. Kenanga 3"), QStringLiteral("Budi Santoso"),
        QStringLiteral("Komite Sekolah"), QStringLiteral("421/007/SMP/XII/2026"), school);
    const QString savedPath = dir.filePath("saved.pdf");
    {
        QFile f(savedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved.bytes);
    }
    answerTheDialog(false);
    const PrintStatus status = velto::test::await(DirectPrintService::instance().printEnvelope11x23(
        QStringLiteral("Jl. Kenanga 3"), QStringLiteral("Budi Santoso"), QStringLiteral("Komite Sekolah"),
        QStringLiteral("421/007/SMP/XII/2026"), school));
    // Put back before the status is asserted, since a failed assertion leaves the test at once and
    // later tests would otherwise run with the override.
    DirectPrintService::setWebFontSourceForTests(QString(), 0);
    ASSERT_EQ(status, PrintStatus::Printed);
    const QString printedPath = dir.filePath("printed.pdf");
    // Copied before the page checks, so the files are there to look at when one of those fails.
    if (const QByteArray keep = qgetenv("VELTO_SCREENSHOT_DIR"); !keep.isEmpty()) {
        QFile::copy(savedPath, QDir(QString::fromLocal8Bit(keep)).filePath("envelope_saved.pdf"));
        QFile::copy(printedPath, QDir(QString::fromLocal8Bit(keep)).filePath("envelope_printed.pdf"));
    }
    QPdfDocument printed;
    ASSERT_EQ(printed.load(printedPath), QPdfDocument::Error::None);
    // The envelope's 230 by 110 mm in points.
    EXPECT_NEAR(printed.pagePointSize(0).width(), 651.97, 1.0);
    EXPECT_NEAR(printed.pagePointSize(0).height(), 311.81, 1.0);
    // The recipient box's first line where the saved PDF has it.
    const auto kepada = wordBox(savedPath, "Kepada");
    ASSERT_TRUE(kepada);
    const QRectF savedInk = inkBox(savedPath);
    const QRectF printedInk = inkBox(printedPath);
    EXPECT_GT(kepada->left(), 651.97 / 2); // the box sits at the right
    // Both files are measured the same way here, ink against ink, so the tolerance can be tighter
    // than in the comparison with word boxes above.
    EXPECT_NEAR(printedInk.left(), savedInk.left(), 1.5);
    EXPECT_NEAR(printedInk.top(), savedInk.top(), 1.5);
    EXPECT_NEAR(printedInk.right(), savedInk.right(), 1.5);
    EXPECT_NEAR(printedInk.bottom(), savedInk.bottom(), 1.5);
}
