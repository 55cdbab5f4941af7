#pragma once

// The academic holder's requests to the server: each change judged into its
// Outcome (an answer that does not do the job is a refusal), the ids the
// server gives the records it creates, the reads of lists that live only
// there, and the deletion of a record there first and then here.

#include "core/support/outcome.h"
#include "models/academic_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <exception>
#include <optional>

namespace velto::academic_remote {

// A change the server was asked for: its outcome and, for a create, the id
// the server gave.
struct Taken
{
    Outcome outcome;
    std::optional<qint64> serverId;
};

// Changes that name no new record; "No Content" (204) is done.
QCoro::Task<Outcome> post(QString path, QJsonObject body);
QCoro::Task<Outcome> put(QString path, QJsonObject body);
QCoro::Task<Outcome> patch(QString path);
QCoro::Task<Outcome> remove(QString path);
// A create, whose answer must name the new record's id.
QCoro::Task<Taken> create(QString path, QJsonObject body);
// A record the server knows is PUT at `path`/its id; one it does not know
// yet is created at `path` and its id learnt.
QCoro::Task<Taken> save(QString path, std::optional<qint64> serverId, QJsonObject body);

// A refusal that says the server no longer has the record.
bool isGone(const Outcome &outcome);

// A local write that failed after the checks: the clerk's words for it.
Outcome localFailure(const char *what, const std::exception &e);
// Deletes rows here.
QCoro::Task<Outcome> deleteHere(QString table, QString where, QVariantList args);
// A record the server may hold: deleted there first when it has a server id
// (`path`; a refusal keeps it, one the server no longer has may go), then
// here by "id = ? OR server_id = ?".
QCoro::Task<Outcome> deleteThereThenHere(std::optional<QString> path, QString table, qint64 id);

// The assignments of a subject, named by its server id, with the outcome of
// the request: a failure says why the list is empty.
struct Assignments
{
    QList<SubjectTeacherAssignment> items;
    Outcome outcome;
};
QCoro::Task<Assignments> subjectTeachers(qint64 subjectServerId);

// The master catalogue, with the outcome of the request: a failure says why
// there is no list.
struct MasterCatalogue
{
    QList<MasterSubject> items;
    Outcome outcome;
};
QCoro::Task<MasterCatalogue> masterSubjects();

// The class lists of a promotion's source and target years. `given` is
// false when the server gave none (no answer, or one that was not a
// context); `unchanged` when it answered with nothing to take.
struct PromotionContext
{
    bool given = false;
    bool unchanged = false;
    QList<ClassModel> source;
    QList<ClassModel> target;
};
QCoro::Task<PromotionContext> promotionContext(std::optional<qint64> sourceYearId, std::optional<qint64> targetYearId);

// The members of a class, named by its server id, each promoted to
// `defaultTargetClassId`; none when the server did not give the list.
QCoro::Task<std::optional<QList<PromotionStudentItem>>> classMembers(qint64 serverClassId,
                                                                     std::optional<qint64> defaultTargetClassId);

// The promotion of one class in one request: done only when the server
// answered 200 and confirmed it.
QCoro::Task<Outcome> executePromotion(QJsonObject body);

} // namespace velto::academic_remote
