#pragma once

// The failure of a server request: its kind, the answer when there was one
// (status and decoded body) and the base address the request went to, so
// callers can say which server failed and how.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace velto {

enum class ApiErrorKind {
    ConnectionTimeout, // no connection within the connect limit
    ReceiveTimeout,    // connected, but the answer did not arrive in time
    ConnectionError,   // refused, unreachable, name not found, a broken TLS handshake
    UntrustedCertificate, // the server's certificate is not trusted: refused on purpose
    BadResponse,       // an answer outside 200-299, or one that cannot be read
    Other,
};

class ApiError : public std::exception
{
public:
    ApiError(ApiErrorKind kind, QString message, QString baseUrl, QString method, QString path,
             std::optional<int> statusCode = std::nullopt, QJsonValue body = QJsonValue(QJsonValue::Null),
             QByteArray rawBody = {});

    ApiErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString baseUrl() const { return m_baseUrl; }
    QString method() const { return m_method; }
    QString path() const { return m_path; }
    // Set when the server answered.
    std::optional<int> statusCode() const { return m_status; }
    bool hasResponse() const { return m_status.has_value(); }
    // The decoded answer: object, list, text; null without one.
    QJsonValue body() const { return m_body; }
    QByteArray rawBody() const { return m_rawBody; }

    bool isTimeout() const { return m_kind == ApiErrorKind::ConnectionTimeout || m_kind == ApiErrorKind::ReceiveTimeout; }
    bool isConnectionError() const
    {
        return m_kind == ApiErrorKind::ConnectionError || m_kind == ApiErrorKind::UntrustedCertificate;
    }
    bool isUntrustedCertificate() const { return m_kind == ApiErrorKind::UntrustedCertificate; }
    // A 401 answer, or a message that names 401 outside the server address.
    bool isUnauthorized() const;
    // The body's "message" as text when the body is an object holding a
    // non-null one; empty otherwise.
    QString bodyMessage() const;

    // The same failure with another message (the re-login text of a 401).
    ApiError withMessage(QString message) const;

    const char *what() const noexcept override { return m_what.constData(); }

private:
    ApiErrorKind m_kind;
    QString m_message;
    QString m_baseUrl;
    QString m_method;
    QString m_path;
    std::optional<int> m_status;
    QJsonValue m_body;
    QByteArray m_rawBody;
    QByteArray m_what;
};

// Why a synchronisation step failed, in the order the user needs it: a
// refused token first (with the re-login flag), then time-outs, unreachable
// servers, the server's own message, the error's message, its text.
struct SyncFailureReason
{
    QString reason;
    bool needsRelogin = false;
};
SyncFailureReason syncFailureReason(const std::exception_ptr &error);

} // namespace velto
