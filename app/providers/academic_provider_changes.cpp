// The change operations of AcademicProvider. Each entity has its road:
// classes go to the server first and are written here only when the server
// is out of reach; lessons, subject teachers and adoptions go to the server
// only; subjects, years, semesters, categories and lesson slots are written
// here once the server took the change (a toggle or deletion of a record
// without a server id stays here). A refusal writes nothing. Requests name
// records by their server ids only. Each change answers its Outcome; the
// yes/no operations wrap it.

#include "providers/academic_provider.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"
#include "providers/academic_remote.h"

#include <QJsonArray>
#include <QPointer>

#include <exception>
#include <functional>

namespace velto {

namespace {

Outcome notFound()
{
    return Outcome::invalid(QStringLiteral("data tidak ditemukan. Segarkan daftar, lalu coba lagi."));
}

QJsonValue jsonOr(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOr(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The next id of a row written only here: from the local-only range, so a
// pull (whose ids are the server's) never lands on it.
qint64 nextLocalOnlyId(Transaction &txn, const QString &table)
{
    const std::optional<qint64> highest =
        txn.firstIntValue(QStringLiteral("SELECT MAX(id) FROM %1 WHERE id >= ?").arg(table),
                          {AcademicProvider::localOnlyIdStart});
    return highest ? *highest + 1 : AcademicProvider::localOnlyIdStart;
}

// Writes a record the server has taken. `localId`: the row to change (none:
// a new row). `serverId`: the id the server knows it by; a row that already
// carries it (a pull brought it meanwhile) takes the values instead, and the
// local row gives way. `localOnlyIds`: a new row takes an id from the
// local-only range. The local id of the row written.
qint64 storeTaken(Transaction &txn, const QString &table, Row row, std::optional<qint64> localId,
                  std::optional<qint64> serverId, bool localOnlyIds)
{
    row.remove(QStringLiteral("id"));
    if (serverId)
        row.insert(QStringLiteral("server_id"), *serverId);
    std::optional<qint64> other;
    if (serverId) {
        other = localId ? txn.firstIntValue(QStringLiteral("SELECT id FROM %1 WHERE server_id = ? AND id != ?").arg(table),
                                            {*serverId, *localId})
                        : txn.firstIntValue(QStringLiteral("SELECT id FROM %1 WHERE server_id = ?").arg(table),
                                            {*serverId});
    }
    if (other) {
        txn.update(table, row, QStringLiteral("id = ?"), {*other});
        if (localId)
            txn.remove(table, QStringLiteral("id = ?"), {*localId});
        return *other;
    }
    if (localId) {
        txn.update(table, row, QStringLiteral("id = ?"), {*localId});
        return *localId;
    }
    if (localOnlyIds)
        row.insert(QStringLiteral("id"), nextLocalOnlyId(txn, table));
    return txn.insert(table, row);
}

// The body of a class request; the year named by its server id only.
QJsonObject classBody(const QString &name, std::optional<qint64> gradeLevelId, std::optional<qint64> yearServerId,
                      std::optional<qint64> teacherId, int capacity, const QString &status)
{
    QJsonObject body;
    body.insert(QStringLiteral("class_name"), name);
    body.insert(QStringLiteral("grade_level_id"), jsonOr(gradeLevelId));
    body.insert(QStringLiteral("academic_year_id"), jsonOr(yearServerId));
    body.insert(QStringLiteral("homeroom_teacher_id"), jsonOr(teacherId));
    body.insert(QStringLiteral("capacity"), capacity);
    body.insert(QStringLiteral("status"), status);
    return body;
}

// The columns a class written here gets; grade, year and teacher names stay as they are.
Row classRow(const QString &name, std::optional<qint64> gradeLevelId, std::optional<qint64> yearId,
             std::optional<qint64> teacherId, int capacity, const QString &status)
{
    Row row;
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("grade_level_id"), read::orNull(gradeLevelId));
    row.insert(QStringLiteral("academic_year_id"), read::orNull(yearId));
    row.insert(QStringLiteral("homeroom_teacher_id"), read::orNull(teacherId));
    row.insert(QStringLiteral("capacity"), capacity);
    row.insert(QStringLiteral("status"), status);
    row.insert(QStringLiteral("updated_at"), dates::changeStamp());
    return row;
}

} // namespace

// ---- classes ----

QCoro::Task<bool> AcademicProvider::createClass(std::optional<qint64> academicYearId, int capacity, QString name,
                                                std::optional<qint64> gradeLevelId,
                                                std::optional<qint64> homeroomTeacherId, QString status)
{
    const Outcome outcome =
        co_await createClassOutcome(academicYearId, capacity, name, gradeLevelId, homeroomTeacherId, status);
    co_return outcome.success;
}

namespace {

const QString &storedHereOnly()
{
    static const QString text =
        QStringLiteral("Server tidak dapat dijangkau: rombel disimpan di komputer ini saja dan belum tercatat di server.");
    return text;
}

} // namespace

QCoro::Task<Outcome> AcademicProvider::createClassOutcome(std::optional<qint64> academicYearId, int capacity,
                                                          QString name, std::optional<qint64> gradeLevelId,
                                                          std::optional<qint64> homeroomTeacherId, QString status)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<AcademicYearModel> year = academicYearId ? yearById(*academicYearId) : std::nullopt;
    const QJsonObject body =
        classBody(name, gradeLevelId, year ? year->serverId : std::nullopt, homeroomTeacherId, capacity, status);
    const QString path = QStringLiteral("/classes");
    const Outcome sent = co_await academic_remote::post(path, body);
    if (!self)
        co_return Outcome::failure(QStringLiteral("program ditutup."));
    // Only absence takes the offline road; a refusal writes nothing.
    if (!sent && !sent.outOfReach())
        co_return sent;
    Outcome outcome = Outcome::ok();
    if (sent.outOfReach()) {
        try {
            Database *db = co_await LocalDatabase::database();
            Row row = classRow(name, gradeLevelId, academicYearId, homeroomTeacherId, capacity, status);
            std::function<void(Transaction &)> insert = [row](Transaction &txn) mutable {
                row.insert(QStringLiteral("id"), nextLocalOnlyId(txn, tables::academicClasses));
                txn.insert(tables::academicClasses, row);
            };
            co_await db->transaction<void>(std::move(insert));
        } catch (const std::exception &e) {
            co_return academic_remote::localFailure("storing the class here", e);
        }
        outcome = Outcome::ok(storedHereOnly());
    }
    if (!self)
        co_return outcome;
    co_await loadAllAcademicData();
    co_return outcome;
}

QCoro::Task<bool> AcademicProvider::updateClass(std::optional<qint64> academicYearId, int capacity, qint64 classId,
                                                QString name, std::optional<qint64> gradeLevelId,
                                                std::optional<qint64> homeroomTeacherId, QString status)
{
    const Outcome outcome =
        co_await updateClassOutcome(academicYearId, capacity, classId, name, gradeLevelId, homeroomTeacherId, status);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::updateClassOutcome(std::optional<qint64> academicYearId, int capacity,
                                                          qint64 classId, QString name,
                                                          std::optional<qint64> gradeLevelId,
                                                          std::optional<qint64> homeroomTeacherId, QString status)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(classId);
    const std::optional<qint64> serverId = entry ? entry->serverId : std::nullopt;
    bool stored = false;
    Outcome outcome = Outcome::ok();
    if (serverId) {
        const std::optional<AcademicYearModel> year = academicYearId ? yearById(*academicYearId) : std::nullopt;
        const QJsonObject body =
            classBody(name, gradeLevelId, year ? year->serverId : std::nullopt, homeroomTeacherId, capacity, status);
        const QString path = QStringLiteral("/classes/%1").arg(*serverId);
        const Outcome sent = co_await academic_remote::put(path, body);
        if (!self)
            co_return sent;
        if (!sent && !sent.outOfReach())
            co_return sent;
        stored = sent.success;
        if (!stored)
            outcome = Outcome::ok(storedHereOnly());
    }
    if (!stored) {
        try {
            Database *db = co_await LocalDatabase::database();
            const Row row = classRow(name, gradeLevelId, academicYearId, homeroomTeacherId, capacity, status);
            const QString where = QStringLiteral("id = ? OR server_id = ?");
            const QVariantList args{classId, classId};
            co_await db->update(tables::academicClasses, row, where, args);
        } catch (const std::exception &e) {
            co_return academic_remote::localFailure("changing the class here", e);
        }
    }
    if (!self)
        co_return outcome;
    co_await loadAllAcademicData();
    co_return outcome;
}

QCoro::Task<bool> AcademicProvider::deleteClass(qint64 classId)
{
    const Outcome outcome = co_await deleteClassOutcome(classId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::deleteClassOutcome(qint64 classId)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(classId);
    std::optional<QString> path;
    if (entry && entry->serverId)
        path = QStringLiteral("/classes/%1").arg(*entry->serverId);
    const Outcome deleted = co_await academic_remote::deleteThereThenHere(path, tables::academicClasses, classId);
    if (!self || !deleted)
        co_return deleted;
    co_await loadAllAcademicData();
    co_return deleted;
}

// ---- subjects ----

QCoro::Task<bool> AcademicProvider::saveSubject(SubjectModel subject)
{
    const Outcome outcome = co_await saveSubjectOutcome(subject);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveSubjectOutcome(SubjectModel subject)
{
    QPointer<AcademicProvider> self(this);
    const academic_remote::Taken pushed = co_await _tryPushSubject(subject);
    if (!self || !pushed.outcome)
        co_return pushed.outcome;
    try {
        Database *db = co_await LocalDatabase::database();
        const Row row = subject.toMap();
        const std::optional<qint64> localId = subject.id;
        const std::optional<qint64> serverId = pushed.serverId ? pushed.serverId : subject.serverId;
        std::function<qint64(Transaction &)> write = [row, localId, serverId](Transaction &txn) {
            return storeTaken(txn, tables::subjects, row, localId, serverId, false);
        };
        co_await db->transaction<qint64>(std::move(write));
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure("storing the subject", e);
    }
    if (!self)
        co_return pushed.outcome;
    co_await loadAllAcademicData();
    co_return pushed.outcome;
}

QCoro::Task<academic_remote::Taken> AcademicProvider::_tryPushSubject(SubjectModel subject)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), subject.name);
    body.insert(QStringLiteral("code"), subject.code);
    body.insert(QStringLiteral("category"), subject.category);
    body.insert(QStringLiteral("order_index"), subject.orderIndex);
    const QString path = QStringLiteral("/subjects");
    co_return co_await academic_remote::save(path, subject.serverId, body);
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
    const Outcome deleted = co_await academic_remote::deleteHere(tables::subjects, where, args);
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
    if (masterIds.isEmpty())
        co_return Outcome::invalid(QStringLiteral("belum ada mata pelajaran yang dipilih."));
    QJsonArray ids;
    for (qint64 id : masterIds)
        ids.append(id);
    QJsonObject body;
    body.insert(QStringLiteral("subject_ids"), ids);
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
    body.insert(QStringLiteral("subject_id"), masterId);
    co_return co_await adopt(body, 1);
}

QCoro::Task<Outcome> AcademicProvider::adopt(QJsonObject body, int asked)
{
    QPointer<AcademicProvider> self(this);
    const QString path = QStringLiteral("/subjects");
    const Outcome sent = co_await academic_remote::post(path, body);
    if (!self || !sent)
        co_return sent;
    co_await loadAllAcademicData();
    if (!self)
        co_return sent;
    co_await fetchMasterSubjects();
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
    std::optional<qint64> serverId;
    for (const SubjectModel &subject : m_subjects) {
        if (subject.id == subjectId) {
            serverId = subject.serverId;
            break;
        }
    }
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
    if (classId) {
        const std::optional<ClassModel> entry = classById(*classId);
        body.insert(QStringLiteral("class_id"), jsonOr(entry ? entry->serverId : std::nullopt));
    }
    const QString path = QStringLiteral("/subject-teachers");
    const Outcome sent = co_await academic_remote::post(path, body);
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
    const QString path = QStringLiteral("/subject-teachers/%1").arg(assignmentId);
    const Outcome sent = co_await academic_remote::remove(path);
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
    for (const ScheduleCategoryModel &c : categories) {
        if (c.serverId == id)
            return id;
    }
    for (const ScheduleCategoryModel &c : categories) {
        if (c.id == id)
            return c.serverId;
    }
    return std::nullopt;
}

// Writes a record the server took in one transaction.
QCoro::Task<Outcome> storeRecord(QString table, Row row, std::optional<qint64> localId,
                                 std::optional<qint64> serverId, const char *what)
{
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<qint64(Transaction &)> write = [table, row, localId, serverId](Transaction &txn) {
            return storeTaken(txn, table, row, localId, serverId, false);
        };
        co_await db->transaction<qint64>(std::move(write));
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure(what, e);
    }
    co_return Outcome::ok();
}

} // namespace

QCoro::Task<bool> AcademicProvider::saveScheduleCategory(ScheduleCategoryModel category)
{
    const Outcome outcome = co_await saveScheduleCategoryOutcome(category);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveScheduleCategoryOutcome(ScheduleCategoryModel category)
{
    QPointer<AcademicProvider> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("name"), category.name);
    body.insert(QStringLiteral("is_active"), category.isActive);
    const QString path = QStringLiteral("/schedule-categories");
    const academic_remote::Taken sent = co_await academic_remote::save(path, category.serverId, body);
    if (!self || !sent.outcome)
        co_return sent.outcome;
    const Outcome stored = co_await storeRecord(tables::scheduleCategories, category.toMap(), category.id,
                                                sent.serverId ? sent.serverId : category.serverId,
                                                "storing the category");
    if (!self || !stored)
        co_return stored;
    co_await loadAllAcademicData();
    co_return stored;
}

QCoro::Task<bool> AcademicProvider::toggleScheduleCategoryStatus(qint64 localId)
{
    const Outcome outcome = co_await toggleScheduleCategoryStatusOutcome(localId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::toggleScheduleCategoryStatusOutcome(qint64 localId)
{
    QPointer<AcademicProvider> self(this);
    std::optional<ScheduleCategoryModel> entry;
    for (const ScheduleCategoryModel &c : m_scheduleCategories) {
        if (c.id == localId) {
            entry = c;
            break;
        }
    }
    if (!entry)
        co_return notFound();
    if (entry->serverId) {
        const QString path = QStringLiteral("/schedule-categories/%1/toggle-status").arg(*entry->serverId);
        const Outcome sent = co_await academic_remote::patch(path);
        if (!self || !sent)
            co_return sent;
    }
    try {
        Database *db = co_await LocalDatabase::database();
        const Row row{{QStringLiteral("is_active"), entry->isActive ? 0 : 1}};
        const QString where = QStringLiteral("id = ?");
        const QVariantList args{localId};
        co_await db->update(tables::scheduleCategories, row, where, args);
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure("toggling the category", e);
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
    QPointer<AcademicProvider> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("schedule_category_id"),
                jsonOr(categoryServerId(m_scheduleCategories, period.scheduleCategoryId)));
    body.insert(QStringLiteral("day_of_week"), period.dayOfWeek);
    body.insert(QStringLiteral("period_number"), period.periodNumber);
    body.insert(QStringLiteral("sort_order"), period.sortOrder);
    body.insert(QStringLiteral("start_time"), period.startTime);
    body.insert(QStringLiteral("end_time"), period.endTime);
    body.insert(QStringLiteral("is_break"), period.isBreak);
    body.insert(QStringLiteral("description"), jsonOr(period.description));
    const QString path = QStringLiteral("/schedule-periods");
    const academic_remote::Taken sent = co_await academic_remote::save(path, period.serverId, body);
    if (!self || !sent.outcome)
        co_return sent.outcome;
    const Outcome stored = co_await storeRecord(tables::schedulePeriods, period.toMap(), period.id,
                                                sent.serverId ? sent.serverId : period.serverId,
                                                "storing the lesson slot");
    if (!self || !stored)
        co_return stored;
    co_await loadAllAcademicData();
    co_return stored;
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
        const Outcome sent = co_await academic_remote::remove(path);
        if (!self)
            co_return sent;
        if (!sent && !academic_remote::isGone(sent))
            co_return sent;
    }
    const QString where = QStringLiteral("id = ?");
    const QVariantList args{localId};
    const Outcome deleted = co_await academic_remote::deleteHere(tables::schedulePeriods, where, args);
    if (!self || !deleted)
        co_return deleted;
    co_await loadAllAcademicData();
    co_return deleted;
}

// ---- timetable lessons ----

namespace {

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
    const QString path = QStringLiteral("/schedules");
    const Outcome sent = co_await academic_remote::post(path, body);
    if (!self || !sent)
        co_return sent;
    co_await loadAllAcademicData();
    co_return sent;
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
    if (!existing->serverId)
        co_return Outcome::invalid(QStringLiteral("jadwal ini belum tercatat di server."));
    const std::optional<ClassModel> entry = classById(lesson.classId);
    const QJsonObject body = lessonBody(lesson, entry ? entry->serverId : std::nullopt,
                                        categoryServerId(m_scheduleCategories, lesson.scheduleCategoryId));
    const QString path = QStringLiteral("/schedules/%1").arg(*existing->serverId);
    const Outcome sent = co_await academic_remote::put(path, body);
    if (!self || !sent)
        co_return sent;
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
    QPointer<AcademicProvider> self(this);
    const std::optional<ScheduleModel> existing = lessonById(lessonId);
    std::optional<QString> path;
    if (existing && existing->serverId)
        path = QStringLiteral("/schedules/%1").arg(*existing->serverId);
    const Outcome deleted = co_await academic_remote::deleteThereThenHere(path, tables::schedules, lessonId);
    if (!self || !deleted)
        co_return deleted;
    co_await loadAllAcademicData();
    co_return deleted;
}

// ---- school years and semesters ----

QCoro::Task<bool> AcademicProvider::saveAcademicYear(AcademicYearModel year)
{
    const Outcome outcome = co_await saveAcademicYearOutcome(year);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::saveAcademicYearOutcome(AcademicYearModel year)
{
    QPointer<AcademicProvider> self(this);
    const academic_remote::Taken pushed = co_await _tryPushYear(year);
    if (!self || !pushed.outcome)
        co_return pushed.outcome;
    try {
        Database *db = co_await LocalDatabase::database();
        const Row row = year.toMap();
        const std::optional<qint64> localId = year.id;
        const std::optional<qint64> serverId = pushed.serverId ? pushed.serverId : year.serverId;
        // A year written here keeps an id of the local-only range (its
        // server id beside it); semesters saved under it follow a pulled copy.
        std::function<qint64(Transaction &)> write = [row, localId, serverId](Transaction &txn) {
            std::optional<qint64> pulled;
            if (serverId && localId)
                pulled = txn.firstIntValue(
                    QStringLiteral("SELECT id FROM %1 WHERE server_id = ? AND id != ?").arg(tables::academicYears),
                    {*serverId, *localId});
            const qint64 kept = storeTaken(txn, tables::academicYears, row, localId, serverId, true);
            if (pulled && localId) {
                const Row moved{{QStringLiteral("academic_year_id"), kept}};
                txn.update(tables::schoolYearPeriods, moved, QStringLiteral("academic_year_id = ?"), {*localId});
            }
            return kept;
        };
        co_await db->transaction<qint64>(std::move(write));
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure("storing the school year", e);
    }
    if (!self)
        co_return pushed.outcome;
    co_await loadAllAcademicData();
    co_return pushed.outcome;
}

QCoro::Task<academic_remote::Taken> AcademicProvider::_tryPushYear(AcademicYearModel year)
{
    QJsonObject body;
    body.insert(QStringLiteral("year_name"), year.name);
    body.insert(QStringLiteral("start_date"), jsonOr(year.startDate));
    body.insert(QStringLiteral("end_date"), jsonOr(year.endDate));
    body.insert(QStringLiteral("is_current"), year.isCurrent);
    const QString path = QStringLiteral("/academic-years");
    co_return co_await academic_remote::save(path, year.serverId, body);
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
    if (entry->serverId) {
        const QString path = QStringLiteral("/academic-years/%1/activate").arg(*entry->serverId);
        const QJsonObject noBody;
        const Outcome sent = co_await academic_remote::post(path, noBody);
        if (!self || !sent)
            co_return sent;
    }
    try {
        Database *db = co_await LocalDatabase::database();
        const qint64 localId = entry->id.value_or(yearId);
        std::function<void(Transaction &)> activate = [localId](Transaction &txn) {
            const Row off{{QStringLiteral("is_active"), 0}};
            const Row on{{QStringLiteral("is_active"), 1}};
            txn.update(tables::academicYears, off);
            txn.update(tables::academicYears, on, QStringLiteral("id = ?"), {localId});
        };
        co_await db->transaction<void>(std::move(activate));
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure("activating the school year", e);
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
    QVariantList keys{yearId};
    if (year) {
        for (const std::optional<qint64> &key : {year->id, year->serverId}) {
            if (key && !keys.contains(*key))
                keys.append(*key);
        }
    }
    return keys;
}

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
    QPointer<AcademicProvider> self(this);
    const QVariantList keys = yearKeys(yearById(yearId), yearId);
    const academic_remote::Taken pushed = co_await _tryPushPeriod(yearId, period);
    if (!self || !pushed.outcome)
        co_return pushed.outcome;
    try {
        Database *db = co_await LocalDatabase::database();
        Row row = period.toMap();
        if (!period.id)
            row.insert(QStringLiteral("academic_year_id"), yearId);
        const std::optional<qint64> existing = period.id;
        const std::optional<qint64> serverId = pushed.serverId ? pushed.serverId : period.serverId;
        const bool active = period.isActive;
        std::function<qint64(Transaction &)> write = [row, keys, existing, serverId, active](Transaction &txn) {
            if (active) {
                const Row off{{QStringLiteral("is_active"), 0}};
                txn.update(tables::schoolYearPeriods, off, inList(QStringLiteral("academic_year_id"), keys.size()),
                           keys);
            }
            return storeTaken(txn, tables::schoolYearPeriods, row, existing, serverId, false);
        };
        co_await db->transaction<qint64>(std::move(write));
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure("storing the semester", e);
    }
    if (!self)
        co_return pushed.outcome;
    co_await loadAllAcademicData();
    co_return pushed.outcome;
}

QCoro::Task<academic_remote::Taken> AcademicProvider::_tryPushPeriod(qint64 yearId, AcademicYearPeriodModel period)
{
    // A year the server does not know keeps its semesters here.
    const std::optional<AcademicYearModel> year = yearById(yearId);
    if (!year || !year->serverId)
        co_return academic_remote::Taken{Outcome::ok(), std::nullopt};
    QJsonObject body;
    body.insert(QStringLiteral("period_name"), period.periodName);
    body.insert(QStringLiteral("semester"), period.semester);
    body.insert(QStringLiteral("start_date"), jsonOr(period.startDate));
    body.insert(QStringLiteral("end_date"), jsonOr(period.endDate));
    body.insert(QStringLiteral("is_active"), period.isActive);
    const QString path = QStringLiteral("/academic-years/%1/periods").arg(*year->serverId);
    co_return co_await academic_remote::save(path, period.serverId, body);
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
    for (const AcademicYearModel &y : m_academicYears) {
        for (const AcademicYearPeriodModel &p : y.periods) {
            if (p.id == periodLocalId && !periodServerId)
                periodServerId = p.serverId;
        }
    }
    if (year && year->serverId && periodServerId) {
        const QString path = QStringLiteral("/academic-years/%1/periods/%2/toggle-status")
                                 .arg(*year->serverId)
                                 .arg(*periodServerId);
        const Outcome sent = co_await academic_remote::patch(path);
        if (!self || !sent)
            co_return sent;
    }
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> activate = [keys, periodLocalId](Transaction &txn) {
            const Row off{{QStringLiteral("is_active"), 0}};
            const Row on{{QStringLiteral("is_active"), 1}};
            txn.update(tables::schoolYearPeriods, off, inList(QStringLiteral("academic_year_id"), keys.size()), keys);
            txn.update(tables::schoolYearPeriods, on, QStringLiteral("id = ?"), {periodLocalId});
        };
        co_await db->transaction<void>(std::move(activate));
    } catch (const std::exception &e) {
        co_return academic_remote::localFailure("activating the semester", e);
    }
    if (!self)
        co_return Outcome::ok();
    co_await loadAllAcademicData();
    co_return Outcome::ok();
}

} // namespace velto
