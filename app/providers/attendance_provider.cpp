#include "providers/attendance_provider.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QCoroSignal>
#include <QDebug>
#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>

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

// The marks the server holds for the class and day, by student id; none
// when its answer could not be read. A mark whose key is not an integer
// ends the reading; the ones before it stay.
QCoro::Task<std::optional<QHash<qint64, QVariantMap>>> serverMarks(qint64 classId, QString date)
{
    QHash<qint64, QVariantMap> marks;
    try {
        QVariantMap query;
        query.insert(QStringLiteral("class_id"), classId);
        query.insert(QStringLiteral("date"), date);
        query.insert(QStringLiteral("type"), QStringLiteral("daily"));
        const api_http::Answer answer = co_await api_http::get(QStringLiteral("/student-attendance"), query);
        if (answer.status != 200)
            co_return std::nullopt;
        QJsonArray items;
        if (answer.body.isObject()) {
            const QJsonValue data = answer.body.toObject().value(QStringLiteral("data"));
            // An answer that names no list says nothing of the marks.
            if (!data.isArray())
                co_return std::nullopt;
            items = data.toArray();
        } else if (answer.body.isArray()) {
            items = answer.body.toArray();
        } else {
            co_return std::nullopt;
        }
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
        if (marks.isEmpty())
            co_return std::nullopt;
    }
    co_return marks;
}

// "column IN (?, ?, …)" for `count` values.
QString inList(const QString &column, qsizetype count)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Longer lists of students read the day's marks whole rather than bind
// thousands of values.
constexpr qsizetype kListedStudentsAtMost = 500;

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

// The server ids of the students stored marks were made for, by the mark's
// row id. A mark names its student by server id, or by local id when the
// student had none yet (pushed since); a mark of a student not on the
// server has none.
QCoro::Task<QHash<qint64, qint64>> serverStudentsOf(Database *db, Rows marks)
{
    QHash<qint64, qint64> result;
    QList<qint64> keys;
    for (const Row &mark : std::as_const(marks)) {
        const std::optional<qint64> key = read::strictInt(mark, QStringLiteral("student_id"));
        if (key && !keys.contains(*key))
            keys.append(*key);
    }
    if (keys.isEmpty())
        co_return result;
    QueryOptions byEither;
    byEither.columns = {QStringLiteral("id"), QStringLiteral("server_id"), QStringLiteral("name"), QStringLiteral("nis")};
    byEither.where = inList(QStringLiteral("server_id"), keys.size()) + QStringLiteral(" OR ") +
                     inList(QStringLiteral("id"), keys.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (const qint64 key : std::as_const(keys))
            byEither.whereArgs.append(key);
    }
    const Rows students = co_await db->query(tables::students, byEither);
    for (const Row &mark : std::as_const(marks)) {
        const std::optional<qint64> key = read::strictInt(mark, QStringLiteral("student_id"));
        const std::optional<qint64> rowId = read::strictInt(mark, QStringLiteral("id"));
        if (!key || !rowId)
            continue;
        std::optional<qint64> found;
        bool named = false;
        // The server id first: that is what a mark of a known student carries.
        for (const Row &student : students) {
            const bool byServer = read::strictInt(student, QStringLiteral("server_id")) == key;
            named = named || byServer || read::strictInt(student, QStringLiteral("id")) == key;
            if (byServer && markBelongsTo(mark, student)) {
                found = key;
                break;
            }
        }
        for (int i = 0; !found && i < students.size(); ++i) {
            const Row &student = students.at(i);
            if (read::strictInt(student, QStringLiteral("id")) == key && markBelongsTo(mark, student)) {
                found = read::strictInt(student, QStringLiteral("server_id"));
                if (!found)
                    break;
            }
        }
        // A mark read from the server's sheet of a student not pulled here yet.
        if (!named)
            found = key;
        if (found)
            result.insert(*rowId, *found);
    }
    co_return result;
}

// The read of the marks stored for the day and session of these students
// (by any id they are stored under), oldest first.
QueryOptions marksOfStudents(const QString &date, const QString &session, const QList<qint64> &studentIds)
{
    QueryOptions day;
    day.where = QStringLiteral("date = ? AND session_type = ?");
    day.whereArgs = {date, session};
    if (studentIds.size() <= kListedStudentsAtMost) {
        day.where += QStringLiteral(" AND ") + inList(QStringLiteral("student_id"), studentIds.size());
        for (const qint64 id : std::as_const(studentIds))
            day.whereArgs.append(id);
    }
    day.orderBy = QStringLiteral("id ASC");
    return day;
}

QCoro::Task<Rows> storedMarksOf(Database *db, QString date, QString session, QList<qint64> studentIds)
{
    if (studentIds.isEmpty())
        co_return Rows{};
    co_return co_await db->query(tables::studentAttendances, marksOfStudents(date, session, studentIds));
}

// The marks stored here for a class's members, by the member's server id:
// the waiting ones, and every one (the newest of each).
struct MembersMarks
{
    QHash<qint64, Row> pending;
    QHash<qint64, Row> stored;
};

QCoro::Task<MembersMarks> membersMarks(Database *db, QString date, QString session, QList<qint64> memberIds)
{
    MembersMarks result;
    if (memberIds.isEmpty())
        co_return result;
    // A mark made before a member's push carries the member's local id.
    QList<qint64> ids = memberIds;
    QueryOptions locals;
    locals.columns = {QStringLiteral("id")};
    locals.where = inList(QStringLiteral("server_id"), memberIds.size());
    for (const qint64 id : std::as_const(memberIds))
        locals.whereArgs.append(id);
    for (const Row &student : co_await db->query(tables::students, locals)) {
        const std::optional<qint64> id = read::strictInt(student, QStringLiteral("id"));
        if (id && !ids.contains(*id))
            ids.append(*id);
    }
    const Rows marks = co_await storedMarksOf(db, date, session, ids);
    const QHash<qint64, qint64> owners = co_await serverStudentsOf(db, marks);
    for (const Row &mark : marks) {
        const auto owner = owners.constFind(read::strictInt(mark, QStringLiteral("id")).value_or(0));
        if (owner == owners.constEnd() || !memberIds.contains(*owner))
            continue;
        result.stored.insert(*owner, mark);
        if (mark.value(QStringLiteral("sync_status")).toString() == QLatin1String("pending"))
            result.pending.insert(*owner, mark);
    }
    co_return result;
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
        QList<qint64> memberIds;
        for (const QJsonValue &item : members) {
            if (!item.isObject())
                continue;
            const QJsonObject member = item.toObject();
            const QJsonValue id = member.contains(QStringLiteral("student_id")) ? member.value(QStringLiteral("student_id"))
                                                                                : member.value(QStringLiteral("id"));
            if (id.isDouble() && id.toDouble() == double(id.toInteger()))
                memberIds.append(id.toInteger());
        }

        const std::optional<QHash<qint64, QVariantMap>> marks = co_await serverMarks(classId, date);
        const MembersMarks local = co_await membersMarks(db, date, session, memberIds);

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
            // A mark waiting here wins over the server's; without the
            // server's marks, what is stored here is shown.
            const QHash<qint64, Row> &ours = marks ? local.pending : local.stored;
            if (const auto stored = ours.constFind(row.studentId); stored != ours.constEnd()) {
                const StudentAttendanceModel kept = StudentAttendanceModel::fromMap(*stored);
                row.id = kept.id;
                row.status = kept.status;
                row.notes = kept.notes;
            } else if (marks) {
                if (const auto mark = marks->constFind(row.studentId); mark != marks->constEnd()) {
                    row.status = StudentAttendanceModel::statusFromServer(
                        read::textOr(mark->value(QStringLiteral("status")), QString()));
                    row.notes = read::text(mark->value(QStringLiteral("notes")));
                }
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
            // Each branch of the OR on an index of its own.
            const QString notAnotherClass = QStringLiteral(
                "NOT EXISTS (SELECT 1 FROM academic_classes other WHERE other.server_id = students.class_id "
                "AND other.server_id <> ?)");
            where << QStringLiteral("(class_id = ? OR (class_name = ? AND %1) OR (LOWER(class_name) = ? AND %1))")
                         .arg(notAnotherClass);
            args << *classId << className << *classId << className.toLower() << *classId;
        } else {
            where << QStringLiteral("class_id = ?");
            args << *classId;
        }
    } else if (named) {
        where << QStringLiteral("(class_name = ? OR LOWER(class_name) = ?)");
        args << className << className.toLower();
    }
    QueryOptions students;
    students.columns = {QStringLiteral("id"),       QStringLiteral("server_id"), QStringLiteral("name"),
                        QStringLiteral("nis"),      QStringLiteral("nisn"),      QStringLiteral("class_id"),
                        QStringLiteral("class_name")};
    students.where = where.join(QStringLiteral(" AND "));
    students.whereArgs = args;
    students.orderBy = QStringLiteral("name ASC");
    // The students and then the marks of these students only (under either
    // id they may carry), in one job of the database worker.
    struct SheetRows
    {
        Rows students;
        Rows marks;
    };
    std::function<SheetRows(Transaction &)> readSheet = [students, date, session](Transaction &txn) {
        SheetRows rows;
        rows.students = txn.query(tables::students, students);
        QList<qint64> ids;
        QSet<qint64> seen;
        for (const Row &student : std::as_const(rows.students)) {
            for (const QString &column : {QStringLiteral("server_id"), QStringLiteral("id")}) {
                const std::optional<qint64> id = read::strictInt(student, column);
                if (id && !seen.contains(*id)) {
                    seen.insert(*id);
                    ids.append(*id);
                }
            }
        }
        if (!ids.isEmpty())
            rows.marks = txn.query(tables::studentAttendances, marksOfStudents(date, session, ids));
        return rows;
    };
    const SheetRows sheetRows = co_await db->transaction<SheetRows>(readSheet);
    const Rows &studentRows = sheetRows.students;
    const Rows &storedRows = sheetRows.marks;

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

// The first class of the active school year (the newest year when none is
// marked active); the first of all classes when that year has none.
QCoro::Task<Rows> firstClass(Database *db)
{
    QueryOptions first;
    first.orderBy = QStringLiteral("grade_level ASC, name ASC");
    first.limit = 1;
    QueryOptions year;
    year.columns = {QStringLiteral("id"), QStringLiteral("server_id")};
    year.orderBy = QStringLiteral("is_active DESC, id DESC");
    year.limit = 1;
    const Rows years = co_await db->query(tables::academicYears, year);
    if (!years.isEmpty()) {
        // Classes name their year by its server id, or by its local id when
        // the year was written here.
        QueryOptions ofYear = first;
        ofYear.where = QStringLiteral("academic_year_id IN (?, ?)");
        const QVariant localId = years.first().value(QStringLiteral("id"));
        const QVariant serverId = years.first().value(QStringLiteral("server_id"));
        ofYear.whereArgs = {read::isAbsent(serverId) ? localId : serverId, localId};
        Rows classes = co_await db->query(tables::academicClasses, ofYear);
        if (!classes.isEmpty())
            co_return classes;
    }
    co_return co_await db->query(tables::academicClasses, first);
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
            const Rows classes = co_await firstClass(db);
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
    // The stored rows the send stands for; when empty, the student's
    // waiting rows of the day.
    QList<qint64> rows;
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
            // A row saved again while the send was on its way still waits.
            const QString sameRow = QStringLiteral(
                "id = ? AND sync_status = 'pending' AND IFNULL(status, '') = ? AND IFNULL(notes, '') = ?");
            const Row synced{{QStringLiteral("sync_status"), QStringLiteral("synced")}};
            for (const MarkToSend &m : marks) {
                if (m.rows.isEmpty()) {
                    txn.update(tables::studentAttendances, synced, where, QVariantList{m.storedStudent, date, session});
                    continue;
                }
                for (const qint64 row : m.rows)
                    txn.update(tables::studentAttendances, synced, sameRow, QVariantList{row, m.status, m.notes});
            }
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

    // A re-send of waiting marks leaves this sheet to the save.
    ++m_savesUnderway;
    const auto saved = qScopeGuard([self] {
        if (self)
            --self->m_savesUnderway;
    });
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
        marks.append(MarkToSend{row.studentId, row.studentId, row.status, row.notes.value_or(QString()), {}});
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
    QPointer<AttendanceProvider> self(this);
    // One send at a time; a later ask waits for it and looks again, since
    // marks may have become sendable meanwhile.
    while (m_sendingMarks) {
        co_await qCoro(this, &AttendanceProvider::pendingMarksSendEnded);
        if (!self)
            co_return Outcome::ok();
    }
    m_sendingMarks = true;
    SendTally tally;
    try {
        Database *db = co_await LocalDatabase::database();
        // The sheets with a mark waiting, from the index of waiting marks:
        // with nothing waiting this is the only read.
        const Table waiting = co_await db->rawTable(QStringLiteral(
            "SELECT DISTINCT class_id, date, session_type FROM student_attendances "
            "WHERE sync_status = 'pending' AND class_id IS NOT NULL ORDER BY class_id, date, session_type"));
        for (const QVariantList &group : waiting.rows) {
            const qint64 classId = group.value(0).toLongLong();
            const QString date = group.value(1).toString();
            const QString session = read::textOr(group.value(2), sessionMasuk);
            if (!co_await classKnownToServer(db, classId))
                continue;
            // The server takes a post as the class's whole sheet of the day:
            // every stored mark of it goes, as the save sends them.
            QueryOptions sheet;
            sheet.where = QStringLiteral("class_id = ? AND date = ? AND session_type = ?");
            sheet.whereArgs = {classId, date, session};
            sheet.orderBy = QStringLiteral("id ASC");
            const Rows rows = co_await db->query(tables::studentAttendances, sheet);
            const QHash<qint64, qint64> owners = co_await serverStudentsOf(db, rows);
            QList<MarkToSend> marks;
            QHash<qint64, qsizetype> markOf; // server student → position in marks
            bool sendsWaiting = false;
            for (const Row &row : rows) {
                const qint64 rowId = read::strictInt(row, QStringLiteral("id")).value_or(0);
                const auto owner = owners.constFind(rowId);
                if (owner == owners.constEnd())
                    continue; // not on the server yet: it waits for the student's push
                sendsWaiting = sendsWaiting || row.value(QStringLiteral("sync_status")).toString() == QLatin1String("pending");
                MarkToSend mark{*owner, read::strictInt(row, QStringLiteral("student_id")).value_or(0),
                                read::textOr(row.value(QStringLiteral("status")), kHadir),
                                read::textOr(row.value(QStringLiteral("notes")), QString()), {rowId}};
                // The newest mark of a student stands for the older ones.
                if (const auto at = markOf.constFind(*owner); at != markOf.constEnd()) {
                    mark.rows = marks.at(*at).rows + mark.rows;
                    marks[*at] = mark;
                } else {
                    markOf.insert(*owner, marks.size());
                    marks.append(mark);
                }
            }
            if (!sendsWaiting)
                continue;
            // A save underway sends its sheet itself, and this again after.
            if (!self || m_savesUnderway > 0)
                break;
            const Outcome sent = co_await sendMarks(db, classId, date, session, marks);
            if (!tally.add(sent, int(marks.size())))
                break;
        }
    } catch (const std::exception &e) {
        tally.fail(Outcome::failure(QString::fromUtf8(e.what())));
    }
    if (self) {
        m_sendingMarks = false;
        Q_EMIT pendingMarksSendEnded();
    }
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
