// The four add-ons on the offscreen platform, driven through a binding.
#include <gtest/gtest.h>

#include "connectivity_addon.h"
#include "printing_addon.h"
#include "screen_info_addon.h"
#include "support/await.h"
#include "support/fake_binding.h"
#include "velto_addons.h"
#include "velto_channels.h"
#include "window_control_addon.h"

#include <QBuffer>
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

ChannelReply call(Binding &binding, const char *channel, const QString &method, const QVariant &args = {})
{
    std::optional<ChannelReply> reply;
    binding.invokeMethod(QString::fromLatin1(channel), method, args, [&](const ChannelReply &r) { reply = r; });
    for (int i = 0; i < 500 && !reply; ++i)
        velto::test::spin(10);
    EXPECT_TRUE(reply.has_value()) << method.toStdString();
    return reply.value_or(ChannelReply::failure("timeout", "no reply"));
}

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
        if (i)
            writer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Halaman %1").arg(i + 1));
    }
    painter.end();
    return bytes;
}

} // namespace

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
    if (addon.hasBackend())
        GTEST_SKIP() << "this machine has a network information backend";
    const ChannelReply r = call(binding, ch::kConnectivity, ch::kConnectivityCheck);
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
    EXPECT_EQ(all.first().toMap(), p);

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

    EXPECT_TRUE(wc("setSkipTaskbar", QVariantMap{{"skip", true}}).ok);
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(wc("setSkipTaskbar", QVariantMap{{"skip", false}}).ok);
    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_TRUE(window.isWindow());

    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "hidden"}}).ok);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(wc("setTitleBarStyle", QVariantMap{{"style", "normal"}, {"windowButtonVisibility", true}}).ok);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    EXPECT_TRUE(wc("setBackgroundColor", QVariantMap{{"alpha", 0}, {"red", 0}, {"green", 0}, {"blue", 0}}).ok);
    EXPECT_EQ(window.palette().color(QPalette::Window).alpha(), 0);
    EXPECT_FALSE(window.autoFillBackground());

    EXPECT_TRUE(wc("show").ok);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(wc("focus").ok);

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
    for (const auto &s : states) {
        EXPECT_TRUE(wc(s.enter).ok);
        EXPECT_TRUE(window.windowState().testFlag(s.state)) << s.enter;
        EXPECT_TRUE(wc(s.ask).value.toBool()) << s.ask;
        EXPECT_TRUE(wc(s.leave).ok);
        EXPECT_FALSE(wc(s.ask).value.toBool()) << s.leave;
    }
    EXPECT_TRUE(wc("setFullScreen", QVariantMap{{"isFullScreen", true}}).ok);
    EXPECT_TRUE(wc("isFullScreen").value.toBool());
    EXPECT_TRUE(wc("setFullScreen", QVariantMap{{"isFullScreen", false}}).ok);
    EXPECT_FALSE(wc("isFullScreen").value.toBool());

    // Bad input is refused and changes nothing.
    const QSize before = window.size();
    for (const QVariant &bad : {QVariant(), QVariant(QVariantMap{{"width", "1280"}, {"height", 820.0}}),
                                QVariant(QVariantMap{{"width", -5.0}, {"height", 820.0}})})
        EXPECT_EQ(wc("setSize", bad).error.code, kErrorBadArguments);
    EXPECT_EQ(window.size(), before);
    EXPECT_EQ(wc("setTitleBarStyle", QVariantMap{{"style", "fancy"}}).error.code, kErrorBadArguments);
    EXPECT_EQ(wc("fly").error.code, kErrorNotImplemented);
}

TEST(WindowControlAddon, CentresInTheWorkAreaUnderTheCursor)
{
    QWidget window;
    window.resize(300, 200);
    FakeBinding binding(false);
    addons::WindowControlAddon addon(&binding, [&] { return &window; });
    QScreen *screen = QGuiApplication::primaryScreen();
    QCursor::setPos(screen, screen->geometry().center());
    ASSERT_TRUE(call(binding, ch::kWindowControl, "center").ok);
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center().x() / 10, area.center().x() / 10);
    EXPECT_EQ(window.frameGeometry().center().y() / 10, area.center().y() / 10);
}

TEST(AddonRegistration, RegistersOnTheChannelsAndLeavesAtShutdown)
{
    QWidget window;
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
    binding.reset(); // runs the shutdown callbacks: the add-ons are deleted
    VeltoConnectivityAddonRegister(nullptr); // a missing registrar is ignored
}

class PrintingAddonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addon = std::make_unique<addons::PrintingAddon>(&binding, [] { return nullptr; });
        addon->setDialogRunner([this](QPrinter *printer, QWidget *, std::function<void(bool)> done) {
            dialogShown = true;
            dialogDocName = printer->docName();
            dialogPaper = printer->pageLayout().fullRect(QPageLayout::Point).size();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir.filePath("out.pdf"));
            printer->setResolution(96); // keeps the rasterised pages small
            if (!chosenPaper.isEmpty())
                printer->setPageSize(QPageSize(chosenPaper, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
            QTimer::singleShot(0, [done, this] { done(accept); });
        });
        binding.setMethodHandler(ch::kPrintingLayout, [this](const QString &, const QVariant &args, ReplyCallback r) {
            const QVariantMap m = args.toMap();
            layoutRequests.append(m);
            if (layoutFails)
                return r(ChannelReply::failure("broken", "layout broke"));
            r(ChannelReply::success(pdfOfPages(pages, QSizeF(m.value("width").toDouble(), m.value("height").toDouble()))));
        });
    }

    QVariantMap job(bool dynamic) const
    {
        return {{"jobId", 7}, {"name", "Surat_Keterangan.pdf"}, {"width", 595.28}, {"height", 841.89},
                {"dynamicLayout", dynamic}};
    }

    QTemporaryDir dir;
    FakeBinding binding{false};
    std::unique_ptr<addons::PrintingAddon> addon;
    bool accept = true;
    bool layoutFails = false;
    int pages = 2;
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
    EXPECT_NEAR(dialogPaper.width(), 595, 1.5); // proposed A4
    ASSERT_EQ(layoutRequests.size(), 1);
    EXPECT_EQ(layoutRequests.first().value("jobId").toInt(), 7);
    QPdfDocument printed;
    ASSERT_EQ(printed.load(dir.filePath("out.pdf")), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), 2);
}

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
    EXPECT_NEAR(layoutRequests.first().value("width").toDouble(), 595.28, 0.01);
}

TEST_F(PrintingAddonTest, CancelledDialogIsReportedAndLaysNothingOut)
{
    accept = false;
    const ChannelReply r = call(binding, ch::kPrinting, ch::kPrintLayoutPdf, job(true));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.toMap().value("status").toString(), ch::kPrintStatusCancelled);
    EXPECT_TRUE(layoutRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
}

TEST_F(PrintingAddonTest, FailuresAreReportedNotPrinted)
{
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
    binding.invokeMethod(ch::kPrinting, ch::kPrintLayoutPdf, job(false), [&](const ChannelReply &r) { first = r; });
    binding.invokeMethod(ch::kPrinting, ch::kPrintLayoutPdf, job(false), [&](const ChannelReply &r) { second = r; });
    for (int i = 0; i < 500 && !(first && second); ++i)
        velto::test::spin(10);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ok);
    EXPECT_EQ(second->error.code, ch::kErrorBusy);
}
