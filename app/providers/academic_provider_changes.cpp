// The change operations of AcademicProvider. Each entity has its road:
// classes and lessons go to the server only and are written here once it
// took them (their tables keep no pending state, so a change kept here
// would be overwritten by the next pull); subject teachers and adoptions go
// to the server only; subjects, years, semesters, categories and lesson
// slots are written here once the server took the change (a toggle or
// deletion of a record without a server id stays here). A refusal or
// silence writes nothing. Requests name records by their server ids only.
// Each change answers its Outcome; the yes/no operations wrap it.

#include "providers/academic_provider.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/network/change_road.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QJsonArray>
#include <QPointer>

#include <exception>
#include <functional>

namespace velto {

namespace {

// Answers a change whose record the provider's own lists do not hold. The callers return it before
// any request or table write, so the user only has to refresh and try again.
Outcome notFound()
{
    return Outcome::invalid(QStringLiteral("data tidak ditemukan. Segarkan daftar, lalu coba lagi."));
}

// Keeps the key in the request with an explicit JSON null when there is no id. Leaving a key out
// is a different message, and assignSubjectTeacherOutcome does that for its class.
QJsonValue jsonOr(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The columns a class written here gets; grade, year and teacher names stay as they are.
Row classRow(const ClassModel &c)
{
    // The row holds neither id nor server_id, so an update with it cannot change which record the
    // class is or detach it from the server's copy. The optional ids go through read::orNull, so
    // clearing a grade, year or teacher is written as well.
    Row row;
    row.insert(QStringLiteral("name"), c.name);
    row.insert(QStringLiteral("grade_level_id"), read::orNull(c.gradeLevelId));
    row.insert(QStringLiteral("academic_year_id"), read::orNull(c.academicYearId));
    row.insert(QStringLiteral("homeroom_teacher_id"), read::orNull(c.homeroomTeacherId));
    row.insert(QStringLiteral("capacity"), c.capacity);
    row.insert(QStringLiteral("status"), c.status);
    row.insert(QStringLiteral("updated_at"), dates::changeStamp());
    return row;
}

// An absent id becomes empty text, so in the keys built below a record without a year or class
// differs from one that has it: "class|7a|" against "class|7a|3".
QString idText(std::optional<qint64> id)
{
    return id ? QString::number(*id) : QString();
}

// What tells two creates of one class apart: its name and school year.
QString createKey(const QString &name, std::optional<qint64> yearServerId)
{
    // Trimming and lower case make retyped names meet: " 7A " and "7a" in the year with server id
    // 3 both give "class|7a|3". The same function builds the key for the caller's draft and for
    // each server item, so any change here applies to both sides of the comparison.
    return QStringLiteral("class|") + name.trimmed().toLower() + QLatin1Char('|') + idText(yearServerId);
}

// What tells two creates of one lesson apart: its class, day, start, subject and semester.
QString lessonKey(const ScheduleModel &lesson)
{
    // Class 4, day 1, start "07:00", assignment 12, semester 1 give "lesson|4|1|07:00|12|1". The
    // start is compared as plain text, so both sides must write the time in the same form. End
    // time, category and notes are not part of the key: two creates that differ only there count
    // as the same lesson.
    return QStringLiteral("lesson|%1|%2|%3|%4|%5")
        .arg(idText(lesson.classId))
        .arg(lesson.dayOfWeek)
        .arg(lesson.startTime, idText(lesson.subjectTeacherId))
        .arg(lesson.semester);
}

// The server's copy of a class an unanswered create may have stored: the
// same name in the same school year.
QCoro::Task<change_road::Taken> findClassOnServer(QString name, std::optional<qint64> yearServerId)
{
    // The key is built once and captured by value, because the matcher is called while the request
    // is under way and must not depend on the caller's strings.
    const QString wanted = createKey(name, yearServerId);
    std::function<std::optional<qint64>(const QJsonObject &)> same =
        [wanted](const QJsonObject &item) -> std::optional<qint64> {
        try {
            const ClassModel other = ClassModel::fromJson(item);
            // The year compared is the server's id on both sides, which is why the caller has to
            // translate a local year id first. A matching item that carries no server id still
            // counts as no match.
            return createKey(other.name, other.academicYearId) == wanted ? other.serverId : std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt; // an item that cannot be read is no match
        }
    };
    const QString path = QStringLiteral("/classes");
    const QVariantMap noQuery;
    const QString dataOnly;
    co_return co_await change_road::findOnServer(path, noQuery, dataOnly, same);
}

// The same for a lesson: the same class, day, start, subject and semester.
QCoro::Task<change_road::Taken> findLessonOnServer(QString wanted)
{
    // Takes the finished key instead of the lesson, since the caller already needed that key to
    // look into m_unansweredCreates. Each item is read into a ScheduleModel and put through the
    // same lessonKey.
    std::function<std::optional<qint64>(const QJsonObject &)> same =
        [wanted](const QJsonObject &item) -> std::optional<qint64> {
        try {
            const ScheduleModel other = ScheduleModel::fromJson(item);
            return lessonKey(other) == wanted ? other.serverId : std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    };
    const QString path = QStringLiteral("/schedules");
    QVariantMap query;
    query.insert(QStringLiteral("all_categories"), 1);
    const QString dataOnly;
    co_return co_await change_road::findOnServer(path, query, dataOnly, same);
}

} // namespace

// Shared ending for changes that need nothing else from the provider after they finish. It awaits
// the change, reloads only when that succeeded, and passes the change's own outcome on, so how the
// reload went never alters the answer.
QCoro::Task<Outcome> AcademicProvider::reloadAfter(QCoro::Task<Outcome> change)
{
    // The provider may be destroyed while the change is awaited. The guard is taken before the
    // first suspension and tested before any member is touched again; the other operations here
    // follow the same pattern.
    QPointer<AcademicProvider> self(this);
    const Outcome outcome = co_await std::move(change);
    if (self && outcome)
        co_await loadAllAcademicData();
    co_return outcome;
}

// ---- classes ----

QCoro::Task<bool> AcademicProvider::createClass(std::optional<qint64> academicYearId, int capacity, QString name,
                                                std::optional<qint64> gradeLevelId,
                                                std::optional<qint64> homeroomTeacherId, QString status)
{
    // The yes/no forms touch no member after the wait, only the local outcome, so they need no
    // guard of their own.
    const Outcome outcome =
        co_await createClassOutcome(academicYearId, capacity, name, gradeLevelId, homeroomTeacherId, status);
    co_return outcome.success;
}

// Works in three steps: look the class up on the server if an earlier identical create went
// unanswered, post it, then reload. Nothing is written to the class table directly; the new class
// reaches the lists through the reload alone.
QCoro::Task<Outcome> AcademicProvider::createClassOutcome(std::optional<qint64> academicYearId, int capacity,
                                                          QString name, std::optional<qint64> gradeLevelId,
                                                          std::optional<qint64> homeroomTeacherId, QString status)
{
    QPointer<AcademicProvider> self(this);
    // The caller may name the year by its local or its server id. Both the request and the key
    // take the server id from the list entry; with a year of local id 50 and server id 12, 12 is
    // what goes out.
    const std::optional<AcademicYearModel> year = academicYearId ? yearById(*academicYearId) : std::nullopt;
    ClassModel draft;
    draft.name = name;
    draft.gradeLevelId = gradeLevelId;
    draft.academicYearId = year ? year->serverId : std::nullopt;
    draft.homeroomTeacherId = homeroomTeacherId;
    draft.capacity = capacity;
    draft.status = status;
    const QString key = createKey(name, draft.academicYearId);
    if (m_unansweredCreates.contains(key)) {
        // The last create of this class went unanswered: the server may
        // have stored it, and a second create would make it twice.
        const change_road::Taken found = co_await findClassOnServer(name, draft.academicYearId);
        if (!self)
            co_return Outcome::failure(QStringLiteral("program ditutup."));
        // When the lookup itself fails, it is still unknown whether the class exists, so nothing
        // is posted. The key stays in the set and the next attempt looks again.
        if (!found.outcome)
            co_return found.outcome;
        // Found means the earlier create did arrive: the key is dropped and the reload fetches the
        // class, without a second post. Not found falls through to the normal post, with the key
        // kept until that post is answered.
        if (found.serverId) {
            m_unansweredCreates.remove(key);
            co_await loadAllAcademicData();
            co_return Outcome::ok(QStringLiteral("Rombel sudah tercatat di server."));
        }
    }
    const QString path = QStringLiteral("/classes");
    const QJsonObject body = draft.toApiJson();
    const Outcome sent = co_await change_road::post(path, body);
    if (!self)
        co_return sent;
    // Only silence leaves doubt about what the server stored, so only an out-of-reach outcome is
    // remembered. A plain refusal adds no key, and the user can correct the input and send it
    // again without a lookup.
    if (!sent) {
        if (sent.outOfReach())
            m_unansweredCreates.insert(key);
        co_return sent;
    }
    m_unansweredCreates.remove(key);
    // The reload brings the class with the server's id as its own.
    co_await loadAllAcademicData();
    co_return sent;
}

QCoro::Task<bool> AcademicProvider::updateClass(std::optional<qint64> academicYearId, int capacity, qint64 classId,
                                                QString name, std::optional<qint64> gradeLevelId,
                                                std::optional<qint64> homeroomTeacherId, QString status)
{
    const Outcome outcome =
        co_await updateClassOutcome(academicYearId, capacity, classId, name, gradeLevelId, homeroomTeacherId, status);
    co_return outcome.success;
}

// Sends the change first when the class has a server id, then writes the row here and reloads. A
// refusal or silence returns before the table is touched, so the local row never runs ahead of the
// server.
QCoro::Task<Outcome> AcademicProvider::updateClassOutcome(std::optional<qint64> academicYearId, int capacity,
                                                          qint64 classId, QString name,
                                                          std::optional<qint64> gradeLevelId,
                                                          std::optional<qint64> homeroomTeacherId, QString status)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(classId);
    // Starting from the listed class keeps its server id and the fields the caller does not pass;
    // the six given values then replace the old ones, including with none where an optional is
    // empty.
    ClassModel changed = entry.value_or(ClassModel());
    changed.name = name;
    changed.gradeLevelId = gradeLevelId;
    changed.academicYearId = academicYearId;
    changed.homeroomTeacherId = homeroomTeacherId;
    changed.capacity = capacity;
    changed.status = status;
    if (changed.serverId) {
        const std::optional<AcademicYearModel> year = academicYearId ? yearById(*academicYearId) : std::nullopt;
        QJsonObject body = changed.toApiJson();
        // toApiJson was built from the year id as the caller gave it, which may be a local one.
        // The insert replaces that entry, so it has to come after toApiJson. The row written
        // further down keeps the caller's id.
        body.insert(QStringLiteral("academic_year_id"), jsonOr(year ? year->serverId : std::nullopt));
        const QString path = QStringLiteral("/classes/%1").arg(*changed.serverId);
        const Outcome sent = co_await change_road::put(path, body);
        // If the provider is gone, the local write is skipped too, yet the outcome still tells
        // what the server answered.
        if (!self || !sent)
            co_return sent;
    }
    // Taken by the server (or a class it never had): the card shows it at
    // once, whatever the reload's pull then brings.
    try {
        // Opening the database and updating can both throw. The catch turns that into an outcome,
        // as callers expect no exception; a failure here comes after the server took the change,
        // and then no reload is made.
        Database *db = co_await LocalDatabase::database();
        // classId may be either kind of id, so both columns are tried, in line with classById
        // above.
        const QString where = QStringLiteral("id = ? OR server_id = ?");
        const QVariantList args{classId, classId};
        const Row row = classRow(changed);
        co_await db->update(tables::academicClasses, row, where, args);
    } catch (const std::exception &e) {
        co_return change_road::localFailure(QStringLiteral("changing the class here"), e);
    }
    if (!self)
        co_return Outcome::ok();
    co_await loadAllAcademicData();
    co_return Outcome::ok();
}

QCoro::Task<bool> AcademicProvider::deleteClass(qint64 classId)
{
    const Outcome outcome = co_await deleteClassOutcome(classId);
    co_return outcome.success;
}

// A class without a server id, or one not in the list, leaves the path empty, and then there is no
// address to send a deletion to. The id goes on as the caller gave it, local or the server's.
QCoro::Task<Outcome> AcademicProvider::deleteClassOutcome(qint64 classId)
{
    const std::optional<ClassModel> entry = classById(classId);
    std::optional<QString> path;
    if (entry && entry->serverId)
        path = QStringLiteral("/classes/%1").arg(*entry->serverId);
    QCoro::Task<Outcome> deleted = change_road::deleteThereThenHere(path, tables::academicClasses, classId);
    co_return co_await reloadAfter(std::move(deleted));
}

// ---- subjects ----

QCoro::Task<bool> AcademicProvider::saveSubject(SubjectModel subject)
{
    const Outcome outcome = co_await saveSubjectOutcome(subject);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveSubjectOutcome(SubjectModel subject)
{
    // The saving starts as soon as the task is created, because a QCoro::Task runs up to its first
    // suspension at once. reloadAfter then waits for its end. The member function must therefore
    // hand the task over before doing anything that could suspend.
    QCoro::Task<Outcome> saved = change_road::saveServerFirst(QStringLiteral("/subjects"), subject);
    co_return co_await reloadAfter(std::move(saved));
}

QCoro::Task<bool> AcademicProvider::deleteSubject(qint64 localId)
{
    const Outcome outcome = co_await deleteSubjectOutcome(localId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::deleteSubjectOutcome(qint64 localId)
{
    QPointer<AcademicProvider> self(this);
    const QString where = QStringLiteral("id = ?");
    const QVariantList args{localId};
    const Outcome deleted = co_await change_road::deleteHere(tables::subjects, where, args);
    if (!self || !deleted)
        co_return deleted;
    co_await loadAllAcademicData();
    co_return deleted;
}

QCoro::Task<bool> AcademicProvider::adoptMasterSubjects(QList<qint64> masterIds)
{
    const Outcome outcome = co_await adoptMasterSubjectsOutcome(masterIds);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::adoptMasterSubjectsOutcome(QList<qint64> masterIds)
{
    // An empty choice is answered here, so adopt never posts an empty id list and never reports
    // zero adopted subjects.
    if (masterIds.isEmpty())
        co_return Outcome::invalid(QStringLiteral("belum ada mata pelajaran yang dipilih."));
    QJsonArray ids;
    for (qint64 id : masterIds)
        ids.append(id);
    QJsonObject body;
    body.insert(QStringLiteral("subject_ids"), ids);
    // The count passed on is the number of ids asked for, duplicates included. It serves only the
    // wording of the success message.
    co_return co_await adopt(body, static_cast<int>(masterIds.size()));
}

QCoro::Task<bool> AcademicProvider::adoptSingleSubject(qint64 masterId)
{
    const Outcome outcome = co_await adoptSingleSubjectOutcome(masterId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::adoptSingleSubjectOutcome(qint64 masterId)
{
    QJsonObject body;
    // One subject travels as a single number under "subject_id", several as an array under
    // "subject_ids". Both go to the same path, so the key is what tells the two forms apart.
    body.insert(QStringLiteral("subject_id"), masterId);
    co_return co_await adopt(body, 1);
}

// Common end of both adoption forms. It reloads the school's own subjects first and the master
// catalogue second, so that both lists reflect the adoption by the time the outcome is answered.
QCoro::Task<Outcome> AcademicProvider::adopt(QJsonObject body, int asked)
{
    QPointer<AcademicProvider> self(this);
    const QString path = QStringLiteral("/subjects");
    const Outcome sent = co_await change_road::post(path, body);
    if (!self || !sent)
        co_return sent;
    co_await loadAllAcademicData();
    // The reload suspends as well, so the guard is tested a second time before the next member
    // call.
    if (!self)
        co_return sent;
    co_await fetchMasterSubjects();
    // The text is built from the number asked for, not from the server's answer: 3 ids give "3
    // mata pelajaran berhasil diadopsi.", while 1 takes the singular sentence even when it came
    // through the list form. A failed catalogue fetch does not change this success.
    co_return Outcome::ok(asked == 1 ? QStringLiteral("Mata pelajaran berhasil diadopsi.")
                                     : QStringLiteral("%1 mata pelajaran berhasil diadopsi.").arg(asked));
}

QCoro::Task<QList<SubjectTeacherAssignment>> AcademicProvider::loadSubjectTeacherAssignments(qint64 subjectId)
{
    const Assignments loaded = co_await subjectTeacherAssignments(subjectId);
    co_return loaded.items;
}

QCoro::Task<AcademicProvider::Assignments> AcademicProvider::subjectTeacherAssignments(qint64 subjectId)
{
    // Only the local id is compared, unlike the class lookups, which accept either kind. A subject
    // missing from the list and one without a server id end the same way, with serverId empty.
    std::optional<qint64> serverId;
    for (const SubjectModel &subject : m_subjects) {
        if (subject.id == subjectId) {
            serverId = subject.serverId;
            break;
        }
    }
    // Without a server id there is no address to ask, so the answer is an empty list whose outcome
    // gives the reason. The plain list form drops that reason and returns only the items.
    if (!serverId) {
        Assignments unknown;
        unknown.outcome = Outcome::invalid(QStringLiteral("mata pelajaran ini belum tercatat di server."));
        co_return unknown;
    }
    co_return co_await academic_remote::subjectTeachers(*serverId);
}

QCoro::Task<bool> AcademicProvider::assignSubjectTeacher(std::optional<qint64> classId, qint64 subjectId,
                                                         qint64 teacherId)
{
    const Outcome outcome = co_await assignSubjectTeacherOutcome(classId, subjectId, teacherId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::assignSubjectTeacherOutcome(std::optional<qint64> classId, qint64 subjectId,
                                                                   qint64 teacherId)
{
    QPointer<AcademicProvider> self(this);
    std::optional<qint64> subjectServerId;
    for (const SubjectModel &subject : m_subjects) {
        if (subject.id == subjectId) {
            subjectServerId = subject.serverId;
            break;
        }
    }
    QJsonObject body;
    body.insert(QStringLiteral("subject_id"), jsonOr(subjectServerId));
    body.insert(QStringLiteral("teacher_id"), teacherId);
    // Without a class the key is left out of the request altogether instead of being sent as null.
    if (classId) {
        const std::optional<ClassModel> entry = classById(*classId);
        body.insert(QStringLiteral("class_id"), jsonOr(entry ? entry->serverId : std::nullopt));
    }
    const QString path = QStringLiteral("/subject-teachers");
    const Outcome sent = co_await change_road::post(path, body);
    if (!self || !sent)
        co_return sent;
    co_await loadAllAcademicData();
    co_return sent;
}

QCoro::Task<bool> AcademicProvider::deleteSubjectTeacherAssignment(qint64 assignmentId)
{
    const Outcome outcome = co_await deleteSubjectTeacherAssignmentOutcome(assignmentId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::deleteSubjectTeacherAssignmentOutcome(qint64 assignmentId)
{
    QPointer<AcademicProvider> self(this);
    // The assignment id is already the server's own, so it goes into the path without a lookup in
    // any local list.
    const QString path = QStringLiteral("/subject-teachers/%1").arg(assignmentId);
    const Outcome sent = co_await change_road::remove(path);
    if (!self || !sent)
        co_return sent;
    co_await loadAllAcademicData();
    co_return sent;
}

// ---- schedule categories and lesson slots ----

namespace {

// The server id of a category named by its server id or its local id.
std::optional<qint64> categoryServerId(const QList<ScheduleCategoryModel> &categories, std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    // Server ids are searched through the whole list before any local id, because the two ranges
    // can overlap. With category A (local 5, server 9) and category B (local 9, server 14), id 9
    // means A and gives 9; a single mixed pass could meet B first and give 14.
    for (const ScheduleCategoryModel &c : categories) {
        if (c.serverId == id)
            return id;
    }
    // Reached only when no server id matched. A category known here alone is found but gives none,
    // which jsonOr turns into null in the request.
    for (const ScheduleCategoryModel &c : categories) {
        if (c.id == id)
            return c.serverId;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<bool> AcademicProvider::saveScheduleCategory(ScheduleCategoryModel category)
{
    const Outcome outcome = co_await saveScheduleCategoryOutcome(category);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveScheduleCategoryOutcome(ScheduleCategoryModel category)
{
    QCoro::Task<Outcome> saved = change_road::saveServerFirst(QStringLiteral("/schedule-categories"), category);
    co_return co_await reloadAfter(std::move(saved));
}

QCoro::Task<bool> AcademicProvider::toggleScheduleCategoryStatus(qint64 localId)
{
    const Outcome outcome = co_await toggleScheduleCategoryStatusOutcome(localId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::toggleScheduleCategoryStatusOutcome(qint64 localId)
{
    QPointer<AcademicProvider> self(this);
    // The category is copied out of the list. A reload during the request may replace
    // m_scheduleCategories, and a pointer or reference into it would then dangle.
    std::optional<ScheduleCategoryModel> entry;
    for (const ScheduleCategoryModel &c : m_scheduleCategories) {
        if (c.id == localId) {
            entry = c;
            break;
        }
    }
    if (!entry)
        co_return notFound();
    // A category the server does not know skips the request and is toggled in the table alone.
    // With a server id, the table is touched only after the server agreed.
    if (entry->serverId) {
        const QString path = QStringLiteral("/schedule-categories/%1/toggle-status").arg(*entry->serverId);
        const Outcome sent = co_await change_road::patch(path);
        if (!self || !sent)
            co_return sent;
    }
    try {
        Database *db = co_await LocalDatabase::database();
        // The new flag is the opposite of the copy taken before the request: an active category
        // gets 0, an inactive one 1. It is not read again from the table after the wait.
        const Row row{{QStringLiteral("is_active"), entry->isActive ? 0 : 1}};
        const QString where = QStringLiteral("id = ?");
        const QVariantList args{localId};
        co_await db->update(tables::scheduleCategories, row, where, args);
    } catch (const std::exception &e) {
        co_return change_road::localFailure(QStringLiteral("toggling the category"), e);
    }
    if (!self)
        co_return Outcome::ok();
    co_await loadAllAcademicData();
    co_return Outcome::ok();
}

QCoro::Task<bool> AcademicProvider::saveSchedulePeriod(SchedulePeriodModel period)
{
    const Outcome outcome = co_await saveSchedulePeriodOutcome(period);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveSchedulePeriodOutcome(SchedulePeriodModel period)
{
    // The slot may name its category by a local id, so the request gets its own body with the
    // translated id. The model is passed along unchanged, and the empty braces stand for default
    // store rules, needed only to reach the body argument.
    QJsonObject body = period.toApiJson();
    body.insert(QStringLiteral("schedule_category_id"),
                jsonOr(categoryServerId(m_scheduleCategories, period.scheduleCategoryId)));
    QCoro::Task<Outcome> saved = change_road::saveServerFirst(QStringLiteral("/schedule-periods"), period, {}, body);
    co_return co_await reloadAfter(std::move(saved));
}

QCoro::Task<bool> AcademicProvider::deleteSchedulePeriod(qint64 localId)
{
    const Outcome outcome = co_await deleteSchedulePeriodOutcome(localId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::deleteSchedulePeriodOutcome(qint64 localId)
{
    QPointer<AcademicProvider> self(this);
    std::optional<SchedulePeriodModel> entry;
    for (const SchedulePeriodModel &p : m_schedulePeriods) {
        if (p.id == localId) {
            entry = p;
            break;
        }
    }
    if (!entry)
        co_return notFound();
    if (entry->serverId) {
        const QString path = QStringLiteral("/schedule-periods/%1").arg(*entry->serverId);
        const Outcome sent = co_await change_road::remove(path);
        if (!self)
            co_return sent;
        // A slot the server says is gone counts as deleted there, so the local row can go too.
        // Were that answer treated as a refusal, the row could never be removed here by this
        // operation.
        if (!sent && !change_road::isGone(sent))
            co_return sent;
    }
    const QString where = QStringLiteral("id = ?");
    const QVariantList args{localId};
    const Outcome deleted = co_await change_road::deleteHere(tables::schedulePeriods, where, args);
    // A failed local deletion is returned as it is, without a reload, even if the server already
    // removed the slot.
    if (!self || !deleted)
        co_return deleted;
    co_await loadAllAcademicData();
    co_return deleted;
}

// ---- timetable lessons ----

namespace {

// Expects class and category ids already translated to the server's, while subjectTeacherId is the
// server's from the start. Create and update both send this full set, so an update overwrites the
// notes with whatever the input holds, empty text included.
QJsonObject lessonBody(const AcademicProvider::LessonInput &lesson, std::optional<qint64> classServerId,
                       std::optional<qint64> categoryServerId)
{
    QJsonObject body;
    body.insert(QStringLiteral("class_id"), jsonOr(classServerId));
    body.insert(QStringLiteral("subject_teacher_id"), lesson.subjectTeacherId);
    body.insert(QStringLiteral("schedule_category_id"), jsonOr(categoryServerId));
    body.insert(QStringLiteral("day_of_week"), lesson.dayOfWeek);
    body.insert(QStringLiteral("start_time"), lesson.startTime);
    body.insert(QStringLiteral("end_time"), lesson.endTime);
    body.insert(QStringLiteral("semester"), lesson.semester);
    body.insert(QStringLiteral("notes"), lesson.notes);
    return body;
}

} // namespace

QCoro::Task<bool> AcademicProvider::createScheduleDirect(LessonInput lesson)
{
    const Outcome outcome = co_await createScheduleOutcome(lesson);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::createScheduleOutcome(LessonInput lesson)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(lesson.classId);
    const QJsonObject body = lessonBody(lesson, entry ? entry->serverId : std::nullopt,
                                        categoryServerId(m_scheduleCategories, lesson.scheduleCategoryId));
    // Despite its name this model is never sent; the request is the body above. It only carries
    // the five values lessonKey reads, so the key is formed just as it is for the lessons the
    // server lists. The class goes in by server id, since that is what those lessons carry.
    ScheduleModel sent;
    sent.classId = entry ? entry->serverId : std::nullopt;
    sent.dayOfWeek = lesson.dayOfWeek;
    sent.startTime = lesson.startTime;
    sent.subjectTeacherId = lesson.subjectTeacherId;
    sent.semester = lesson.semester;
    const QString key = lessonKey(sent);
    if (m_unansweredCreates.contains(key)) {
        const change_road::Taken found = co_await findLessonOnServer(key);
        if (!self)
            co_return Outcome::failure(QStringLiteral("program ditutup."));
        // As with classes, a failed lookup ends the attempt with the key still remembered, a hit
        // ends it with a reload, and only a clear miss lets the post go out.
        if (!found.outcome)
            co_return found.outcome;
        if (found.serverId) {
            m_unansweredCreates.remove(key);
            co_await loadAllAcademicData();
            co_return Outcome::ok(QStringLiteral("Jadwal sudah tercatat di server."));
        }
    }
    const QString path = QStringLiteral("/schedules");
    const Outcome created = co_await change_road::post(path, body);
    if (!self)
        co_return created;
    if (!created) {
        // Silence is remembered under the lesson's key for the next attempt. The set lives in
        // memory only, so it lasts no longer than this provider.
        if (created.outOfReach())
            m_unansweredCreates.insert(key);
        co_return created;
    }
    m_unansweredCreates.remove(key);
    co_await loadAllAcademicData();
    co_return created;
}

QCoro::Task<bool> AcademicProvider::updateScheduleDirect(qint64 lessonId, LessonInput lesson)
{
    const Outcome outcome = co_await updateScheduleOutcome(lessonId, lesson);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::updateScheduleOutcome(qint64 lessonId, LessonInput lesson)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ScheduleModel> existing = lessonById(lessonId);
    if (!existing)
        co_return notFound();
    // Unlike a class, a lesson without a server id is not changed here alone: the update is turned
    // down before any request, and the local row stays as it was.
    if (!existing->serverId)
        co_return Outcome::invalid(QStringLiteral("jadwal ini belum tercatat di server."));
    const std::optional<ClassModel> entry = classById(lesson.classId);
    const QJsonObject body = lessonBody(lesson, entry ? entry->serverId : std::nullopt,
                                        categoryServerId(m_scheduleCategories, lesson.scheduleCategoryId));
    const QString path = QStringLiteral("/schedules/%1").arg(*existing->serverId);
    const Outcome sent = co_await change_road::put(path, body);
    if (!self || !sent)
        co_return sent;
    // The changed lesson is not written to the table here; it shows up through this reload.
    co_await loadAllAcademicData();
    co_return sent;
}

QCoro::Task<bool> AcademicProvider::deleteScheduleDirect(qint64 lessonId)
{
    const Outcome outcome = co_await deleteScheduleOutcome(lessonId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::deleteScheduleOutcome(qint64 lessonId)
{
    // A lesson missing from the list is not an error at this point. The path then stays empty and
    // the given id is still handed on for the local deletion.
    const std::optional<ScheduleModel> existing = lessonById(lessonId);
    std::optional<QString> path;
    if (existing && existing->serverId)
        path = QStringLiteral("/schedules/%1").arg(*existing->serverId);
    QCoro::Task<Outcome> deleted = change_road::deleteThereThenHere(path, tables::schedules, lessonId);
    co_return co_await reloadAfter(std::move(deleted));
}

// ---- school years and semesters ----

QCoro::Task<bool> AcademicProvider::saveAcademicYear(AcademicYearModel year)
{
    const Outcome outcome = co_await saveAcademicYearOutcome(year);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveAcademicYearOutcome(AcademicYearModel year)
{
    // A year written here keeps an id of the local-only range (its server
    // id beside it); semesters saved under it follow a pulled copy.
    change_road::StoreRules rules;
    // These ids keep a year stored here out of the range that a pull fills with the server's ids,
    // so a pulled year cannot land on its row.
    rules.localOnlyIds = true;
    const std::optional<qint64> localId = year.id;
    // If the year opened under local id 12 ends up stored under 900, its semesters still point at
    // 12. They are moved to 900 inside the transaction handed in; otherwise they would hang under
    // an id the saved year no longer has. A new year has no old id, and an unchanged id needs no
    // move.
    rules.after = [localId](Transaction &txn, qint64 kept) {
        if (!localId || kept == *localId)
            return;
        const Row moved{{QStringLiteral("academic_year_id"), kept}};
        txn.update(tables::schoolYearPeriods, moved, QStringLiteral("academic_year_id = ?"), {*localId});
    };
    QCoro::Task<Outcome> saved = change_road::saveServerFirst(QStringLiteral("/academic-years"), year, rules);
    co_return co_await reloadAfter(std::move(saved));
}

QCoro::Task<bool> AcademicProvider::toggleAcademicYearStatus(qint64 yearId)
{
    const Outcome outcome = co_await toggleAcademicYearStatusOutcome(yearId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::toggleAcademicYearStatusOutcome(qint64 yearId)
{
    QPointer<AcademicProvider> self(this);
    // A year the list does not hold changes no flags.
    const std::optional<AcademicYearModel> entry = yearById(yearId);
    if (!entry)
        co_return notFound();
    // The server is asked to activate first. A refusal or silence leaves all flags here untouched,
    // so the active year does not change on one side only.
    if (entry->serverId) {
        const QString path = QStringLiteral("/academic-years/%1/activate").arg(*entry->serverId);
        const QJsonObject noBody;
        const Outcome sent = co_await change_road::post(path, noBody);
        if (!self || !sent)
            co_return sent;
    }
    try {
        Database *db = co_await LocalDatabase::database();
        // yearId may be the server's id, but the update below matches the local id column, so the
        // entry's own id is preferred.
        const qint64 localId = entry->id.value_or(yearId);
        std::function<void(Transaction &)> activate = [localId](Transaction &txn) {
            const Row off{{QStringLiteral("is_active"), 0}};
            const Row on{{QStringLiteral("is_active"), 1}};
            // This update has no condition and clears every year, so it must run before the chosen
            // one is set; in the other order no year would remain active. One transaction holds
            // both steps, so a failure between them does not leave the table without an active
            // year.
            txn.update(tables::academicYears, off);
            txn.update(tables::academicYears, on, QStringLiteral("id = ?"), {localId});
        };
        co_await db->transaction<void>(std::move(activate));
    } catch (const std::exception &e) {
        co_return change_road::localFailure(QStringLiteral("activating the school year"), e);
    }
    if (!self)
        co_return Outcome::ok();
    co_await loadAllAcademicData();
    co_return Outcome::ok();
}

namespace {

// The ids a year's semesters may be stored under: its local id and its server id.
QVariantList yearKeys(const std::optional<AcademicYearModel> &year, qint64 yearId)
{
    // The given id is first, so the list is never empty and the IN condition built from it always
    // has a value. A year with local id 900 and server id 12 asked for by 900 gives 900 and 12; a
    // pulled year whose two ids are both 12 gives just 12.
    QVariantList keys{yearId};
    if (year) {
        for (const std::optional<qint64> &key : {year->id, year->serverId}) {
            if (key && !keys.contains(*key))
                keys.append(*key);
        }
    }
    return keys;
}

// Builds only the placeholders: two keys give "academic_year_id IN (?, ?)". The count must equal
// the number of values bound with it, so callers pass the size of the very list they bind.
QString inList(const QString &column, qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", ")));
}

} // namespace

QCoro::Task<bool> AcademicProvider::savePeriod(qint64 yearId, AcademicYearPeriodModel period)
{
    const Outcome outcome = co_await savePeriodOutcome(yearId, period);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::savePeriodOutcome(qint64 yearId, AcademicYearPeriodModel period)
{
    const std::optional<AcademicYearModel> year = yearById(yearId);
    const QVariantList keys = yearKeys(year, yearId);
    // Only a new semester is tied to yearId. An existing one keeps the year key it is stored
    // under, which may be the year's other id.
    if (!period.id)
        period.academicYearId = yearId;
    change_road::StoreRules rules;
    // An active semester first switches off all semesters of its year, under either year key. This
    // has to come before the row is stored, or the row's own flag would be cleared with the rest.
    // Saving an inactive semester leaves the others alone.
    if (period.isActive) {
        rules.before = [keys](Transaction &txn) {
            const Row off{{QStringLiteral("is_active"), 0}};
            txn.update(tables::schoolYearPeriods, off, inList(QStringLiteral("academic_year_id"), keys.size()), keys);
        };
    }
    // Covers both a year missing from the list and one without a server id. The same rules go
    // along, so one active semester per year holds for this road too.
    if (!year || !year->serverId) {
        // A year the server does not know keeps its semesters here.
        const Row row = period.toMap();
        QCoro::Task<Outcome> stored =
            change_road::storeHere(tables::schoolYearPeriods, row, period.id, period.serverId, rules);
        co_return co_await reloadAfter(std::move(stored));
    }
    const QString path = QStringLiteral("/academic-years/%1/periods").arg(*year->serverId);
    QCoro::Task<Outcome> saved = change_road::saveServerFirst(path, period, rules);
    co_return co_await reloadAfter(std::move(saved));
}

QCoro::Task<bool> AcademicProvider::togglePeriodStatus(qint64 yearId, qint64 periodLocalId)
{
    const Outcome outcome = co_await togglePeriodStatusOutcome(yearId, periodLocalId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::togglePeriodStatusOutcome(qint64 yearId, qint64 periodLocalId)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<AcademicYearModel> year = yearById(yearId);
    const QVariantList keys = yearKeys(year, yearId);
    std::optional<qint64> periodServerId;
    // Looks through the semesters of all listed years, not just the one named, and keeps the first
    // server id found for the local id.
    for (const AcademicYearModel &y : m_academicYears) {
        for (const AcademicYearPeriodModel &p : y.periods) {
            if (p.id == periodLocalId && !periodServerId)
                periodServerId = p.serverId;
        }
    }
    // The address needs both server ids. If either is missing, no request is made and the change
    // stays in the local table.
    if (year && year->serverId && periodServerId) {
        const QString path = QStringLiteral("/academic-years/%1/periods/%2/toggle-status")
                                 .arg(*year->serverId)
                                 .arg(*periodServerId);
        const Outcome sent = co_await change_road::patch(path);
        if (!self || !sent)
            co_return sent;
    }
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> activate = [keys, periodLocalId](Transaction &txn) {
            const Row off{{QStringLiteral("is_active"), 0}};
            const Row on{{QStringLiteral("is_active"), 1}};
            // The semesters of this year are cleared under both possible keys, then the chosen one
            // is set; the reverse order would clear it again. Other years' semesters keep their
            // flags. Both updates share one transaction, so a failure keeps the previous active
            // semester.
            txn.update(tables::schoolYearPeriods, off, inList(QStringLiteral("academic_year_id"), keys.size()), keys);
            txn.update(tables::schoolYearPeriods, on, QStringLiteral("id = ?"), {periodLocalId});
        };
        co_await db->transaction<void>(std::move(activate));
    } catch (const std::exception &e) {
        co_return change_road::localFailure(QStringLiteral("activating the semester"), e);
    }
    if (!self)
        co_return Outcome::ok();
    co_await loadAllAcademicData();
    co_return Outcome::ok();
}

} // namespace velto
