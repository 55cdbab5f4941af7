/*
 * Holds the lists of the academic tab and filters them on request, announcing changes through
 * changed(). A reload reads the local database, lets the sync engine pull from the server, then
 * reads the database again, so years, classes, subjects and schedules reach the members through
 * the local tables; the server's class answer directly supplies just the grade levels and the
 * active year's name. Local reads run as one job on the database worker and reuse the parts of
 * m_localRead whose tables have not changed. Promotion work is passed on to m_promotion, whose
 * changes are announced as this object's own. After a wait, the coroutines that touch members
 * first check through a QPointer that the provider still exists.
 */
#include "providers/academic_provider.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/json_read.h"
#include "core/sync/sync_engine.h"

#include <QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace velto {

namespace {

// A missing id gives empty text, which cannot equal the non-empty grade filter it is compared with
// in filteredClasses.
QString decimal(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QString();
}

// The fallback while no grade levels are known, with the grade number itself as the id: 7, 8 and
// 9.
QList<GradeLevel> builtInGradeLevels()
{
    QList<GradeLevel> levels;
    for (qint64 grade = 7; grade <= 9; ++grade)
        levels.append(GradeLevel{grade, QStringLiteral("Kelas %1").arg(grade), grade});
    return levels;
}

// Takes an exception_ptr so that a catch (...) block can hand over whatever was thrown, whatever
// its type.
void logFailure(const char *what, const std::exception_ptr &error)
{
    qWarning().noquote() << "[AcademicProvider]" << what << "failed:" << api_http::describe(error).text;
}

} // namespace

// ---- AcademicProvider ----

AcademicProvider::AcademicProvider(QObject *parent) : QObject(parent), m_promotion(*this)
{
    connect(&m_promotion, &PromotionWorklist::changed, this, &AcademicProvider::changed);
}

AcademicProvider::~AcademicProvider() = default;

// Like the setters below, this announces a change even when the value is the same. No list is
// rebuilt here: the filtered lists are computed each time they are asked for.
void AcademicProvider::setActiveSection(std::optional<AcademicSection> section)
{
    m_activeSection = section;
    Q_EMIT changed();
}

void AcademicProvider::setClassViewMode(ClassViewMode mode)
{
    m_classViewMode = mode;
    Q_EMIT changed();
}

void AcademicProvider::setClassYearFilter(ClassYearFilter filter)
{
    m_classYearFilter = filter;
    Q_EMIT changed();
}

void AcademicProvider::setClassGradeFilter(QString filter)
{
    m_classGradeFilter = std::move(filter);
    Q_EMIT changed();
}

void AcademicProvider::setClassSearchQuery(QString query)
{
    m_classSearchQuery = std::move(query);
    Q_EMIT changed();
}

void AcademicProvider::setSubjectSearchQuery(QString query)
{
    m_subjectSearchQuery = std::move(query);
    Q_EMIT changed();
}

void AcademicProvider::setSubjectCategoryFilter(QString filter)
{
    m_subjectCategoryFilter = std::move(filter);
    Q_EMIT changed();
}

// Clears the three class filters under a single signal, so listeners never see a half-reset state.
// The subject filters and the view mode stay as they are.
void AcademicProvider::resetClassFilters()
{
    m_classYearFilter = ClassYearFilter{};
    m_classGradeFilter.clear();
    m_classSearchQuery.clear();
    Q_EMIT changed();
}

// Without a year marked current, the first of the list is used. readYears puts active years first
// and then the highest id, so that is normally the newest one. The result is empty when there are
// no years at all.
std::optional<AcademicYearModel> AcademicProvider::activeYear() const
{
    for (const AcademicYearModel &year : m_academicYears) {
        if (year.isCurrent)
            return year;
    }
    if (m_academicYears.isEmpty())
        return std::nullopt;
    return m_academicYears.first();
}

// The name from the server wins over the local list and stays in force until a later answer brings
// another; the fixed text is used when neither source has a year.
QString AcademicProvider::activeYearName() const
{
    if (m_serverActiveYearName)
        return *m_serverActiveYearName;
    if (const std::optional<AcademicYearModel> year = activeYear())
        return year->name;
    return QStringLiteral("2026-2027");
}

// All filters that are set must match; an empty filter lets every class through. The result keeps
// the order of m_classes.
QList<ClassModel> AcademicProvider::filteredClasses() const
{
    const QString search = m_classSearchQuery.trimmed().toLower();
    // A year written here keeps its local id while the classes the server
    // gives name its server id: the filter's year matches by either.
    QList<qint64> yearIds;
    if (const std::optional<qint64> chosen = m_classYearFilter.yearId) {
        // The chosen id goes in first, so the filter still works when no loaded year has it. For a
        // year with local id 3 and server id 41, choosing either one gives both, and classes
        // naming 3 or 41 pass.
        yearIds.append(*chosen);
        for (const AcademicYearModel &year : m_academicYears) {
            if (year.id != chosen && year.serverId != chosen)
                continue;
            for (const std::optional<qint64> &id : {year.id, year.serverId})
                if (id && !yearIds.contains(*id))
                    yearIds.append(*id);
            break;
        }
    }
    QList<ClassModel> result;
    for (const ClassModel &c : m_classes) {
        // Once a year is chosen, a class without a year id is left out.
        if (!yearIds.isEmpty() && (!c.academicYearId || !yearIds.contains(*c.academicYearId)))
            continue;
        // The filter text may be the grade's id in decimal or its label, so either match keeps the
        // class.
        if (!m_classGradeFilter.isEmpty() && decimal(c.gradeLevelId) != m_classGradeFilter
            && c.gradeLevel != m_classGradeFilter)
            continue;
        if (!search.isEmpty() && !c.name.toLower().contains(search)
            && !(c.homeroomTeacherName && c.homeroomTeacherName->toLower().contains(search)))
            continue;
        result.append(c);
    }
    return result;
}

// Counts within the filtered list. A teacher name of "-" or only spaces is a placeholder and does
// not count.
int AcademicProvider::assignedHomeroomCount() const
{
    const QList<ClassModel> shown = filteredClasses();
    return static_cast<int>(std::count_if(shown.begin(), shown.end(), [](const ClassModel &c) {
        return c.homeroomTeacherName && *c.homeroomTeacherName != QLatin1String("-")
               && !c.homeroomTeacherName->trimmed().isEmpty();
    }));
}

int AcademicProvider::totalStudentsInFilteredClasses() const
{
    int total = 0;
    for (const ClassModel &c : filteredClasses())
        total += c.totalStudents;
    return total;
}

QList<SubjectModel> AcademicProvider::filteredSubjects() const
{
    const QString search = m_subjectSearchQuery.trimmed().toLower();
    QList<SubjectModel> result;
    for (const SubjectModel &s : m_subjects) {
        // The category must match exactly, including case, while the search below ignores case and
        // looks in both name and code.
        if (!m_subjectCategoryFilter.isEmpty() && s.category != m_subjectCategoryFilter)
            continue;
        if (!search.isEmpty() && !s.name.toLower().contains(search) && !s.code.toLower().contains(search))
            continue;
        result.append(s);
    }
    return result;
}

QStringList AcademicProvider::availableSubjectCategories() const
{
    QStringList categories;
    // Goes through all subjects, not the filtered ones, so choosing a category does not remove the
    // others from the choice.
    for (const SubjectModel &s : m_subjects) {
        if (!s.category.isEmpty() && !categories.contains(s.category))
            categories.append(s.category);
    }
    // Character code order: upper case before lower case.
    std::sort(categories.begin(), categories.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return categories;
}

// ---- loading ----

QCoro::Task<> AcademicProvider::loadAllAcademicData()
{
    // Each request takes a number, and m_reloadsCovered holds the highest number a started run
    // answers for. With run 1 under way, requests 2 and 3 raise m_reloadsAsked to 3; the next run
    // sets m_reloadsCovered to 3 and serves both, so there is no third run.
    const quint64 asked = ++m_reloadsAsked;
    QPointer<AcademicProvider> self(this);
    if (!m_isLoading) {
        m_isLoading = true;
        Q_EMIT changed();
    }
    // One reload at a time: overlapping runs would interleave their table
    // writes and list replacements. A run covers every request made before
    // it started reading, so a request made during a run gets a run of its own.
    while (self && m_reloadsCovered < asked) {
        if (m_reloadRunning) {
            co_await qCoro(this, &AcademicProvider::reloadEnded);
            continue;
        }
        m_reloadRunning = true;
        // Must be set before runReload is awaited: a request that arrives during the run then has
        // a higher number and is not taken as covered.
        m_reloadsCovered = m_reloadsAsked;
        co_await runReload();
        if (!self)
            co_return;
        m_reloadRunning = false;
        // The numbers differ when a request came in during the run. The loading flag then stays
        // on, so it does not flicker between two runs that follow each other.
        if (m_reloadsCovered == m_reloadsAsked) {
            m_isLoading = false;
            Q_EMIT changed();
        }
        // Sent after m_reloadRunning is cleared, because a waiting request checks that flag as
        // soon as it wakes and would otherwise go back to waiting.
        Q_EMIT reloadEnded();
    }
}

// A failed first read ends the run before the server is asked. A failed second read is only
// logged, and the lists of the first read stay in place.
QCoro::Task<> AcademicProvider::runReload()
{
    QPointer<AcademicProvider> self(this);
    Database *db = nullptr;
    try {
        db = co_await LocalDatabase::database();
        if (!self)
            co_return;
        co_await _loadFromLocalDatabase(db);
    } catch (...) {
        logFailure("local read", std::current_exception());
        co_return;
    }
    if (!self)
        co_return;

    const SyncEngine::AcademicReload remote = co_await SyncEngine::instance().pullAcademicReload();
    if (!self)
        co_return;
    // Comes before the second read, which uses the new grade levels to name the classes. That
    // works even if no table changed, because the names are filled in again on every read.
    takeClassAnswer(remote.classAnswer);

    try {
        co_await _loadFromLocalDatabase(db);
    } catch (...) {
        logFailure("second local read", std::current_exception());
    }
}

// Each part is optional: when it is missing or of the wrong type, the earlier value stays. An
// empty grade_levels array does replace the list, and the next successful local read then puts the
// built-in grades in.
void AcademicProvider::takeClassAnswer(const QJsonObject &answer)
{
    const QJsonValue levels = answer.value(QLatin1String("grade_levels"));
    if (levels.isArray()) {
        QList<GradeLevel> taken;
        for (const QJsonValue &item : levels.toArray()) {
            if (item.isObject())
                taken.append(GradeLevel::fromJson(item.toObject()));
        }
        m_gradeLevels = taken;
    }
    const QJsonValue active = answer.value(QLatin1String("active_academic_year"));
    if (active.isObject())
        m_serverActiveYearName = read::text(active.toObject().value(QLatin1String("year_name")));
}

// Every table the tab shows, read and made into records in one job on the
// database worker: one round trip, and no row maps reach the UI thread.
struct AcademicLocalRead
{
    // The classes as stored, before names and counts are filled in. The provider fills a copy, so
    // a kept reading can be used again with newer grade levels.
    QList<ClassModel> classes;
    QList<AcademicYearModel> years;
    // By the employee's server id; empty when no class needed a name looked up.
    QHash<qint64, QString> teacherNames;
    QList<SubjectModel> subjects;
    QList<ScheduleCategoryModel> categories;
    QList<SchedulePeriodModel> lessonSlots;
    QList<ScheduleModel> lessons;
    // The active students stored here, by the class id they carry, and
    // those without one by their class name (lower case).
    QHash<qint64, int> studentsByClassId;
    QHash<QString, int> studentsByClassName;

    // The change stamp of each part's tables when it was read.
    struct Stamps
    {
        quint64 classes = 0, years = 0, teachers = 0, subjects = 0, categories = 0, lessonSlots = 0, lessons = 0,
                students = 0;

        // Compares all eight stamps, so one changed part is enough to send _loadFromLocalDatabase
        // to the worker, where just the changed parts are read again.
        bool operator==(const Stamps &) const = default;
    };
    Stamps stamps;
};

namespace {

// A part made from several tables takes the highest of their stamps. This relies on a changed
// table's new stamp being above those of the other tables; with a lower one the maximum would not
// move and the change would be missed.
AcademicLocalRead::Stamps stampsNow(const Database &db)
{
    const auto stampOf = [&db](std::initializer_list<QString> names) {
        quint64 stamp = 0;
        for (const QString &name : names)
            stamp = std::max(stamp, db.changeStamp(name));
        return stamp;
    };
    AcademicLocalRead::Stamps at;
    at.classes = stampOf({tables::academicClasses});
    // The semesters are stored inside each year's record, so a change to either table makes the
    // years stale.
    at.years = stampOf({tables::academicYears, tables::schoolYearPeriods});
    // The classes count here too, because they decide whether teacher names are read at all: a new
    // class without a name may need a lookup that was skipped before.
    at.teachers = stampOf({tables::academicClasses, tables::employees});
    at.subjects = stampOf({tables::subjects});
    at.categories = stampOf({tables::scheduleCategories});
    at.lessonSlots = stampOf({tables::schedulePeriods});
    at.lessons = stampOf({tables::schedules});
    at.students = stampOf({tables::students});
    return at;
}

template<typename Record>
QList<Record> recordsOf(const Rows &rows)
{
    QList<Record> list;
    list.reserve(rows.size());
    for (const Row &row : rows)
        list.append(Record::fromMap(row));
    return list;
}

QList<AcademicYearModel> readYears(Transaction &txn)
{
    QList<AcademicYearModel> years;
    QueryOptions yearOrder;
    // activeYear falls back to the first entry, so this order also decides which year that is.
    yearOrder.orderBy = QStringLiteral("is_active DESC, id DESC");
    const Rows yearRows = txn.query(tables::academicYears, yearOrder);
    years.reserve(yearRows.size());
    for (const Row &row : yearRows) {
        // A year written here keeps its semesters under its local id even
        // after it learns its server id; the server's copies name the latter.
        const QVariant serverId = row.value(QStringLiteral("server_id"));
        const QVariant localId = row.value(QStringLiteral("id"));
        QueryOptions periodsOf;
        periodsOf.where = QStringLiteral("academic_year_id = ? OR academic_year_id = ?");
        // Without a server id both placeholders get the local id. A year with local id 3 and
        // server id 41 finds semesters naming 41 or 3; one that has no server id yet looks for 3
        // twice.
        periodsOf.whereArgs = {read::isAbsent(serverId) ? localId : serverId, localId};
        periodsOf.orderBy = QStringLiteral("semester ASC");
        const QList<AcademicYearPeriodModel> periods =
            recordsOf<AcademicYearPeriodModel>(txn.query(tables::schoolYearPeriods, periodsOf));
        years.append(AcademicYearModel::fromMap(row, periods));
    }
    return years;
}

// A class the server answered with bare ids (or one written here) is
// shown with the name of its homeroom teacher.
QHash<qint64, QString> readTeacherNames(Transaction &txn, const QList<ClassModel> &classes)
{
    QHash<qint64, QString> names;
    // Skips the employees query when every class with a teacher id already has a usable name. The
    // condition must match the one in fillClassNames, or a class would ask for a name that was
    // never read.
    const bool teacherUnnamed = std::any_of(classes.begin(), classes.end(), [](const ClassModel &c) {
        return c.homeroomTeacherId && (!c.homeroomTeacherName || c.homeroomTeacherName->trimmed().isEmpty()
                                       || *c.homeroomTeacherName == QLatin1String("-"));
    });
    if (teacherUnnamed) {
        const QString sql = QStringLiteral("SELECT server_id, name FROM %1 WHERE server_id IS NOT NULL").arg(tables::employees);
        for (const Row &t : txn.rawQuery(sql))
            names.insert(t.value(QStringLiteral("server_id")).toLongLong(), t.value(QStringLiteral("name")).toString());
    }
    return names;
}

QList<SubjectModel> readSubjects(Transaction &txn)
{
    QList<SubjectModel> subjects;
    QueryOptions subjectOrder;
    subjectOrder.orderBy = QStringLiteral("order_index ASC, name ASC");
    QSet<QString> keys;
    for (const Row &row : txn.query(tables::subjects, subjectOrder)) {
        SubjectModel subject = SubjectModel::fromMap(row);
        // Subjects with the same key are shown once, and the first in the sort order wins. The key
        // is the code, or the name when there is no code, without regard to case or outer spaces:
        // "mtk " and "MTK" are one subject.
        const QString key = (subject.code.isEmpty() ? subject.name : subject.code).toUpper().trimmed();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        subjects.append(std::move(subject));
    }
    return subjects;
}

void readStudentCounts(Transaction &txn, AcademicLocalRead &local)
{
    const QString sql = QStringLiteral("SELECT class_id, LOWER(class_name) AS class_name, COUNT(*) AS n FROM %1 "
                                       "WHERE is_active = 1 AND is_alumni = 0 GROUP BY class_id, LOWER(class_name)")
                            .arg(tables::students);
    // The rows are grouped by id and name together, so one class id can come back in several rows,
    // and the counts are added up. Id 12 with 20 students under "7a" and 3 under "7b" gives 23.
    // The name counts just for students without a class id.
    for (const Row &row : txn.rawQuery(sql)) {
        const int n = row.value(QStringLiteral("n")).toInt();
        const QVariant classId = row.value(QStringLiteral("class_id"));
        if (!read::isAbsent(classId))
            local.studentsByClassId[classId.toLongLong()] += n;
        else
            local.studentsByClassName[row.value(QStringLiteral("class_name")).toString()] += n;
    }
}

template<typename Record>
QList<Record> readOrdered(Transaction &txn, const QString &table, const QString &orderBy)
{
    QueryOptions order;
    order.orderBy = orderBy;
    // Chosen at compile time: records that can read named rows are built straight from the cursor,
    // the others go through row maps.
    if constexpr (register_page::ReadsNamedRows<Record>) {
        // Straight from the rows, with no map per row (12,000 lessons at a
        // large school); a row that does not convert fails the read as before.
        QVariantList args;
        const QString sql = selectSql(table, order, args);
        QList<Record> list;
        std::optional<ScanColumns> columns;
        txn.scan(sql, args, [&list, &columns](const RowCursor &cursor) {
            // The columns are looked up once, at the first row, and used for all later ones. An
            // empty table never gets here and gives an empty list.
            if (!columns)
                columns.emplace(cursor);
            list.append(Record::fromRow(NamedRow(cursor, *columns)));
        });
        return list;
    } else {
        return recordsOf<Record>(txn.query(table, order));
    }
}

// Reads the parts whose tables changed since `kept` was read (every part
// when there is none) and takes the others from it.
AcademicLocalRead readLocalAcademic(Transaction &txn, const Database &db,
                                    const std::shared_ptr<const AcademicLocalRead> &kept)
{
    AcademicLocalRead local;
    // The stamps are taken before the first query. A change that came after them would leave an
    // older stamp on the result and cause another read, instead of being missed.
    local.stamps = stampsNow(db);
    const AcademicLocalRead::Stamps &at = local.stamps;
    // Without an earlier reading this is false for every part, so everything is read.
    const auto same = [&kept](quint64 AcademicLocalRead::Stamps::*part, quint64 now) {
        return kept && kept->stamps.*part == now;
    };
    using S = AcademicLocalRead::Stamps;

    local.classes = same(&S::classes, at.classes)
                        ? kept->classes
                        : readOrdered<ClassModel>(txn, tables::academicClasses, QStringLiteral("grade_order ASC, name ASC"));
    local.years = same(&S::years, at.years) ? kept->years : readYears(txn);
    // Needs local.classes to be filled already, because readTeacherNames looks through it for
    // classes without a teacher name.
    local.teacherNames = same(&S::teachers, at.teachers) ? kept->teacherNames : readTeacherNames(txn, local.classes);
    local.subjects = same(&S::subjects, at.subjects) ? kept->subjects : readSubjects(txn);
    local.categories = same(&S::categories, at.categories)
                           ? kept->categories
                           : readOrdered<ScheduleCategoryModel>(txn, tables::scheduleCategories,
                                                                QStringLiteral("is_active DESC, id ASC"));
    local.lessonSlots = same(&S::lessonSlots, at.lessonSlots)
                            ? kept->lessonSlots
                            : readOrdered<SchedulePeriodModel>(txn, tables::schedulePeriods,
                                                               QStringLiteral("day_of_week ASC, sort_order ASC, start_time ASC"));
    local.lessons = same(&S::lessons, at.lessons)
                        ? kept->lessons
                        : readOrdered<ScheduleModel>(txn, tables::schedules, QStringLiteral("day_of_week ASC, start_time ASC"));
    // Both maps come from one query and share one stamp, so they are taken over or read again
    // together.
    if (same(&S::students, at.students)) {
        local.studentsByClassId = kept->studentsByClassId;
        local.studentsByClassName = kept->studentsByClassName;
    } else {
        readStudentCounts(txn, local);
    }
    return local;
}

} // namespace

namespace {

// A class counts the students stored here, not the count of the server's
// last answer: a student added since is counted at once.
void countStoredStudents(QList<ClassModel> &classes, const AcademicLocalRead &local)
{
    // Names are counted first, because a student known only by class name can be assigned only
    // when that name is unique. If two classes are called "7A", such students count in neither.
    QHash<QString, int> classesByName;
    for (const ClassModel &c : std::as_const(classes))
        ++classesByName[c.name.toLower()];
    for (ClassModel &c : classes) {
        int n = 0;
        if (c.serverId)
            n += local.studentsByClassId.value(*c.serverId);
        // The comparison avoids counting the same students twice when both ids are equal. For a
        // class with local id 5 and server id 88, 30 students under 88, 2 under 5 and 1 by its
        // unique name give 33.
        if (c.id && c.id != c.serverId)
            n += local.studentsByClassId.value(*c.id);
        // A student without a class id belongs to the class of its name, when one class has it.
        if (classesByName.value(c.name.toLower()) == 1)
            n += local.studentsByClassName.value(c.name.toLower());
        c.totalStudents = n;
    }
}

} // namespace

QCoro::Task<> AcademicProvider::_loadFromLocalDatabase(Database *db)
{
    QPointer<AcademicProvider> self(this);
    // The shared pointer keeps the earlier reading alive for the worker, even if this object goes
    // away in the meantime. The reading is const, so both threads may read it.
    const std::shared_ptr<const AcademicLocalRead> kept = m_localRead;
    std::shared_ptr<const AcademicLocalRead> local = kept;
    // No table moved since the last read: the lists are made again from it
    // here, without a trip to the database thread (a reload the server
    // does not answer writes nothing, and both its reads were such trips).
    if (!kept || !(kept->stamps == stampsNow(*db))) {
        // Runs on the database worker, so it captures the database and the earlier reading but not
        // this object.
        std::function<std::shared_ptr<const AcademicLocalRead>(Transaction &)> readAll = [db, kept](Transaction &txn) {
            return std::make_shared<const AcademicLocalRead>(readLocalAcademic(txn, *db, kept));
        };
        // If the transaction throws, no member has been changed yet and the previous lists stay
        // complete. runReload catches and logs the error.
        local = co_await db->transaction<std::shared_ptr<const AcademicLocalRead>>(std::move(readAll));
        if (!self)
            co_return;
    }
    m_localRead = local;
    // Must be set before fillClassNames, which finds year names through yearById in this member.
    m_academicYears = local->years;
    // The grade and year names come from the lists just taken.
    QList<ClassModel> classes = local->classes;
    fillClassNames(classes, local->teacherNames);
    countStoredStudents(classes, *local);
    m_classes = std::move(classes);
    m_subjects = local->subjects;
    m_scheduleCategories = local->categories;
    m_schedulePeriods = local->lessonSlots;
    m_schedules = local->lessons;
    // Can come after the names are filled, because fillClassNames uses the built-in grades itself
    // when the list is empty.
    if (m_gradeLevels.isEmpty())
        m_gradeLevels = builtInGradeLevels();
}

QCoro::Task<> AcademicProvider::fetchMasterSubjects()
{
    QPointer<AcademicProvider> self(this);
    m_isLoadingMasterSubjects = true;
    Q_EMIT changed();
    // A failure keeps the last list.
    academic_remote::MasterCatalogue taken = co_await academic_remote::masterSubjects();
    if (!self)
        co_return;
    if (taken.outcome)
        m_masterSubjects = std::move(taken.items);
    // Records the result of the latest fetch even when it failed, so that an old list that was
    // kept can be told from one just read.
    m_masterSubjectsRead = taken.outcome;
    m_isLoadingMasterSubjects = false;
    Q_EMIT changed();
}

// Replaces placeholders and leaves real names alone: "Umum" for the grade, "-" for the year, and a
// blank or "-" for the teacher. A class whose id is not found keeps its placeholder.
void AcademicProvider::fillClassNames(QList<ClassModel> &list, const QHash<qint64, QString> &teacherNames) const
{
    QList<GradeLevel> levels = m_gradeLevels;
    if (levels.isEmpty())
        levels = builtInGradeLevels();
    for (ClassModel &c : list) {
        if (c.gradeLevelId && c.gradeLevel == QLatin1String("Umum")) {
            for (const GradeLevel &level : levels) {
                if (level.id == c.gradeLevelId) {
                    c.gradeLevel = level.filterLabel();
                    // The level's order is used just for a class that has none of its own, meaning
                    // a value below 1.
                    if (c.gradeOrder < 1 && level.order)
                        c.gradeOrder = static_cast<int>(*level.order);
                    break;
                }
            }
        }
        if (c.academicYearId && c.academicYear == QLatin1String("-")) {
            // A class may carry the year's local id or its server id; yearById accepts both.
            if (const std::optional<AcademicYearModel> year = yearById(*c.academicYearId))
                c.academicYear = year->name;
        }
        if (c.homeroomTeacherId && (!c.homeroomTeacherName || c.homeroomTeacherName->trimmed().isEmpty()
                                    || *c.homeroomTeacherName == QLatin1String("-"))) {
            const QString name = teacherNames.value(*c.homeroomTeacherId);
            if (!name.isEmpty())
                c.homeroomTeacherName = name;
        }
    }
}

// ---- promotion worklist ----

QCoro::Task<> AcademicProvider::loadPromotionContext(std::optional<qint64> sourceYearId,
                                                     std::optional<qint64> targetYearId)
{
    return m_promotion.loadContext(sourceYearId, targetYearId);
}

QCoro::Task<> AcademicProvider::fetchStudentsInSourceClass(qint64 classId, std::optional<qint64> defaultTargetClassId)
{
    return m_promotion.fetchStudents(classId, defaultTargetClassId);
}

void AcademicProvider::updateStudentAction(qint64 studentId, PromotionAction action,
                                           std::optional<qint64> targetClassId)
{
    // A bare number does not tell whether it is a local or a server id, so nullopt passes that
    // question on to the worklist. The overload below knows the kind from the student item and
    // should be preferred when an item is at hand.
    m_promotion.updateAction(studentId, std::nullopt, action, targetClassId);
}

void AcademicProvider::updateStudentAction(const PromotionStudentItem &student, PromotionAction action,
                                           std::optional<qint64> targetClassId)
{
    m_promotion.updateAction(student.id, student.idIsServerId, action, targetClassId);
}

void AcademicProvider::setAllPromotionAction(PromotionAction action, std::optional<qint64> defaultTargetClassId)
{
    m_promotion.setAllActions(action, defaultTargetClassId);
}

QCoro::Task<bool> AcademicProvider::executePromotion(qint64 sourceClassId, qint64 targetYearId)
{
    // Reduces the result to success or failure; executePromotionOutcome runs the same work and
    // returns the whole Outcome.
    const Outcome outcome = co_await m_promotion.execute(sourceClassId, targetYearId);
    co_return outcome.success;
}

QCoro::Task<Outcome> AcademicProvider::executePromotionOutcome(qint64 sourceClassId, qint64 targetYearId)
{
    return m_promotion.execute(sourceClassId, targetYearId);
}

// ---- lookups ----

std::optional<ClassModel> AcademicProvider::classById(qint64 id) const
{
    // Takes a local or a server id. If a number is the local id of one class and the server id of
    // another, the first in list order is returned. An unset id never matches.
    for (const ClassModel &c : m_classes) {
        if (c.id == id || c.serverId == id)
            return c;
    }
    return std::nullopt;
}

std::optional<ScheduleModel> AcademicProvider::lessonById(qint64 id) const
{
    // Searches by both ids as classById does, and returns a copy that stays valid after a reload
    // replaces the list.
    for (const ScheduleModel &lesson : m_schedules) {
        if (lesson.id == id || lesson.serverId == id)
            return lesson;
    }
    return std::nullopt;
}

std::optional<AcademicYearModel> AcademicProvider::yearById(qint64 id) const
{
    // Searches m_academicYears as it stands, so during a load the result depends on that list
    // having been replaced first.
    for (const AcademicYearModel &year : m_academicYears) {
        if (year.id == id || year.serverId == id)
            return year;
    }
    return std::nullopt;
}

} // namespace velto
