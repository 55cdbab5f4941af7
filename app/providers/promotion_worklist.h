#pragma once

// The promotion worklist of the academic holder: the class lists of the
// source and target years, the students of one class with a decision each,
// and the promotion itself — on the server, or, when it cannot be reached,
// on the local student rows as pending changes for the next push.

#include "core/support/outcome.h"
#include "models/academic_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velto {

class AcademicProvider;

class PromotionWorklist : public QObject
{
    Q_OBJECT
public:
    // `academic` gives the school's classes and the reload after a promotion.
    explicit PromotionWorklist(AcademicProvider &academic);

    const QList<PromotionStudentItem> &students() const { return m_students; }
    const QList<ClassModel> &sourceClasses() const { return m_sourceClasses; }
    const QList<ClassModel> &targetClasses() const { return m_targetClasses; }
    bool isLoading() const { return m_busy > 0; }

    // The class lists of the source and target years: the server's, else
    // the local classes of each year (all classes when a year has none).
    QCoro::Task<> loadContext(std::optional<qint64> sourceYearId, std::optional<qint64> targetYearId);
    // The students of a class, every one promoted to the default target;
    // the local register when the server cannot give them.
    QCoro::Task<> fetchStudents(qint64 classId, std::optional<qint64> defaultTargetClassId);
    // No target keeps the item's target; an unknown student changes nothing.
    // `idIsServerId`, when given, tells a server student from a local row
    // whose id has the same number.
    void updateAction(qint64 studentId, std::optional<bool> idIsServerId, PromotionAction action,
                      std::optional<qint64> targetClassId);
    void setAllActions(PromotionAction action, std::optional<qint64> defaultTargetClassId);
    // The whole worklist in one request. A refusal changes nothing; out of
    // reach, the decisions wait on the local rows as pending changes.
    QCoro::Task<Outcome> execute(qint64 sourceClassId, qint64 targetYearId);

Q_SIGNALS:
    void changed();

private:
    AcademicProvider &m_academic;
    QList<PromotionStudentItem> m_students;
    QList<ClassModel> m_sourceClasses;
    QList<ClassModel> m_targetClasses;
    // Operations running, and the newest context load and member fetch.
    int m_busy = 0;
    quint64 m_contextGeneration = 0;
    quint64 m_fetchGeneration = 0;
};

} // namespace velto
