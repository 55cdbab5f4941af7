#pragma once

// Network stand-ins for tests: an in-memory session store for ApiClient,
// a port that never completes a connection and a port nobody listens on.

#include "core/network/credential_source.h"

#include <QString>

#include <memory>
#include <optional>

namespace velto::test {

// Behaves like the vault: the token counts only for the address that issued it.
class MemoryCredentials : public CredentialSource
{
public:
    QString baseUrl;
    std::optional<QString> token;
    QString tokenServer;
    std::optional<QString> password;
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<QString> school;
    std::optional<QString> schoolApiToken;
    int tokenWrites = 0;

    QCoro::Task<QString> serverBaseUrl() override { co_return QString(baseUrl); }
    QCoro::Task<std::optional<QString>> authToken() override
    {
        // Copies throughout: QCoro moves from a member named in co_return.
        if (token && tokenServer == baseUrl)
            co_return std::optional<QString>(token);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> userPassword() override { co_return std::optional<QString>(password); }
    QCoro::Task<std::optional<QString>> userUsername() override { co_return std::optional<QString>(username); }
    QCoro::Task<std::optional<QString>> userEmail() override { co_return std::optional<QString>(email); }
    QCoro::Task<std::optional<QString>> schoolId() override { co_return std::optional<QString>(school); }
    QCoro::Task<std::optional<QString>> apiToken() override { co_return std::optional<QString>(schoolApiToken); }
    QCoro::Task<> updateAuthToken(QString newToken, QString serverUrl) override
    {
        token = newToken;
        tokenServer = serverUrl;
        ++tokenWrites;
        co_return;
    }
};

// A loopback port whose accept queue is full: connecting to it hangs, so a
// client runs into its connect time limit.
class StalledPort
{
public:
    StalledPort();
    ~StalledPort();
    StalledPort(const StalledPort &) = delete;
    StalledPort &operator=(const StalledPort &) = delete;
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[4] = {-1, -1, -1, -1};
    int m_port = 0;
};

// A loopback port with nothing listening on it.
int deadPort();

// While it lives, a request to any host but this computer goes to a proxy
// on a dead loopback port and fails there: a test that names an outside
// address (the vendor's cloud) never leaves the machine.
class LoopbackOnly
{
public:
    LoopbackOnly();
    ~LoopbackOnly();
    LoopbackOnly(const LoopbackOnly &) = delete;
    LoopbackOnly &operator=(const LoopbackOnly &) = delete;
};

} // namespace velto::test
