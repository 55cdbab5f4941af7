/*
 * Builds and reads the error value of a failed server request, and turns a caught exception into a
 * sentence the user can read. The questions about an error, such as whether it is a 401 or what
 * the body said, are answered from its stored fields on each call. syncFailureReason asks them in
 * a fixed order and returns at the first that fits, so moving a check changes which text wins.
 */
#include "core/network/api_error.h"

#include "core/support/error_text.h"
#include "core/support/json_read.h"

#include <QJsonObject>

namespace velto {

// m_what is built from m_message, not from the parameter, which has been moved from by then. This
// relies on m_message being declared before m_what.
ApiError::ApiError(ApiErrorKind kind, QString message, QString baseUrl, QString method, QString path,
                   std::optional<int> statusCode, QJsonValue body, QByteArray rawBody)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_baseUrl(std::move(baseUrl))
    , m_method(std::move(method))
    , m_path(std::move(path))
    , m_status(statusCode)
    , m_body(std::move(body))
    , m_rawBody(std::move(rawBody))
    , m_what(m_message.toUtf8())
{
}

bool ApiError::isUnauthorized() const
{
    if (m_status == 401)
        return true;
    // Our messages name the server; a "401" in its address or port
    // (":8401", "smpn401.sch.id") is no refusal.
    QString message = m_message;
    if (!m_baseUrl.isEmpty())
        message.remove(m_baseUrl);
    return message.contains(QLatin1String("401"));
}

QString ApiError::bodyMessage() const
{
    if (!m_body.isObject())
        return {};
    const QJsonValue message = m_body.toObject().value(QLatin1String("message"));
    if (message.isNull() || message.isUndefined())
        return {};
    // A nested object or list is no message to show.
    if (message.isObject() || message.isArray())
        return {};
    return read::textOr(message, QString());
}

ApiError ApiError::withMessage(QString message) const
{
    ApiError copy = *this;
    copy.m_message = std::move(message);
    // what() reads these bytes, so without the rebuild it would still give the old message.
    copy.m_what = copy.m_message.toUtf8();
    return copy;
}

SyncFailureReason syncFailureReason(const std::exception_ptr &error)
{
    try {
        // The pointer must hold an exception: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        const QString base = e.baseUrl();
        if (e.isUnauthorized())
            return {QStringLiteral("Autentikasi ditolak (HTTP 401) oleh server (%1). Token tidak valid atau "
                                   "kedaluwarsa. Silakan lakukan Login Ulang ke server ini.")
                        .arg(base),
                    true};
        // A certificate refusal also counts as a connection error, so it must be caught before
        // that check or its own text would be lost.
        if (e.isUntrustedCertificate())
            return {e.message()};
        if (e.isTimeout())
            return {QStringLiteral("Koneksi timeout ke server API (%1). Periksa kestabilan jaringan internet Anda.").arg(base)};
        if (e.isConnectionError() && !e.hasResponse())
            return {QStringLiteral("Tidak dapat menghubungi server API (%1). Pastikan server aktif dan dapat diakses.").arg(base)};
        const QString bodyMessage = e.bodyMessage();
        if (!bodyMessage.isEmpty()) {
            // The server's words alone hide how it failed.
            const QString status = e.statusCode() ? QStringLiteral("HTTP %1").arg(*e.statusCode()) : QString();
            // "Data ganda" with status 422 becomes "Data ganda (HTTP 422)"; a text that already
            // holds "HTTP 422" stays as it is.
            if (status.isEmpty() || bodyMessage.contains(status))
                return {bodyMessage};
            return {QStringLiteral("%1 (%2)").arg(bodyMessage, status)};
        }
        if (!e.message().isEmpty())
            return {e.message()};
        return {errorText(e)};
    } catch (const std::exception &e) {
        return {errorText(e)};
    } catch (...) {
        return {QStringLiteral("Kesalahan tidak dikenal.")};
    }
}

} // namespace velto
