/*
 * Serves the stored session to the request code by passing every call on to the CredentialVault
 * singleton, so the source object keeps no state of its own. The optional reads go through one
 * guard that logs an exception and answers null instead. The base address and the token write stay
 * outside that guard, so their errors reach whoever awaits them.
 */
#include "core/network/credential_source.h"

#include "core/security/credential_vault.h"

#include <QDebug>

namespace velto {

namespace {

// A failed read counts as "nothing stored": the request hook must not fail.
QCoro::Task<std::optional<QString>> guarded(QCoro::Task<std::optional<QString>> read)
{
    // A task's exception surfaces where it is awaited, so the await must stand inside the try;
    // handing the task back unawaited would carry the error past both handlers.
    try {
        co_return co_await std::move(read);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[ApiClient] Reading the stored session failed:" << e.what();
    } catch (...) {
        qWarning() << "[ApiClient] Reading the stored session failed";
    }
    co_return std::nullopt;
}

class VaultCredentialSource final : public CredentialSource
{
public:
    QCoro::Task<QString> serverBaseUrl() override
    {
        // Left unguarded: a plain string has no null to stand for a failed read.
        co_return co_await CredentialVault::instance().getServerBaseUrl();
    }
    QCoro::Task<std::optional<QString>> authToken() override
    {
        co_return co_await guarded(CredentialVault::instance().getAuthToken());
    }
    QCoro::Task<std::optional<QString>> userPassword() override
    {
        co_return co_await guarded(CredentialVault::instance().getUserPassword());
    }
    QCoro::Task<std::optional<QString>> userUsername() override
    {
        co_return co_await guarded(CredentialVault::instance().getUserUsername());
    }
    QCoro::Task<std::optional<QString>> userEmail() override
    {
        co_return co_await guarded(CredentialVault::instance().getUserEmail());
    }
    QCoro::Task<std::optional<QString>> schoolId() override
    {
        co_return co_await guarded(CredentialVault::instance().getSchoolId());
    }
    QCoro::Task<std::optional<QString>> apiToken() override
    {
        co_return co_await guarded(CredentialVault::instance().getApiToken());
    }
    QCoro::Task<> updateAuthToken(QString token, QString serverUrl) override
    {
        co_await CredentialVault::instance().updateAuthToken(std::move(token), std::move(serverUrl));
    }
    std::optional<quint64> revision() const override
    {
        // While this number stays the same, values read earlier may be reused.
        return CredentialVault::instance().revision();
    }
};

} // namespace

std::shared_ptr<CredentialSource> makeVaultCredentialSource()
{
    return std::make_shared<VaultCredentialSource>();
}

} // namespace velto
