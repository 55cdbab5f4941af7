/*
 * Fetches subject, class and promotion data from the server, and sends the promotion itself,
 * turning raw JSON answers into typed results. The two catalogue reads and the promotion use the
 * non-throwing request calls and hand back an Outcome with the reason of a failure. The context
 * and member reads use the throwing call and catch everything, so that their callers can go on
 * with local data. In both styles the status and the shape of an answer are tested before its
 * items are parsed. No state is shared between the calls, and none depends on another having run.
 */
#include "providers/academic_remote.h"

#include "core/network/api_http.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QJsonArray>

namespace velto::academic_remote {

namespace {

// A class list of the context answer; throws when it holds something else.
QList<ClassModel> classList(const QJsonObject &body, const QString &key)
{
    QList<ClassModel> out;
    const QJsonValue value = body.value(key);
    // Absent and null both mean an empty list, so a context that has source_classes but no
    // target_classes is still accepted.
    if (value.isUndefined() || value.isNull())
        return out;
    if (!value.isArray())
        throw ConversionError(key.toStdString() + " is not a list");
    for (const QJsonValue &item : value.toArray()) {
        // One bad item gives up the whole list. The throw ends in the handler of promotionContext,
        // which then returns neither list instead of part of a year's classes.
        if (!item.isObject())
            throw ConversionError(key.toStdString() + " holds a non-object");
        out.append(ClassModel::fromJson(item.toObject()));
    }
    return out;
}

QString textOrDash(const QVariant &value)
{
    // Blank text counts as missing: three spaces are trimmed to nothing and give "-", while " 0012
    // " gives "0012".
    const QString t = read::textOr(value, QString()).trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

} // namespace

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
    // Reading data ahead of the shape test does no harm: toObject() on something else gives an
    // empty object, and the value is then undefined and fails isArray().
    const QJsonValue data = answer->body.toObject().value(QLatin1String("data"));
    if (answer->status != 200 || !answer->body.isObject() || !data.isArray()) {
        result.outcome = api_http::acceptedChange(*answer);
        // When acceptedChange finds its own fault with the answer, that reason is kept. When it
        // accepts the answer, the list is still missing, so the success is replaced by a refusal
        // carrying the status.
        if (result.outcome)
            result.outcome = Outcome::refused(QStringLiteral("jawaban server tidak berisi daftar guru."), answer->status);
        co_return result;
    }
    for (const QJsonValue &item : data.toArray()) {
        // Items that are not objects are skipped without failing the request: two objects and a
        // number give two assignments and an ok outcome.
        if (item.isObject())
            result.items.append(SubjectTeacherAssignment::fromJson(item.toObject()));
    }
    result.outcome = Outcome::ok();
    co_return result;
}

QCoro::Task<MasterCatalogue> masterSubjects()
{
    MasterCatalogue result;
    const QString path = QStringLiteral("/subjects/master");
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryGet(path);
    if (!answer.ok()) {
        result.outcome = answer.outcome();
        qWarning().noquote() << "[AcademicProvider] master catalogue failed:" << result.outcome.message;
        co_return result;
    }
    const QJsonValue data = answer->body.toObject().value(QLatin1String("data"));
    if (answer->status != 200 || !answer->body.isObject() || !data.isArray()) {
        result.outcome = api_http::acceptedChange(*answer);
        if (result.outcome)
            result.outcome = Outcome::refused(QStringLiteral("jawaban server tidak berisi katalog mapel."), answer->status);
        co_return result;
    }
    for (const QJsonValue &item : data.toArray()) {
        if (!item.isObject())
            continue;
        // An entry the model cannot read gives no value and is left out, so the catalogue may be
        // shorter than the server's list.
        if (const std::optional<MasterSubject> subject = MasterSubject::fromJson(item.toObject()))
            result.items.append(*subject);
    }
    result.outcome = Outcome::ok();
    co_return result;
}

QCoro::Task<PromotionContext> promotionContext(std::optional<qint64> sourceYearId, std::optional<qint64> targetYearId)
{
    QVariantMap query;
    // A year that was not given is left out of the query, not sent as zero or blank.
    if (sourceYearId)
        query.insert(QStringLiteral("source_year_id"), *sourceYearId);
    if (targetYearId)
        query.insert(QStringLiteral("target_year_id"), *targetYearId);
    PromotionContext context;
    try {
        const QString path = QStringLiteral("/promotions/context");
        const api_http::Answer answer = co_await api_http::get(path, query);
        // A 200 with a blank body goes to the branch that sets unchanged, whereas a 200 with text
        // that is no object throws and ends with both flags false.
        if (answer.status == 200 && !answer.bytes.trimmed().isEmpty()) {
            if (!answer.body.isObject())
                throw ConversionError("the context answer is not an object");
            const QJsonObject body = answer.body.toObject();
            context.source = classList(body, QStringLiteral("source_classes"));
            context.target = classList(body, QStringLiteral("target_classes"));
            context.given = true;
        } else {
            // Another success status changes nothing.
            context.unchanged = true;
        }
    } catch (...) {
        qDebug().noquote() << "[AcademicProvider] promotion context from the local classes:"
                           << api_http::describeFailure(std::current_exception()).text;
        // Drops what was already filled in. If target_classes is malformed, the source list has
        // been set by then, and a half context must not reach the caller.
        context = PromotionContext{};
    }
    co_return context;
}

QCoro::Task<std::optional<QList<PromotionStudentItem>>> classMembers(qint64 serverClassId,
                                                                     std::optional<qint64> defaultTargetClassId)
{
    try {
        const QString path = QStringLiteral("/classes/%1/members").arg(serverClassId);
        const api_http::Answer answer = co_await api_http::get(path);
        // Thrown so that an unusable answer takes the same path as a failed request: the handler
        // logs it and the caller gets nullopt.
        if (answer.status != 200 || answer.bytes.trimmed().isEmpty() || !answer.body.isObject())
            throw std::runtime_error("no member list in the answer");
        QList<PromotionStudentItem> list;
        const QJsonValue members = answer.body.toObject().value(QStringLiteral("members"));
        // A members value that is missing or no list reads as an empty array, so the result is an
        // empty list, which differs from the nullopt of a failed read.
        for (const QJsonValue &value : members.toArray()) {
            if (!value.isObject())
                continue;
            const QVariantMap m = read::toVariantMap(value.toObject());
            PromotionStudentItem item;
            const QVariant studentId = read::first(m, {QStringLiteral("student_id"), QStringLiteral("id")});
            item.id = read::lenientInt(studentId).value_or(0);
            // An unreadable id became 0 above, so 0 and negative numbers leave the flag false and
            // a student with id 57 sets it.
            item.idIsServerId = item.id > 0;
            item.name = textOrDash(read::first(m, {QStringLiteral("full_name"), QStringLiteral("name")}));
            item.nis = textOrDash(m.value(QStringLiteral("nis")));
            item.nisn = textOrDash(m.value(QStringLiteral("nisn")));
            item.gender = read::textOr(m.value(QStringLiteral("gender")), QStringLiteral("male"));
            item.targetClassId = defaultTargetClassId;
            list.append(item);
        }
        co_return list;
    } catch (...) {
        qDebug().noquote() << "[AcademicProvider] class members from the local register:"
                           << api_http::describeFailure(std::current_exception()).text;
    }
    co_return std::nullopt;
}

QCoro::Task<Outcome> executePromotion(QJsonObject body)
{
    const QString path = QStringLiteral("/promotions/execute");
    const api_http::Result<api_http::Answer> result = co_await api_http::tryPost(path, body);
    if (!result.ok())
        co_return result.outcome();
    Outcome answered = api_http::acceptedChange(*result);
    // Success is narrowed to status 200: a 202 that acceptedChange lets through becomes a refusal
    // here, while a failure it reported keeps its own message.
    if (answered && result->status != 200)
        answered = Outcome::refused(QStringLiteral("server tidak memproses kenaikan kelas."), result->status);
    co_return answered;
}

} // namespace velto::academic_remote
