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
#include <QMap>
#include <tuple>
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

QString identityText(const QVariant &value)
{
    return read::textOr(value, QString()).trimmed().toLower();
}

// Whether a stored mark was made for this student: a mark keeps the name and
// NIS it was made for, so an id that local and server ids share cannot tie
// it to someone else.
bool markBelongsTo(const QVariantMap &mark, const QVariantMap &student)
{
    const QString markNis = identityText(mark.value(QStringLiteral("nis")));
    const QString markName = identityText(mark.value(QStringLiteral("student_name")));
    if (markNis.isEmpty() && markName.isEmpty())
        return true; // a mark that names no one is taken by its id
    return (!markNis.isEmpty() && markNis == identityText(student.value(QStringLiteral("nis"))))
           || (!markName.isEmpty() && markName == identityText(student.value(QStringLiteral("name"))));
}

// The server id of the student a stored mark was made for: the mark names
// the student by server id, or by local id when the student had none yet
// (pushed since). None while the student is not on the server.
QCoro::Task<std::optional<qint64>> serverStudentOf(Database *db, QVariantMap mark)
{
    const std::optional<qint64> key = read::strictInt(mark, QStringLiteral("student_id"));
    if (!key)
        co_return std::nullopt;
    QueryOptions byEither;
    byEither.columns = {QStringLiteral("id"), QStringLiteral("server_id"), QStringLiteral("name"), QStringLiteral("nis")};
    byEither.where = QStringLiteral("server_id = ? OR id = ?");
    byEither.whereArgs = {*key, *key};
    const Rows students = co_await db->query(tables::students, byEither);
    // A mark read from the server's sheet of a student not pulled here yet.
    if (students.isEmpty())
        co_return key;
    // The server id first: that is what a mark of a known student carries.
    for (const Row &student : students) {
        if (read::strictInt(student, QStringLiteral("server_id")) == key && markBelongsTo(mark, student))
            co_return key;
    }
    for (const Row &student : students) {
        if (read::strictInt(student, QStringLiteral("id")) == key && markBelongsTo(mark, student))
            co_return read::strictInt(student, QStringLiteral("server_id"));
    }
    co_return std::nullopt;
}

// Marks stored here for the day and session that were not sent yet, by the
// student's server id: they win over the server's until they reach it.
QCoro::Task<QHash<qint64, QVariantMap>> pendingMarks(Database *db, QString date, QString session)
{
    QueryOptions options;
    options.where = QStringLiteral("date = ? AND session_type = ? AND sync_status = 'pending'");
    options.whereArgs = {date, session};
    options.orderBy = QStringLiteral("id ASC");
    const Rows rows = co_await db->query(tables::studentAttendances, options);
    QHash<qint64, QVariantMap> byStudent;
    for (const Row &row : rows) {
        const std::optional<qint64> student = co_await serverStudentOf(db, row);
        if (student)
            byStudent.insert(*student, row);
    }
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
            // A student of another class of the same name (another school
            // year's 9A) is matched by its class id, never by the name.
            where << QStringLiteral("(class_id = ? OR ((class_name = ? OR LOWER(class_name) = ?) AND NOT EXISTS "
                                    "(SELECT 1 FROM academic_classes other WHERE other.server_id = students.class_id "
                                    "AND other.server_id <> ?)))");
            args << *classId << className << className.toLower() << *classId;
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
    // By student id; one id may name two students (a local id and a server id).
    QHash<qint64, QList<Row>> stored;
    for (const Row &row : storedRows)
        stored[read::strictInt(row, QStringLiteral("student_id")).value_or(0)].append(row);
    const auto markOf = [&stored](qint64 key, const Row &student) -> const Row * {
        const auto found = stored.constFind(key);
        if (found == stored.constEnd())
            return nullptr;
        for (const Row &mark : *found) {
            if (markBelongsTo(mark, student))
                return &mark;
        }
        return nullptr;
    };

    BuiltSheet sheet;
    for (const Row &student : studentRows) {
        const std::optional<qint64> serverId = read::strictInt(student, QStringLiteral("server_id"));
        const qint64 localId = read::strictInt(student, QStringLiteral("id")).value_or(0);
        const qint64 keyA = serverId.value_or(localId);
        // A mark made while the student had no server id carries the local
        // id; it stays the student's after the push (and is sent under the
        // server id from now on).
        const Row *found = markOf(keyA, student);
        if (!found && serverId)
            found = markOf(localId, student);
        if (found) {
            StudentAttendanceModel mark = StudentAttendanceModel::fromMap(*found);
            mark.studentId = keyA;
            sheet.rows.append(mark);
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
    m_sheetEdited = false;
    m_sheetKey = key;
    m_loadingStudents = false;
    Q_EMIT changed();
}

QCoro::Task<bool> AttendanceProvider::saveStudentAttendances()
{
    // Yes when the sheet is stored here; a send that failed keeps it pending.
    const Outcome outcome = co_await saveStudentAttendancesOutcome();
    co_return outcome.success || outcome.kind != OutcomeKind::invalid;
}

namespace {

const QString kMarksSaved = QStringLiteral("Presensi siswa berhasil disimpan dan dikirim ke server.");
const QString kMarksLocal = QStringLiteral("Presensi siswa berhasil disimpan di komputer ini.");
const QString kMarksWaiting = QStringLiteral(
    "Presensi siswa disimpan di komputer ini, tetapi belum terkirim ke server. Presensi dikirim lagi saat Anda "
    "menyimpan atau membuka presensi berikutnya. Alasan: ");
const QString kMarksRefusedKept = QStringLiteral(" Presensi tetap tersimpan di komputer ini dan dikirim lagi nanti.");

struct MarkToSend
{
    qint64 serverStudent = 0;
    qint64 storedStudent = 0; // as the row names the student
    QString status;
    QString notes;
};

// One send of a class's marks of a day; on acceptance the rows are marked
// sent (under the student id they carry).
QCoro::Task<Outcome> sendMarks(Database *db, qint64 classId, QString date, QString session, QList<MarkToSend> marks)
{
    if (marks.isEmpty())
        co_return Outcome::ok();
    QJsonArray attendance;
    for (const MarkToSend &m : std::as_const(marks)) {
        QJsonObject mark;
        mark.insert(QStringLiteral("student_id"), m.serverStudent);
        mark.insert(QStringLiteral("status"), StudentAttendanceModel::statusToServer(m.status));
        mark.insert(QStringLiteral("notes"), m.notes);
        attendance.append(mark);
    }
    QJsonObject body;
    body.insert(QStringLiteral("class_id"), classId);
    body.insert(QStringLiteral("date"), date);
    body.insert(QStringLiteral("type"), QStringLiteral("daily"));
    body.insert(QStringLiteral("attendance"), attendance);
    const QString path = QStringLiteral("/student-attendance");
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryPost(path, body);
    if (!answer)
        co_return answer.outcome();
    const Outcome accepted = api_http::acceptedChange(*answer);
    if (!accepted)
        co_return accepted;
    try {
        // The server has these marks now; they no longer win over its sheet.
        std::function<void(Transaction &)> markSent = [marks, date, session](Transaction &txn) {
            const QString where =
                QStringLiteral("student_id = ? AND date = ? AND session_type = ? AND sync_status = 'pending'");
            const Row synced{{QStringLiteral("sync_status"), QStringLiteral("synced")}};
            for (const MarkToSend &m : marks)
                txn.update(tables::studentAttendances, synced, where, QVariantList{m.storedStudent, date, session});
        };
        co_await db->transaction<void>(markSent);
    } catch (const std::exception &e) {
        co_return Outcome::failure(QString::fromUtf8(e.what()));
    }
    co_return Outcome::ok();
}

} // namespace

QCoro::Task<Outcome> AttendanceProvider::saveStudentAttendancesOutcome()
{
    QPointer<AttendanceProvider> self(this);
    const quint64 editsAtStart = m_sheetEdits;
    const QList<StudentAttendanceModel> rows = m_studentAttendances;
    const QList<bool> knownToServer = m_rowKnownToServer;
    const SheetKey key = m_sheetKey.value_or(
        SheetKey{m_selectedClassId, m_selectedClassName, dates::isoDate(m_studentDate), m_studentSessionType});

    Database *db = nullptr;
    try {
        db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> write = [rows, key](Transaction &txn) {
            // A student's earlier mark of the day: the same id and name (a
            // local id and another student's server id may be equal).
            const QString where = QStringLiteral(
                "student_id = ? AND date = ? AND session_type = ? AND (student_name IS NULL OR student_name = '' "
                "OR student_name = ?)");
            for (const StudentAttendanceModel &row : rows) {
                const QVariantList args{row.studentId, key.date, key.session, row.studentName};
                txn.remove(tables::studentAttendances, where, args);
                // The stored mark may carry the student's earlier (local) id.
                if (row.id)
                    txn.remove(tables::studentAttendances, QStringLiteral("id = ?"), QVariantList{*row.id});
                StudentAttendanceModel stored = row;
                stored.syncStatus = QStringLiteral("pending");
                txn.insert(tables::studentAttendances, stored.toMap());
            }
        };
        co_await db->transaction<void>(write);
        if (self && editsAtStart == m_sheetEdits)
            m_sheetEdited = false;
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error saving student attendance:" << e.what();
        co_return Outcome::invalid(QStringLiteral("presensi tidak dapat ditulis ke penyimpanan di komputer ini."));
    }

    if (!key.classId || *key.classId < 1)
        co_return Outcome::ok(kMarksLocal);
    bool classOnServer = false;
    try {
        classOnServer = co_await classKnownToServer(db, *key.classId);
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Class not read:" << e.what();
    }
    if (!classOnServer)
        co_return Outcome::ok(kMarksLocal);
    QList<MarkToSend> marks;
    for (int i = 0; i < rows.size(); ++i) {
        if (!knownToServer.value(i, false))
            continue;
        const StudentAttendanceModel &row = rows.at(i);
        marks.append(MarkToSend{row.studentId, row.studentId, row.status, row.notes.value_or(QString())});
    }
    const Outcome sent = co_await sendMarks(db, *key.classId, key.date, key.session, marks);
    if (sent) {
        // Other days' or classes' marks still waiting get their chance now.
        if (self)
            detach(sendPendingStudentMarks(), "[AttendanceProvider] sendPendingStudentMarks");
        co_return Outcome::ok(kMarksSaved);
    }
    qDebug().noquote() << "[AttendanceProvider] Student attendance not sent:" << sent.message;
    if (sent.refusedByServer()) {
        Outcome refused = sent;
        refused.message = sent.message + kMarksRefusedKept;
        co_return refused;
    }
    co_return Outcome::offline(kMarksWaiting + sent.message);
}

QCoro::Task<Outcome> AttendanceProvider::sendPendingStudentMarks()
{
    if (m_sendingMarks)
        co_return Outcome::ok();
    QPointer<AttendanceProvider> self(this);
    m_sendingMarks = true;
    SendTally tally;
    try {
        Database *db = co_await LocalDatabase::database();
        QueryOptions waiting;
        waiting.where = QStringLiteral("sync_status = 'pending' AND class_id IS NOT NULL");
        waiting.orderBy = QStringLiteral("date ASC, id ASC");
        const Rows rows = co_await db->query(tables::studentAttendances, waiting);
        // One send per class, day and session, as the sheet sends them.
        QMap<std::tuple<qint64, QString, QString>, QList<MarkToSend>> groups;
        for (const Row &row : rows) {
            const std::optional<qint64> classId = read::strictInt(row, QStringLiteral("class_id"));
            if (!classId)
                continue;
            const std::optional<qint64> student = co_await serverStudentOf(db, row);
            if (!student)
                continue; // not on the server yet: it waits for the student's push
            MarkToSend mark{*student, read::strictInt(row, QStringLiteral("student_id")).value_or(0),
                            read::textOr(row.value(QStringLiteral("status")), kHadir),
                            read::textOr(row.value(QStringLiteral("notes")), QString())};
            groups[{*classId, read::textOr(row.value(QStringLiteral("date")), QString()),
                    read::textOr(row.value(QStringLiteral("session_type")), sessionMasuk)}]
                .append(mark);
        }
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            const auto &[classId, date, session] = it.key();
            const bool known = co_await classKnownToServer(db, classId);
            if (!known)
                continue;
            const Outcome sent = co_await sendMarks(db, classId, date, session, it.value());
            if (!tally.add(sent, int(it.value().size())))
                break;
        }
    } catch (const std::exception &e) {
        tally.fail(Outcome::failure(QString::fromUtf8(e.what())));
    }
    if (self)
        m_sendingMarks = false;
    Outcome result = tally.result();
    if (!result && tally.left() > 0)
        result.message =
            QStringLiteral("%1 presensi siswa belum terkirim ke server: %2").arg(tally.left()).arg(result.message);
    co_return result;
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
    m_sheetEdited = true;
    ++m_sheetEdits;
    Q_EMIT changed();
}

void AttendanceProvider::updateStudentNotes(int index, QString notes)
{
    if (index < 0 || index >= m_studentAttendances.size())
        return;
    m_studentAttendances[index] = m_studentAttendances.at(index).copyWith(std::nullopt, std::move(notes));
    m_sheetEdited = true;
    ++m_sheetEdits;
}

void AttendanceProvider::setAllPresent()
{
    for (StudentAttendanceModel &row : m_studentAttendances)
        row = row.copyWith(kHadir);
    m_sheetEdited = true;
    ++m_sheetEdits;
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
