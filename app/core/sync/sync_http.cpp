// TEMPORARY stand-in until the shared client lands.
#include "core/sync/sync_http.h"
#include "core/security/credential_vault.h"
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <stdexcept>
namespace velto::sync_http {
namespace {
struct TmpError : std::runtime_error { int status; QJsonValue body; int kind; TmpError(int s, QJsonValue b, int k, const char*m):std::runtime_error(m),status(s),body(b),kind(k){} };
QCoro::Task<Answer> send(QByteArray verb, QString path, QVariantMap query, QByteArray body) {
    static QNetworkAccessManager nam;
    const QString base = co_await CredentialVault::instance().getServerBaseUrl();
    QUrl url(base + path);
    QUrlQuery q; for (auto it = query.begin(); it != query.end(); ++it) q.addQueryItem(it.key(), it.value().toString());
    url.setQuery(q);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = co_await nam.sendCustomRequest(req, verb, body);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray raw = reply->readAll();
    QJsonParseError e{}; QJsonDocument doc = QJsonDocument::fromJson(raw, &e);
    QJsonValue decoded = e.error == QJsonParseError::NoError ? (doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array())) : QJsonValue(QString::fromUtf8(raw));
    const auto err = reply->error();
    reply->deleteLater();
    if (status == 0) throw TmpError(0, {}, err == QNetworkReply::TimeoutError ? 1 : 2, "net");
    if (status < 200 || status > 299) throw TmpError(status, decoded, 3, "http");
    co_return Answer{status, decoded};
}
}
QCoro::Task<Answer> get(QString p, QVariantMap q) { co_return co_await send("GET", p, q, {}); }
QCoro::Task<Answer> post(QString p, QJsonObject b) { co_return co_await send("POST", p, {}, QJsonDocument(b).toJson()); }
QCoro::Task<Answer> put(QString p, QJsonObject b) { co_return co_await send("PUT", p, {}, QJsonDocument(b).toJson()); }
QCoro::Task<Reason> describeFailure(std::exception_ptr error) {
    const QString base = co_await CredentialVault::instance().getServerBaseUrl();
    try { std::rethrow_exception(error); }
    catch (const TmpError &e) {
        if (e.status == 401) co_return Reason{QStringLiteral("Autentikasi ditolak (HTTP 401) oleh server (%1). Token tidak valid atau kedaluwarsa. Silakan lakukan Login Ulang ke server ini.").arg(base), true};
        if (e.kind == 2) co_return Reason{QStringLiteral("Tidak dapat menghubungi server API (%1). Pastikan server aktif dan dapat diakses.").arg(base)};
        if (e.body.isObject() && !e.body.toObject().value("message").isNull() && !e.body.toObject().value("message").isUndefined()) co_return Reason{e.body.toObject().value("message").toVariant().toString()};
        co_return Reason{QString::fromUtf8(e.what())};
    } catch (const std::exception &e) { co_return Reason{QString::fromUtf8(e.what())}; }
    catch (...) { co_return Reason{QStringLiteral("kesalahan tidak dikenal")}; }
}
}
