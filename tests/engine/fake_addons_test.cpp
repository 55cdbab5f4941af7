// The add-on fakes that tests of the logic register, seen through the
// logic's channel client.
#include <gtest/gtest.h>

#include "platform/channel_call.h"
#include "platform/engine_channels.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "velto_channels.h"

#include <QSignalSpy>

using namespace velto;
namespace ch = velto::channels;
using namespace velto::test;

namespace {
// Takes the plain C strings of the channel constants and turns them into the QStrings callChannel
// expects.
QCoro::Task<QVariant> invoke(const char *channel, const char *method, QVariant args = {})
{
    return callChannel(QString::fromLatin1(channel), QString::fromLatin1(method), args);
}
} // namespace

// A new fake reports "none" until told otherwise. Its listener count follows the subscriptions
// made through the client.
TEST(FakeAddons, ConnectivityReportsOfflineAndSendsChanges)
{
    FakeBinding binding;
    FakeConnectivity connectivity(binding);
    EXPECT_EQ(await(invoke(ch::kConnectivity, ch::kConnectivityCheck)).toStringList(), QStringList{"none"});

    std::unique_ptr<EventSubscription> sub(EngineChannels::instance().subscribe(ch::kConnectivityChanges));
    QSignalSpy events(sub.get(), &EventSubscription::event);
    // Lets the listen request arrive first, so that the change below has a listener to go to.
    spin(10);
    EXPECT_EQ(connectivity.listeners(), 1);
    connectivity.change({"wifi"});
    ASSERT_TRUE(events.wait(1000));
    EXPECT_EQ(events.first().at(0).toStringList(), QStringList{"wifi"});
    sub.reset();
    // Checked without running the loop: the cancel reaches the fake as the subscription is
    // deleted.
    EXPECT_EQ(connectivity.listeners(), 0);

    // From here on a check is answered with a failure, which the client sees as an exception and
    // not as an empty list.
    connectivity.failChecks("unavailable");
    EXPECT_THROW(await(invoke(ch::kConnectivity, ch::kConnectivityCheck)), ChannelException);
}

// Printing runs in both directions: the logic asks for a print, the fake asks the logic back for a
// layout, and the bytes of that answer are kept in the job before the print call ends.
TEST(FakeAddons, PrintingKeepsTheBytesTheLogicLaysOut)
{
    FakeBinding binding;
    FakePrinting printing(binding);
    QList<QSizeF> asked;
    // Registered on the client and not on the binding, because here the logic is the side that
    // answers.
    EngineChannels::instance().setMethodHandler(ch::kPrintingLayout,
                                                [&](const QString &, const QVariant &args, ReplyCallback reply) {
                                                    const QVariantMap m = args.toMap();
                                                    asked << QSizeF(m.value("width").toDouble(),
                                                                    m.value("height").toDouble());
                                                    reply(ChannelReply::success(QByteArray("%PDF-1.4 surat")));
                                                });
    const QVariantMap job{{"jobId", 1}, {"name", "Surat.pdf"}, {"width", 595.28}, {"height", 841.89},
                          {"dynamicLayout", true}};
    // Differs from the 595.28 by 841.89 in the job, so the size in asked shows that the layout is
    // made for the chosen paper and not for the one in the request.
    printing.setChosenPaper(QSizeF(419.53, 595.28));
    EXPECT_EQ(await(invoke(ch::kPrinting, ch::kPrintLayoutPdf, job)).toMap().value("status").toString(), "printed");
    ASSERT_EQ(printing.jobs().size(), 1);
    EXPECT_EQ(printing.jobs().first().pdf, QByteArray("%PDF-1.4 surat"));
    EXPECT_EQ(printing.jobs().first().name, "Surat.pdf");
    EXPECT_EQ(asked, QList<QSizeF>{QSizeF(419.53, 595.28)});

    // Cancelling is a normal answer with its own status, not an exception.
    printing.setOutcome(FakePrinting::Outcome::Cancel);
    EXPECT_EQ(await(invoke(ch::kPrinting, ch::kPrintLayoutPdf, job)).toMap().value("status").toString(),
              "cancelled");
    EXPECT_TRUE(printing.jobs().last().pdf.isEmpty());
    // Still the one request from the first print: a cancelled job never asks the logic for a
    // layout.
    EXPECT_EQ(asked.size(), 1);
}

TEST(FakeAddons, WindowControlAndScreenInfoRecordTheirCalls)
{
    FakeBinding binding;
    FakeWindowControl window(binding);
    FakeScreenInfo screens(binding);
    // The left display has a work area 40 lower than its 1080 height; the right one has an empty
    // rectangle, which stands for no work area.
    screens.setDisplays({{"left", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0},
                         {"right", QRect(1920, 0, 2560, 1440), QRect(), 1.5}});
    // Lies on the right display, which begins at x = 1920.
    screens.setCursor(QPoint(2000, 100));

    // The size travels as floating-point numbers and is kept by the fake as whole pixels, 1280 by
    // 820.
    await(invoke(ch::kWindowControl, "setSize", QVariantMap{{"width", 1280.0}, {"height", 820.0}}));
    await(invoke(ch::kWindowControl, "setTitle", QVariantMap{{"title", "Velto"}}));
    await(invoke(ch::kWindowControl, "show"));
    // The names are kept in the order of the calls, so a test can also check the sequence.
    EXPECT_EQ(window.methods(), (QStringList{"setSize", "setTitle", "show"}));
    EXPECT_EQ(window.state().size, QSize(1280, 820));
    EXPECT_EQ(window.state().title, "Velto");
    EXPECT_TRUE(window.state().visible);

    const QVariantList all = await(invoke(ch::kScreenInfo, ch::kGetAllDisplays)).toList();
    ASSERT_EQ(all.size(), 2);
    // The key is left out altogether, so the logic must look for it before reading a size.
    EXPECT_FALSE(all.at(1).toMap().contains("visibleSize")); // a display without a work area
    EXPECT_EQ(await(invoke(ch::kScreenInfo, ch::kGetCursorScreenPoint)).toMap().value("x").toDouble(), 2000.0);
    // Only calls that came over the channel are listed; setDisplays and setCursor, called directly
    // on the fake, leave no entry.
    EXPECT_EQ(screens.calls(), (QStringList{ch::kGetAllDisplays, ch::kGetCursorScreenPoint}));
}
