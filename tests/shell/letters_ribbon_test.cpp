// The letters tab's ribbon commands: requests that the tab answers once,
// the template synchronisation and the variable help.

#include "shell_fixture.h"

#include "core/support/resource_paths.h"
#include "providers/letter_provider.h"
#include "views/letters/letter_page_view.h"
#include "views/letters/letters_ribbon_commands.h"
#include "views/letters/tab_persuratan_view.h"
#include "widgets/ribbon_button.h"
#include "widgets/snackbar_host.h"
#include "support/find_child.h"
#include "support/ribbon_lookup.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using velto::test::currentTab;
using velto::test::ribbonCommand;
using velto::test::ribbonCommandLabels;
using velto::test::ribbonGroupCaptions;

namespace velto::test {
namespace {

// Drives the letters tab through its ribbon and checks the dialogs, the letter kept between visits
// and the message after a template synchronisation. Set-up opens the main window on the letters
// tab with the network reported as absent, and the tests then press commands by their label and
// wait for a dialog by its object name. The synchronisation tests skip the ribbon and await the
// command's function directly, with the server's reply scripted beforehand. Scripts and resource
// folders are shared state, so they are set before the call and cleared between cases or at
// tear-down.
class LettersRibbonTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        storeServer(server.baseUrl());
        connectivity->change({QStringLiteral("none")});
        scope = std::make_unique<AppScope>();
        window = std::make_unique<OfficeRibbonScaffold>(*scope);
        window->resize(1050, 700);
        window->show();
        // The tab is opened only after the session check has ended, so a late change of state does
        // not replace it in the middle of a test.
        waitUntil([&] { return scope->get<AppProvider>().authState() != AppAuthState::checking; });
        window->selectTab(RibbonTab::Letters);
        flushDeletes();
    }

    void TearDown() override
    {
        window.reset();
        flushDeletes();
        // Takes back the folders that one test redirects. It runs after every test, so the
        // redirection ends even when that test stops at a failed assertion.
        resources::setFoldersForTests(QString(), QString());
        ShellFixture::TearDown();
    }

    // Waits until a dialog of this name exists under the window and is visible; null means that it
    // did not appear within the time. When null is the expected result the whole time is spent, so
    // such a call passes a shorter limit.
    QDialog *shownDialog(const char *name, int ms = 3000)
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            found = window->findChild<QDialog *>(QString::fromLatin1(name));
            return found && found->isVisible();
        }, ms);
        // Checked once more because the wait's own result is not used: after a timeout the pointer
        // may still name a hidden dialog.
        return found && found->isVisible() ? found : nullptr;
    }

    // A label that is not found fails the test, but ASSERT leaves this helper alone and the test's
    // next line still runs. Callers therefore check the dialog they expect.
    void click(const char *label)
    {
        RibbonButton *b = ribbonCommand(window, QString::fromUtf8(label));
        ASSERT_TRUE(b) << label;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<OfficeRibbonScaffold> window;
};

TEST_F(LettersRibbonTest, TheTabOffersItsTwoGroups)
{
    // List comparison includes the order, so moving a group or a command fails here just as
    // renaming one does.
    EXPECT_EQ(ribbonGroupCaptions(window), (QStringList{"Katalog Template", "Pembuatan Surat"}));
    EXPECT_EQ(ribbonCommandLabels(window), (QStringList{"Katalog 30 Template", "Sinkron Template", "Format Variabel",
                                                    "Surat Baru", "Draf AI", "Segarkan"}));
    EXPECT_TRUE(qobject_cast<TabPersuratanView *>(currentTab(window)));
}

TEST_F(LettersRibbonTest, ACatalogueRequestOpensOnceAndNotOnTheNextVisit)
{
    click("Katalog 30 Template");
    QDialog *catalog = shownDialog("templateCatalogDialog");
    ASSERT_NE(catalog, nullptr);
    catalog->reject();
    // Deletes the closed dialog if its deletion was scheduled, so that the search after the next
    // visit cannot find the old one.
    flushDeletes();

    window->selectTab(RibbonTab::Home);
    flushDeletes();
    window->selectTab(RibbonTab::Letters);
    flushDeletes();
    // Gives the rebuilt tab time to act on a request left over from the first visit. Without this
    // pause and the one in the search, a late second dialog would go unnoticed.
    spin(300);
    EXPECT_EQ(shownDialog("templateCatalogDialog", 500), nullptr);

    // From another tab: the command selects the letters tab first.
    window->selectTab(RibbonTab::Settings);
    flushDeletes();
    window->selectTab(RibbonTab::Letters);
    click("Draf AI");
    QDialog *draft = shownDialog("aiDraftDialog");
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(window->selectedTab(), RibbonTab::Letters);
    draft->reject();
}

// The tab's widget is dropped when another tab is shown; the letter is not.
TEST_F(LettersRibbonTest, TheLetterBeingWrittenSurvivesAVisitToAnotherTab)
{
    // QPointer turns null when the widget is destroyed, which is how the test later proves that
    // the tab was really dropped and not just hidden.
    QPointer<QWidget> first = currentTab(window);
    ASSERT_TRUE(first);
    auto *kinds = first->findChild<QListView *>(QStringLiteral("letterKindList"));
    ASSERT_TRUE(kinds);
    // A kind is picked only when the list is on screen; otherwise the letter already open is used.
    // Nothing below depends on which one it is, because the title is read from the editor.
    if (kinds->isVisible()) {
        for (int row = 0; row < kinds->model()->rowCount(); ++row) {
            const QModelIndex index = kinds->model()->index(row, 0);
            if (index.data().toString() == QStringLiteral("Surat Keterangan Siswa Aktif")) {
                // visualRect is given in the viewport's coordinates, so the click goes to the
                // viewport and not to the list itself.
                QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {}, kinds->visualRect(index).center());
                break;
            }
        }
    }
    // The clerk writes in the editor, then goes back to the preview.
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("modeEditor")), Qt::LeftButton);
    // Remembered as the expected value for the second visit, where an equal title shows that the
    // same letter came back.
    const QString title = first->findChild<QPlainTextEdit *>(QStringLiteral("judulField"))->toPlainText();
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("targetUmum")), Qt::LeftButton);
    auto *recipient = first->findChild<QLineEdit *>(QStringLiteral("generalRecipientField"));
    // Typed keys replace a selection; without it the new words would be joined to the text already
    // there. Keys are used instead of setText because QLineEdit reports textEdited for typing
    // alone.
    recipient->selectAll();
    QTest::keyClicks(recipient, QStringLiteral("Kepala Dinas Pendidikan"));
    auto *opening = first->findChild<QPlainTextEdit *>(QStringLiteral("pembukaField"));
    opening->selectAll();
    QTest::keyClicks(opening, QStringLiteral("Pembuka yang sedang ditulis"));
    auto *number = first->findChild<QPlainTextEdit *>(QStringLiteral("nomorField"));
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("B/7/TU/2026"));
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("modePreview")), Qt::LeftButton);

    window->selectTab(RibbonTab::Home);
    flushDeletes();
    // This must hold for the rest to mean anything: with the old widget still alive, the values
    // below could come from its fields and not from a stored letter.
    EXPECT_FALSE(first) << "the letters tab's widget is dropped while another tab is shown";
    window->selectTab(RibbonTab::Letters);
    flushDeletes();

    QWidget *again = currentTab(window);
    ASSERT_TRUE(again);
    QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("modeEditor")), Qt::LeftButton);
    EXPECT_EQ(again->findChild<QPlainTextEdit *>(QStringLiteral("judulField"))->toPlainText(), title);
    EXPECT_TRUE(again->findChild<QPushButton *>(QStringLiteral("targetUmum"))->isChecked());
    EXPECT_EQ(again->findChild<QLineEdit *>(QStringLiteral("generalRecipientField"))->text(), "Kepala Dinas Pendidikan");
    EXPECT_EQ(again->findChild<QPlainTextEdit *>(QStringLiteral("pembukaField"))->toPlainText(),
              "Pembuka yang sedang ditulis");
    EXPECT_EQ(again->findChild<QPlainTextEdit *>(QStringLiteral("nomorField"))->toPlainText(), "B/7/TU/2026");
    QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("modePreview")), Qt::LeftButton);
    auto *page = again->findChild<LetterPagePreview *>(QStringLiteral("letterPreview"));
    ASSERT_TRUE(page);
    // The preview is polled because its text may follow the change of mode later. The number is
    // looked for with its caption: "B/7/TU/2026" typed in the editor has to appear as "Nomor:
    // B/7/TU/2026".
    EXPECT_TRUE(waitUntil([&] {
        const QString shown = page->shownText();
        return shown.contains("Kepala Dinas Pendidikan") && shown.contains("Pembuka yang sedang ditulis")
            && shown.contains("Nomor: B/7/TU/2026");
    })) << page->shownText().toStdString();
}

TEST_F(LettersRibbonTest, NewLetterOpensTheCatalogue)
{
    click("Surat Baru");
    // The same dialog as for the catalogue command, so the two commands share one way in. It stays
    // open here and goes with the window at tear-down.
    EXPECT_NE(shownDialog("templateCatalogDialog"), nullptr);
}

// Green only when the server's own list was stored; the bundled templates
// after a failed server are usable, and the message says where they came from.
TEST_F(LettersRibbonTest, TemplateSyncSaysWhetherTheServerGaveTheTemplates)
{
    // Thirty entries with ids 1 to 30, which is the count that the success message has to repeat.
    QJsonArray full;
    for (int i = 1; i <= 30; ++i)
        full.append(QJsonObject{{"id", i}, {"name", QStringLiteral("Template Server %1").arg(i)}, {"category", "Umum"},
                                {"format", "html"}, {"content", "<p>{{NAMA_SEKOLAH}}</p>"}});
    // One server behaviour and the message it must lead to. Without a reply the server answers
    // from its own records; start is matched at the beginning of the message and reason anywhere
    // in it.
    struct Case
    {
        const char *what;
        std::optional<FakeReply> reply;
        SnackbarKind kind;
        QString start;
        QString reason;
    };
    // Three of the failures arrive with status 200: a web page, a null list and an empty list. A
    // good status is thus not enough, and the empty list is reported with its count, "hanya
    // mengirim 0 template".
    const Case cases[] = {
        {"the server's list", std::nullopt, SnackbarKind::Success, "Berhasil menyinkronkan 30 template", {}},
        {"server error", FakeReply::error(500), SnackbarKind::Failure, "Gagal menyinkronkan template dari Server API (", "HTTP 500"},
        {"HTML page", FakeReply::rawText(200, "<html>Portal</html>", "text/html"), SnackbarKind::Failure,
         "Gagal menyinkronkan template dari Server API (", "respon server tidak valid"},
        {"null list", FakeReply::json(200, QJsonObject{{"success", true}, {"data", QJsonValue::Null}}), SnackbarKind::Failure,
         "Gagal menyinkronkan template dari Server API (", "respon server tidak valid"},
        {"empty list", FakeReply::json(200, QJsonObject{{"success", true}, {"data", QJsonArray{}}}), SnackbarKind::Failure,
         "Gagal menyinkronkan template dari Server API (", "hanya mengirim 0 template"},
        {"dropped", FakeReply::storedThenDropped(), SnackbarKind::Failure, "Gagal menyinkronkan template dari Server API (",
         "Tidak dapat menghubungi server API"},
    };
    server.setRecords("templates", full);
    // No one signs in during this test, so the server must hand out its templates without a
    // session.
    server.setRequireAuth(false);
    SnackbarHost *host = SnackbarHost::of(window.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the reply scripted for the case before, so that it cannot answer this one.
        server.clearScripts();
        if (c.reply)
            server.script(QStringLiteral("GET"), QStringLiteral("/correspondence/templates"), *c.reply);
        // The command runs asynchronously and receives the window as a QPointer, which becomes
        // null if the window is destroyed in the meantime.
        QPointer<QWidget> target = window.get();
        // Returns once the synchronisation has finished, so the message can be read without
        // another wait.
        await(syncLetterTemplates(target, &scope->get<LetterProvider>()));
        EXPECT_EQ(host->currentKind(), c.kind);
        EXPECT_TRUE(host->currentText().startsWith(c.start)) << host->currentText().toStdString();
        EXPECT_TRUE(host->currentText().contains(c.reason)) << host->currentText().toStdString();
        if (c.kind == SnackbarKind::Failure) {
            EXPECT_TRUE(host->currentText().endsWith("template bawaan aplikasi dipakai.")) << host->currentText().toStdString();
        }
        // Either way the clerk has templates to write with.
        EXPECT_FALSE(scope->get<LetterProvider>().templates().isEmpty());
    }
}

TEST_F(LettersRibbonTest, ATemplateSyncThatStoredNothingIsAFailure)
{
    QTemporaryDir empty;
    // Both resource folders point to an empty directory, so the bundled templates cannot stand in
    // when the server fails. This is what separates the test from the failures above, where they
    // can.
    resources::setFoldersForTests(empty.path(), empty.path());
    server.script(QStringLiteral("GET"), QStringLiteral("/correspondence/templates"), FakeReply::error(500));
    QPointer<QWidget> target = window.get();
    await(syncLetterTemplates(target, &scope->get<LetterProvider>()));
    SnackbarHost *host = SnackbarHost::of(window.get());
    EXPECT_EQ(host->currentKind(), SnackbarKind::Failure);
    // Just the beginning that the failures have in common is checked; the closing words about the
    // bundled templates are not expected here.
    EXPECT_TRUE(host->currentText().startsWith("Gagal menyinkronkan template")) << host->currentText().toStdString();
}

TEST_F(LettersRibbonTest, VariableHelpListsTheCommonTags)
{
    click("Format Variabel");
    QDialog *help = shownDialog("variableHelpDialog");
    ASSERT_NE(help, nullptr);
    const QString text = help->findChild<QLabel *>("variableHelpText")->text();
    // The text is pinned at both ends: heading, blank line and first variable here, the last
    // variable with its line break below. Variables in between can change without failing the
    // test.
    EXPECT_TRUE(text.startsWith("Variabel standar template surat dinas Kemendikbudristek/Kemenag:\n\n• {{NOMOR_SURAT}} : "
                                "Nomor register surat resmi\n"));
    EXPECT_TRUE(text.endsWith("• {{NIP_PENANDATANGAN}} : NIP Kepala Sekolah\n"));
    QTest::mouseClick(help->findChild<QPushButton *>("variableHelpClose"), Qt::LeftButton);
    // Checked directly after the click, so the button has to hide the dialog at once and not
    // through a later event.
    EXPECT_FALSE(help->isVisible());
}

} // namespace
} // namespace velto::test
