/*
 * Drives the one shared credential vault against a database in a temporary folder that stands in
 * for the user's profile. Values go in through the vault's own calls and are checked on two sides:
 * through its getters, and as raw text in the app_settings table. Scrambling depends on a key file
 * beside the database, so the order of steps matters: whether values were stored before that file
 * exists decides which key an installation gets. Later tests build on this with server addresses,
 * tokens bound to their server, and offline sign-in.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/security/credential_vault.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/test_env.h"
#include "support/vault_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Readable failure output for Qt strings.
using velto::CredentialVault;
using velto::Database;
using velto::LocalDatabase;
using velto::Row;
using velto::test::await;
using velto::test::ScopedEnv;
using velto::test::VaultAccess;

namespace {

class CredentialVaultTest : public ::testing::Test
{
protected:
    // The same object serves the whole test run. The fixture renews the folder around it, not the
    // vault itself.
    CredentialVault &vault = CredentialVault::instance();

    // The raw stored text of a key, or nullopt without a row.
    std::optional<QString> stored(const QString &key)
    {
        Database *db = await(LocalDatabase::database());
        const auto rows = await(db->rawQuery("SELECT value FROM app_settings WHERE key = ?", {key}));
        // Keeps a missing row apart from a row with empty text. The vault's getters report both as
        // none, so tests that care which one it is must look here.
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().value("value").toString();
    }

    // Writes past the vault, without scrambling, so a test can plant foreign text or a value from
    // an older installation. Replace lets a loop reuse the same key.
    void storeRaw(const QString &key, const QString &value)
    {
        Database *db = await(LocalDatabase::database());
        await(db->insert("app_settings", Row{{"key", key}, {"value", value}}, velto::ConflictAlgorithm::Replace));
    }

    // The fields are positional: email, display name, password, role, issuing server, token, user
    // name. The email has capitals on purpose, so that signing in with a lower-case form proves
    // that case is ignored.
    CredentialVault::UserSession session(std::optional<QString> username, QString password = "Rahasia 1")
    {
        return {"Admin@Sekolah.id", "Ibu Admin", password, "admin", "https://a.sch.id/api", "tok-1", username};
    }

    // Must stay above appData: members are built in this order, and appData needs the path. On
    // teardown appData goes first, while the folder still exists.
    QTemporaryDir dir;
    ScopedEnv appData{"APPDATA", dir.path().toUtf8()};
};

} // namespace

TEST_F(CredentialVaultTest, ValuesAreStoredScrambledAndReadBack)
{
    // The stored format must stay readable by earlier installs: XOR with the
    // key, then base64 ("a" ^ "p" = 0x11 with the default key).
    EXPECT_EQ(VaultAccess::encrypt(vault, "a"), "EQ==");
    // No bytes to XOR means nothing to encode, so empty stays empty and is not a scrambled marker.
    EXPECT_EQ(VaultAccess::encrypt(vault, ""), "");

    // Longer than the 37-byte key, so the key has to repeat, and with a dash and a check mark that
    // take several UTF-8 bytes each. A scrambler working on characters instead of bytes would
    // damage them.
    const QString prompt = "Tulis surat undangan rapat wali murid — kelas 9A, tanggal 5 Mei ✓";
    // Positional again: API key, prompt, model, provider. The prompt and the model are both plain
    // text, so swapping them would still compile.
    await(vault.saveAiConfig({"key-123", prompt, "gemini-pro", "openai"}));
    EXPECT_EQ(await(vault.getAiProvider()), "openai");
    EXPECT_EQ(await(vault.getAiModel()), "gemini-pro");
    EXPECT_EQ(await(vault.getAiApiKey()), std::optional<QString>("key-123"));
    EXPECT_EQ(await(vault.getAiCustomPrompt()), prompt);
    const auto raw = stored("velto_ai_api_key");
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->contains("key-123"));
    EXPECT_EQ(VaultAccess::decrypt(vault, *raw), "key-123");
}

TEST_F(CredentialVaultTest, MissingEmptyAndForeignValues)
{
    // Absent keys: defaults or none.
    EXPECT_EQ(await(vault.getAiProvider()), "gemini");
    EXPECT_EQ(await(vault.getAiModel()), "gemini-1.5-flash");
    EXPECT_TRUE(await(vault.getAiCustomPrompt()).startsWith("Bertindaklah sebagai staf Tata Usaha"));
    EXPECT_EQ(await(vault.getAiApiKey()), std::nullopt);
    EXPECT_EQ(await(vault.getServerBaseUrl()), CredentialVault::defaultServerBaseUrl());

    // An empty value scrambles to "" and reads as none, then as the default.
    await(vault.saveAiConfig({"", "", "", ""}));
    // The row exists with empty text, although the getter below says none.
    EXPECT_EQ(stored("velto_ai_api_key"), std::optional<QString>(""));
    EXPECT_EQ(await(vault.getAiApiKey()), std::nullopt);
    EXPECT_EQ(await(vault.getAiProvider()), "gemini");

    // Values that are not in our format come back as stored.
    for (const char *raw : {"http://plain.sch.id/api", "abc", "tok en==", "////"}) {
        // The first three fail as base64: characters outside its alphabet, a length that is not a
        // multiple of four, and a space. "////" is well formed and decodes to three 0xFF bytes, so
        // neither alphabet nor length gives it away.
        SCOPED_TRACE(raw);
        storeRaw("velto_school_id", raw);
        EXPECT_EQ(await(vault.getSchoolId()), std::optional<QString>(raw));
    }
    // Valid base64 whose unscrambled bytes are not UTF-8.
    QFile keyFile(CredentialVault::vaultKeyPath());
    // Relies on the vault calls above having created the key file.
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll().trimmed();
    // 0xC3 opens a two-byte character but 0x28 cannot continue it, and 0xFF never occurs in UTF-8.
    // XOR with the key here is cancelled by the XOR in decrypt, which then meets exactly these
    // bytes. Three bytes are fewer than the key has, so the index needs no wrapping.
    QByteArray bytes("\xC3\x28\xFF", 3);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i]);
    const QString notUtf8 = QString::fromLatin1(bytes.toBase64());
    EXPECT_EQ(VaultAccess::decrypt(vault, notUtf8), notUtf8);
}

TEST_F(CredentialVaultTest, NewInstallationGetsItsOwnRandomKey)
{
    const QString path = CredentialVault::vaultKeyPath();
    EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QFileInfo(LocalDatabase::databasePath()).dir().absolutePath());
    // Asking for the path must not create the file; the first save below does.
    EXPECT_FALSE(QFileInfo::exists(path));

    await(vault.saveAiConfig({"AIza-rahasia", "", "", ""}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray key = file.readAll().trimmed();
    file.close();
    EXPECT_EQ(key.size(), 37);
    EXPECT_NE(key, QByteArray(CredentialVault::defaultVaultKey()));
    // Masks out reading and writing by the owner and the current user, which Qt reports as
    // separate flags. Whatever is left, such as group read, fails the check.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    // The built-in default no longer unscrambles what is stored.
    const auto raw = stored("velto_ai_api_key");
    ASSERT_TRUE(raw);
    const QByteArray defaultKey = CredentialVault::defaultVaultKey();
    // Undoes the storage steps in reverse, base64 first and then XOR, but with the default key
    // repeated over the text.
    QByteArray bytes = QByteArray::fromBase64(raw->toLatin1());
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ defaultKey[i % defaultKey.size()]);
    EXPECT_NE(bytes, QByteArray("AIza-rahasia"));
    EXPECT_EQ(await(vault.getAiApiKey()), std::optional<QString>("AIza-rahasia"));

    // Another new installation draws another key.
    QTemporaryDir other;
    ScopedEnv otherAppData("APPDATA", other.path().toUtf8());
    // Has to come after APPDATA changes, so that the next vault call opens a database in the new
    // folder instead of going on with the first one.
    LocalDatabase::resetForTests();
    await(vault.setServerBaseUrl("https://b.sch.id/api"));
    QFile second(CredentialVault::vaultKeyPath());
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_NE(second.readAll().trimmed(), key);
    // Lets go of the second database while its folder still exists; the folder is removed when
    // this scope ends.
    LocalDatabase::resetForTests();
}

TEST_F(CredentialVaultTest, InstallationWithStoredValuesKeepsItsKey)
{
    // Written by a release that had no key file: scrambled with the default.
    EXPECT_EQ(VaultAccess::encrypt(vault, "a"), "EQ==");
    storeRaw("velto_user_saved_password", VaultAccess::encrypt(vault, "Rahasia 1"));
    // Scrambling and planting the row must not have created the key file, or the read below would
    // no longer meet an installation without one.
    ASSERT_FALSE(QFileInfo::exists(CredentialVault::vaultKeyPath()));

    // This first read settles the key. Because a stored value is already there, the default key
    // goes into the file; a random one would make the saved password unreadable.
    EXPECT_EQ(await(vault.getUserPassword()), std::optional<QString>("Rahasia 1"));
    QFile file(CredentialVault::vaultKeyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed(), QByteArray(CredentialVault::defaultVaultKey()));
    await(vault.saveAiConfig({"k", "", "", ""}));
    EXPECT_EQ(await(vault.getAiApiKey()), std::optional<QString>("k"));

    // An installation with its own key file scrambles with it.
    QTemporaryDir other;
    ScopedEnv otherAppData("APPDATA", other.path().toUtf8());
    // No database has been opened under this folder, and QFile does not create missing
    // directories.
    QDir().mkpath(QFileInfo(CredentialVault::vaultKeyPath()).absolutePath());
    QFile custom(CredentialVault::vaultKeyPath());
    ASSERT_TRUE(custom.open(QIODevice::WriteOnly));
    custom.write("bright_otter_meadow_lamp_4821_quietly\n");
    custom.close();
    // The file's key starts with "b", and "a" ^ "b" = 0x03, which is "Aw==" in base64. The vault
    // has to notice the new file without any reset.
    EXPECT_NE(VaultAccess::encrypt(vault, "a"), "EQ==");
    EXPECT_EQ(VaultAccess::decrypt(vault, VaultAccess::encrypt(vault, "Sekolah Ñ")), "Sekolah Ñ");
}

TEST_F(CredentialVaultTest, ServerAddressDropsOneTrailingSlash)
{
    struct Case { const char *given; const char *stored; const char *read; };
    const Case cases[] = {
        {"  https://a.sch.id/api//  ", "https://a.sch.id/api/", "https://a.sch.id/api"},
        {"https://a.sch.id/api/", "https://a.sch.id/api", "https://a.sch.id/api"},
        {"http://10.0.0.2:8000/api", "http://10.0.0.2:8000/api", "http://10.0.0.2:8000/api"},
        {"   ", "", nullptr}, // empty: the default address
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        await(vault.setServerBaseUrl(c.given));
        // A missing row becomes "?", which is not base64 and comes back unchanged, so it cannot
        // pass for the empty text expected in the last case.
        EXPECT_EQ(VaultAccess::decrypt(vault, stored("velto_server_base_url").value_or("?")), c.stored);
        EXPECT_EQ(await(vault.getServerBaseUrl()),
                  c.read ? QString(c.read) : CredentialVault::defaultServerBaseUrl());
    }
}

TEST_F(CredentialVaultTest, TokenBelongsToTheServerThatIssuedIt)
{
    // The second case shows what the comparison ignores: outer spaces, letter case even in the
    // path, and any number of trailing slashes.
    struct Case { const char *issuer; const char *current; bool counts; };
    const Case cases[] = {
        {"https://a.sch.id/api", "https://a.sch.id/api", true},
        {"  HTTPS://A.sch.id/API///  ", "https://a.sch.id/api", true},
        {"https://b.sch.id/api", "https://a.sch.id/api", false},
        {"", "https://a.sch.id/api", true}, // no issuer recorded: any server
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.issuer);
        // The token is saved before the current server is set, so the match has to be made when
        // the token is read, not when it is stored.
        await(vault.updateAuthToken("tok-9", c.issuer));
        await(vault.setServerBaseUrl(c.current));
        EXPECT_EQ(await(vault.getAuthToken()), c.counts ? std::optional<QString>("tok-9") : std::nullopt);
    }
    // Switching back to the issuing server brings the token back.
    await(vault.updateAuthToken("tok-9", "https://b.sch.id/api"));
    // The current server is still a.sch.id from the last case. The token is withheld, not deleted,
    // which is why it returns below.
    EXPECT_EQ(await(vault.getAuthToken()), std::nullopt);
    await(vault.setServerBaseUrl("https://b.sch.id/api/"));
    EXPECT_EQ(await(vault.getAuthToken()), std::optional<QString>("tok-9"));

    await(vault.updateAuthToken("", "https://b.sch.id/api"));
    // An empty token reads as none even though its issuer matches the current server.
    EXPECT_EQ(await(vault.getAuthToken()), std::nullopt);
}

TEST_F(CredentialVaultTest, OfflineSignInBySessionHashes)
{
    await(vault.saveUserSession(session(QString("tu_admin"))));
    EXPECT_EQ(await(vault.getUserEmail()), std::optional<QString>("Admin@Sekolah.id"));
    EXPECT_EQ(await(vault.getUserName()), std::optional<QString>("Ibu Admin"));
    EXPECT_EQ(await(vault.getUserRole()), std::optional<QString>("admin"));
    EXPECT_EQ(await(vault.getUserPassword()), std::optional<QString>("Rahasia 1"));
    // Makes the current server equal to the session's issuer, without which the token would be
    // withheld.
    await(vault.setServerBaseUrl("https://a.sch.id/api"));
    EXPECT_EQ(await(vault.getAuthToken()), std::optional<QString>("tok-1"));

    struct Case { const char *identifier; const char *password; bool accepted; };
    const Case cases[] = {
        {"admin@sekolah.id", "Rahasia 1", true},
        {"  ADMIN@Sekolah.ID\t", "Rahasia 1", true},
        {"TU_Admin", "Rahasia 1", true},
        {"tu_admin", "rahasia 1", false},   // the password is exact
        {"tu_admin", " Rahasia 1", false},  // and not trimmed
        {"Ibu Admin", "Rahasia 1", false},  // the display name is no identifier
        {"", "Rahasia 1", false},
    };
    // Run before and after sign-out with the same table, since signing out must not change any of
    // these answers.
    auto check = [&](const char *phase) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(phase) + ": " + c.identifier + " / " + c.password);
            EXPECT_EQ(await(vault.verifyOfflinePassword(c.identifier, c.password)), c.accepted);
        }
    };
    check("signed in");

    // Sign-out ends the session but keeps the way back in offline.
    await(vault.clearUserSession());
    EXPECT_EQ(await(vault.getAuthToken()), std::nullopt);
    EXPECT_EQ(await(vault.getUserPassword()), std::nullopt);
    // Looks at the row itself: the issuer has to go with the token, because an absent issuer would
    // count for any server.
    EXPECT_EQ(stored("velto_token_server_url"), std::nullopt);
    EXPECT_EQ(await(vault.getUserUsername()), std::optional<QString>("tu_admin"));
    // The saved password is gone by now, so these answers can only come from the hashes left
    // behind.
    check("signed out");
    // No hash stored in the clear.
    EXPECT_FALSE(VaultAccess::decrypt(vault, stored("velto_offline_user_hash").value_or("")).contains("Rahasia"));
}

// Each identifier has its own offline hash. A sign-in without a user name renews the one for the
// email only, so "tu_admin" still takes the old password "lama" while the email already needs
// "baru". Absent and empty names count the same.
TEST_F(CredentialVaultTest, SignInWithoutUserNameKeepsTheEarlierOne)
{
    await(vault.saveUserSession(session(QString("tu_admin"), "lama")));
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>("")}) {
        await(vault.saveUserSession(session(none, "baru")));
        EXPECT_EQ(await(vault.getUserUsername()), std::optional<QString>("tu_admin"));
        EXPECT_TRUE(await(vault.verifyOfflinePassword("tu_admin", "lama")));
        EXPECT_FALSE(await(vault.verifyOfflinePassword("tu_admin", "baru")));
        EXPECT_TRUE(await(vault.verifyOfflinePassword("admin@sekolah.id", "baru")));
        EXPECT_FALSE(await(vault.verifyOfflinePassword("admin@sekolah.id", "lama")));
    }
}

TEST_F(CredentialVaultTest, ReadsNeverFailWritesDo)
{
    // A database that cannot open: reads give none or the default, writes throw.
    QDir().mkpath(LocalDatabase::databasePath()); // a folder where the file should be
    // The folder was put in place before the first database call of this test, so it is the
    // opening itself that fails.
    EXPECT_EQ(await(vault.getUserEmail()), std::nullopt);
    EXPECT_EQ(await(vault.getServerBaseUrl()), CredentialVault::defaultServerBaseUrl());
    EXPECT_FALSE(await(vault.verifyOfflinePassword("admin@sekolah.id", "x")));
    EXPECT_THROW(await(vault.setServerBaseUrl("https://a.sch.id/api")), velto::DatabaseError);
}
