// The register and envelope tabs as a clerk reaches them: the sample school
// server as its own process, sign in, the synchronisation, tabs 6 and 7 with
// the synchronised letters; then the program started again with the server
// gone (the local register stays).

#include "real_path_fixture.h"

#include "providers/letter_provider.h"
#include "services/direct_print_service.h"
#include "views/documents/tab_agenda_view.h"
#include "views/documents/tab_amplop_view.h"
#include "support/find_child.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>

using velto::test::currentTab;

namespace velto::test {
namespace {

class DocumentsRealPathTest : public RealPathFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        DirectPrintService::setWebFontSourceForTests(QStringLiteral("http://127.0.0.1:1/css"), 1000);
    }
    void TearDown() override
    {
        DirectPrintService::setWebFontSourceForTests(QString(), 0);
        RealPathFixture::TearDown();
    }

    QWidget *open(RibbonTab tab)
    {
        mainWindow()->selectTab(tab);
        flushDeletes();
        spin(300);
        return currentTab(mainWindow());
    }

    QStringList agendaSubjects()
    {
        QStringList out;
        auto *table = currentTab(mainWindow())->findChild<QTableView *>(QStringLiteral("agendaTable"));
        if (!table)
            return out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out << table->model()->index(r, 3).data().toString();
        return out;
    }
};

TEST_F(DocumentsRealPathTest, SignInSyncOpenTheTabsThenWithoutTheServer)
{
    if (!signInToDevServer())
        GTEST_SKIP() << "the sample school server is not built";
    ASSERT_FALSE(HasFatalFailure());
    LetterProvider &letters = scope->get<LetterProvider>();
    ASSERT_TRUE(waitUntil([&] { return !letters.letters().isEmpty() && !letters.isLoading(); }));

    ASSERT_TRUE(qobject_cast<TabAgendaView *>(open(RibbonTab::Agenda)));
    const QStringList online = agendaSubjects();
    EXPECT_TRUE(online.contains(QStringLiteral("Surat Keterangan Aktif Belajar"))) << online.join(", ").toStdString();
    shot(QStringLiteral("real_agenda_online.png"));
    auto *amplop = qobject_cast<TabAmplopView *>(open(RibbonTab::Envelope));
    ASSERT_TRUE(amplop);
    auto *picker = amplop->findChild<QComboBox *>(QStringLiteral("amplopLetterPicker"));
    ASSERT_TRUE(picker);
    EXPECT_GE(picker->count(), 3); // manual entry and the synchronised letters
    shot(QStringLiteral("real_amplop_online.png"));

    // The program again, with the server stopped.
    restartWithoutServer();
    ASSERT_FALSE(HasFatalFailure());
    LetterProvider &again = scope->get<LetterProvider>();
    ASSERT_TRUE(waitUntil([&] { return !again.letters().isEmpty() && !again.isLoading(); }));
    ASSERT_TRUE(qobject_cast<TabAgendaView *>(open(RibbonTab::Agenda)));
    EXPECT_EQ(agendaSubjects(), online);
    shot(QStringLiteral("real_agenda_offline.png"));
    ASSERT_TRUE(qobject_cast<TabAmplopView *>(open(RibbonTab::Envelope)));
    shot(QStringLiteral("real_amplop_offline.png"));
}

} // namespace
} // namespace velto::test
