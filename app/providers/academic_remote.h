#pragma once

// The academic holder's reads of what lives only on the server (subject
// teachers, the master catalogue, a promotion's context and members) and the
// promotion itself. Its changes go by core/network's change road.

#include "core/support/outcome.h"
#include "models/academic_model.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace velto::academic_remote {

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
