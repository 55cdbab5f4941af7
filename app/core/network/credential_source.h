#pragma once

// What the server client needs from the stored session: the base address,
// the token, the saved sign-in and the school's headers. The default reads
// CredentialVault; tests give their own.

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

class CredentialSource
{
public:
    virtual ~CredentialSource() = default;
    virtual QCoro::Task<QString> serverBaseUrl() = 0;
    // Null when no token belongs to the configured base address.
    virtual QCoro::Task<std::optional<QString>> authToken() = 0;
    virtual QCoro::Task<std::optional<QString>> userPassword() = 0;
    virtual QCoro::Task<std::optional<QString>> userUsername() = 0;
    virtual QCoro::Task<std::optional<QString>> userEmail() = 0;
    virtual QCoro::Task<std::optional<QString>> schoolId() = 0;
    virtual QCoro::Task<std::optional<QString>> apiToken() = 0;
    virtual QCoro::Task<> updateAuthToken(QString token, QString serverUrl) = 0;
    // A number that changes whenever a value above may have changed; null
    // when the source cannot tell, and its values must be read every time.
    virtual std::optional<quint64> revision() const { return std::nullopt; }
};

// Reads and writes CredentialVault; every read ends as null on an error.
std::shared_ptr<CredentialSource> makeVaultCredentialSource();

} // namespace velto
