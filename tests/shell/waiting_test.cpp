// A save the server is slow to answer, as the clerk sees it: the button
// counts the seconds waited, and the status bar stops saying "Online" once
// the request has gone unanswered for long, until the answer comes.

#include "signed_in_fixture.h"

#include "core/network/server_reach.h"
#include "providers/attendance_provider.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace velto::test {
namespace {

class WaitingTest : public SignedInFixture
{
};

TEST_F(WaitingTest, ASlowSaveCountsItsSecondsAndTheStatusBarStopsSayingOnline)
{
    mainWindow()->selectTab(RibbonTab::Students);
    flushDeletes();
    QPushButton *pill = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pill = router->findChild<QPushButton *>(QStringLiteral("presensiSiswaPill"))); }));
    pill->click();
    QTableView *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = router->findChild<QTableView *>(QStringLiteral("attendanceSheet"));
        return sheet && sheet->isVisible() && sheet->model()->rowCount() > 0
            && !scope->get<AttendanceProvider>().isLoadingStudents();
    }, 20000));
    auto *status = router->findChild<QLabel *>(QStringLiteral("ribbonOnlineLabel"));
    auto *save = router->findChild<QPushButton *>(QStringLiteral("attendanceSave"));
    ASSERT_TRUE(status && save);
    ASSERT_EQ(status->text(), QStringLiteral("Online (Terhubung)"));

    server.scriptNext(QStringLiteral("POST"), QStringLiteral("/student-attendance"),
                      FakeReply::delayed(ServerReach::unansweredAfterMs + 1500));
    save->click();
    EXPECT_TRUE(waitUntil([&] { return save->text() == QStringLiteral("Menyimpan... 1 dtk"); }, 2500)) << save->text().toStdString();
    EXPECT_EQ(status->text(), QStringLiteral("Online (Terhubung)")) << "a second is no long wait";
    EXPECT_TRUE(waitUntil([&] { return status->text() == QStringLiteral("Menunggu Jawaban Server..."); },
                          ServerReach::unansweredAfterMs + 1000));
    // The answer comes: the server is there again, and the save says so.
    EXPECT_TRUE(waitUntil([&] { return save->isEnabled(); }, 5000));
    EXPECT_EQ(status->text(), QStringLiteral("Online (Terhubung)"));
    EXPECT_EQ(save->text(), QStringLiteral("Simpan Presensi"));
    EXPECT_EQ(server.count(QStringLiteral("POST"), QStringLiteral("/student-attendance")), 1);
}

} // namespace
} // namespace velto::test
