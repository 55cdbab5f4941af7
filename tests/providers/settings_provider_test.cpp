/*
 * Checks the settings holder together with the credential vault behind it. Most cases change
 * something through one holder and then load a second one, which stands for a restart and shows
 * what really reached the store rather than what the first holder keeps in memory. The address
 * case goes through the application scope instead, where a change made by one holder has to appear
 * in another.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/security/credential_vault.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/fake_connectivity.h"
#include "providers/settings_provider.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QRegularExpression>

using velto::CredentialVault;
using velto::LocalDatabase;
using velto::SettingsProvider;
using velto::test::await;

TEST(SettingsProvider, LoadsDefaultsOnAnEmptyStore)
{
    SettingsProvider provider;
    await(provider.loadSettings());
    EXPECT_EQ(provider.serverBaseUrl(), CredentialVault::defaultServerBaseUrl());
    EXPECT_EQ(provider.aiProvider(), "gemini");
    EXPECT_EQ(provider.aiModel(), "gemini-1.5-flash");
    EXPECT_EQ(provider.aiApiKey(), "");
    EXPECT_FALSE(provider.aiCustomPrompt().isEmpty());
    EXPECT_EQ(provider.apiToken(), SettingsProvider::defaultApiToken());
    EXPECT_EQ(provider.apiTokenUpdatedAt(), "2026-09-03 15:25");
}

TEST(SettingsProvider, KeysLandInTheSlotOfTheStoredProvider)
{
    // The fields go by position: key, instruction, model, provider. There is one key field, so the
    // provider decides which slot the loaded key fills.
    await(CredentialVault::instance().saveAiConfig({"sk-openai-1", "Tulis singkat.", "gpt-4o", "openai"}));
    SettingsProvider provider;
    await(provider.loadSettings());
    EXPECT_EQ(provider.aiProvider(), "openai");
    EXPECT_EQ(provider.openAiApiKey(), "sk-openai-1");
    EXPECT_EQ(provider.geminiApiKey(), "");
    EXPECT_EQ(provider.aiApiKey(), "sk-openai-1");
    EXPECT_EQ(provider.aiCustomPrompt(), "Tulis singkat.");

    // Saving for gemini stores only that key and keeps the held instruction.
    EXPECT_TRUE(await(provider.saveAiSettings("g-key", "gemini-1.5-pro", "sk-openai-2", "gemini")));
    EXPECT_EQ(provider.aiApiKey(), "g-key");
    // The first holder shows both keys it was given, stored or not; the restart below tells them
    // apart.
    EXPECT_EQ(provider.openAiApiKey(), "sk-openai-2");

    SettingsProvider restarted;
    await(restarted.loadSettings());
    EXPECT_EQ(restarted.aiProvider(), "gemini");
    EXPECT_EQ(restarted.geminiApiKey(), "g-key");
    // Neither the key passed for openai in this save nor the one stored earlier comes back, since
    // the stored provider is now gemini.
    EXPECT_EQ(restarted.openAiApiKey(), "");
    EXPECT_EQ(restarted.aiModel(), "gemini-1.5-pro");
    EXPECT_EQ(restarted.aiCustomPrompt(), "Tulis singkat.");
}

// Any screen stores the address through the app holder; the settings holder
// of the same scope shows it.
TEST(SettingsProvider, ServerAddressIsStoredCleanedAndShownAsTyped)
{
    velto::AppScope scope;
    scope.registerHolder<velto::AppProvider>(
        [] { return std::make_unique<velto::AppProvider>(std::make_shared<velto::test::FakeConnectivitySource>()); },
        {});
    scope.registerHolder<SettingsProvider>([] { return std::make_unique<SettingsProvider>(); }, {});
    // Fetched before the address changes, so the holder already exists and has to be told of it;
    // the test does not load it itself.
    SettingsProvider &provider = scope.get<SettingsProvider>();
    const QString typed = QStringLiteral("  http://sekolah.test/api/  ");
    EXPECT_TRUE(await(scope.get<velto::AppProvider>().useServer(typed)));
    EXPECT_EQ(provider.serverBaseUrl(), typed);
    // The vault holds the address without the outer blanks and the closing slash, and that form is
    // what a restart shows.
    EXPECT_EQ(await(CredentialVault::instance().getServerBaseUrl()), "http://sekolah.test/api");

    SettingsProvider restarted;
    await(restarted.loadSettings());
    EXPECT_EQ(restarted.serverBaseUrl(), "http://sekolah.test/api");
}

TEST(SettingsProvider, NewApiTokensAreRandomStoredScrambledAndReloaded)
{
    SettingsProvider provider;
    EXPECT_TRUE(await(provider.generateNewApiToken()));
    const QString first = provider.apiToken();
    EXPECT_TRUE(await(provider.generateNewApiToken()));
    const QString second = provider.apiToken();
    EXPECT_NE(first, second);
    // The fixed prefix of five characters and forty letters or digits make 45 in all; the anchors
    // refuse anything longer.
    const QRegularExpression shape(QStringLiteral("^vlto_[A-Za-z0-9]{40}$"));
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(shape.match(second).hasMatch()) << second.toStdString();
    // Sixteen characters hold a day and a time to the minute, as in the default checked in the
    // first test.
    EXPECT_EQ(provider.apiTokenUpdatedAt().size(), 16);
    // The store runs in the background.
    SettingsProvider restarted;
    // A load that comes before the write is done shows an older token, so each poll loads again
    // instead of only comparing.
    EXPECT_TRUE(velto::test::waitUntil([&] {
        await(restarted.loadSettings());
        return restarted.apiToken() == second;
    }));
    EXPECT_EQ(restarted.apiTokenUpdatedAt(), provider.apiTokenUpdatedAt());

    // Never in the clear in the settings table.
    const auto rows = await(await(LocalDatabase::database())->query(QStringLiteral("app_settings")));
    // Looks at the value of every row, whatever its key, so the plain token would be found under
    // another name too.
    for (const auto &row : rows)
        EXPECT_FALSE(row.value("value").toString().contains(second));

    // A token that could not be stored is not taken: the previous one stays.
    await(await(LocalDatabase::database())->execute(QStringLiteral("DROP TABLE app_settings")));
    EXPECT_FALSE(await(provider.generateNewApiToken()));
    EXPECT_EQ(provider.apiToken(), second);
}
