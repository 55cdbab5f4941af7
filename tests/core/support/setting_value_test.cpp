/*
 * Checks settings by writing them through one path and reading them back through another: the
 * typed SettingValue, the raw app_settings row, or the credential vault. Comparing the typed value
 * with the stored column shows whether a value is kept as typed or scrambled. Clearing and
 * transaction rollback are checked through the same reads.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/security/credential_vault.h"
#include "core/support/setting_keys.h"
#include "support/await.h"
#include "support/test_env.h"
#include "support/vault_access.h"

#include <QTemporaryDir>

using namespace velto;
using velto::test::await;
using velto::test::ScopedEnv;
using velto::test::VaultAccess;

// Stands in the global namespace because GoogleTest finds PrintTo by argument-dependent lookup,
// and QString is a global type.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class SettingValueTest : public ::testing::Test
{
protected:
    // Bypasses SettingValue, so the tests see the column itself. No row gives nullopt, which keeps
    // a cleared setting distinct from one stored as empty text.
    std::optional<QString> raw(const QString &key)
    {
        Database *db = await(LocalDatabase::database());
        const Rows rows = await(db->rawQuery("SELECT value FROM app_settings WHERE key = ?", {key}));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().value("value").toString();
    }

    // Must stay above appData: members are initialised in declaration order, and appData takes its
    // value from dir.path().
    QTemporaryDir dir;
    ScopedEnv appData{"APPDATA", dir.path().toUtf8()};
};

// Plain and scrambled settings read back what was set, the default while
// nothing is stored, and nothing once cleared; only the plain one is kept
// as typed.
TEST_F(SettingValueTest, ReadsBackWhatWasSetAndTheDefaultOtherwise)
{
    struct Case
    {
        const char *name;
        SettingStore store;
    };
    // The case name becomes part of the key, so the scrambled round starts with nothing stored
    // although the plain round ran first.
    for (const Case c : {Case{"plain", SettingStore::plain}, Case{"scrambled", SettingStore::scrambled}}) {
        const QString key = QStringLiteral("test_setting_") + QString::fromLatin1(c.name);
        const SettingValue<QString> withDefault{key, QStringLiteral("bawaan"), c.store};
        // Shares its key with withDefault, so a value set through one is read, and later cleared,
        // through the other.
        const SettingValue<std::optional<QString>> optional{key, std::nullopt, c.store};
        EXPECT_EQ(await(withDefault.get()), "bawaan") << c.name;
        EXPECT_EQ(await(optional.get()), std::nullopt) << c.name;

        await(withDefault.set(QStringLiteral("Sekolah Ñ")));
        EXPECT_EQ(await(withDefault.get()), "Sekolah Ñ") << c.name;
        EXPECT_EQ(await(optional.get()), std::optional<QString>("Sekolah Ñ")) << c.name;
        // Stops the test before the dereferences below if no row was written.
        ASSERT_TRUE(raw(key)) << c.name;
        if (c.store == SettingStore::plain)
            EXPECT_EQ(*raw(key), "Sekolah Ñ");
        else
            EXPECT_EQ(VaultAccess::decrypt(CredentialVault::instance(), *raw(key)), "Sekolah Ñ");

        await(optional.clear());
        EXPECT_FALSE(raw(key)) << c.name;
        EXPECT_EQ(await(withDefault.get()), "bawaan") << c.name;
    }
}

// The vault's getters and the declared scrambled keys are one row.
TEST_F(SettingValueTest, AScrambledKeyIsTheVaultsRow)
{
    await(CredentialVault::instance().saveInstitutionApiToken(QStringLiteral("vlto_abc"), QStringLiteral("2026-12-17 05:00")));
    EXPECT_EQ(await(setting_keys::institutionApiToken.get()), std::optional<QString>("vlto_abc"));
    await(setting_keys::desktopClientKey.set(QStringLiteral("12345678")));
    EXPECT_EQ(await(CredentialVault::instance().getDesktopClientKey()), std::optional<QString>("12345678"));
    EXPECT_NE(raw(setting_keys::desktopClientKey.key), std::optional<QString>("12345678"));
}

// Written inside a transaction, the value is there once it commits and not
// when it rolls back.
TEST_F(SettingValueTest, AWriteInATransactionFollowsIt)
{
    Database *db = await(LocalDatabase::database());
    const SettingValue<QString> setting{QStringLiteral("test_in_transaction")};
    std::function<void(Transaction &)> committed = [&](Transaction &txn) { setting.setIn(txn, QStringLiteral("satu")); };
    await(db->transaction<void>(std::move(committed)));
    EXPECT_EQ(await(setting.get()), "satu");

    // Throws after setIn, so the write has already been issued when the transaction fails. The
    // earlier "satu" must survive, not merely "dua" be absent.
    std::function<void(Transaction &)> failed = [&](Transaction &txn) {
        setting.setIn(txn, QStringLiteral("dua"));
        throw std::runtime_error("batal");
    };
    EXPECT_ANY_THROW(await(db->transaction<void>(std::move(failed))));
    EXPECT_EQ(await(setting.get()), "satu");
}

} // namespace
