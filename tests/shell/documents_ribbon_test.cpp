// The ribbon commands of the register and envelope tabs: "Cetak Agenda"
// prints the register's current page (a failure is said), and the format
// commands switch the envelope tab.

#include "shell_fixture.h"

#include "core/database/local_database.h"
#include "providers/billing_provider.h"
#include "providers/letter_provider.h"
#include "services/direct_print_service.h"
#include "services/pdf_check.h"
#include "support/fake_addons.h"
#include "support/find_child.h"
#include "support/ribbon_lookup.h"
#include "views/layout/office_ribbon_scaffold.h"
#include "widgets/ribbon_button.h"
#include "widgets/snackbar_host.h"

#include <QLabel>

using velto::test::currentTab;
using velto::test::ribbonCommand;
using velto::test::ribbonGroupCaptions;

namespace velto::test {
namespace {

// Runs the ribbon window on a scope of its own, with a fake in place of the printing system and
// connectivity reported as "none". The tests click commands by their label and read the effect
// from the snackbar, the recorded print jobs or AppProvider. Providers and widgets share the one
// scope, so data loaded through a provider is what the next command works on.
class DocumentsRibbonTest : public ShellFixture
{
protected:
    // The server address, connectivity and printing fake are set up before the scope and window
    // exist, so nothing built on them starts with other values.
    void SetUp() override
    {
        ShellFixture::SetUp();
        storeServer(server.baseUrl());
        connectivity->change({QStringLiteral("none")});
        printing = std::make_unique<FakePrinting>(*binding);
        // A loopback address keeps the web font lookup off the public network. The setting is
        // static and outlives the fixture's objects, so TearDown sets it again.
        DirectPrintService::setWebFontSourceForTests(QStringLiteral("http://127.0.0.1:1/css"), 1000);
        scope = std::make_unique<AppScope>();
        scope->registerHolder<BillingProvider>([] { return std::make_unique<BillingProvider>(); }, {});
        window = std::make_unique<OfficeRibbonScaffold>(*scope);
        window->resize(1280, 820);
        window->show();
        // The sign-in state is settled asynchronously; the tests start once it has left checking.
        waitUntil([&] { return scope->get<AppProvider>().authState() != AppAuthState::checking; });
    }
    // The window goes first because it was built on the scope, and its deferred deletions run
    // while the printing fake still exists.
    void TearDown() override
    {
        window.reset();
        flushDeletes();
        printing.reset();
        DirectPrintService::setWebFontSourceForTests(QString(), 0);
        ShellFixture::TearDown();
    }
    // A missing command fails fatally, but only this helper returns; the calling test continues.
    void click(const QString &label)
    {
        RibbonButton *b = ribbonCommand(window, label);
        ASSERT_TRUE(b) << label.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Waits for the exact text in a snackbar that is still showing, so a message that arrives late
    // is found and a different one ends in false.
    bool snackbarSays(const QString &text, int ms = 5000)
    {
        auto *host = SnackbarHost::of(window.get());
        return waitUntil([&] { return host->isShowing() && host->currentText() == text; }, ms);
    }

    std::unique_ptr<FakePrinting> printing;
    std::unique_ptr<OfficeRibbonScaffold> window;
};

} // namespace

TEST_F(DocumentsRibbonTest, CetakAgendaPrintsTheCurrentPage)
{
    window->selectTab(RibbonTab::Agenda);
    click(QStringLiteral("Cetak Agenda"));
    EXPECT_TRUE(snackbarSays(QStringLiteral("Tidak ada surat pada buku agenda untuk dicetak.")));

    // The rows go straight into the database, past the providers. The profile and the letters are
    // therefore reloaded below before the second print.
    Database *db = await(LocalDatabase::database());
    for (int i = 0; i < 3; ++i)
        await(db->insert(QStringLiteral("correspondence"),
                         {{"uuid", QStringLiteral("u-%1").arg(i)}, {"subject", QStringLiteral("Surat %1").arg(i)},
                          {"date", "2026-03-05"}, {"correspondence_type", "outgoing"}}));
    SchoolModel school;
    school.name = QStringLiteral("SMP Contoh");
    AppProvider &app = scope->get<AppProvider>();
    // The profile as a pull would have stored it.
    await(db->insert(QStringLiteral("school_profiles"), school.toMap()));
    await(app.reloadSchoolProfile());
    await(scope->get<LetterProvider>().loadLetters(1));
    click(QStringLiteral("Cetak Agenda"));
    // Exactly one job also shows that the earlier click on the empty register printed nothing.
    ASSERT_TRUE(waitUntil([&] { return printing->jobs().size() == 1; }));
    // The school's name is part of the file name with its space replaced: "SMP Contoh" gives
    // "SMP_Contoh".
    EXPECT_EQ(printing->jobs().at(0).name, QStringLiteral("Buku_Agenda_Persuratan_SMP_Contoh.pdf"));
    // Looks for the last of the three inserted subjects in the text of the PDF itself.
    EXPECT_TRUE(PdfCheck(printing->jobs().at(0).pdf).text().contains(QStringLiteral("Surat 2")));

    // With the same register still loaded, only the printer's outcome differs, so the message must
    // come from the failed print.
    printing->setOutcome(FakePrinting::Outcome::Fail);
    click(QStringLiteral("Cetak Agenda"));
    EXPECT_TRUE(snackbarSays(QStringLiteral("Gagal mencetak: printer tidak dapat mencetak dokumen")));
}

TEST_F(DocumentsRibbonTest, FormatCommandsSwitchTheEnvelopeTab)
{
    window->selectTab(RibbonTab::Envelope);
    EXPECT_EQ(ribbonGroupCaptions(window), QStringList{QStringLiteral("Format Cetak")});
    click(QStringLiteral("Stiker T&J 103"));
    EXPECT_EQ(scope->get<AppProvider>().envelopeMode(), QStringLiteral("sticker_103"));
    auto *host = SnackbarHost::of(window.get());
    // Read without waiting, so the command has to set its message during the click itself.
    EXPECT_EQ(host->currentText(), QStringLiteral("Format Lembar Label Stiker (T&J No. 103) aktif."));
    EXPECT_EQ(host->currentDurationMs(), 1000);
    // Lets pending events run before the title is looked up, so the tab can take on the new
    // format.
    spin(50);
    auto *title = currentTab(window)->findChild<QLabel *>(QStringLiteral("amplopTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Pencetakan Lembar Label Stiker (Tom & Jerry No. 103)"));
    // The label shows its ampersand, not a mnemonic.
    EXPECT_EQ(ribbonCommand(window, QStringLiteral("Stiker T&J 103"))->text(), QStringLiteral("Stiker T&&J 103"));

    // Leaves the tab and returns, so the second format is chosen on a reopened tab while the
    // sticker format is still the stored mode.
    window->selectTab(RibbonTab::Home);
    window->selectTab(RibbonTab::Envelope);
    click(QStringLiteral("Amplop 11x23"));
    EXPECT_EQ(scope->get<AppProvider>().envelopeMode(), QStringLiteral("11x23"));
    EXPECT_EQ(host->currentText(), QStringLiteral("Format Amplop Kabinet Dinas (11x23 cm) aktif."));
}

} // namespace velto::test
