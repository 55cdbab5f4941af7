#include "providers/academic_remote.h"

#include "core/database/local_database.h"
#include "core/network/api_http.h"

#include <QDebug>
#include <QJsonArray>

namespace velto::academic_remote {

namespace {

enum class Method { Post, Put, Patch, Delete };

QCoro::Task<Taken> send(Method method, QString path, QJsonObject body, bool create)
{
    std::optional<api_http::Result<api_http::Answer>> result;
    switch (method) {
    case Method::Post:
        result.emplace(co_await api_http::tryPost(path, body));
        break;
    case Method::Put:
        result.emplace(co_await api_http::tryPut(path, body));
        break;
    case Method::Patch:
        result.emplace(co_await api_http::tryPatch(path));
        break;
    case Method::Delete:
        result.emplace(co_await api_http::tryRemove(path));
        break;
    }
    Taken taken;
    if (!result->ok())
        taken.outcome = result->outcome();
    else if (!create && result->value().status == 204)
        taken.outcome = Outcome::ok(); // "No Content" is how a server says done without a body
    else if (create)
        taken.outcome = api_http::acceptedCreate(result->value(), &taken.serverId);
    else
        taken.outcome = api_http::acceptedChange(result->value());
    if (!taken.outcome)
        qWarning().noquote() << "[AcademicProvider]" << path << "not taken:" << taken.outcome.message;
    co_return taken;
}

QCoro::Task<Outcome> change(Method method, QString path, QJsonObject body)
{
    const Taken taken = co_await send(method, path, body, false);
    co_return taken.outcome;
}

const QJsonObject noBody;

} // namespace

QCoro::Task<Outcome> post(QString path, QJsonObject body)
{
    co_return co_await change(Method::Post, path, body);
}

QCoro::Task<Outcome> put(QString path, QJsonObject body)
{
    co_return co_await change(Method::Put, path, body);
}

QCoro::Task<Outcome> patch(QString path)
{
    co_return co_await change(Method::Patch, path, noBody);
}

QCoro::Task<Outcome> remove(QString path)
{
    co_return co_await change(Method::Delete, path, noBody);
}

QCoro::Task<Taken> create(QString path, QJsonObject body)
{
    co_return co_await send(Method::Post, path, body, true);
}

QCoro::Task<Taken> save(QString path, std::optional<qint64> serverId, QJsonObject body)
{
    if (serverId) {
        const QString at = path + QStringLiteral("/%1").arg(*serverId);
        co_return co_await send(Method::Put, at, body, false);
    }
    co_return co_await send(Method::Post, path, body, true);
}

bool isGone(const Outcome &outcome)
{
    return outcome.refusedByServer() && outcome.status == 404;
}

Outcome localFailure(const char *what, const std::exception &e)
{
    qWarning().noquote() << "[AcademicProvider]" << what << "failed:" << e.what();
    return Outcome::failure(QStringLiteral("data tidak dapat disimpan di komputer ini."));
}

QCoro::Task<Outcome> deleteHere(QString table, QString where, QVariantList args)
{
    try {
        Database *db = co_await LocalDatabase::database();
        co_await db->remove(table, where, args);
        co_return Outcome::ok();
    } catch (const std::exception &e) {
        co_return localFailure("deleting", e);
    }
}

QCoro::Task<Outcome> deleteThereThenHere(std::optional<QString> path, QString table, qint64 id)
{
    if (path) {
        const Outcome there = co_await remove(*path);
        if (there.refusedByServer() && !isGone(there))
            co_return there;
    }
    const QString where = QStringLiteral("id = ? OR server_id = ?");
    const QVariantList args{id, id};
    co_return co_await deleteHere(table, where, args);
}

QCoro::Task<Assignments> subjectTeachers(qint64 subjectServerId)
{
    Assignments result;
    const QString path = QStringLiteral("/subject-teachers");
    QVariantMap query;
    query.insert(QStringLiteral("subject_id"), subjectServerId);
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryGet(path, query);
    if (!answer.ok()) {
        result.outcome = answer.outcome();
        qWarning().noquote() << "[AcademicProvider] subject teachers not loaded:" << result.outcome.message;
        co_return result;
    }
    const QJsonValue data = answer->body.toObject().value(QLatin1String("data"));
    if (answer->status != 200 || !answer->body.isObject() || !data.isArray()) {
        result.outcome = api_http::acceptedChange(*answer);
        if (result.outcome)
            result.outcome = Outcome::refused(QStringLiteral("jawaban server tidak berisi daftar guru."), answer->status);
        co_return result;
    }
    for (const QJsonValue &item : data.toArray()) {
        if (item.isObject())
            result.items.append(SubjectTeacherAssignment::fromJson(item.toObject()));
    }
    result.outcome = Outcome::ok();
    co_return result;
}

QCoro::Task<std::optional<QList<MasterSubject>>> masterSubjects()
{
    std::optional<QList<MasterSubject>> taken;
    try {
        const QString path = QStringLiteral("/subjects/master");
        const api_http::Answer answer = co_await api_http::get(path);
        const QJsonValue data = answer.body.toObject().value(QLatin1String("data"));
        if (answer.status == 200 && answer.body.isObject() && data.isArray()) {
            QList<MasterSubject> list;
            for (const QJsonValue &item : data.toArray()) {
                if (!item.isObject())
                    continue;
                if (const std::optional<MasterSubject> subject = MasterSubject::fromJson(item.toObject()))
                    list.append(*subject);
            }
            taken = list;
        }
    } catch (...) {
        qWarning().noquote() << "[AcademicProvider] master catalogue failed:"
                             << api_http::describe(std::current_exception()).text;
    }
    co_return taken;
}

} // namespace velto::academic_remote
