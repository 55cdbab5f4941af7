/*
 * Checks how a letter draft becomes a register row, is sent to the server, and ends with the
 * user's session. The first fixture drives LetterProvider through prints, PDF files and saved
 * wordings, then reads the correspondence table straight from the local database to see what was
 * entered. The second puts AppProvider and LetterProvider in one AppScope, signs out or changes
 * the server, and compares the draft with a fresh one. The draft lives in the provider, so the
 * steps within a test build on each other.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/sync/sync_engine.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/fake_connectivity.h"
#include "providers/letter_provider.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "support/outcome_printers.h"
#include "support/qt_printers.h"
#include "support/server_scope.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <functional>

using namespace velto;
using namespace velto::test;

namespace {

using Text = LetterDraft::Text;

// Read in id order, so last() is the row entered most recently and at(0) the first one.
Rows registerRows()
{
    QueryOptions o;
    o.orderBy = QStringLiteral("id");
    return await(await(LocalDatabase::database())->query(QStringLiteral("correspondence"), o));
}

// The letter's printouts and saved files, over the fake printing add-on and a
// profile folder of the case; the register and the server are real.
class DraftOutputsTest : public ServerScope
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
        ASSERT_TRUE(profileDir.isValid());
        // Emplaced only once the folder is known to exist. The member is declared after
        // profileDir, so it is destroyed before the folder is.
        profile.emplace("USERPROFILE", profileDir.path().toUtf8());
        Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    }
    void TearDown() override
    {
        Clock::resetForTests();
        ServerScope::TearDown();
    }

    LetterContext context() const
    {
        LetterContext c;
        c.today = Clock::today();
        return c;
    }
    Outcome print(FakePrinting::Outcome answer = FakePrinting::Outcome::Print)
    {
        // Set on each call, so a Cancel or Fail from an earlier step does not carry over into the
        // next print.
        printing.setOutcome(answer);
        return await(letters.printDraft(context()));
    }
    Outcome savePdf() { return await(letters.saveDraftPdf(context())).outcome; }

    // Members are destroyed in reverse order: letters goes first, while the printing fake and the
    // binding it was built on still exist.
    QTemporaryDir profileDir;
    std::optional<ScopedEnv> profile;
    FakeBinding binding;
    FakePrinting printing{binding};
    LetterProvider letters;
};

} // namespace

// One letter is one register row, whichever outputs it went through; a
// cancelled or failed print enters nothing; another number or another kind
// is another letter.
TEST_F(DraftOutputsTest, EachLetterIsOneRegisterRowWhateverItsOutputs)
{
    LetterDraft &draft = letters.draft();
    // One draft goes through the whole table: each step acts on what the steps before it left, so
    // the order of the entries matters.
    const struct Step
    {
        const char *what;
        std::function<Outcome()> output;
        OutcomeKind kind;
        // Rows in the register after this step, counted from the start of the test, not added by
        // it.
        int rows;
        const char *status; // of the last row
    } steps[] = {
        {"print cancelled", [&] { return print(FakePrinting::Outcome::Cancel); }, OutcomeKind::cancelled, 0, nullptr},
        {"print failed", [&] { return print(FakePrinting::Outcome::Fail); }, OutcomeKind::invalid, 0, nullptr},
        {"saved as PDF", [&] { return savePdf(); }, OutcomeKind::done, 1, "Ekspor PDF"},
        {"then printed", [&] { return print(); }, OutcomeKind::done, 1, "Tercetak"},
        {"its wording saved", [&] { return await(letters.recordDraft(QStringLiteral("Tersimpan"), context())); },
         OutcomeKind::done, 1, "Tersimpan"},
        {"printed under a typed number",
         [&] {
             // A typed number makes it another letter, so the count goes from 1 to 2; the PDF that
             // follows stays with that number and updates row 2.
             draft.setText(Text::Number, QStringLiteral("B/7/TU/2026"));
             return print();
         },
         OutcomeKind::done, 2, "Tercetak"},
        {"and saved again", [&] { return savePdf(); }, OutcomeKind::done, 2, "Ekspor PDF"},
        {"another kind printed",
         [&] {
             draft.setKind(QStringLiteral("surat_aktif"), Clock::today());
             return print();
         },
         OutcomeKind::done, 3, "Tercetak"},
    };
    QString firstNumber;
    for (const Step &step : steps) {
        const Outcome outcome = step.output();
        EXPECT_EQ(outcome.kind, step.kind) << step.what << ": " << outcome.message.toStdString();
        const Rows rows = registerRows();
        ASSERT_EQ(rows.size(), step.rows) << step.what;
        // Filled in the first round, after the cancelled print, though no row exists yet; the end
        // of the test compares it with row 1.
        if (firstNumber.isEmpty())
            firstNumber = draft.text(Text::Number);
        if (rows.isEmpty())
            continue;
        const Row &last = rows.last();
        EXPECT_TRUE(last.value("description").toString().contains(QString::fromLatin1(step.status) + ": "))
            << step.what << ": " << last.value("description").toString().toStdString();
        // The row carries the number the letter carries.
        EXPECT_EQ(last.value("reference_number").toString(), draft.text(Text::Number)) << step.what;
        EXPECT_EQ(last.value("sync_status").toString(), "pending") << step.what;
    }
    const Rows rows = registerRows();
    // The number taken for the cancelled print stayed the letter's.
    EXPECT_EQ(rows.at(0).value("reference_number").toString(), firstNumber);
    EXPECT_EQ(rows.at(1).value("reference_number").toString(), "B/7/TU/2026");
    EXPECT_NE(rows.at(2).value("reference_number").toString(), firstNumber);
    // Five steps print: the cancelled one, the failed one and the three that went through. The two
    // PDF steps and the saved wording add no job.
    EXPECT_EQ(printing.jobs().size(), 5);
}

TEST_F(DraftOutputsTest, TheMessagesSayWhatHappenedToTheLetter)
{
    EXPECT_EQ(print(FakePrinting::Outcome::Cancel),
              Outcome::cancelled("Pencetakan dibatalkan; surat tidak dicatat ke BUKU AGENDA."));
    EXPECT_EQ(print(), Outcome::ok("Surat dikirim ke printer & dicatat ke BUKU AGENDA."));
    const LetterProvider::SavedPdf saved = await(letters.saveDraftPdf(context()));
    EXPECT_TRUE(QFileInfo::exists(saved.path));
    EXPECT_EQ(saved.outcome, Outcome::ok("Dokumen PDF berhasil disimpan ke " + QDir::toNativeSeparators(saved.path)
                                         + " & dicatat ke BUKU AGENDA"));

    // The register cannot be written: the document is out, the entry failed.
    await(await(LocalDatabase::database())->execute(QStringLiteral("DROP TABLE correspondence")));
    const Outcome printed = print();
    EXPECT_FALSE(printed.success);
    // Only the two ends are fixed; between the brackets stands the reason, whose wording the test
    // leaves open.
    EXPECT_TRUE(printed.message.startsWith("Gagal mencatat surat ke BUKU AGENDA (")) << printed.message.toStdString();
    EXPECT_TRUE(printed.message.endsWith("); surat sudah dikirim ke printer.")) << printed.message.toStdString();
    const LetterProvider::SavedPdf kept = await(letters.saveDraftPdf(context()));
    EXPECT_FALSE(kept.outcome.success);
    // The file is kept although its entry failed, and path still names it.
    EXPECT_TRUE(QFileInfo::exists(kept.path));
    EXPECT_TRUE(kept.outcome.message.endsWith("); dokumen PDF tersimpan di " + QDir::toNativeSeparators(kept.path)))
        << kept.outcome.message.toStdString();
}

// Saved, printed, sent, printed again and sent again: the server holds the
// one letter, with its last output.
TEST_F(DraftOutputsTest, ALetterOutputTwiceIsSentAsOneLetter)
{
    ASSERT_TRUE(savePdf());
    ASSERT_TRUE(print());
    ASSERT_TRUE(await(SyncEngine::instance().pushPendingLetters()).success());
    ASSERT_EQ(server.records("letters").size(), 1);

    // A print after the send turns the sent row back to pending; without that the second push
    // would have nothing to send.
    ASSERT_TRUE(print());
    const Rows rows = registerRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("sync_status").toString(), "pending");
    const SyncResult again = await(SyncEngine::instance().pushPendingLetters());
    EXPECT_TRUE(again.success()) << again.message().toStdString();
    EXPECT_EQ(again.pushed(), 1);
    const QJsonArray onServer = server.records("letters");
    ASSERT_EQ(onServer.size(), 1);
    // The same uuid on both sides shows that the second push updated the letter instead of adding
    // one.
    EXPECT_EQ(onServer.at(0)["uuid"].toString(), rows.first().value("uuid").toString());
    EXPECT_EQ(onServer.at(0)["reference_number"].toString(), letters.draft().text(Text::Number));
    EXPECT_TRUE(onServer.at(0)["description"].toString().contains("(Tercetak: ")) << onServer.at(0)["description"].toString().toStdString();
}

// A row deleted from the register, or renumbered by the server, is not the
// letter's row any more: the next output enters the letter again.
TEST_F(DraftOutputsTest, ARowThatNoLongerHoldsTheLetterIsNotUpdated)
{
    ASSERT_TRUE(print());
    Database *db = await(LocalDatabase::database());
    const QVariantList renumbered{QStringLiteral("9/X/2026")};
    // No WHERE is needed: the register holds just the row printed above. The draft still carries
    // the old number, so the next print no longer matches that row.
    await(db->execute(QStringLiteral("UPDATE correspondence SET reference_number = ?"), renumbered));
    ASSERT_TRUE(print());
    EXPECT_EQ(registerRows().size(), 2);

    const qint64 newest = registerRows().last().value("id").toLongLong();
    // Deletes the row the second print entered and leaves the renumbered one; the third print adds
    // a row again, so the count is back at 2.
    ASSERT_TRUE(await(letters.deleteLetter(newest)));
    ASSERT_TRUE(print());
    const Rows rows = registerRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().value("reference_number").toString(), letters.draft().text(Text::Number));
}

// The letter's number is taken before a saved wording is entered, so the
// register never holds a number the letter does not carry; the wording keeps
// the kind's example.
TEST_F(DraftOutputsTest, ASavedWordingEntersTheNumberTheLetterThenCarries)
{
    LetterDraft &draft = letters.draft();
    ASSERT_TRUE(draft.needsNumber());
    ASSERT_TRUE(await(letters.recordDraft(QStringLiteral("Tersimpan"), context())));
    EXPECT_FALSE(draft.needsNumber());
    ASSERT_EQ(registerRows().size(), 1);
    EXPECT_EQ(registerRows().first().value("reference_number").toString(), draft.text(Text::Number));

    // A used-up block: nothing is entered and the example stays.
    draft.setKind(QStringLiteral("surat_aktif"), Clock::today());
    // Changing the kind puts an example back in the number field; it is kept here to see that the
    // refusal leaves it alone.
    const QString example = draft.text(Text::Number);
    Database *db = await(LocalDatabase::database());
    // With the last number equal to the block's end, the block has nothing left to give, the same
    // state as a lease run out offline.
    await(db->execute(QStringLiteral("UPDATE numberings SET offline_max_number = last_number")));
    const Outcome refused = await(letters.recordDraft(QStringLiteral("Tersimpan"), context()));
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.message.startsWith("blok nomor offline sudah habis")) << refused.message.toStdString();
    EXPECT_EQ(draft.text(Text::Number), example);
    EXPECT_EQ(registerRows().size(), 1);
}

namespace {

class LetterSessionTest : public ServerScope
{
protected:
    LetterSessionTest() : ServerScope(Access::signedIn) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerScope::SetUp());
        scope = std::make_unique<AppScope>();
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        scope->registerHolder<AppProvider>([connectivity] { return std::make_unique<AppProvider>(connectivity); }, {});
        scope->registerHolder<LetterProvider>([] { return std::make_unique<LetterProvider>(); }, {});
    }

    // A letter in progress: typed, about someone, signed, entered once.
    void writeALetter()
    {
        LetterDraft &draft = letters().draft();
        draft.setKind(QStringLiteral("surat_aktif"), Clock::today());
        draft.setText(Text::Opening, QStringLiteral("Ketikan yang belum selesai"));
        StudentModel budi;
        budi.id = 4;
        budi.name = QStringLiteral("Budi");
        draft.setStudent(budi);
        draft.fillSignersOnce(std::nullopt, QStringLiteral("Bu Ani"));
        draft.setRegisterRow(LetterRegisterRow{QStringLiteral("u-1"), QStringLiteral("1/TU/2026")});
    }

    AppProvider &app() { return scope->get<AppProvider>(); }
    LetterProvider &letters() { return scope->get<LetterProvider>(); }
};

} // namespace

// The letter being written goes with its session: after a sign-out, or with
// another server, the next letter starts afresh and takes the next session's
// signer; storing the same server again keeps it.
TEST_F(LetterSessionTest, TheLetterBeingWrittenEndsWithItsSession)
{
    FakeSchoolServer other;
    ASSERT_TRUE(other.start());
    const LetterDraft fresh(Clock::today());
    // The cases run on one scope in this order, each starting with a newly written letter. An
    // ASSERT inside a lambda leaves only the lambda, so the checks after it still run. The slash
    // added in the second case shows that the same address written differently is still the same
    // server.
    const struct
    {
        const char *what;
        std::function<void()> end;
        bool kept;
    } cases[] = {
        {"signed out", [&] { await(app().logout()); }, false},
        {"the same server stored again", [&] { ASSERT_TRUE(await(app().useServer(server.baseUrl() + "/"))); }, true},
        {"another server", [&] { ASSERT_TRUE(await(app().useServer(other.baseUrl()))); }, false},
        {"sent back to sign-in", [&] { app().forceUnauthenticated(); }, false},
    };
    for (const auto &c : cases) {
        writeALetter();
        // Taken before the session ends and read after it, so the provider has to reset this
        // object in place and not replace it.
        LetterDraft &draft = letters().draft();
        c.end();
        if (c.kept) {
            EXPECT_EQ(draft.text(Text::Opening), "Ketikan yang belum selesai") << c.what;
            EXPECT_TRUE(draft.registerRow().has_value()) << c.what;
            // False means the signers were filled before, by writeALetter().
            EXPECT_FALSE(draft.fillSignersOnce(std::nullopt, QStringLiteral("Pak Budi"))) << c.what;
            continue;
        }
        for (int i = 0; i < LetterDraft::textCount; ++i)
            EXPECT_EQ(draft.text(Text(i)), fresh.text(Text(i))) << c.what << ", text " << i;
        // The kind a new draft starts with; writeALetter() had set surat_aktif.
        EXPECT_EQ(draft.templateKey(), "surat_panggilan") << c.what;
        EXPECT_FALSE(draft.student().has_value()) << c.what;
        EXPECT_FALSE(draft.registerRow().has_value()) << c.what;
        // The next session's user signs the next letter.
        EXPECT_TRUE(draft.fillSignersOnce(std::nullopt, QStringLiteral("Pak Budi"))) << c.what;
        EXPECT_EQ(draft.text(Text::SignerRightName), "Pak Budi") << c.what;
    }
}
