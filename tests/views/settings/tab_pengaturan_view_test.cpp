/*
 * Drives the settings tab through its widgets and checks what arrives at the fake server, in the
 * local database and in the credential vault. A fixture test usually prepares stored data, calls
 * openTab(), types and clicks, and then waits for a snackbar or a widget state before it compares
 * results. Saves, syncs and vault reads finish later than the click or call that starts them, so
 * the waits must stand ahead of the checks that depend on them. The order of preparation matters
 * too: a profile stored before openTab() fills the form at once, while one that comes later has to
 * reach it through a sync or the refresh button. Two tests without the fixture cover date
 * formatting and the rules for which image addresses are read.
 */
#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "widgets/form_fields.h"
#include "widgets/busy_indicator.h"
#include "core/support/resource_paths.h"
#include "widgets/image_preview.h"
#include "views/settings/tab_pengaturan_identity_view.h"
#include "views/settings/tab_pengaturan_image_box.h"
#include "views/settings/tab_pengaturan_integration_view.h"
#include "views/settings/tab_pengaturan_technical_card.h"
#include "views/settings/tab_pengaturan_view.h"
#include "support/find_child.h"
#include "support/vault_access.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

// Each value serves a check further down. The id 7 differs from the id 1 that formModel() gives
// without a profile, the status is in lower case while the drop-down shows "Swasta", and there are
// two letterhead lines although the form's header field shows only the first. Changing a value
// here means changing the expectations that repeat it.
SchoolModel storedProfile()
{
    SchoolModel s;
    s.id = 7;
    s.name = QStringLiteral("SMP Negeri 3 Wanoru");
    s.schoolCode = QStringLiteral("NPSN-1");
    s.website = QStringLiteral("https://smpn3.sch.id");
    s.acronym = QStringLiteral("SMPN3");
    s.level = QStringLiteral("TK / PAUD"); // not one of the drop-down's values
    s.statusLembaga = QStringLiteral("swasta");
    s.village = QStringLiteral("Desa Lama");
    s.phone = QStringLiteral("0812");
    s.kopLine1 = QStringLiteral("PEMERINTAH KABUPATEN");
    s.kopLine2 = QStringLiteral("DINAS PENDIDIKAN");
    return s;
}

// Shared by the tests that need an open settings tab. The identity view is looked up once per
// opening, and the tests reach its fields and the technical card through it by object name, so
// renaming a widget breaks the lookup.
class SettingsTabTest : public TabTest
{
protected:
    // Stores the profile the way the app does, then empties the server's log. Without that, a
    // request caused by this preparation could be counted by the later checks for exactly one POST
    // to /settings.
    void storeProfile(const SchoolModel &school)
    {
        ASSERT_TRUE(await(app().updateSchoolProfile(school)));
        server.clearLog();
    }

    // Must run before anything touches `identity`, which is null until then. The returned tab is
    // needed only by tests that switch to the integration sub-tab or delete the tab.
    TabPengaturanView *openTab()
    {
        auto *tab = show(new TabPengaturanView(*scope));
        identity = child<SchoolIdentityView>(tab, "settingsIdentityView");
        return tab;
    }

    // Sends real key events, so the field reports the text as edited by the user;
    // QLineEdit::setText() does not emit textEdited. The field is cleared first because the keys
    // would otherwise be inserted into the text already there.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Gives an empty object when nothing was posted, because last() on an empty list is not
    // allowed. A missing request then shows up as a failed comparison, not as a crash.
    QJsonObject lastSettingsBody()
    {
        const auto posts = server.requests("POST", "/settings");
        return posts.isEmpty() ? QJsonObject() : posts.last().body.toObject();
    }

    // Not owned here: the view belongs to the tab and dies with it, so the pointer is stale once
    // the tab is deleted.
    SchoolIdentityView *identity = nullptr;
};

// Follows one edited form to its two destinations, the request body and the app's own profile.
// Three kinds of field matter: those changed, those left alone, and those the form cannot show in
// full.
TEST_F(SettingsTabTest, SavingTheIdentitySendsTheFormAndKeepsWhatTheFormDoesNotShow)
{
    storeProfile(storedProfile());
    openTab();
    ASSERT_TRUE(identity->isPopulated());
    EXPECT_EQ(child<QPlainTextEdit>(identity, "identityLetterHeaderField")->toPlainText(), "PEMERINTAH KABUPATEN");
    // An unknown level shows the fallback but keeps its own value.
    EXPECT_EQ(child<QComboBox>(identity, "identityLevelBox")->currentText(), "SMP / MTs");
    // The stored "swasta" is matched to the drop-down's entry despite the capital letter, and line
    // 'status' of the request must still carry the stored spelling.
    EXPECT_EQ(child<QComboBox>(identity, "identityStatusBox")->currentText(), "Swasta");

    // The outer spaces are typed on purpose: "  Wanoru Barat  " must be sent as "Wanoru Barat".
    type(child<QLineEdit>(identity, "identityDistrictField"), QStringLiteral("  Wanoru Barat  "));
    child<QLineEdit>(identity, "identityVillageField")->clear(); // cleared: stored as "", not the old value
    child<QPlainTextEdit>(identity, "identityLetterHeaderField")->setPlainText(QStringLiteral("KOP BARU"));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Pengaturan identitas sekolah berhasil disimpan!")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Success);
    // Waits for the request separately from the message, so the test does not depend on which of
    // the two comes first.
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/settings") == 1; }));

    const QJsonObject body = lastSettingsBody();
    EXPECT_EQ(body.value("school_name").toString(), "SMP Negeri 3 Wanoru");
    EXPECT_EQ(body.value("district").toString(), "Wanoru Barat");
    // toString() returns "" for a missing key as well, so the type is checked first. Only both
    // checks together show that the cleared village was sent as an explicit empty string.
    EXPECT_TRUE(body.value("village").isString());
    EXPECT_EQ(body.value("village").toString(), "");
    // The drop-down displays "SMP / MTs" for this profile. Sending the displayed text would change
    // the school's level although nobody touched the box.
    EXPECT_EQ(body.value("level").toString(), "TK / PAUD");
    EXPECT_EQ(body.value("status").toString(), "swasta");
    EXPECT_EQ(body.value("letter_header").toString(), "KOP BARU");
    EXPECT_EQ(body.value("website").toString(), "https://smpn3.sch.id");

    const SchoolModel saved = *app().school();
    // The id comes from the stored profile, not from the form. A save that built a new model from
    // the fields alone would give 1 here.
    EXPECT_EQ(saved.id, 7);
    EXPECT_EQ(saved.kopLine1.value_or("?"), "KOP BARU");
    EXPECT_EQ(saved.kopLine2.value_or("?"), "DINAS PENDIDIKAN"); // carried over, not lost
    EXPECT_EQ(saved.schoolCode.value_or("?"), "NPSN-1");
    // value_or("?") separates the two empty cases: a cleared field gives "", a field without any
    // value would give "?".
    EXPECT_EQ(saved.village.value_or("?"), "");
    EXPECT_FALSE(child<BusyButton>(identity, "primaryButton")->isBusy());
    EXPECT_TRUE(child<BusyButton>(identity, "primaryButton")->isEnabled());
}

// Chooses an AI provider in the card's drop-down, as the clerk does.
void chooseProvider(QWidget *card, const QString &provider)
{
    auto *box = child<QComboBox>(card, "technicalProviderBox");
    // findData() searches the data behind the entries, not their visible text, and returns -1 for
    // an unknown provider. The assertion that follows leaves only this helper, so the calling test
    // goes on after it fails.
    const int at = box->findData(provider);
    ASSERT_GE(at, 0) << provider.toStdString();
    box->setCurrentIndex(at);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user. It is emitted by hand so that a slot connected to that signal runs as well.
    Q_EMIT box->activated(at);
}

// A value the server never held reads the same as an empty one.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    // Counts a missing key, a JSON null and "" as blank. A number or a boolean is never blank, not
    // even 0 or false.
    const auto blank = [](const QJsonValue &v) {
        return v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty());
    };
    // Two blanks are equal whatever their kind, so a missing key matches "". One blank against a
    // real value falls through to the plain comparison and differs, as "" against "Jawa Barat"
    // does.
    return (blank(a) && blank(b)) || a == b;
}

// Covers the round trip: pull the profile, rename the school, push the new name, pull again. The
// last pull is the critical step, since it could bring the old name back.
TEST_F(SettingsTabTest, TheSynchronisedProfileFillsTheTabAndARenameSurvivesTheNextSync)
{
    // Only the server holds the school at this point. The local profile is still missing, which is
    // why the form must be unfilled when the tab opens.
    server.seedSampleSchool();
    openTab();
    ASSERT_FALSE(identity->isPopulated());

    // The sync writes the profile; the open tab fills from it.
    await(app().triggerSync());
    ASSERT_TRUE(app().school());
    ASSERT_TRUE(identity->isPopulated());
    EXPECT_EQ(child<QLineEdit>(identity, "identityNameField")->text(), "SMP Negeri 1 Sukamaju");
    EXPECT_EQ(child<QLineEdit>(identity, "identityAddressField")->text(), "Jl. Pendidikan No. 12");
    EXPECT_EQ(child<QLineEdit>(identity, "identityPhoneField")->text(), "(022) 7654321");
    EXPECT_EQ(child<QLineEdit>(identity, "identityEmailField")->text(), "info@smpn1sukamaju.sch.id");
    EXPECT_EQ(child<QLineEdit>(identity, "identityStateField")->text(), "Kabupaten Bandung");
    EXPECT_EQ(child<QLineEdit>(identity, "identityProvinceField")->text(), "Jawa Barat");

    // Taken before the save, as the reference for the comparison of every key at the end.
    const QJsonObject before = server.school();
    type(child<QLineEdit>(identity, "identityNameField"), QStringLiteral("SMP Negeri 1 Sukamaju Raya"));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Pengaturan identitas sekolah berhasil disimpan!")));
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/settings") == 1; }));

    // Runs only after the server has received the save. It then pulls a profile that should
    // already hold the new name.
    await(app().triggerSync());
    EXPECT_EQ(app().school()->name, "SMP Negeri 1 Sukamaju Raya");
    // The inner await yields the database, the outer one the rows. Reading the table itself shows
    // that the rename was stored and not just held in memory, and the size check shows that the
    // sync did not add a second profile row.
    const auto rows = await(await(LocalDatabase::database())->query(QStringLiteral("school_profiles")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("name").toString(), "SMP Negeri 1 Sukamaju Raya");
    EXPECT_EQ(rows.first().value("address").toString(), "Jl. Pendidikan No. 12");

    // On the server only the name changed.
    const QJsonObject after = server.school();
    EXPECT_EQ(after.value("school_name").toString(), "SMP Negeri 1 Sukamaju Raya");
    // Uses the keys of both snapshots, so a key that the save added or dropped is compared too. On
    // the side where it is missing its value is undefined, which sameValue() accepts only against
    // another blank.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        if (key != QLatin1String("school_name")) {
            EXPECT_TRUE(sameValue(before.value(key), after.value(key))) << key.toStdString();
        }
    }
}

// With no local profile the form knows nothing about the server's values. Sending its empty fields
// could wipe them, so the request may contain the typed phone number and nothing else.
TEST_F(SettingsTabTest, SavingWithoutAProfileSendsOnlyWhatWasTyped)
{
    openTab();
    ASSERT_FALSE(identity->isPopulated());
    type(child<QLineEdit>(identity, "identityPhoneField"), QStringLiteral("0813 5555"));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Pengaturan identitas sekolah berhasil disimpan!")));
    ASSERT_TRUE(waitUntil([&] { return server.count("POST", "/settings") == 1; }));
    // No blank, no placeholder name, no drop-down fallback over the server's values.
    EXPECT_EQ(lastSettingsBody(), (QJsonObject{{"phone", "0813 5555"}}));
    // The local profile needs a name and takes the placeholder "Sekolah". The body compared above
    // shows that this placeholder stays on this computer.
    EXPECT_EQ(app().school()->name, "Sekolah");
    EXPECT_EQ(app().school()->phone.value_or("?"), "0813 5555");
}

// Calls formModel() directly, without saving. The name is taken from the field if something is
// typed there, else from the given profile, else it is "Sekolah".
TEST_F(SettingsTabTest, NameFallsBackToTheProfileOrToSekolah)
{
    openTab();
    EXPECT_FALSE(identity->isPopulated());
    EXPECT_EQ(identity->formModel(std::nullopt).name, "Sekolah");
    // Without a profile to take it from, the id is 1.
    EXPECT_EQ(identity->formModel(std::nullopt).id, 1);
    EXPECT_EQ(identity->formModel(storedProfile()).name, "SMP Negeri 3 Wanoru");
    type(child<QLineEdit>(identity, "identityNameField"), QStringLiteral(" SMA Baru "));
    // The typed name wins over the profile's "SMP Negeri 3 Wanoru", and its outer spaces are
    // removed: " SMA Baru " becomes "SMA Baru".
    EXPECT_EQ(identity->formModel(storedProfile()).name, "SMA Baru");
}

// Clicks refresh twice, once with an unfilled form and once over typed text. The first click has
// to fill the fields; the second may update the app's profile but must leave the fields alone.
TEST_F(SettingsTabTest, RefreshFillsAnEmptyFormOnceAndNeverOverwritesIt)
{
    openTab();
    ASSERT_FALSE(identity->isPopulated());
    // A profile arrives in the table behind the screen's back.
    Database *db = await(LocalDatabase::database());
    // Written straight into the table, so nothing tells the form about it and only the refresh
    // click can bring the profile in.
    await(db->insert(QStringLiteral("school_profiles"), storedProfile().toMap()));
    QTest::mouseClick(child<QToolButton>(identity, "identityRefreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return identity->isPopulated(); }));
    EXPECT_EQ(child<QLineEdit>(identity, "identityNameField")->text(), "SMP Negeri 3 Wanoru");

    type(child<QLineEdit>(identity, "identityNameField"), QStringLiteral("Sedang diketik"));
    SchoolModel newer = storedProfile();
    newer.name = QStringLiteral("Nama Dari Server");
    // The old row goes first, so that the next read finds the newer profile and not two candidates
    // with the same id.
    await(db->remove(QStringLiteral("school_profiles")));
    await(db->insert(QStringLiteral("school_profiles"), newer.toMap()));
    QTest::mouseClick(child<QToolButton>(identity, "identityRefreshButton"), Qt::LeftButton);
    // The form is expected not to change and so offers nothing to wait for. The app's profile does
    // change, and once it holds the new name the refresh has done its reading and the field can be
    // checked.
    ASSERT_TRUE(waitUntil([&] { return app().school() && app().school()->name == "Nama Dari Server"; }));
    EXPECT_EQ(child<QLineEdit>(identity, "identityNameField")->text(), "Sedang diketik");
}

// Here the local write itself fails, unlike the later tests where the server is the one that does
// not take the save. The typed text must survive and the button must be usable for another try.
TEST_F(SettingsTabTest, AFailedLocalSaveShowsRedAndKeepsTheForm)
{
    storeProfile(storedProfile());
    openTab();
    type(child<QLineEdit>(identity, "identityTaglineField"), QStringLiteral("Cerdas dan Berkarakter"));
    Database *db = await(LocalDatabase::database());
    // Dropped only after the tab has opened, so the form is filled normally and the save is the
    // first step to miss the table.
    await(db->execute(QStringLiteral("DROP TABLE school_profiles")));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menyimpan pengaturan identitas: ")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_EQ(child<QLineEdit>(identity, "identityTaglineField")->text(), "Cerdas dan Berkarakter");
    EXPECT_TRUE(child<BusyButton>(identity, "primaryButton")->isEnabled());
    EXPECT_FALSE(child<BusyButton>(identity, "primaryButton")->isBusy());
}

TEST_F(SettingsTabTest, ServerDownMidSaveKeepsTheChangeSaysItWaitsAndFreesTheButton)
{
    storeProfile(storedProfile());
    openTab();
    // Holds the reply back, which leaves time to see the button busy and to stop the server while
    // the request is still under way.
    server.script("POST", "/settings", FakeReply::delayed(300));
    type(child<QLineEdit>(identity, "identityPhoneField"), QStringLiteral("0813"));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    // Checked right after the click without waiting: the button has to become busy while the click
    // is being handled, or a quick second click could start another save.
    EXPECT_TRUE(child<BusyButton>(identity, "primaryButton")->isBusy());
    EXPECT_FALSE(child<BusyButton>(identity, "primaryButton")->isEnabled()); // no second save while one runs
    // From here the pending request can no longer be answered. The save must end with a warning,
    // because the local part has succeeded and only the sending is outstanding.
    server.stop();
    // Never the green "berhasil": the change is here, not on the server.
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Pengaturan identitas sekolah disimpan di komputer ini, tetapi belum terkirim"),
                                20000));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Warning);
    // The new number is already in the app's profile although the server never confirmed it.
    EXPECT_EQ(app().school()->phone.value_or("?"), "0813");
    EXPECT_TRUE(child<BusyButton>(identity, "primaryButton")->isEnabled());
    // The focus is back on the button, not on a selected school name.
    EXPECT_EQ(window->focusWidget(), child<BusyButton>(identity, "primaryButton"));
    EXPECT_FALSE(child<QLineEdit>(identity, "identityNameField")->hasSelectedText());
    screenshot(QStringLiteral("settings_identity_waiting.png"));
}

// Compares two ways a server can say no. After a 503 the change stays on this computer and is sent
// later; after a 422 it is refused and the app's profile stays as it was.
TEST_F(SettingsTabTest, AnUnsentIdentityIsNotOverwrittenByTheNextPull)
{
    server.seedSampleSchool();
    await(app().triggerSync());
    openTab();
    ASSERT_TRUE(identity->isPopulated());
    type(child<QLineEdit>(identity, "identityNameField"), QStringLiteral("SMP Negeri 1 Sukamaju Raya"));
    // The server takes no settings for now, but still answers its pulls.
    server.script("POST", "/settings", FakeReply::error(503, "Sedang perawatan."));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Pengaturan identitas sekolah disimpan di komputer ini")));
    // The server still answers 503 to the settings, so this pull brings the old name while the new
    // one is waiting. The local name must win.
    await(app().triggerSync());
    EXPECT_EQ(app().school()->name, "SMP Negeri 1 Sukamaju Raya");
    // Confirms that the server really still has the old name. Otherwise the check above would pass
    // without any conflict.
    EXPECT_NE(server.school().value("school_name").toString(), "SMP Negeri 1 Sukamaju Raya");

    // Once the server takes it, the next synchronisation sends it first.
    server.clearScripts();
    // The order inside this sync matters: if it pulled first, the old name could replace the
    // waiting one before it was sent.
    await(app().triggerSync());
    EXPECT_EQ(server.school().value("school_name").toString(), "SMP Negeri 1 Sukamaju Raya");
    EXPECT_EQ(app().school()->name, "SMP Negeri 1 Sukamaju Raya");

    // A refusal shows the server's words in red and puts nothing in place.
    server.scriptNext("POST", "/settings", FakeReply::json(422, QJsonObject{{"message", "Nama sekolah terlalu panjang."}}));
    // The earlier change has been delivered by now, so the refusal concerns this new name alone.
    type(child<QLineEdit>(identity, "identityNameField"), QStringLiteral("Nama Yang Ditolak"));
    QTest::mouseClick(child<BusyButton>(identity, "primaryButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(
        QStringLiteral("Gagal menyimpan pengaturan identitas: Nama sekolah terlalu panjang. (HTTP 422)")));
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    // The refused name must not reach the profile. It remains only in the field, where it can be
    // shortened and saved again.
    EXPECT_EQ(app().school()->name, "SMP Negeri 1 Sukamaju Raya");
    EXPECT_EQ(child<QLineEdit>(identity, "identityNameField")->text(), "Nama Yang Ditolak"); // the form keeps what was typed
}

// Both a space and a "T" between date and time are accepted, and seconds are dropped:
// "2026-12-17T09:05:00" becomes "17 Desember 2026 09.05". Text that is not a date, such as
// "kemarin", and empty text are shown unchanged.
TEST(SettingsStamp, TimeStampsReadAsIndonesianDates)
{
    struct Case
    {
        QString stored;
        QString shown;
    };
    for (const Case &c : {Case{"2026-09-03 15:25", "3 September 2026 15.25"},
                          Case{"2026-12-17T09:05:00", "17 Desember 2026 09.05"},
                          Case{"kemarin", "kemarin"}, Case{"", ""}}) {
        // Prints the stored text on failure, since all cases share this line.
        EXPECT_EQ(ApiIntegrationView::shownStamp(c.stored), c.shown) << c.stored.toStdString();
    }
}

// Follows an address from the dialog into the box, the preview and the form's model.
TEST_F(SettingsTabTest, ImageDialogSetsTheAddressAndTheSaveCarriesIt)
{
    storeProfile(storedProfile());
    openTab();
    ImageUploadBox *box = child<ImageUploadBox>(identity, "identitySchoolLogoBox");
    QTest::mouseClick(child<QPushButton>(box, "imageBoxUploadButton"), Qt::LeftButton);
    // The click has returned while the dialog is still open, so the dialog must not block the
    // caller. One that ran its own event loop inside the click would stop the test here.
    ASSERT_TRUE(child<ImageAddressDialog>(box, "imageBoxDialog"));
    EXPECT_EQ(child<ImageAddressDialog>(box, "imageBoxDialog")->windowTitle(), "Atur Logo Sekolah");
    // After the C++ escapes the text is \\fileserver\share\logo.png with two spaces on each side.
    // The box must hold it without the spaces.
    child<QLineEdit>(child<ImageAddressDialog>(box, "imageBoxDialog"), "imageAddressField")->setText(QStringLiteral("  \\\\fileserver\\share\\logo.png  "));
    QTest::mouseClick(child<QPushButton>(child<ImageAddressDialog>(box, "imageBoxDialog"), "imageAddressSaveButton"), Qt::LeftButton);
    EXPECT_EQ(box->address().value_or("?"), "\\\\fileserver\\share\\logo.png");
    // A network share is never read: the preview shows the broken image.
    ASSERT_TRUE(waitUntil([&] { return child<ImagePreview>(box, "imageBoxPreview")->state() == ImagePreview::State::Broken; }));
    // The address goes into the model although its picture cannot be shown: a broken preview does
    // not discard what was entered.
    EXPECT_EQ(identity->formModel(app().school()).logoUrl.value_or("?"), "\\\\fileserver\\share\\logo.png");
}

// Classification decides from the address alone which kind of source it is, and load() has to
// follow the same rule. Only the program's own folders count as local sources.
TEST(ImageAddress, OnlyWebDataAndProgramFilesAreRead)
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    // Replaces the resource folders for the whole process, which is why the last line sets them
    // back for the tests that follow.
    resources::setFoldersForTests(program.path(), program.path());
    QImage pixel(2, 2, QImage::Format_ARGB32);
    pixel.fill(Qt::red);
    const QString inside = program.filePath("logo.png");
    const QString outside = elsewhere.filePath("logo.png");
    // Both files are real, readable images. When load() later refuses the outer one, the reason is
    // its place and not a missing or damaged file.
    ASSERT_TRUE(pixel.save(inside));
    ASSERT_TRUE(pixel.save(outside));

    using S = image_preview::Source;
    const struct {
        QString address;
        S expected;
    } cases[] = {
        {"https://cdn.sekolah.id/logo.png", S::Web},
        {"HTTP://cdn.sekolah.id/logo.png", S::Web},
        {"data:image/png;base64,AAAA", S::DataUri},
        {inside, S::ProgramFile},
        {QUrl::fromLocalFile(inside).toString(), S::ProgramFile},
        {program.path() + "/../" + QFileInfo(elsewhere.path()).fileName() + "/logo.png", S::Ignored},
        {outside, S::Ignored},
        {"\\\\server\\share\\logo.png", S::Ignored},
        {"//server/share/logo.png", S::Ignored},
        {"file://server/share/logo.png", S::Ignored},
        {"ftp://example.com/logo.png", S::Ignored},
        {"logo.png", S::Ignored},
        {"", S::Ignored},
    };
    for (const auto &c : cases)
        EXPECT_EQ(image_preview::classify(c.address), c.expected) << c.address.toStdString();

    // The same picture is loaded from both places, so the two results differ only by folder.
    EXPECT_TRUE(await(image_preview::load(inside)).has_value());
    EXPECT_FALSE(await(image_preview::load(outside)).has_value());
    resources::setFoldersForTests({}, {});
}

TEST_F(SettingsTabTest, TechnicalCardShowsTheStoredValuesNotTheInitialOnes)
{
    // Stored before the tab opens, with a provider other than "gemini", which the card shows when
    // no AI settings were saved. A card left at its initial values would therefore fail the
    // checks.
    await(CredentialVault::instance().saveAiConfig({QStringLiteral("sk-tersimpan"), QStringLiteral("p"),
                                                    QStringLiteral("gpt-4o"), QStringLiteral("openai")}));
    openTab();
    TechnicalSettingsCard *card = child<TechnicalSettingsCard>(identity, "identityTechnicalCard");
    // The vault is read asynchronously, so the fields may be compared only once the card reports
    // its values as loaded.
    ASSERT_TRUE(waitUntil([&] { return card->hasLoadedValues(); }));
    EXPECT_EQ(child<QLineEdit>(card, "technicalServerUrlField")->text(), server.baseUrl());
    EXPECT_EQ(child<QComboBox>(card, "technicalProviderBox")->currentData().toString(), "openai");
    EXPECT_EQ(child<QLabel>(card, "technicalKeyLabel")->text(), "OPENAI API KEY");
    EXPECT_EQ(child<SecretLineEdit>(card, "technicalOpenAiKeyField")->text(), "sk-tersimpan");
    // Keys are masked until revealed.
    EXPECT_EQ(child<SecretLineEdit>(card, "technicalOpenAiKeyField")->echoMode(), QLineEdit::Password);
    velto::test::child<QAction>(child<SecretLineEdit>(card, "technicalOpenAiKeyField"), "secretReveal")->trigger();
    EXPECT_EQ(child<SecretLineEdit>(card, "technicalOpenAiKeyField")->echoMode(), QLineEdit::Normal);
    // By keyboard, in the field: Alt+F8 hides it again and shows it.
    auto *key = child<SecretLineEdit>(card, "technicalOpenAiKeyField");
    key->setFocus();
    // The focus may arrive only after further events have been handled, and the shortcut is meant
    // to work from inside the field.
    ASSERT_TRUE(waitUntil([&] { return key->hasFocus(); }));
    // The action above has just revealed the key, so the first press masks it and the second shows
    // it again.
    QTest::keyClick(key, Qt::Key_F8, Qt::AltModifier);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    QTest::keyClick(key, Qt::Key_F8, Qt::AltModifier);
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(key->text(), "sk-tersimpan") << "the key is not typed into";
}

// Runs the button against a live address, a dead one and an empty one, and checks afterwards that
// the vault still holds the original address.
TEST_F(SettingsTabTest, ConnectionTestReportsLiveAndDeadAddresses)
{
    openTab();
    TechnicalSettingsCard *card = child<TechnicalSettingsCard>(identity, "identityTechnicalCard");
    ASSERT_TRUE(waitUntil([&] { return card->hasLoadedValues(); }));
    const struct {
        QString address;
        QString expected;
    } cases[] = {
        {server.baseUrl(), "Koneksi ke Server Hosting Berhasil (Status: Online)"},
        {deadServer(), "Gagal terhubung ke Server API. Pastikan URL benar dan server aktif."},
        {"", "Gagal terhubung ke Server API: URL server belum diisi."},
    };
    // The answer under the button; none while it is not shown.
    const auto testNote = [&]() -> std::optional<QString> {
        // A hidden label gives no value at all, so text left over from before is not mistaken for
        // an answer.
        auto *label = child<QLabel>(card, "technicalTestResultLabel");
        return label->isHidden() ? std::nullopt : std::optional<QString>(label->text());
    };
    const auto testing = [&] { return child<BusyButton>(card, "technicalTestButton")->isBusy(); };
    for (const auto &c : cases) {
        child<QLineEdit>(card, "technicalServerUrlField")->setText(c.address);
        QTest::mouseClick(child<BusyButton>(card, "technicalTestButton"), Qt::LeftButton);
        // Both conditions are needed. From the second round on, the previous answer may still be
        // visible, and the busy state tells that the new one is not there yet.
        ASSERT_TRUE(waitUntil([&] { return !testing() && testNote(); }));
        EXPECT_EQ(*testNote(), c.expected);
        EXPECT_TRUE(child<BusyButton>(card, "technicalTestButton")->isEnabled());
    }
    // Testing stores nothing.
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl());
}

// The OpenAI key's field and the test's answer appear only later; each then
// takes its place: the field right after the drop-down on Tab, the answer
// between the server's row and the provider's.
TEST_F(SettingsTabTest, LateFieldsOfTheTechnicalCardTakeTheirPlaces)
{
    openTab();
    TechnicalSettingsCard *card = child<TechnicalSettingsCard>(identity, "identityTechnicalCard");
    ASSERT_TRUE(waitUntil([&] { return card->hasLoadedValues(); }));
    // Switching the provider is what brings the OpenAI field up. A field shown late would come
    // last in the Tab order and the layout unless it is given its place.
    chooseProvider(card, QStringLiteral("openai"));
    auto *openAi = child<SecretLineEdit>(card, "technicalOpenAiKeyField");
    EXPECT_TRUE(openAi->isVisible());
    // The label is shared by the providers' key fields, so its buddy, which receives the focus
    // from the label's shortcut, has to change with the provider.
    EXPECT_EQ(child<QLabel>(card, "technicalKeyLabel")->buddy(), openAi);
    // The widgets Tab reaches from the drop-down, in order.
    QList<QWidget *> reached;
    // The focus chain is a ring that also holds hidden and disabled widgets, so these are filtered
    // out as Tab itself would skip them. The walk ends after two hits or on coming back to the
    // card, which keeps it from running forever.
    for (QWidget *w = child<QComboBox>(card, "technicalProviderBox")->nextInFocusChain(); reached.size() < 2 && w != card;
         w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            reached << w;
    EXPECT_EQ(reached, (QList<QWidget *>{openAi, child<QPushButton>(card, "technicalSaveButton")}));

    // An empty address is enough to bring up an answer, here an error message, without needing any
    // server.
    child<QLineEdit>(card, "technicalServerUrlField")->clear();
    QTest::mouseClick(child<BusyButton>(card, "technicalTestButton"), Qt::LeftButton);
    auto *answer = child<QLabel>(card, "technicalTestResultLabel");
    ASSERT_TRUE(waitUntil([&] { return answer->isVisible(); }));
    // mapTo() gives the position inside the card, so the three heights can be compared whatever
    // the direct parents of the widgets are.
    const int top = answer->mapTo(card, QPoint()).y();
    EXPECT_GT(top, child<QLineEdit>(card, "technicalServerUrlField")->mapTo(card, QPoint()).y());
    EXPECT_LT(top, child<QComboBox>(card, "technicalProviderBox")->mapTo(card, QPoint()).y());
}

// An opening shows what is stored: the card takes the holder's values while
// the vault is unchanged since the holder read it, and reads it again after
// a write that did not go through the holder.
TEST_F(SettingsTabTest, AnOpeningReadsTheVaultAgainOnlyAfterItChanged)
{
    // The first opening makes the settings holder read the vault. Deleting the tab leaves
    // `identity` pointing at a dead view, so the rest of this test finds its cards through
    // cardOf().
    delete openTab();
    ASSERT_TRUE(waitUntil([&] { return settings().holdsStoredValues(); }));
    // Built, not yet shown: the values are there before any event is handled.
    const auto cardOf = [](TabPengaturanView *tab) {
        return child<TechnicalSettingsCard>(child<SchoolIdentityView>(tab, "settingsIdentityView"),
                                            "identityTechnicalCard");
    };
    // Created directly instead of through openTab(), because showing the tab could handle events
    // and hide a late load. The values must be there when the constructor returns.
    auto *unchanged = new TabPengaturanView(*scope);
    EXPECT_TRUE(cardOf(unchanged)->hasLoadedValues());
    EXPECT_EQ(child<QLineEdit>(cardOf(unchanged), "technicalServerUrlField")->text(), server.baseUrl());
    EXPECT_EQ(child<QComboBox>(cardOf(unchanged), "technicalProviderBox")->currentData().toString(), "gemini");
    // This tab was never handed to show(), so the test deletes it itself.
    delete unchanged;

    await(CredentialVault::instance().saveAiConfig({QStringLiteral("sk-baru"), QStringLiteral("p"),
                                                    QStringLiteral("gpt-4o"), QStringLiteral("openai")}));
    // The write went straight to the vault, so the holder must notice that its copy is out of
    // date. If it did not, the next tab would show the old provider.
    EXPECT_FALSE(settings().holdsStoredValues());
    auto *changed = new TabPengaturanView(*scope);
    TechnicalSettingsCard *card = cardOf(changed);
    show(changed);
    // This opening has to wait, unlike the one before: the holder's values are outdated and the
    // vault is read again.
    ASSERT_TRUE(waitUntil([&] { return card->hasLoadedValues(); }));
    EXPECT_EQ(child<QComboBox>(card, "technicalProviderBox")->currentData().toString(), "openai");
    EXPECT_EQ(child<SecretLineEdit>(card, "technicalOpenAiKeyField")->text(), "sk-baru");
    EXPECT_TRUE(settings().holdsStoredValues());
}

// Types a key for each provider and saves with Gemini selected. Only the selected provider's key
// goes into the vault, while the other one must not be lost from the screen.
TEST_F(SettingsTabTest, TechnicalSaveWithGeminiStoresOnlyTheGeminiKey)
{
    openTab();
    TechnicalSettingsCard *card = child<TechnicalSettingsCard>(identity, "identityTechnicalCard");
    ASSERT_TRUE(waitUntil([&] { return card->hasLoadedValues(); }));
    chooseProvider(card, QStringLiteral("openai"));
    child<SecretLineEdit>(card, "technicalOpenAiKeyField")->setText(QStringLiteral("sk-openai"));
    // Switching back must not clear the OpenAI key typed a moment ago; this is checked at the end.
    chooseProvider(card, QStringLiteral("gemini"));
    child<SecretLineEdit>(card, "technicalGeminiKeyField")->setText(QStringLiteral(" AIza-gemini "));
    child<QLineEdit>(card, "technicalServerUrlField")->setText(QStringLiteral(" http://sekolah.local/api/ "));
    QTest::mouseClick(child<QPushButton>(card, "technicalSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Konfigurasi server dan AI berhasil disimpan secara lokal.")));
    CredentialVault &vault = CredentialVault::instance();
    EXPECT_EQ(await(vault.getAiProvider()), "gemini");
    EXPECT_EQ(await(vault.getAiApiKey()).value_or("?"), "AIza-gemini");
    EXPECT_EQ(await(vault.getAiModel()), "gemini-1.5-flash");
    EXPECT_EQ(await(vault.getServerBaseUrl()), "http://sekolah.local/api");
    EXPECT_EQ(settings().geminiApiKey(), "AIza-gemini");
    // The other provider's key stays typed, in its field and in the holder, but is not stored.
    EXPECT_EQ(child<SecretLineEdit>(card, "technicalOpenAiKeyField")->text(), "sk-openai");
    EXPECT_EQ(settings().openAiApiKey(), "sk-openai");
}

TEST_F(SettingsTabTest, TechnicalSaveWithAnEmptyAddressFallsBackToTheDefault)
{
    openTab();
    TechnicalSettingsCard *card = child<TechnicalSettingsCard>(identity, "identityTechnicalCard");
    ASSERT_TRUE(waitUntil([&] { return card->hasLoadedValues(); }));
    // Spaces alone count as empty, so the save stores the default address instead of a blank one.
    child<QLineEdit>(card, "technicalServerUrlField")->setText(QStringLiteral("   "));
    QTest::mouseClick(child<QPushButton>(card, "technicalSaveButton"), Qt::LeftButton);
    // Waits for whichever snackbar comes and compares its text afterwards, so an error message
    // would appear in the test's output instead of a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return snackbar()->isShowing(); }));
    EXPECT_EQ(snackbar()->currentText(), QStringLiteral("Konfigurasi server dan AI berhasil disimpan secara lokal."));
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), CredentialVault::defaultServerBaseUrl());
}

// Unlike the connection test in the technical card, this ping changes the stored address when it
// succeeds. A failed ping must leave the old one in place.
TEST_F(SettingsTabTest, PingReallyTestsAndStoresOnlyAnAnsweringAddress)
{
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "settingsSubTab1"), Qt::LeftButton);
    ApiIntegrationView *view = child<ApiIntegrationView>(tab, "settingsIntegrationView");
    // Gives the app a third address, different from the dead and the live one, so that the vault
    // shows clearly whether a ping has written to it.
    useServer(QStringLiteral("http://sebelumnya.local/api"));
    // The answer under the button; none while it is not shown.
    const auto pingNote = [&]() -> std::optional<QString> {
        auto *label = child<QLabel>(view, "integrationPingLabel");
        return label->isHidden() ? std::nullopt : std::optional<QString>(label->text());
    };
    const auto pinging = [&] { return child<BusyButton>(view, "integrationPingButton")->isBusy(); };

    // Kept in a variable because the same address is typed into the field and then expected in the
    // message.
    const QString dead = deadServer();
    child<QLineEdit>(view, "integrationGatewayField")->setText(dead);
    QTest::mouseClick(child<BusyButton>(view, "integrationPingButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !pinging() && pingNote(); }));
    EXPECT_TRUE(pingNote()->startsWith("Gagal terhubung ke " + dead)) << pingNote()->toStdString();
    EXPECT_EQ(snackbar()->currentKind(), SnackbarKind::Failure);
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), "http://sebelumnya.local/api");

    // A 404 still proves that a server answered at this address, so the ping must count it as
    // success.
    server.script("GET", "/ping", FakeReply::error(404));
    child<QLineEdit>(view, "integrationGatewayField")->setText(server.baseUrl());
    QTest::mouseClick(child<BusyButton>(view, "integrationPingButton"), Qt::LeftButton);
    // The failure note of the first ping may still be visible, so the wait asks for the word
    // "berhasil" and not just for any note.
    ASSERT_TRUE(waitUntil([&] { return !pinging() && pingNote().value_or("").contains("berhasil"); }));
    // Compares only up to the latency, which differs from run to run.
    EXPECT_TRUE(pingNote()->startsWith("Koneksi ke " + server.baseUrl() + " berhasil (HTTP 404 - Latency: "))
        << pingNote()->toStdString();
    EXPECT_FALSE(pingNote()->contains("42ms"));
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), server.baseUrl());
    EXPECT_TRUE(child<BusyButton>(view, "integrationPingButton")->isEnabled());
}

// Covers the token's whole handling: masked on screen, copied in clear text, replaced by a new
// one, and kept when the replacement cannot be stored.
TEST_F(SettingsTabTest, TokenIsMaskedCopiedAndRenewed)
{
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "settingsSubTab1"), Qt::LeftButton);
    EXPECT_TRUE(child<QWidget>(tab, "settingsIntegrationView")->isVisible());
    ApiIntegrationView *view = child<ApiIntegrationView>(tab, "settingsIntegrationView");
    EXPECT_EQ(child<SecretLineEdit>(view, "integrationTokenField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<SecretLineEdit>(view, "integrationTokenField")->text(), settings().apiToken());
    EXPECT_EQ(child<SecretLineEdit>(view, "integrationClientKeyField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<SecretLineEdit>(view, "integrationClientKeyField")->text(), ApiIntegrationView::defaultClientKey());

    // A masked QLineEdit does not copy its text, so the button has to take the token from
    // elsewhere than the field's own copy command.
    QTest::mouseClick(child<QPushButton>(view, "integrationCopyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), settings().apiToken());
    // Remembered before the click, as the only way to tell that the token was really replaced.
    const QString before = settings().apiToken();
    QTest::mouseClick(child<QToolButton>(view, "integrationGenerateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Token baru berhasil di-generate! Token lama tidak berlaku lagi di aplikasi ini; "
                                               "token baru disimpan di perangkat ini dan belum dikirim ke server.")));
    EXPECT_NE(settings().apiToken(), before);
    EXPECT_TRUE(settings().apiToken().startsWith("vlto_"));
    EXPECT_EQ(child<SecretLineEdit>(view, "integrationTokenField")->text(), settings().apiToken());
    EXPECT_TRUE(child<QLabel>(view, "integrationTokenUpdatedLabel")->text().startsWith("Terakhir diperbarui: "));

    // The write fails: no success, the old token stays.
    const QString kept = settings().apiToken();
    // Without this table the new token cannot be stored. The old one must then stay valid both in
    // the settings and in the field, so that the screen never shows a token that was not saved.
    await(await(LocalDatabase::database())->execute(QStringLiteral("DROP TABLE app_settings")));
    QTest::mouseClick(child<QToolButton>(view, "integrationGenerateButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForSnackbar(QStringLiteral("Gagal menyimpan token baru")));
    EXPECT_EQ(settings().apiToken(), kept);
    EXPECT_EQ(child<SecretLineEdit>(view, "integrationTokenField")->text(), kept);
}

TEST_F(SettingsTabTest, AStoredClientKeyReplacesTheBuiltInOne)
{
    // Written directly into the vault before the tab opens, under the exact name the view reads.
    // The built-in key applies only as long as nothing is stored there.
    await(VaultAccess::write(CredentialVault::instance(), QStringLiteral("velto_desktop_client_key"), QStringLiteral("99887766")));
    auto *tab = openTab();
    QTest::mouseClick(child<QPushButton>(tab, "settingsSubTab1"), Qt::LeftButton);
    ApiIntegrationView *view = child<ApiIntegrationView>(tab, "settingsIntegrationView");
    // Waits for the value itself, because the field may show the built-in key until the stored one
    // has been read.
    ASSERT_TRUE(waitUntil([&] { return child<SecretLineEdit>(view, "integrationClientKeyField")->text() == "99887766"; }));
}

// Compares nothing; it only takes pictures of the three states. The waits are there so that each
// picture shows loaded values and a finished connection test.
TEST_F(SettingsTabTest, Screenshot)
{
    storeProfile(storedProfile());
    auto *tab = openTab();
    ASSERT_TRUE(waitUntil([&] { return child<TechnicalSettingsCard>(identity, "identityTechnicalCard")->hasLoadedValues(); }));
    screenshot(QStringLiteral("tab_pengaturan_identitas.png"));
    auto *scroll = identity->findChild<QScrollArea *>();
    // Scrolls to the end so that the lower part of the view is in the second picture.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    child<QLineEdit>(child<TechnicalSettingsCard>(identity, "identityTechnicalCard"), "technicalServerUrlField")->setText(deadServer());
    QTest::mouseClick(child<BusyButton>(child<TechnicalSettingsCard>(identity, "identityTechnicalCard"), "technicalTestButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return !child<BusyButton>(child<TechnicalSettingsCard>(identity, "identityTechnicalCard"), "technicalTestButton")->isBusy();
    }));
    screenshot(QStringLiteral("tab_pengaturan_teknis.png"));
    QTest::mouseClick(child<QPushButton>(tab, "settingsSubTab1"), Qt::LeftButton);
    screenshot(QStringLiteral("tab_pengaturan_integrasi.png"));
}

} // namespace
