/*
 * Serves the student register: a filtered, paged list with its counts, saving and deleting, new
 * student numbers and the list for printing. The local database is the source for every list
 * shown. A save writes the row as pending, starts a send to the server in the background and
 * reloads the page without waiting for that send. The filter setters change their field and start
 * fetchStudents(), whose generation number lets only the newest fetch fill the fields. Student
 * numbers are asked of the server first and worked out locally otherwise.
 */
#include "providers/student_provider.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"
#include "core/database/sql_like.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/json_read.h"
#include "core/sync/student_push.h"
#include "core/sync/sync_store.h"
#include "providers/student_queries.h"

#include <QDebug>
#include <QPointer>

#include <utility>

namespace velto {

namespace {

// Shared by the gender filter and the gender counts, so both agree on which spellings mean male.
// The same holds for the female condition.
const QString kMaleCondition =
    QStringLiteral("(gender = 'L' OR LOWER(gender) = 'male' OR LOWER(gender) = 'laki-laki')");
const QString kFemaleCondition =
    QStringLiteral("(gender = 'P' OR LOWER(gender) = 'female' OR LOWER(gender) = 'perempuan')");

// Each clause that needs a value appends it to args in the same step, because the placeholders are
// bound by position. A new clause must keep that order. The gender conditions contain no
// placeholder and add nothing.
QString registerCondition(const QString &search, const QString &classFilter, const QString &genderFilter,
                          QVariantList &args)
{
    QStringList clauses;
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        const QStringList columns = {QStringLiteral("name"), QStringLiteral("nis"), QStringLiteral("nisn")};
        clauses << sql_like::anyColumnContains(columns, text, args);
    }
    if (classFilter != StudentProvider::allClasses) {
        clauses << QStringLiteral("class_name = ?");
        args << classFilter;
    }
    // Any filter that starts with a capital L selects male; everything else except allGenders
    // selects female.
    if (genderFilter != StudentProvider::allGenders)
        clauses << (genderFilter.startsWith(QLatin1Char('L')) ? kMaleCondition : kFemaleCondition);
    return register_page::allOf(clauses);
}

// The server knows a class only by its own id: a class that never reached
// it is left out of requests.
QCoro::Task<std::optional<qint64>> serverClassId(Database *db, qint64 classId)
{
    const std::optional<Row> row = co_await sync_store::findClass(db, classId);
    if (!row)
        co_return std::nullopt;
    const QVariant serverId = row->value(QStringLiteral("server_id"));
    // An empty string counts as no id as well, since toLongLong() would turn it into class 0.
    if (!serverId.isValid() || serverId.isNull() || serverId.toString().isEmpty())
        co_return std::nullopt;
    co_return serverId.toLongLong();
}

// The sequence after the four last digits of `nis`; 1 when they are no number.
qint64 sequenceAfter(const QString &nis)
{
    const QString trimmed = nis.trimmed();
    if (trimmed.size() < 4)
        return 1;
    bool ok = false;
    const qint64 n = trimmed.right(4).toLongLong(&ok);
    return ok && n >= 1 ? n + 1 : 1;
}

} // namespace

StudentProvider::StudentProvider(QObject *parent) : QObject(parent) {}

int StudentProvider::lastPage() const
{
    return register_page::pageCount(m_totalCount, pageSize);
}

// Reads one page and its total, and the gender counts when they are out of date. Results are
// collected in locals and reach the fields only at the end, if no newer fetch has started.
QCoro::Task<> StudentProvider::fetchStudents()
{
    const quint64 generation = ++m_fetchGeneration;
    QPointer<StudentProvider> self(this);
    // The filters and the page are copied before the first wait, so the query uses the values this
    // fetch was started with even if a setter runs meanwhile.
    const QString search = m_searchQuery;
    const QString classFilter = m_classFilter;
    const QString genderFilter = m_genderFilter;
    const int page = m_currentPage;
    // Only a first load has something to show while it runs (the busy
    // ring); over rows already shown, a search or another page changes
    // nothing a screen shows until its rows arrive, and telling the screens
    // now would only repaint the old rows once more.
    const bool firstLoad = !m_isLoading && m_students.isEmpty() && m_totalCount == 0;
    m_isLoading = true;
    if (firstLoad)
        Q_EMIT changed();

    // An empty optional means "not worked out in this run", which differs from a count of 0. The
    // old count is kept in that case.
    std::optional<int> total, male, female;
    std::optional<quint64> gendersStamp;
    QList<StudentModel> pageStudents;
    bool ok = true;
    try {
        Database *db = co_await LocalDatabase::database();
        QVariantList args;
        const QString where = registerCondition(search, classFilter, genderFilter, args);
        const QString byName = QStringLiteral("name ASC");
        register_page::CountedRecords<StudentModel> counted = co_await register_page::countAndReadRecords<StudentModel>(
            db, tables::students, where, args, byName, page, pageSize, "[StudentProvider]");
        total = counted.total;
        pageStudents = std::move(counted.records);

        // Both whole-table gender counts in one pass, again only after the
        // table changed: a search or a page leaves them as they are.
        const quint64 stamp = db->changeStamp(tables::students);
        // Needed here as well as at the end, because the next line reads a member after a wait.
        if (!self)
            co_return;
        if (m_gendersCountedAt != stamp) {
            const QString gendersSql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN ") + kMaleCondition
                                       + QStringLiteral(" THEN 1 ELSE 0 END), 0) AS male, COALESCE(SUM(CASE WHEN ")
                                       + kFemaleCondition
                                       + QStringLiteral(" THEN 1 ELSE 0 END), 0) AS female FROM students");
            const Rows genders = co_await db->rawQuery(gendersSql);
            male = genders.isEmpty() ? 0 : genders.first().value(QStringLiteral("male")).toInt();
            female = genders.isEmpty() ? 0 : genders.first().value(QStringLiteral("female")).toInt();
            gendersStamp = stamp;
        }
    } catch (const std::exception &e) {
        ok = false;
        qWarning() << "[StudentProvider] Failed to load students:" << e.what();
    }

    // A newer fetch owns the fields (and the loading flag) now.
    if (!self || generation != self->m_fetchGeneration)
        co_return;
    // Counts computed before a failure stay.
    if (total)
        m_totalCount = *total;
    if (male)
        m_maleCount = *male;
    if (female)
        m_femaleCount = *female;
    if (gendersStamp)
        m_gendersCountedAt = gendersStamp;
    // After a failure the rows are emptied instead of leaving those of another page or filter on
    // screen.
    if (ok)
        m_students = std::move(pageStudents);
    else
        m_students.clear();
    m_isLoading = false;
    Q_EMIT changed();
}

// A page outside 1 to lastPage() is ignored without a fetch. The limit comes from the total of the
// last finished fetch.
void StudentProvider::setPage(int page)
{
    if (page < 1 || page > lastPage())
        return;
    m_currentPage = page;
    detach(fetchStudents(), "[StudentProvider] setPage");
}

void StudentProvider::setSearchQuery(QString query)
{
    m_searchQuery = std::move(query);
    // A new filter can leave fewer pages than the current page number, so each filter setter goes
    // back to the first page.
    m_currentPage = 1;
    detach(fetchStudents(), "[StudentProvider] setSearchQuery");
}

void StudentProvider::setClassFilter(QString className)
{
    m_classFilter = std::move(className);
    m_currentPage = 1;
    detach(fetchStudents(), "[StudentProvider] setClassFilter");
}

void StudentProvider::setGenderFilter(QString gender)
{
    m_genderFilter = std::move(gender);
    m_currentPage = 1;
    detach(fetchStudents(), "[StudentProvider] setGenderFilter");
}

QCoro::Task<bool> StudentProvider::saveStudent(StudentModel student)
{
    const Outcome outcome = co_await saveStudentOutcome(std::move(student));
    co_return outcome.success;
}

// The outcome speaks of the local write alone. The send runs detached and its failure is only
// logged, so a student can be saved without a connection.
QCoro::Task<Outcome> StudentProvider::saveStudentOutcome(StudentModel student)
{
    QPointer<StudentProvider> self(this);
    try {
        Database *db = co_await LocalDatabase::database();
        // The pending mark is part of the written row, and the push sends nothing without it.
        Row row = student.copyWith(std::nullopt, QStringLiteral("pending")).toMap();
        if (!student.id) {
            // The database assigns the id of a new row. It is put back into the copy for the push,
            // which returns at once for a student without an id.
            row.remove(QStringLiteral("id"));
            const qint64 id = co_await db->insert(tables::students, row);
            const StudentModel written = student.copyWith(id);
            detach(_tryPushStudentToApi(written), "[StudentProvider] push");
        } else {
            // A record from a page read before its send finished carries no
            // server id; the row's own stays.
            if (!student.serverId)
                row.remove(QStringLiteral("server_id"));
            row.remove(QStringLiteral("id"));
            const QVariantList byId{*student.id};
            co_await db->update(tables::students, row, QStringLiteral("id = ?"), byId);
            detach(_tryPushStudentToApi(student), "[StudentProvider] push");
        }
        // The row is already written, so the result is a success even when there is no provider
        // left to reload.
        if (!self)
            co_return Outcome::ok();
        co_await fetchStudents();
        co_return Outcome::ok();
    } catch (const std::exception &e) {
        qWarning() << "[StudentProvider] Failed to save a student:" << e.what();
        co_return Outcome::invalid(QStringLiteral("data siswa tidak dapat ditulis ke penyimpanan di komputer ini (")
                                   + QString::fromUtf8(e.what()) + QStringLiteral(")."));
    }
}

// Takes only the id from its argument and reads the rest from the database. It uses no field of
// the provider, and every failure ends in a log line, so the row waits as pending for a later
// send.
QCoro::Task<> StudentProvider::_tryPushStudentToApi(StudentModel student)
{
    if (!student.id)
        co_return;
    try {
        Database *db = co_await LocalDatabase::database();
        // The row as stored: it carries the server id a finished send wrote,
        // so a student is created on the server once.
        QueryOptions byId;
        byId.where = QStringLiteral("id = ?");
        byId.whereArgs = {*student.id};
        byId.limit = 1;
        const Rows rows = co_await db->query(tables::students, byId);
        // The row may have been deleted or already sent since the save was made; in both cases
        // there is nothing left to send.
        if (rows.isEmpty() || rows.first().value(QStringLiteral("sync_status")).toString() != QLatin1String("pending"))
            co_return;
        co_await student_push::sendRow(db, rows.first());
    } catch (const student_push::Unacknowledged &e) {
        qDebug().noquote() << "[StudentProvider] student" << *student.id << "stays pending:" << e.reason;
    } catch (...) {
        const api_http::Reason reason = api_http::describeFailure(std::current_exception());
        qDebug().noquote() << "[StudentProvider] student" << *student.id << "stays pending:" << reason.text;
    }
}

QCoro::Task<bool> StudentProvider::deleteStudent(qint64 id)
{
    const Outcome outcome = co_await deleteStudentOutcome(id);
    co_return outcome.success;
}

// Name and server id are read before the row is removed, because the closing message needs both
// and they are gone afterwards.
QCoro::Task<Outcome> StudentProvider::deleteStudentOutcome(qint64 id)
{
    QPointer<StudentProvider> self(this);
    try {
        Database *db = co_await LocalDatabase::database();
        QueryOptions byId;
        byId.columns = {QStringLiteral("name"), QStringLiteral("server_id")};
        byId.where = QStringLiteral("id = ?");
        byId.whereArgs = {id};
        const Rows rows = co_await db->query(tables::students, byId);
        if (rows.isEmpty())
            co_return Outcome::invalid(QStringLiteral("data siswa tidak ditemukan di komputer ini."));
        const QString name = read::textOr(rows.first().value(QStringLiteral("name")), QString());
        const bool onServer = !read::isAbsent(rows.first().value(QStringLiteral("server_id")));
        const QVariantList args{id};
        co_await db->remove(tables::students, QStringLiteral("id = ?"), args);
        if (self)
            co_await fetchStudents();
        // The server is not told: say what holds.
        co_return Outcome::ok(
            onServer ? QStringLiteral("Data siswa ") + name
                           + QStringLiteral(" dihapus dari komputer ini. Data di server tetap tersimpan, sehingga "
                                            "siswa ini muncul kembali setelah sinkronisasi berikutnya.")
                     : QStringLiteral("Data siswa ") + name
                           + QStringLiteral(" dihapus dari komputer ini (data ini belum pernah terkirim ke server)."));
    } catch (const std::exception &e) {
        qWarning() << "[StudentProvider] Failed to delete a student:" << e.what();
        co_return Outcome::invalid(QString::fromUtf8(e.what()));
    }
}

// Letter case does not matter, and the prefixes "fem" and "per" accept shortened forms. Whatever
// is not recognised, an empty text included, counts as male and gets the male code in a student
// number.
bool StudentProvider::isFemale(const QString &gender)
{
    const QString lower = gender.toLower();
    return gender.toUpper() == QLatin1String("P") || lower == QLatin1String("female")
        || lower == QLatin1String("perempuan") || lower.startsWith(QLatin1String("fem"))
        || lower.startsWith(QLatin1String("per"));
}

// Joins the last two digits of the year, a 0, the gender code and the sequence: 2026, "P" and 157
// give "26" + "0" + "02" + "0157" = "260020157". Four is the least width, not the greatest, so
// sequence 10000 takes five digits.
QString StudentProvider::localNis(int year, const QString &gender, qint64 sequence)
{
    const QString yearPart = QString::number(year).mid(2);
    const QString code = isFemale(gender) ? QStringLiteral("02") : QStringLiteral("01");
    return yearPart + QLatin1Char('0') + code + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

// A failed request, a status other than 200 or an answer without a number all lead to the local
// calculation, so the caller always gets a text to propose.
QCoro::Task<QString> StudentProvider::generateNextNis(std::optional<qint64> classId, QString gender)
{
    try {
        QVariantMap query;
        query.insert(QStringLiteral("gender"), isFemale(gender) ? QStringLiteral("female") : QStringLiteral("male"));
        if (classId) {
            Database *db = co_await LocalDatabase::database();
            // A class without a server id is left out and the number is asked for by gender alone,
            // because a local id could mean another class on the server.
            if (const std::optional<qint64> serverId = co_await serverClassId(db, *classId))
                query.insert(QStringLiteral("class_id"), *serverId);
        }
        const QString path = QStringLiteral("/students/generate-nis");
        const api_http::Answer answer = co_await api_http::get(path, query);
        if (answer.status == 200 && answer.body.isObject()) {
            const QString nis = read::textOr(answer.body.toObject().value(QLatin1String("nis")), QString());
            if (!nis.isEmpty())
                co_return nis;
        }
    } catch (...) {
        qDebug().noquote() << "[StudentProvider] generate-nis from the server failed:"
                           << api_http::describeFailure(std::current_exception()).text;
    }
    co_return co_await localNextNis(gender);
}

// Starts from the newest stored number and then rises above the highest one with this year and
// gender prefix. If the newest is "260010020" and the highest under "26002" is "260020035", the
// sequence goes from 21 to 36 and the result is "260020036".
QCoro::Task<QString> StudentProvider::localNextNis(QString gender)
{
    const int year = Clock::today().year();
    // A number with sequence 0 is built and its four last digits cut off, so the prefix follows
    // the same layout as localNis(): "260020000" becomes "26002".
    const QString prefix = localNis(year, gender, 0).chopped(4);
    try {
        Database *db = co_await LocalDatabase::database();
        const QString newestSql = QStringLiteral(
            "SELECT nis FROM students WHERE nis IS NOT NULL AND nis != '' AND nis != '0' "
            "ORDER BY COALESCE(server_id, id) DESC LIMIT 1");
        const Rows newest = co_await db->rawQuery(newestSql);
        qint64 sequence = newest.isEmpty() ? 1 : sequenceAfter(newest.first().value(QStringLiteral("nis")).toString());
        // The newest row may be a pulled one while students added offline
        // already took numbers of this prefix: go past every one of them.
        const QString highestSql = QStringLiteral(
            "SELECT MAX(CAST(SUBSTR(TRIM(nis), ?) AS INTEGER)) FROM students "
            "WHERE TRIM(nis) GLOB ? AND LENGTH(TRIM(nis)) >= ?");
        // SUBSTR counts from 1, so for a prefix of five characters the sequence starts at position
        // 6. The trailing * lets longer sequences through: "2600210000" is read as 10000, where
        // its last four digits alone would give 0.
        const QVariantList highestArgs{prefix.size() + 1, prefix + QStringLiteral("[0-9][0-9][0-9][0-9]*"),
                                       prefix.size() + 4};
        const std::optional<qint64> highest = co_await db->firstIntValue(highestSql, highestArgs);
        // Only ever raises the sequence. With no number under the prefix, the value taken from the
        // newest row stands.
        if (highest && *highest + 1 > sequence)
            sequence = *highest + 1;
        co_return localNis(year, gender, sequence);
    } catch (const std::exception &e) {
        qWarning() << "[StudentProvider] Local student number failed:" << e.what();
    }
    co_return localNis(year, gender, 1);
}

// Only active students who are not alumni are asked for when a class is named. An empty name or
// allClasses uses the separate query for the whole school. A failed read gives an empty list,
// which the caller cannot tell from a class without students.
QCoro::Task<QList<StudentModel>> StudentProvider::getAllStudentsForPrint(QString className)
{
    QString where = QStringLiteral("is_active = 1 AND is_alumni = 0");
    QVariantList args;
    const QString name = className.trimmed();
    const bool everyClass = name.isEmpty() || name == allClasses;
    // The name is compared without regard to case here, while the register's class filter needs
    // the exact spelling.
    if (!everyClass) {
        where += QStringLiteral(" AND LOWER(class_name) = LOWER(?)");
        args << name;
    }
    try {
        if (everyClass)
            co_return co_await student_queries::loadPrintableStudents();
        const QString byName = QStringLiteral("name ASC");
        co_return co_await student_queries::loadStudents(where, args, byName);
    } catch (const std::exception &e) {
        qDebug() << "Error getAllStudentsForPrint: " << e.what();
    }
    co_return QList<StudentModel>();
}

} // namespace velto
