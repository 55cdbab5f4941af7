#pragma once

// What the vault keeps, as it keeps it: scrambled values and raw keys.

#include "core/security/credential_vault.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace velto::test {

struct VaultAccess
{
    static QString encrypt(const CredentialVault &vault, const QString &text) { return vault._encrypt(text); }
    static QString decrypt(const CredentialVault &vault, const QString &text) { return vault._decrypt(text); }
    static QCoro::Task<> write(CredentialVault &vault, QString key, QString value)
    {
        return vault._write(std::move(key), std::move(value));
    }
    static QCoro::Task<> remove(CredentialVault &vault, QString key) { return vault._delete(std::move(key)); }
};

} // namespace velto::test
