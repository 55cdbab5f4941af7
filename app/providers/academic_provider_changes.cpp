// The change operations of AcademicProvider. Each entity has its road:
// classes go to the server first and are written here only when the server
// is out of reach; lessons, subject teachers and adoptions go to the server
// only; subjects, years, semesters, categories and lesson slots are written
// here first and then sent once. A refusal (4xx) of a server-first change
// writes nothing. Requests name records by their server ids only.

#include "providers/academic_provider.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <exception>
#include <functional>

namespace velto {

namespace {

enum class Method { Post, Put, Patch, Delete };

// What became of one request.
struct Sent
{
    bool ok = false;
    bool refused = false; // the server answered 4xx
    int status = 0;
    api_http::Answer answer;
};

QCoro::Task<Sent> send(Method method, QString path, QJsonObject body)
{
    Sent sent;
    std::exception_ptr error;
    try {
        switch (method) {
        case Method::Post:
            sent.answer = co_await api_http::post(path, body);
            break;
        case Method::Put:
            sent.answer = co_await api_http::put(path, body);
            break;
        case Method::Patch:
            sent.answer = co_await api_http::patch(path);
            break;
        case Method::Delete:
            sent.answer = co_await api_http::remove(path);
            break;
        }
        sent.ok = true;
        sent.status = sent.answer.status;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const api_http::Failure failure = api_http::describe(error);
        sent.refused = !api_http::outOfReach(failure);
        sent.status = failure.status;
        qWarning().noquote() << "[AcademicProvider]" << path << "not taken:" << failure.text;
    }
    co_return sent;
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

// A record written here learns the id the server gave it, so the next pull
// updates the row instead of adding the server's copy beside it. When a
// pull brought that copy already, the local row gives way to it.
void learnServerId(Transaction &txn, const QString &table, qint64 localId, qint64 serverId,
                   const std::function<void(Transaction &, qint64)> &beforeDrop)
{
    const std::optional<qint64> other = txn.firstIntValue(
        QStringLiteral("SELECT id FROM %1 WHERE server_id = ? AND id != ?").arg(table), {serverId, localId});
    if (other) {
        if (beforeDrop)
            beforeDrop(txn, *other);
        txn.remove(table, QStringLiteral("id = ? AND server_id IS NULL"), {localId});
        return;
    }
    const Row learnt{{QStringLiteral("server_id"), serverId}};
    txn.update(table, learnt, QStringLiteral("id = ? AND server_id IS NULL"), {localId});
}

QCoro::Task<bool> writeBackWith(QString table, qint64 localId, qint64 serverId,
                                std::function<void(Transaction &, qint64)> beforeDrop)
{
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> body = [table, localId, serverId, beforeDrop](Transaction &txn) {
            learnServerId(txn, table, localId, serverId, beforeDrop);
        };
        co_await db->transaction<void>(std::move(body));
        co_return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] keeping the server id in" << table << "failed:" << e.what();
    }
    co_return false;
}

// Not a coroutine: the empty hook is built outside any co_await.
QCoro::Task<bool> writeBack(QString table, qint64 localId, qint64 serverId)
{
    return writeBackWith(std::move(table), localId, serverId, nullptr);
}

// Inserts a row (no local id) or updates it by its local id; the local id.
QCoro::Task<qint64> upsert(QString table, Row row, std::optional<qint64> localId)
{
    Database *db = co_await LocalDatabase::database();
    row.remove(QStringLiteral("id"));
    if (localId) {
        const QString where = QStringLiteral("id = ?");
        const QVariantList args{*localId};
        co_await db->update(table, row, where, args);
        co_return *localId;
    }
    co_return co_await db->insert(table, row);
}

const QJsonObject noBody;

bool isGone(const Sent &sent)
{
    return sent.refused && sent.status == 404;
}

// Deletes rows here; false (and a log line) when the statement failed.
QCoro::Task<bool> removeRows(QString table, QString where, QVariantList args)
{
    try {
        Database *db = co_await LocalDatabase::database();
        co_await db->remove(table, where, args);
        co_return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] deleting from" << table << "failed:" << e.what();
    }
    co_return false;
}

// A record the server may hold: deleted there first when it has a server id
// (a refusal keeps it; one the server no longer has may go), then here by
// "id = ? OR server_id = ?".
QCoro::Task<bool> deleteThereThenHere(std::optional<QString> path, QString table, qint64 id)
{
    if (path) {
        const Sent sent = co_await send(Method::Delete, *path, noBody);
        if (sent.refused && !isGone(sent))
            co_return false;
    }
    const QString where = QStringLiteral("id = ? OR server_id = ?");
    const QVariantList args{id, id};
    co_return co_await removeRows(table, where, args);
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
    QPointer<AcademicProvider> self(this);
    const std::optional<AcademicYearModel> year = academicYearId ? yearById(*academicYearId) : std::nullopt;
    const QJsonObject body =
        classBody(name, gradeLevelId, year ? year->serverId : std::nullopt, homeroomTeacherId, capacity, status);
    const QString path = QStringLiteral("/classes");
    const Sent sent = co_await send(Method::Post, path, body);
    if (!self || sent.refused)
        co_return false;
    if (!sent.ok) {
        try {
            Database *db = co_await LocalDatabase::database();
            Row row = classRow(name, gradeLevelId, academicYearId, homeroomTeacherId, capacity, status);
            std::function<void(Transaction &)> insert = [row](Transaction &txn) mutable {
                row.insert(QStringLiteral("id"), nextLocalOnlyId(txn, tables::academicClasses));
                txn.insert(tables::academicClasses, row);
            };
            co_await db->transaction<void>(std::move(insert));
        } catch (const std::exception &e) {
            qWarning().noquote() << "[AcademicProvider] storing the class here failed:" << e.what();
            co_return false;
        }
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::updateClass(std::optional<qint64> academicYearId, int capacity, qint64 classId,
                                                QString name, std::optional<qint64> gradeLevelId,
                                                std::optional<qint64> homeroomTeacherId, QString status)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(classId);
    const std::optional<qint64> serverId = entry ? entry->serverId : std::nullopt;
    bool stored = false;
    if (serverId) {
        const std::optional<AcademicYearModel> year = academicYearId ? yearById(*academicYearId) : std::nullopt;
        const QJsonObject body =
            classBody(name, gradeLevelId, year ? year->serverId : std::nullopt, homeroomTeacherId, capacity, status);
        const QString path = QStringLiteral("/classes/%1").arg(*serverId);
        const Sent sent = co_await send(Method::Put, path, body);
        if (!self || sent.refused)
            co_return false;
        stored = sent.ok;
    }
    if (!stored) {
        try {
            Database *db = co_await LocalDatabase::database();
            const Row row = classRow(name, gradeLevelId, academicYearId, homeroomTeacherId, capacity, status);
            const QString where = QStringLiteral("id = ? OR server_id = ?");
            const QVariantList args{classId, classId};
            co_await db->update(tables::academicClasses, row, where, args);
        } catch (const std::exception &e) {
            qWarning().noquote() << "[AcademicProvider] changing the class here failed:" << e.what();
            co_return false;
        }
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::deleteClass(qint64 classId)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(classId);
    std::optional<QString> path;
    if (entry && entry->serverId)
        path = QStringLiteral("/classes/%1").arg(*entry->serverId);
    const bool deleted = co_await deleteThereThenHere(path, tables::academicClasses, classId);
    if (!self || !deleted)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

// ---- subjects ----

QCoro::Task<bool> AcademicProvider::saveSubject(SubjectModel subject)
{
    QPointer<AcademicProvider> self(this);
    qint64 localId = 0;
    try {
        const Row row = subject.toMap();
        localId = co_await upsert(tables::subjects, row, subject.id);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] storing the subject failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    co_await _tryPushSubject(subject, localId);
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<> AcademicProvider::_tryPushSubject(SubjectModel subject, qint64 localId)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), subject.name);
    body.insert(QStringLiteral("code"), subject.code);
    body.insert(QStringLiteral("category"), subject.category);
    body.insert(QStringLiteral("order_index"), subject.orderIndex);
    if (subject.serverId) {
        const QString path = QStringLiteral("/subjects/%1").arg(*subject.serverId);
        co_await send(Method::Put, path, body);
        co_return;
    }
    const QString path = QStringLiteral("/subjects");
    const Sent sent = co_await send(Method::Post, path, body);
    if (const std::optional<qint64> id = sent.ok ? api_http::namedId(sent.answer.body) : std::nullopt)
        co_await writeBack(tables::subjects, localId, *id);
}

QCoro::Task<bool> AcademicProvider::deleteSubject(qint64 localId)
{
    QPointer<AcademicProvider> self(this);
    const QString where = QStringLiteral("id = ?");
    const QVariantList args{localId};
    const bool deleted = co_await removeRows(tables::subjects, where, args);
    if (!self || !deleted)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::adoptMasterSubjects(QList<qint64> masterIds)
{
    if (masterIds.isEmpty())
        co_return false;
    QJsonArray ids;
    for (qint64 id : masterIds)
        ids.append(id);
    QJsonObject body;
    body.insert(QStringLiteral("subject_ids"), ids);
    co_return co_await adopt(body);
}

QCoro::Task<bool> AcademicProvider::adoptSingleSubject(qint64 masterId)
{
    QJsonObject body;
    body.insert(QStringLiteral("subject_id"), masterId);
    co_return co_await adopt(body);
}

QCoro::Task<bool> AcademicProvider::adopt(QJsonObject body)
{
    QPointer<AcademicProvider> self(this);
    const QString path = QStringLiteral("/subjects");
    const Sent sent = co_await send(Method::Post, path, body);
    if (!self || !sent.ok)
        co_return false;
    co_await loadAllAcademicData();
    if (!self)
        co_return false;
    co_await fetchMasterSubjects();
    co_return true;
}

QCoro::Task<QList<QJsonObject>> AcademicProvider::loadSubjectTeacherAssignments(qint64 subjectId)
{
    std::optional<qint64> serverId;
    for (const SubjectModel &subject : m_subjects) {
        if (subject.id == subjectId) {
            serverId = subject.serverId;
            break;
        }
    }
    QList<QJsonObject> result;
    if (!serverId)
        co_return result;
    try {
        const QString path = QStringLiteral("/subject-teachers");
        QVariantMap query;
        query.insert(QStringLiteral("subject_id"), *serverId);
        const api_http::Answer answer = co_await api_http::get(path, query);
        const QJsonValue data = answer.body.toObject().value(QLatin1String("data"));
        if (answer.status == 200 && answer.body.isObject() && data.isArray()) {
            for (const QJsonValue &item : data.toArray()) {
                if (item.isObject())
                    result.append(item.toObject());
            }
        }
    } catch (...) {
        qWarning().noquote() << "[AcademicProvider] subject teachers not loaded:"
                             << api_http::describe(std::current_exception()).text;
    }
    co_return result;
}

QCoro::Task<bool> AcademicProvider::assignSubjectTeacher(std::optional<qint64> classId, qint64 subjectId,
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
    const Sent sent = co_await send(Method::Post, path, body);
    if (!self || !sent.ok)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::deleteSubjectTeacherAssignment(qint64 assignmentId)
{
    QPointer<AcademicProvider> self(this);
    const QString path = QStringLiteral("/subject-teachers/%1").arg(assignmentId);
    const Sent sent = co_await send(Method::Delete, path, noBody);
    if (!self || !sent.ok)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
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

} // namespace

QCoro::Task<bool> AcademicProvider::saveScheduleCategory(ScheduleCategoryModel category)
{
    QPointer<AcademicProvider> self(this);
    qint64 localId = 0;
    try {
        const Row row = category.toMap();
        localId = co_await upsert(tables::scheduleCategories, row, category.id);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] storing the category failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    QJsonObject body;
    body.insert(QStringLiteral("name"), category.name);
    body.insert(QStringLiteral("is_active"), category.isActive);
    if (category.serverId) {
        const QString path = QStringLiteral("/schedule-categories/%1").arg(*category.serverId);
        co_await send(Method::Put, path, body);
    } else {
        const QString path = QStringLiteral("/schedule-categories");
        const Sent sent = co_await send(Method::Post, path, body);
        if (const std::optional<qint64> id = sent.ok ? api_http::namedId(sent.answer.body) : std::nullopt)
            co_await writeBack(tables::scheduleCategories, localId, *id);
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::toggleScheduleCategoryStatus(qint64 localId)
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
        co_return false;
    try {
        Database *db = co_await LocalDatabase::database();
        const Row row{{QStringLiteral("is_active"), entry->isActive ? 0 : 1}};
        const QString where = QStringLiteral("id = ?");
        const QVariantList args{localId};
        co_await db->update(tables::scheduleCategories, row, where, args);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] toggling the category failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    if (entry->serverId) {
        const QString path = QStringLiteral("/schedule-categories/%1/toggle-status").arg(*entry->serverId);
        co_await send(Method::Patch, path, noBody);
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::saveSchedulePeriod(SchedulePeriodModel period)
{
    QPointer<AcademicProvider> self(this);
    qint64 localId = 0;
    try {
        const Row row = period.toMap();
        localId = co_await upsert(tables::schedulePeriods, row, period.id);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] storing the lesson slot failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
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
    if (period.serverId) {
        const QString path = QStringLiteral("/schedule-periods/%1").arg(*period.serverId);
        co_await send(Method::Put, path, body);
    } else {
        const QString path = QStringLiteral("/schedule-periods");
        const Sent sent = co_await send(Method::Post, path, body);
        if (const std::optional<qint64> id = sent.ok ? api_http::namedId(sent.answer.body) : std::nullopt)
            co_await writeBack(tables::schedulePeriods, localId, *id);
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::deleteSchedulePeriod(qint64 localId)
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
        co_return false;
    const QString where = QStringLiteral("id = ?");
    const QVariantList args{localId};
    const bool deleted = co_await removeRows(tables::schedulePeriods, where, args);
    if (!self || !deleted)
        co_return false;
    if (entry->serverId) {
        const QString path = QStringLiteral("/schedule-periods/%1").arg(*entry->serverId);
        co_await send(Method::Delete, path, noBody);
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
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
    QPointer<AcademicProvider> self(this);
    const std::optional<ClassModel> entry = classById(lesson.classId);
    const QJsonObject body = lessonBody(lesson, entry ? entry->serverId : std::nullopt,
                                        categoryServerId(m_scheduleCategories, lesson.scheduleCategoryId));
    const QString path = QStringLiteral("/schedules");
    const Sent sent = co_await send(Method::Post, path, body);
    if (!self || !sent.ok)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::updateScheduleDirect(qint64 lessonId, LessonInput lesson)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ScheduleModel> existing = lessonById(lessonId);
    if (!existing || !existing->serverId)
        co_return false;
    const std::optional<ClassModel> entry = classById(lesson.classId);
    const QJsonObject body = lessonBody(lesson, entry ? entry->serverId : std::nullopt,
                                        categoryServerId(m_scheduleCategories, lesson.scheduleCategoryId));
    const QString path = QStringLiteral("/schedules/%1").arg(*existing->serverId);
    const Sent sent = co_await send(Method::Put, path, body);
    if (!self || !sent.ok)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<bool> AcademicProvider::deleteScheduleDirect(qint64 lessonId)
{
    QPointer<AcademicProvider> self(this);
    const std::optional<ScheduleModel> existing = lessonById(lessonId);
    std::optional<QString> path;
    if (existing && existing->serverId)
        path = QStringLiteral("/schedules/%1").arg(*existing->serverId);
    const bool deleted = co_await deleteThereThenHere(path, tables::schedules, lessonId);
    if (!self || !deleted)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

// ---- school years and semesters ----

QCoro::Task<bool> AcademicProvider::saveAcademicYear(AcademicYearModel year)
{
    QPointer<AcademicProvider> self(this);
    qint64 localId = 0;
    try {
        Database *db = co_await LocalDatabase::database();
        Row row = year.toMap();
        if (year.id) {
            row.remove(QStringLiteral("id"));
            const QString where = QStringLiteral("id = ?");
            const QVariantList args{*year.id};
            co_await db->update(tables::academicYears, row, where, args);
            localId = *year.id;
        } else {
            std::function<qint64(Transaction &)> insert = [row](Transaction &txn) mutable {
                const qint64 id = nextLocalOnlyId(txn, tables::academicYears);
                row.insert(QStringLiteral("id"), id);
                txn.insert(tables::academicYears, row);
                return id;
            };
            localId = co_await db->transaction<qint64>(std::move(insert));
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] storing the school year failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    co_await _tryPushYear(year, localId);
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<> AcademicProvider::_tryPushYear(AcademicYearModel year, qint64 localId)
{
    QJsonObject body;
    body.insert(QStringLiteral("year_name"), year.name);
    body.insert(QStringLiteral("start_date"), jsonOr(year.startDate));
    body.insert(QStringLiteral("end_date"), jsonOr(year.endDate));
    body.insert(QStringLiteral("is_current"), year.isCurrent);
    if (year.serverId) {
        const QString path = QStringLiteral("/academic-years/%1").arg(*year.serverId);
        co_await send(Method::Put, path, body);
        co_return;
    }
    const QString path = QStringLiteral("/academic-years");
    const Sent sent = co_await send(Method::Post, path, body);
    const std::optional<qint64> id = sent.ok ? api_http::namedId(sent.answer.body) : std::nullopt;
    if (!id)
        co_return;
    // Semesters saved under the local year follow it when a pulled copy wins.
    std::function<void(Transaction &, qint64)> moveSemesters = [localId](Transaction &txn, qint64 keptId) {
        const Row moved{{QStringLiteral("academic_year_id"), keptId}};
        txn.update(tables::schoolYearPeriods, moved, QStringLiteral("academic_year_id = ?"), {localId});
    };
    co_await writeBackWith(tables::academicYears, localId, *id, moveSemesters);
}

QCoro::Task<bool> AcademicProvider::toggleAcademicYearStatus(qint64 yearId)
{
    QPointer<AcademicProvider> self(this);
    // A year the list does not hold changes no flags.
    const std::optional<AcademicYearModel> entry = yearById(yearId);
    if (!entry)
        co_return false;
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
        qWarning().noquote() << "[AcademicProvider] activating the school year failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    if (entry->serverId) {
        const QString path = QStringLiteral("/academic-years/%1/activate").arg(*entry->serverId);
        co_await send(Method::Post, path, noBody);
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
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
    QPointer<AcademicProvider> self(this);
    const QVariantList keys = yearKeys(yearById(yearId), yearId);
    qint64 localId = 0;
    try {
        Database *db = co_await LocalDatabase::database();
        Row row = period.toMap();
        row.remove(QStringLiteral("id"));
        if (!period.id)
            row.insert(QStringLiteral("academic_year_id"), yearId);
        const std::optional<qint64> existing = period.id;
        const bool active = period.isActive;
        std::function<qint64(Transaction &)> write = [row, keys, existing, active](Transaction &txn) {
            if (active) {
                const Row off{{QStringLiteral("is_active"), 0}};
                txn.update(tables::schoolYearPeriods, off, inList(QStringLiteral("academic_year_id"), keys.size()),
                           keys);
            }
            if (existing) {
                txn.update(tables::schoolYearPeriods, row, QStringLiteral("id = ?"), {*existing});
                return *existing;
            }
            return txn.insert(tables::schoolYearPeriods, row);
        };
        localId = co_await db->transaction<qint64>(std::move(write));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[AcademicProvider] storing the semester failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    co_await _tryPushPeriod(yearId, period, localId);
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

QCoro::Task<> AcademicProvider::_tryPushPeriod(qint64 yearId, AcademicYearPeriodModel period, qint64 localId)
{
    const std::optional<AcademicYearModel> year = yearById(yearId);
    if (!year || !year->serverId)
        co_return;
    QJsonObject body;
    body.insert(QStringLiteral("period_name"), period.periodName);
    body.insert(QStringLiteral("semester"), period.semester);
    body.insert(QStringLiteral("start_date"), jsonOr(period.startDate));
    body.insert(QStringLiteral("end_date"), jsonOr(period.endDate));
    body.insert(QStringLiteral("is_active"), period.isActive);
    if (period.serverId) {
        const QString path =
            QStringLiteral("/academic-years/%1/periods/%2").arg(*year->serverId).arg(*period.serverId);
        co_await send(Method::Put, path, body);
        co_return;
    }
    const QString path = QStringLiteral("/academic-years/%1/periods").arg(*year->serverId);
    const Sent sent = co_await send(Method::Post, path, body);
    if (const std::optional<qint64> id = sent.ok ? api_http::namedId(sent.answer.body) : std::nullopt)
        co_await writeBack(tables::schoolYearPeriods, localId, *id);
}

QCoro::Task<bool> AcademicProvider::togglePeriodStatus(qint64 yearId, qint64 periodLocalId)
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
        qWarning().noquote() << "[AcademicProvider] activating the semester failed:" << e.what();
        co_return false;
    }
    if (!self)
        co_return false;
    if (year && year->serverId && periodServerId) {
        const QString path = QStringLiteral("/academic-years/%1/periods/%2/toggle-status")
                                 .arg(*year->serverId)
                                 .arg(*periodServerId);
        co_await send(Method::Patch, path, noBody);
    }
    if (!self)
        co_return false;
    co_await loadAllAcademicData();
    co_return true;
}

} // namespace velto
