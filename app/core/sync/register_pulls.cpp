#include "core/sync/sync_engine.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "core/sync/pull_writer.h"
#include "core/sync/sync_conversions.h"
#include "core/network/api_http.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_store.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonDocument>
#include <QtConcurrent>

#include <functional>

namespace velto {

namespace {

// What happens to local rows of the server that the answer no longer holds.
enum class Wipe {
    None,       // they stay
    SyncedRows, // the "synced" ones go
    ServerRows, // the ones not pending go, when the answer is not empty
};

struct PullPlan
{
    QString table;
    QString label; // for messages: "siswa", "kelas", …
    QString path;
    QVariantMap query;
    bool paged = false;
    QString alternativeListKey;
    Wipe wipe = Wipe::None;
    QString childTable; // semesters of a school year
    // Items without a server id would pile up at every pull; only school
    // years, matched by their name instead, may lack one.
    bool requireServerId = true;
    QString naturalKey;               // matches items without a server id
    bool linkByStudentNumber = false; // NISN, else NIS
    // The item and the change stamp of an item that carries none.
    std::function<sync_conversions::Converted(const QJsonObject &, const QString &)> convert;

    // Where the academic holder's reload differs from the run's pulls.
    bool otherSuccessSkips = false; // a 2xx other than 200 leaves the pull without effect
    bool invalidSkips = false;      // an answer without the list changes nothing
    bool listInDataOnly = false;    // the list only as the `data` of an object
    QStringList keptKeys;           // top-level values of the answer handed back
    // A second list of the same answer written into its own table in the
    // same transaction (the timetable's categories).
    QString sideListKey;
    QString sideTable;
    Wipe sideWipe = Wipe::None;
    std::function<sync_conversions::Converted(const QJsonObject &, const QString &)> sideConvert;
};

using Convert = std::function<sync_conversions::Converted(const QJsonObject &, const QString &)>;

struct ListRules
{
    QString alternativeKey;
    bool inDataOnly = false;
    QStringList keptKeys;
    QString sideKey;
    Convert sideConvert;
};

// One page of a list answer, parsed and converted off the UI thread. The
// parsed JSON never reaches the UI thread: it is built and freed by the job.
struct Page
{
    bool valid = false; // the answer holds a list
    bool more = false;  // and names a later page
    qint64 lastPage = 0;
    qsizetype listSize = 0;
    QList<sync_conversions::Converted> items;
    QList<sync_conversions::Converted> sideItems;
    QJsonObject kept;
    int skipped = 0;
};
using Pages = QList<std::shared_ptr<Page>>;

SyncEngine::PullOutcome failed(const QString &message, bool needsRelogin = false, bool endsRun = false)
{
    SyncEngine::PullOutcome outcome;
    outcome.failure = needsRelogin ? SyncResult::reloginNeeded(message) : SyncResult::failure(message);
    outcome.endsRun = endsRun;
    return outcome;
}

SyncEngine::PullOutcome failed(const QString &prefix, const api_http::Reason &reason)
{
    return failed(prefix + reason.text, reason.needsRelogin, reason.unreachable || reason.needsRelogin);
}

// Bad items are skipped and counted.
void convertList(const QJsonArray &list, const Convert &convert, const QString &label, bool requireServerId,
                 const QString &now, QList<sync_conversions::Converted> &into, int &skipped)
{
    into.reserve(list.size());
    for (const QJsonValue &item : list) {
        if (!item.isObject()) {
            ++skipped;
            continue;
        }
        try {
            sync_conversions::Converted converted = convert(item.toObject(), now);
            if (requireServerId && !converted.serverId) {
                ++skipped;
                continue;
            }
            into.append(std::move(converted));
        } catch (const std::exception &e) {
            ++skipped;
            qWarning().noquote() << "[SyncEngine] skipped an item of" << label << ":" << e.what();
        } catch (...) {
            ++skipped;
            qWarning().noquote() << "[SyncEngine] skipped an item of" << label;
        }
    }
}

std::shared_ptr<Page> readPage(const QByteArray &bytes, const ListRules &rules, const Convert &convert,
                               const QString &label, bool requireServerId)
{
    auto page = std::make_shared<Page>();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonValue body = document.isArray()    ? QJsonValue(document.array())
                            : document.isObject() ? QJsonValue(document.object())
                                                  : QJsonValue(QJsonValue::Null);
    const QJsonObject object = body.toObject();
    for (const QString &key : rules.keptKeys) {
        if (object.contains(key))
            page->kept.insert(key, object.value(key));
    }
    // One clock and time-zone reading per page, not per item.
    const QString now = dates::changeStamp();
    if (!rules.sideKey.isEmpty()) {
        const QJsonValue side = object.value(rules.sideKey);
        if (side.isArray())
            convertList(side.toArray(), rules.sideConvert, label, true, now, page->sideItems, page->skipped);
    }
    std::optional<QJsonArray> list;
    if (rules.inDataOnly) {
        const QJsonValue data = object.value(QLatin1String("data"));
        if (data.isArray())
            list = data.toArray();
    } else {
        list = sync_json::answerList(body, rules.alternativeKey);
    }
    if (!list)
        return page;
    page->valid = true;
    page->listSize = list->size();
    page->more = sync_json::hasMorePages(body);
    page->lastPage = object.value(QLatin1String("last_page")).toVariant().toLongLong();
    convertList(*list, convert, label, requireServerId, now, page->items, page->skipped);
    return page;
}

pull_writer::Gone goneOf(Wipe wipe)
{
    switch (wipe) {
    case Wipe::None:
        return pull_writer::Gone::Keep;
    case Wipe::SyncedRows:
        return pull_writer::Gone::DeleteSynced;
    case Wipe::ServerRows:
        return pull_writer::Gone::DeleteServer;
    }
    return pull_writer::Gone::Keep;
}

pull_writer::Target targetOf(const PullPlan &plan)
{
    pull_writer::Target target;
    target.table = plan.table;
    target.childTable = plan.childTable;
    target.gone = goneOf(plan.wipe);
    target.naturalKey = plan.naturalKey;
    target.linkByStudentNumber = plan.linkByStudentNumber;
    return target;
}

QCoro::Task<SyncEngine::PullOutcome> runPull(PullPlan plan)
{
    // Every page is fetched and converted before the one write.
    auto pages = std::make_shared<Pages>();
    QJsonObject kept;
    int skipped = 0;
    std::exception_ptr error;
    try {
        int number = 1;
        for (;;) {
            QVariantMap query = plan.query;
            if (plan.paged) {
                query.insert(QStringLiteral("per_page"), 1000);
                query.insert(QStringLiteral("page"), number);
                query.insert(QStringLiteral("all"), 1);
            }
            api_http::Answer answer = co_await api_http::getBytes(plan.path, query);
            if (answer.status != 200) {
                if (plan.otherSuccessSkips)
                    co_return SyncEngine::PullOutcome{};
                co_return failed(QStringLiteral("Gagal menarik data %1 (HTTP %2).").arg(plan.label).arg(answer.status));
            }
            ListRules rules;
            rules.alternativeKey = plan.alternativeListKey;
            rules.inDataOnly = plan.listInDataOnly;
            rules.keptKeys = plan.keptKeys;
            rules.sideKey = plan.sideListKey;
            rules.sideConvert = plan.sideConvert;
            QFuture<std::shared_ptr<Page>> reading =
                QtConcurrent::run(&readPage, std::move(answer.bytes), rules, plan.convert,
                                  plan.label, plan.requireServerId);
            std::shared_ptr<Page> page = co_await reading;
            if (number == 1)
                kept = page->kept;
            if (!page->valid && !page->sideItems.isEmpty()) {
                pages->append(std::move(page));
                break;
            }
            if (!page->valid) {
                if (plan.invalidSkips)
                    break;
                co_return failed(QStringLiteral("Gagal menarik data %1: respon server tidak valid.").arg(plan.label));
            }
            if (page->listSize == 0) {
                if (!page->sideItems.isEmpty())
                    pages->append(std::move(page));
                break;
            }
            skipped += page->skipped;
            const bool more = page->more;
            const qint64 last = page->lastPage;
            pages->append(std::move(page));
            if (!plan.paged || !more)
                break;
            // A server that never reaches its last page must not keep us here.
            if (number >= last)
                break;
            ++number;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const api_http::Reason reason = api_http::describeFailure(error);
        qWarning().noquote() << "[SyncEngine] pull of" << plan.label << "failed:" << reason.text;
        co_return failed(QStringLiteral("Gagal menarik data %1: ").arg(plan.label), reason);
    }

    SyncEngine::PullOutcome outcome;
    outcome.kept = kept;
    if (skipped > 0)
        qWarning().noquote() << "[SyncEngine]" << skipped << "item(s) of" << plan.label << "skipped";
    qsizetype converted = 0;
    for (const auto &page : std::as_const(*pages))
        converted += page->items.size() + page->sideItems.size();
    if (converted == 0)
        co_return outcome;

    try {
        Database *db = co_await LocalDatabase::database();
        std::function<int(Transaction &)> write = [plan, pages](Transaction &txn) {
            QList<sync_conversions::Converted> items;
            QList<sync_conversions::Converted> sideItems;
            for (const auto &page : std::as_const(*pages)) {
                for (sync_conversions::Converted &item : page->items)
                    items.append(std::move(item));
                for (sync_conversions::Converted &item : page->sideItems)
                    sideItems.append(std::move(item));
            }
            // Thousands of rows are freed here on the worker, not on the UI thread.
            pages->clear();
            // An empty list replaces nothing: a wiping write would empty the table.
            int written = 0;
            if (!sideItems.isEmpty()) {
                pull_writer::Target side;
                side.table = plan.sideTable;
                side.gone = goneOf(plan.sideWipe);
                written += pull_writer::write(txn, side, sideItems);
            }
            if (!items.isEmpty())
                written += pull_writer::write(txn, targetOf(plan), items);
            return written;
        };
        outcome.count = co_await db->transaction<int>(std::move(write));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[SyncEngine] writing" << plan.label << "failed:" << e.what();
        co_return failed(QStringLiteral("Gagal menyimpan data %1: %2").arg(plan.label, errorText(e)));
    } catch (...) {
        co_return failed(QStringLiteral("Gagal menyimpan data %1.").arg(plan.label));
    }
    co_return outcome;
}

PullPlan plan(QString table, QString label, QString path, sync_conversions::Converted (*convert)(const QJsonObject &),
                  Wipe wipe = Wipe::None)
{
    PullPlan s;
    s.table = std::move(table);
    s.label = std::move(label);
    s.path = std::move(path);
    s.convert = [convert](const QJsonObject &item, const QString &) { return convert(item); };
    s.wipe = wipe;
    return s;
}

} // namespace

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullStudentsOutcome()
{
    PullPlan s = plan(tables::students, QStringLiteral("siswa"), QStringLiteral("/students"),
                      &sync_conversions::student, Wipe::SyncedRows);
    s.convert = [](const QJsonObject &item, const QString &now) { return sync_conversions::student(item, now); };
    s.paged = true;
    s.alternativeListKey = QStringLiteral("students");
    s.linkByStudentNumber = true;
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullEmployeesOutcome()
{
    PullPlan s = plan(tables::employees, QStringLiteral("pegawai"), QStringLiteral("/employees"),
                      &sync_conversions::employee, Wipe::SyncedRows);
    s.convert = [](const QJsonObject &item, const QString &now) { return sync_conversions::employee(item, now); };
    s.paged = true;
    s.alternativeListKey = QStringLiteral("employees");
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullClassesOutcome()
{
    PullPlan s = plan(tables::academicClasses, QStringLiteral("kelas"),
                                    QStringLiteral("/classes"), &sync_conversions::schoolClass);
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullAcademicYearsOutcome()
{
    PullPlan s = plan(tables::academicYears, QStringLiteral("tahun pelajaran"),
                      QStringLiteral("/academic-years"), &sync_conversions::academicYear);
    s.childTable = tables::schoolYearPeriods;
    s.requireServerId = false;
    s.naturalKey = QStringLiteral("name");
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullSubjectsOutcome()
{
    PullPlan s = plan(tables::subjects, QStringLiteral("mata pelajaran"),
                                    QStringLiteral("/subjects"), &sync_conversions::subject, Wipe::ServerRows);
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullScheduleCategoriesOutcome()
{
    PullPlan s = plan(tables::scheduleCategories, QStringLiteral("kategori jadwal"),
                                    QStringLiteral("/schedule-categories"), &sync_conversions::scheduleCategory);
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullSchedulePeriodsOutcome()
{
    PullPlan s = plan(tables::schedulePeriods, QStringLiteral("jam pelajaran"),
                                    QStringLiteral("/schedule-periods"), &sync_conversions::schedulePeriod);
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullSchedulesOutcome()
{
    PullPlan s = plan(tables::schedules, QStringLiteral("jadwal pelajaran"), QStringLiteral("/schedules"),
                      &sync_conversions::schedule, Wipe::ServerRows);
    s.query.insert(QStringLiteral("all_categories"), 1);
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::AcademicReload> SyncEngine::pullAcademicReload()
{
    // The reload's pulls take only a 200 answer with its list where they
    // expect it; anything else leaves that pull without effect.
    const auto lenient = [](PullPlan &s, bool inDataOnly) {
        s.otherSuccessSkips = true;
        s.invalidSkips = true;
        s.listInDataOnly = inDataOnly;
    };
    AcademicReload reload;

    PullPlan classes = plan(tables::academicClasses, QStringLiteral("kelas"), QStringLiteral("/classes"),
                                &sync_conversions::schoolClass);
    lenient(classes, true);
    classes.keptKeys = QStringList{QStringLiteral("grade_levels"), QStringLiteral("active_academic_year")};
    PullOutcome outcome = co_await runPull(std::move(classes));
    reload.classAnswer = outcome.kept;
    if (outcome.failure)
        co_return reload;

    PullPlan years = plan(tables::academicYears, QStringLiteral("tahun pelajaran"),
                              QStringLiteral("/academic-years"), &sync_conversions::academicYear);
    years.childTable = tables::schoolYearPeriods;
    years.requireServerId = false;
    years.naturalKey = QStringLiteral("name");
    lenient(years, false);
    outcome = co_await runPull(std::move(years));
    if (outcome.failure)
        co_return reload;

    PullPlan subjects = plan(tables::subjects, QStringLiteral("mata pelajaran"), QStringLiteral("/subjects"),
                                 &sync_conversions::subject, Wipe::ServerRows);
    lenient(subjects, true);
    outcome = co_await runPull(std::move(subjects));
    if (outcome.failure)
        co_return reload;

    PullPlan lessons = plan(tables::schedules, QStringLiteral("jadwal pelajaran"), QStringLiteral("/schedules"),
                                &sync_conversions::schedule, Wipe::ServerRows);
    lessons.query.insert(QStringLiteral("all_categories"), 1);
    lessons.sideListKey = QStringLiteral("categories");
    lessons.sideTable = tables::scheduleCategories;
    lessons.sideWipe = Wipe::ServerRows;
    lessons.sideConvert = [](const QJsonObject &item, const QString &) {
        return sync_conversions::scheduleCategory(item);
    };
    lenient(lessons, true);
    outcome = co_await runPull(std::move(lessons));
    if (outcome.failure)
        co_return reload;
    reload.complete = true;
    co_return reload;
}

QCoro::Task<SyncEngine::PullOutcome> SyncEngine::pullSchoolSettingsOutcome()
{
    std::exception_ptr error;
    try {
        const QString path = QStringLiteral("/settings");
        const QVariantMap noQuery;
        const api_http::Answer answer = co_await api_http::get(path, noQuery);
        if (answer.status != 200)
            co_return failed(QStringLiteral("Gagal menarik pengaturan sekolah (HTTP %1).").arg(answer.status));
        // Only an object describes a school; anything else changes nothing.
        if (!answer.body.isObject())
            co_return failed(QStringLiteral("Gagal menarik pengaturan sekolah: respon server tidak valid."));
        const QJsonValue school = answer.body.toObject().value(QLatin1String("school"));
        if (!sync_json::namesASchool(school.isObject() ? school.toObject() : answer.body.toObject()))
            co_return failed(QStringLiteral("Gagal menarik pengaturan sekolah: respon server tidak memuat data sekolah."));
        const QVariantMap merged = sync_json::mergeSchoolSettings(answer.body.toObject(), placeholderSchoolName());
        const Row profile = sync_conversions::schoolRow(merged);
        Database *db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> write = [profile](Transaction &txn) {
            sync_store::replaceSchoolProfile(txn, profile);
        };
        co_await db->transaction<void>(std::move(write));
        PullOutcome outcome;
        outcome.count = 1;
        co_return outcome;
    } catch (...) {
        error = std::current_exception();
    }
    const api_http::Reason reason = api_http::describeFailure(error);
    qWarning().noquote() << "[SyncEngine] settings pull failed:" << reason.text;
    co_return failed(QStringLiteral("Gagal menarik pengaturan sekolah: "), reason);
}

QCoro::Task<int> SyncEngine::pullStudents() { co_return (co_await pullStudentsOutcome()).count; }
QCoro::Task<int> SyncEngine::pullEmployees() { co_return (co_await pullEmployeesOutcome()).count; }
QCoro::Task<int> SyncEngine::pullClasses() { co_return (co_await pullClassesOutcome()).count; }
QCoro::Task<int> SyncEngine::pullAcademicYears() { co_return (co_await pullAcademicYearsOutcome()).count; }
QCoro::Task<int> SyncEngine::pullSubjects() { co_return (co_await pullSubjectsOutcome()).count; }
QCoro::Task<int> SyncEngine::pullScheduleCategories() { co_return (co_await pullScheduleCategoriesOutcome()).count; }
QCoro::Task<int> SyncEngine::pullSchedulePeriods() { co_return (co_await pullSchedulePeriodsOutcome()).count; }
QCoro::Task<int> SyncEngine::pullSchedules() { co_return (co_await pullSchedulesOutcome()).count; }

QCoro::Task<bool> SyncEngine::pullSchoolSettings()
{
    co_return !(co_await pullSchoolSettingsOutcome()).failure.has_value();
}

} // namespace velto
