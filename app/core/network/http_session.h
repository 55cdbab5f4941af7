#pragma once

// What the shared HTTP client needs of the signed-in session. The client
// asks for it per request; it never reaches for the session itself.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace velto {

class HttpSession
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    virtual ~HttpSession() = default;
    // The stored token for the client's server; null when there is none.
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    // The headers naming the school, sent with every request.
    virtual QCoro::Task<Headers> schoolHeaders() = 0;
    // Signs in again with the saved sign-in against the address and keeps
    // the new token. The token, or null when there is no saved sign-in or
    // the server refused it. Never throws.
    virtual QCoro::Task<std::optional<QString>> signInAgain(QString baseUrl) = 0;
};

// The text of a refused token that signing in again could not cure.
QString sessionRefusedMessage(const QString &baseUrl);

} // namespace velto
