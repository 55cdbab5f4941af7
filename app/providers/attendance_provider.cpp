#include "providers/attendance_provider.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace velto {

namespace {

const QString kHadir = QStringLiteral("Hadir");
const QString kSakit = QStringLiteral("Sakit");
const QString kIzin = QStringLiteral("Izin");
const QString kAlpa = QStringLiteral("Alpa");
const QString kAllClasses = QStringLiteral("Semua Rombel");

struct BuiltSheet
{
    QList<StudentAttendanceModel> rows;
    QList<bool> knownToServer;
};

// Whether a class id names a class the server knows: pulled classes keep the
// server's id as their own, classes written only locally have none.
QCoro::Task<bool> classKnownToServer(Database *db, qint64 classId)
{
    QueryOptions byServer;
    byServer.columns = {QStringLiteral("id")};
    byServer.where = QStringLiteral("server_id = ?");
    byServer.whereArgs = {classId};
    byServer.limit = 1;
    const Rows found = co_await db->query(tables::academicClasses, byServer);
    co_return !found.isEmpty();
}

// The marks the server holds for the class and day, by student id. A mark
// whose key is not an integer ends the reading; the ones before it stay.
QCoro::Task<QHash<qint64, QVariantMap>> serverMarks(qint64 classId, QString date)
{
    QHash<qint64, QVariantMap> marks;
    try {
        QVariantMap query;
        query.insert(QStringLiteral("class_id"), classId);
        query.insert(QStringLiteral("date"), date);
        query.insert(QStringLiteral("type"), QStringLiteral("daily"));
        const api_http::Answer answer = co_await api_http::get(QStringLiteral("/student-attendance"), query);
        if (answer.status != 200)
            co_return marks;
        QJsonArray items;
        if (answer.body.isObject())
            items = answer.body.toObject().value(QStringLiteral("data")).toArray();
        else if (answer.body.isArray())
            items = answer.body.toArray();
        for (const QJsonValue &item : std::as_const(items)) {
            if (!item.isObject())
                continue;
            const QVariantMap mark = read::toVariantMap(item.toObject());
            std::optional<qint64> key;
            if (const auto student = read::objectIf(mark, QStringLiteral("student")))
                key = read::strictInt(*student, QStringLiteral("id"));
            if (!key)
                key = read::strictInt(mark, QStringLiteral("student_id"));
            if (key)
                marks.insert(*key, mark);
        }
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Attendance marks not read:" << e.what();
    }
    co_return marks;
}

// Marks stored here for the day and session that were not sent yet, by
// student id: they win over the server's until they reach it.
QCoro::Task<QHash<qint64, QVariantMap>> pendingMarks(Database *db, QString date, QString session)
{
    QueryOptions options;
    options.where = QStringLiteral("date = ? AND session_type = ? AND sync_status = 'pending'");
    options.whereArgs = {date, session};
    options.orderBy = QStringLiteral("id ASC");
    const Rows rows = co_await db->query(tables::studentAttendances, options);
    QHash<qint64, QVariantMap> byStudent;
    for (const Row &row : rows)
        byStudent.insert(read::strictInt(row, QStringLiteral("student_id")).value_or(0), row);
    co_return byStudent;
}

// The sheet from the server's member list; empty when the server gave none.
QCoro::Task<BuiltSheet> serverSheet(Database *db, qint64 classId, QString className, QString date, QString session)
{
    BuiltSheet sheet;
    try {
        const QString path = QStringLiteral("/classes/") + QString::number(classId) + QStringLiteral("/members");
        const api_http::Answer answer = co_await api_http::get(path);
        if (answer.status != 200 || !answer.body.isObject())
            co_return sheet;
        const QJsonObject body = answer.body.toObject();
        const QJsonValue list = body.contains(QStringLiteral("members")) ? body.value(QStringLiteral("members"))
                                                                         : body.value(QStringLiteral("data"));
        if (!list.isArray() || list.toArray().isEmpty())
            co_return sheet;
        const QJsonArray members = list.toArray();

        const QHash<qint64, QVariantMap> marks = co_await serverMarks(classId, date);
        const QHash<qint64, QVariantMap> pending = co_await pendingMarks(db, date, session);

        for (const QJsonValue &item : members) {
            if (!item.isObject())
                continue;
            const QVariantMap member = read::toVariantMap(item.toObject());
            std::optional<qint64> studentId = read::strictInt(member, QStringLiteral("student_id"));
            if (!studentId)
                studentId = read::strictInt(member, QStringLiteral("id"));

            StudentAttendanceModel row;
            row.studentId = studentId.value_or(0);
            row.studentName = read::textOr(read::first(member, {QStringLiteral("full_name"), QStringLiteral("name")}),
                                           QStringLiteral("-"));
            row.nis = read::textOr(member.value(QStringLiteral("nis")), QString());
            row.nisn = read::text(member.value(QStringLiteral("nisn")));
            row.classId = classId;
            row.className = className;
            row.date = date;
            row.sessionType = session;
            row.syncStatus = QStringLiteral("pending");
            if (const auto stored = pending.constFind(row.studentId); stored != pending.constEnd()) {
                const StudentAttendanceModel local = StudentAttendanceModel::fromMap(*stored);
                row.id = local.id;
                row.status = local.status;
                row.notes = local.notes;
            } else if (const auto mark = marks.constFind(row.studentId); mark != marks.constEnd()) {
                row.status = StudentAttendanceModel::statusFromServer(
                    read::textOr(mark->value(QStringLiteral("status")), QString()));
                row.notes = read::text(mark->value(QStringLiteral("notes")));
            }
            sheet.rows.append(row);
            sheet.knownToServer.append(true);
        }
    } catch (const std::exception &e) {
        // The rows built before the failure form the sheet.
        qDebug() << "[AttendanceProvider] Server sheet not read:" << e.what();
    }
    co_return sheet;
}

// The sheet of the class's active students from the local tables.
QCoro::Task<BuiltSheet> localSheet(Database *db, std::optional<qint64> classId, QString className, QString date,
                                   QString session)
{
    QStringList where{QStringLiteral("is_active = 1")};
    QVariantList args;
    const bool named = !className.isEmpty() && className != kAllClasses;
    if (classId && *classId > 0) {
        if (named) {
            where << QStringLiteral("(class_id = ? OR class_name = ? OR LOWER(class_name) = ?)");
            args << *classId << className << className.toLower();
        } else {
            where << QStringLiteral("class_id = ?");
            args << *classId;
        }
    } else if (named) {
        where << QStringLiteral("(class_name = ? OR LOWER(class_name) = ?)");
        args << className << className.toLower();
    }
    QueryOptions students;
    students.where = where.join(QStringLiteral(" AND "));
    students.whereArgs = args;
    students.orderBy = QStringLiteral("name ASC");
    const Rows studentRows = co_await db->query(tables::students, students);

    QueryOptions day;
    day.where = QStringLiteral("date = ? AND session_type = ?");
    day.whereArgs = {date, session};
    const Rows storedRows = co_await db->query(tables::studentAttendances, day);
    QHash<qint64, Row> stored;
    for (const Row &row : storedRows)
        stored.insert(read::strictInt(row, QStringLiteral("student_id")).value_or(0), row);

    BuiltSheet sheet;
    for (const Row &student : studentRows) {
        const std::optional<qint64> serverId = read::strictInt(student, QStringLiteral("server_id"));
        const qint64 localId = read::strictInt(student, QStringLiteral("id")).value_or(0);
        const qint64 keyA = serverId.value_or(localId);
        auto found = stored.constFind(keyA);
        if (found == stored.constEnd())
            found = stored.constFind(localId);
        if (found != stored.constEnd()) {
            sheet.rows.append(StudentAttendanceModel::fromMap(*found));
        } else {
            StudentAttendanceModel row;
            row.studentId = keyA;
            row.studentName = read::textOr(student.value(QStringLiteral("name")), QString());
            row.nis = read::textOr(student.value(QStringLiteral("nis")), QString());
            row.nisn = read::text(student.value(QStringLiteral("nisn")));
            row.classId = read::strictInt(student, QStringLiteral("class_id"));
            if (!row.classId)
                row.classId = classId;
            row.className = read::textOr(student.value(QStringLiteral("class_name")), className);
            row.date = date;
            row.sessionType = session;
            row.syncStatus = QStringLiteral("pending");
            sheet.rows.append(row);
        }
        sheet.knownToServer.append(serverId.has_value());
    }
    co_return sheet;
}

} // namespace

AttendanceProvider::AttendanceProvider(QObject *parent) : QObject(parent), m_studentDate(Clock::today()) {}

QCoro::Task<> AttendanceProvider::fetchStudentAttendances()
{
    QPointer<AttendanceProvider> self(this);
    const quint64 generation = ++m_sheetGeneration;
    m_loadingStudents = true;
    Q_EMIT changed();

    const auto current = [&] { return self && generation == m_sheetGeneration; };
    BuiltSheet sheet;
    SheetKey key{m_selectedClassId, m_selectedClassName, dates::isoDate(m_studentDate), m_studentSessionType};
    bool failed = false;
    try {
        Database *db = co_await LocalDatabase::database();
        if (!current())
            co_return;

        if ((!key.classId || *key.classId == 0) && key.className.isEmpty()) {
            QueryOptions first;
            first.orderBy = QStringLiteral("grade_level ASC, name ASC");
            first.limit = 1;
            const Rows classes = co_await db->query(tables::academicClasses, first);
            if (!current())
                co_return;
            if (!classes.isEmpty()) {
                const Row &row = classes.first();
                key.classId = read::strictInt(row, QStringLiteral("server_id"));
                if (!key.classId)
                    key.classId = read::strictInt(row, QStringLiteral("id"));
                key.className = read::textOr(row.value(QStringLiteral("name")), QString());
                m_selectedClassId = key.classId;
                m_selectedClassName = key.className;
            }
        }

        if (key.classId && *key.classId > 0 && co_await classKnownToServer(db, *key.classId)) {
            sheet = co_await serverSheet(db, *key.classId, key.className, key.date, key.session);
            if (!current())
                co_return;
        }
        if (sheet.rows.isEmpty())
            sheet = co_await localSheet(db, key.classId, key.className, key.date, key.session);
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error loading student attendance:" << e.what();
        failed = true;
    }
    // A newer load owns the sheet and its flag.
    if (!current())
        co_return;
    if (failed)
        sheet = {};
    m_studentAttendances = sheet.rows;
    m_rowKnownToServer = sheet.knownToServer;
    m_sheetKey = key;
    m_loadingStudents = false;
    Q_EMIT changed();
}

QCoro::Task<bool> AttendanceProvider::saveStudentAttendances()
{
    const QList<StudentAttendanceModel> rows = m_studentAttendances;
    const QList<bool> knownToServer = m_rowKnownToServer;
    const SheetKey key = m_sheetKey.value_or(
        SheetKey{m_selectedClassId, m_selectedClassName, dates::isoDate(m_studentDate), m_studentSessionType});

    Database *db = nullptr;
    try {
        db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> write = [rows, key](Transaction &txn) {
            const QString where = QStringLiteral("student_id = ? AND date = ? AND session_type = ?");
            for (const StudentAttendanceModel &row : rows) {
                const QVariantList args{row.studentId, key.date, key.session};
                txn.remove(tables::studentAttendances, where, args);
                txn.insert(tables::studentAttendances, row.toMap());
            }
        };
        co_await db->transaction<void>(write);
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error saving student attendance:" << e.what();
        co_return false;
    }

    if (!key.classId || *key.classId < 1)
        co_return true;
    try {
        if (!co_await classKnownToServer(db, *key.classId))
            co_return true;
        QJsonArray attendance;
        QVariantList sentStudents;
        for (int i = 0; i < rows.size(); ++i) {
            if (!knownToServer.value(i, false))
                continue;
            const StudentAttendanceModel &row = rows.at(i);
            QJsonObject mark;
            mark.insert(QStringLiteral("student_id"), row.studentId);
            mark.insert(QStringLiteral("status"), StudentAttendanceModel::statusToServer(row.status));
            mark.insert(QStringLiteral("notes"), row.notes.value_or(QString()));
            attendance.append(mark);
            sentStudents << row.studentId;
        }
        QJsonObject body;
        body.insert(QStringLiteral("class_id"), *key.classId);
        body.insert(QStringLiteral("date"), key.date);
        body.insert(QStringLiteral("type"), QStringLiteral("daily"));
        body.insert(QStringLiteral("attendance"), attendance);
        co_await api_http::post(QStringLiteral("/student-attendance"), body);

        // The server has these marks now; they no longer win over its sheet.
        std::function<void(Transaction &)> markSent = [sentStudents, key](Transaction &txn) {
            const QString where =
                QStringLiteral("student_id = ? AND date = ? AND session_type = ? AND sync_status = 'pending'");
            const Row synced{{QStringLiteral("sync_status"), QStringLiteral("synced")}};
            for (const QVariant &studentId : sentStudents) {
                const QVariantList args{studentId, key.date, key.session};
                txn.update(tables::studentAttendances, synced, where, args);
            }
        };
        co_await db->transaction<void>(markSent);
    } catch (const std::exception &e) {
        // Kept locally as pending; shown over the server's marks until sent.
        qDebug() << "[AttendanceProvider] Student attendance not sent:" << e.what();
    }
    co_return true;
}

void AttendanceProvider::setSelectedClass(std::optional<qint64> classId, QString className)
{
    m_selectedClassId = classId;
    m_selectedClassName = std::move(className);
    detach(fetchStudentAttendances(), "[AttendanceProvider] fetchStudentAttendances");
}

void AttendanceProvider::setStudentDate(QDate date)
{
    m_studentDate = date;
    detach(fetchStudentAttendances(), "[AttendanceProvider] fetchStudentAttendances");
}

void AttendanceProvider::setStudentSessionType(QString session)
{
    m_studentSessionType = std::move(session);
    detach(fetchStudentAttendances(), "[AttendanceProvider] fetchStudentAttendances");
}

void AttendanceProvider::updateStudentStatus(int index, QString status)
{
    if (index < 0 || index >= m_studentAttendances.size())
        return;
    m_studentAttendances[index] = m_studentAttendances.at(index).copyWith(std::move(status));
    Q_EMIT changed();
}

void AttendanceProvider::updateStudentNotes(int index, QString notes)
{
    if (index < 0 || index >= m_studentAttendances.size())
        return;
    m_studentAttendances[index] = m_studentAttendances.at(index).copyWith(std::nullopt, std::move(notes));
}

void AttendanceProvider::setAllPresent()
{
    for (StudentAttendanceModel &row : m_studentAttendances)
        row = row.copyWith(kHadir);
    Q_EMIT changed();
}

int AttendanceProvider::countOf(const QString &status) const
{
    int count = 0;
    for (const StudentAttendanceModel &row : m_studentAttendances)
        count += row.status == status ? 1 : 0;
    return count;
}

int AttendanceProvider::percentOf(int count) const
{
    const int total = int(m_studentAttendances.size());
    if (total == 0)
        return 0;
    // Nearest whole number, halves upwards.
    return (count * 200 + total) / (2 * total);
}

int AttendanceProvider::hadirCount() const { return countOf(kHadir); }
int AttendanceProvider::sakitCount() const { return countOf(kSakit); }
int AttendanceProvider::izinCount() const { return countOf(kIzin); }
int AttendanceProvider::alpaCount() const { return countOf(kAlpa); }
int AttendanceProvider::hadirPercent() const { return percentOf(hadirCount()); }
int AttendanceProvider::sakitPercent() const { return percentOf(sakitCount()); }
int AttendanceProvider::izinPercent() const { return percentOf(izinCount()); }
int AttendanceProvider::alpaPercent() const { return percentOf(alpaCount()); }

QString AttendanceProvider::studentDateFormatted() const
{
    const QDate d = m_studentDate;
    return dates::dayName(d.dayOfWeek()) + QStringLiteral(", ") + QString::number(d.day()) + QLatin1Char(' ') +
           dates::monthName(d.month()) + QLatin1Char(' ') + QString::number(d.year());
}

} // namespace velto
