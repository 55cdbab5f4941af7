/*
 * Starts the fake server, stores its address and, for a signed-in case, a token in the vault, then
 * resets the client so that requests go to that server. Teardown runs the other way: the state
 * holders go first, then the server, then the client. waitAnswered joins the server's count of
 * answers with the program's own idleness, so a test can check results after it returns.
 */
#include "support/server_scope.h"

#include "core/database/sqlite_database.h"
#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/security/credential_vault.h"
#include "support/await.h"

namespace velto::test {

void ServerScope::SetUp()
{
    // A fatal failure here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(server.start());
    switch (m_access) {
    case Access::open:
        server.setRequireAuth(false);
        useServer(server.baseUrl());
        break;
    case Access::signedIn: {
        const QString token = server.addAccount(clerk());
        await(CredentialVault::instance().setServerBaseUrl(server.baseUrl()));
        // The token is stored together with the address that issued it, and the client is reset
        // only after both are in place.
        await(CredentialVault::instance().updateAuthToken(token, server.baseUrl()));
        ApiClient::instance().resetClient();
        break;
    }
    case Access::signedOut:
        useServer(server.baseUrl());
        break;
    case Access::unstored:
        break;
    }
}

void ServerScope::TearDown()
{
    // The holders' last requests end against a running server.
    scope.reset();
    server.stop();
    ApiClient::instance().resetClient();
}

void ServerScope::useServer(const QString &address)
{
    await(CredentialVault::instance().setServerBaseUrl(address));
    ApiClient::instance().resetClient();
}

FakeAccount ServerScope::clerk()
{
    FakeAccount account;
    account.email = QStringLiteral("tu@sekolah.id");
    account.password = QStringLiteral("rahasia");
    return account;
}

bool ServerScope::waitAnswered(const QString &method, const QString &path, int times) const
{
    return waitAnswered(server, method, path, times);
}

bool ServerScope::waitAnswered(const FakeSchoolServer &on, const QString &method, const QString &path, int times)
{
    if (!on.waitAnswered(method, path, times, 15000))
        return false;
    // Idle twice with the event loop run between: a result the database
    // posted just before the first look has been handled by the second.
    int idle = 0;
    return waitUntil([&] {
        const bool now = HttpClient::requestsInFlight() == 0 && SqliteDatabase::worker().activeThreadCount() == 0;
        // A busy look sets the count back to 0, so the two idle looks must follow each other.
        idle = now ? idle + 1 : 0;
        return idle >= 2;
    });
}

} // namespace velto::test
