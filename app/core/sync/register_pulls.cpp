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

SyncEngine::StepResult failed(const QString &message, bool needsRelogin = false, bool endsRun = false)
{
    SyncEngine::StepResult outcome;
    outcome.failure = needsRelogin ? SyncResult::reloginNeeded(message) : SyncResult::failure(message);
    outcome.endsRun = endsRun;
    return outcome;
}

SyncEngine::StepResult failed(const QString &prefix, const api_http::Reason &reason)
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
            if (const std::optional<QString> field = sync_json::oversizedField(converted.row)) {
                ++skipped;
                qWarning().noquote() << "[SyncEngine] skipped an item of" << label << ": its" << *field
                                     << "is over" << sync_json::kFieldLimitChars << "characters";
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

// What the fetching half of a pull hands the writing half: the pages read,
// or the outcome the pull ends with before anything is written.
struct Fetched
{
    std::optional<SyncEngine::StepResult> final;
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    QJsonObject kept;
    int skipped = 0;
};

QVariantMap pageQuery(const PullPlan &plan, qint64 number)
{
    QVariantMap query = plan.query;
    if (plan.paged) {
        query.insert(QStringLiteral("per_page"), 1000);
        query.insert(QStringLiteral("page"), number);
        query.insert(QStringLiteral("all"), 1);
    }
    return query;
}

QFuture<std::shared_ptr<Page>> startReading(QByteArray bytes, const PullPlan &plan)
{
    ListRules rules;
    rules.alternativeKey = plan.alternativeListKey;
    rules.inDataOnly = plan.listInDataOnly;
    rules.keptKeys = plan.keptKeys;
    rules.sideKey = plan.sideListKey;
    rules.sideConvert = plan.sideConvert;
    return QtConcurrent::run(&sync_json::answerReaders(), &readPage, std::move(bytes), rules, plan.convert, plan.label,
                             plan.requireServerId);
}

// A page answered with another status than 200.
SyncEngine::StepResult refused(const PullPlan &plan, int status)
{
    if (plan.otherSuccessSkips)
        return SyncEngine::StepResult{};
    return failed(QStringLiteral("Gagal menarik data %1 (HTTP %2).").arg(plan.label).arg(status));
}

enum class Step { next, done, invalid };

// Takes page `number` into the pull; whether a later page follows. `last`
// becomes the page count the page names.
Step take(Fetched &into, std::shared_ptr<Page> page, qint64 number, const PullPlan &plan, qint64 &last)
{
    if (number == 1)
        into.kept = page->kept;
    if (!page->valid && !page->sideItems.isEmpty()) {
        into.pages->append(std::move(page));
        return Step::done;
    }
    if (!page->valid)
        return plan.invalidSkips ? Step::done : Step::invalid;
    if (page->listSize == 0) {
        if (!page->sideItems.isEmpty())
            into.pages->append(std::move(page));
        return Step::done;
    }
    into.skipped += page->skipped;
    const bool more = page->more;
    last = page->lastPage;
    into.pages->append(std::move(page));
    // A server that never reaches its last page must not keep us here.
    if (!plan.paged || !more || number >= last)
        return Step::done;
    return Step::next;
}

// Every page of a pull, fetched and converted, before its one write. Once a
// page has named the page count, the later pages are asked for one after
// another while the ones before them are read on workers.
QCoro::Task<Fetched> fetchPull(PullPlan plan)
{
    Fetched fetched;
    const SyncEngine::StepResult invalid =
        failed(QStringLiteral("Gagal menarik data %1: respon server tidak valid.").arg(plan.label));
    std::exception_ptr error;
    try {
        qint64 number = 1;
        qint64 last = 0;
        for (;;) {
            const QVariantMap query = pageQuery(plan, number);
            api_http::Answer answer = co_await api_http::getBytes(plan.path, query);
            if (answer.status != 200) {
                fetched.final = refused(plan, answer.status);
                co_return fetched;
            }
            QFuture<std::shared_ptr<Page>> reading = startReading(std::move(answer.bytes), plan);
            std::shared_ptr<Page> page = co_await reading;
            Step step = take(fetched, std::move(page), number, plan, last);
            if (step == Step::invalid) {
                fetched.final = invalid;
                co_return fetched;
            }
            if (step == Step::done)
                break;
            ++number;

            QList<QFuture<std::shared_ptr<Page>>> reads;
            int refusal = 0;
            std::exception_ptr lost;
            for (qint64 ahead = number; ahead <= last; ++ahead) {
                try {
                    const QVariantMap aheadQuery = pageQuery(plan, ahead);
                    api_http::Answer next = co_await api_http::getBytes(plan.path, aheadQuery);
                    if (next.status != 200) {
                        refusal = next.status;
                        break;
                    }
                    reads.append(startReading(std::move(next.bytes), plan));
                } catch (...) {
                    lost = std::current_exception();
                    break;
                }
            }
            // Taken in order: a page that ends the list makes the later
            // answers, and a failure after it, count for nothing.
            for (QFuture<std::shared_ptr<Page>> &read : reads) {
                std::shared_ptr<Page> later = co_await read;
                step = take(fetched, std::move(later), number, plan, last);
                if (step != Step::next)
                    break;
                ++number;
            }
            if (step == Step::invalid) {
                fetched.final = invalid;
                co_return fetched;
            }
            if (step == Step::done)
                break;
            if (refusal) {
                fetched.final = refused(plan, refusal);
                co_return fetched;
            }
            if (lost)
                std::rethrow_exception(lost);
            // The last page read names still more pages: go on from there.
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const api_http::Reason reason = api_http::describeFailure(error);
        qWarning().noquote() << "[SyncEngine] pull of" << plan.label << "failed:" << reason.text;
        fetched.final = failed(QStringLiteral("Gagal menarik data %1: ").arg(plan.label), reason);
    }
    co_return fetched;
}

// A pull's pages checked before its write: the outcome it ends with when
// nothing is to be written, else what the write takes.
struct Checked
{
    std::optional<SyncEngine::StepResult> final;
    SyncEngine::StepResult outcome;
    std::shared_ptr<Pages> pages;
};

Checked check(const PullPlan &plan, Fetched fetched)
{
    Checked checked;
    if (fetched.final) {
        checked.final = *fetched.final;
        return checked;
    }
    checked.outcome.kept = fetched.kept;
    if (fetched.skipped > 0)
        qWarning().noquote() << "[SyncEngine]" << fetched.skipped << "item(s) of" << plan.label << "skipped";
    qsizetype converted = 0;
    qsizetype listed = 0;
    qsizetype read = 0;
    for (const auto &page : std::as_const(*fetched.pages)) {
        converted += page->items.size() + page->sideItems.size();
        listed += page->listSize;
        read += page->items.size();
    }
    // Skipping a bad item is fine; a list of which not one item could be
    // read is an answer the program does not understand, not an empty one.
    if (listed > 0 && read == 0) {
        qWarning().noquote() << "[SyncEngine] none of" << listed << "item(s) of" << plan.label << "could be read";
        checked.final = failed(QStringLiteral("Gagal menarik data %1: tidak satu pun dari %2 data di server dapat dibaca.")
                                   .arg(plan.label)
                                   .arg(listed));
        return checked;
    }
    if (converted == 0) {
        checked.final = checked.outcome;
        return checked;
    }
    checked.pages = std::move(fetched.pages);
    return checked;
}

// The rows of one pull written inside the caller's transaction.
int writeInto(Transaction &txn, const PullPlan &plan, Pages &pages)
{
    QList<sync_conversions::Converted> items;
    QList<sync_conversions::Converted> sideItems;
    for (const auto &page : std::as_const(pages)) {
        for (sync_conversions::Converted &item : page->items)
            items.append(std::move(item));
        for (sync_conversions::Converted &item : page->sideItems)
            sideItems.append(std::move(item));
    }
    // Thousands of rows are freed here on the worker, not on the UI thread.
    pages.clear();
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
}

SyncEngine::StepResult writeFailure(const PullPlan &plan, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[SyncEngine] writing" << plan.label << "failed:" << e.what();
        return failed(QStringLiteral("Gagal menyimpan data %1: %2").arg(plan.label, errorText(e)));
    } catch (...) {
        return failed(QStringLiteral("Gagal menyimpan data %1.").arg(plan.label));
    }
}

// The write of a checked pull in a transaction of its own.
QCoro::Task<SyncEngine::StepResult> writeAlone(PullPlan plan, Checked checked)
{
    SyncEngine::StepResult outcome = checked.outcome;
    try {
        Database *db = co_await LocalDatabase::database();
        const std::shared_ptr<Pages> pages = std::move(checked.pages);
        std::function<int(Transaction &)> write = [plan, pages](Transaction &txn) {
            return writeInto(txn, plan, *pages);
        };
        outcome.count = co_await db->transaction<int>(std::move(write));
    } catch (...) {
        co_return writeFailure(plan, std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<SyncEngine::StepResult> writePull(PullPlan plan, Fetched fetched)
{
    Checked checked = check(plan, std::move(fetched));
    if (checked.final)
        co_return *checked.final;
    co_return co_await writeAlone(std::move(plan), std::move(checked));
}

QCoro::Task<SyncEngine::StepResult> runPull(PullPlan plan)
{
    Fetched fetched = co_await fetchPull(plan);
    co_return co_await writePull(std::move(plan), std::move(fetched));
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

// A plan whose items without a change stamp take the page's.
PullPlan plan(QString table, QString label, QString path,
              sync_conversions::Converted (*convert)(const QJsonObject &, const QString &), Wipe wipe = Wipe::None)
{
    PullPlan s;
    s.table = std::move(table);
    s.label = std::move(label);
    s.path = std::move(path);
    s.convert = convert;
    s.wipe = wipe;
    return s;
}

PullPlan studentsPlan()
{
    PullPlan s = plan(tables::students, QStringLiteral("siswa"), QStringLiteral("/students"),
                      qOverload<const QJsonObject &>(&sync_conversions::student), Wipe::SyncedRows);
    s.convert = [](const QJsonObject &item, const QString &now) { return sync_conversions::student(item, now); };
    s.paged = true;
    s.alternativeListKey = QStringLiteral("students");
    s.linkByStudentNumber = true;
    return s;
}

PullPlan employeesPlan()
{
    PullPlan s = plan(tables::employees, QStringLiteral("pegawai"), QStringLiteral("/employees"),
                      qOverload<const QJsonObject &>(&sync_conversions::employee), Wipe::SyncedRows);
    s.convert = [](const QJsonObject &item, const QString &now) { return sync_conversions::employee(item, now); };
    s.paged = true;
    s.alternativeListKey = QStringLiteral("employees");
    return s;
}

PullPlan classesPlan()
{
    return plan(tables::academicClasses, QStringLiteral("kelas"), QStringLiteral("/classes"),
                qOverload<const QJsonObject &, const QString &>(&sync_conversions::schoolClass));
}

PullPlan academicYearsPlan()
{
    PullPlan s = plan(tables::academicYears, QStringLiteral("tahun pelajaran"), QStringLiteral("/academic-years"),
                      &sync_conversions::academicYear);
    s.childTable = tables::schoolYearPeriods;
    s.requireServerId = false;
    s.naturalKey = QStringLiteral("name");
    return s;
}

PullPlan subjectsPlan()
{
    return plan(tables::subjects, QStringLiteral("mata pelajaran"), QStringLiteral("/subjects"),
                qOverload<const QJsonObject &, const QString &>(&sync_conversions::subject), Wipe::ServerRows);
}

PullPlan scheduleCategoriesPlan()
{
    return plan(tables::scheduleCategories, QStringLiteral("kategori jadwal"), QStringLiteral("/schedule-categories"),
                qOverload<const QJsonObject &, const QString &>(&sync_conversions::scheduleCategory));
}

PullPlan schedulePeriodsPlan()
{
    return plan(tables::schedulePeriods, QStringLiteral("jam pelajaran"), QStringLiteral("/schedule-periods"),
                qOverload<const QJsonObject &, const QString &>(&sync_conversions::schedulePeriod));
}

PullPlan schedulesPlan()
{
    PullPlan s = plan(tables::schedules, QStringLiteral("jadwal pelajaran"), QStringLiteral("/schedules"),
                      qOverload<const QJsonObject &, const QString &>(&sync_conversions::schedule), Wipe::ServerRows);
    s.query.insert(QStringLiteral("all_categories"), 1);
    return s;
}

// Pulls fetched one after another (each one's pages while the one before is
// read on workers); a paged register is written alone as soon as it is
// fetched, the others together in one transaction at the end: one commit
// for the small registers.
// Stops after the first pull whose failure ends the run, or, with
// `stopAtFailure`, after any failure. The first pull's fetch may already be
// under way. Each pull's write has
// a savepoint of its own, so a write that fails takes back only its own
// rows, as its own transaction would have; with `stopAtFailure` it also
// ends the run there.
QCoro::Task<QList<SyncEngine::StepResult>> runPullsWrittenTogether(QList<PullPlan> plans, bool stopAtFailure,
                                                                    std::optional<QCoro::Task<Fetched>> ahead)
{
    QList<SyncEngine::StepResult> outcomes;
    if (plans.isEmpty())
        co_return outcomes;
    struct Write
    {
        qsizetype outcome = 0;
        std::shared_ptr<Pages> pages;
        int count = 0;
        std::exception_ptr error;
    };
    auto writes = std::make_shared<QList<Write>>();
    if (!ahead)
        ahead.emplace(fetchPull(plans.first()));
    for (qsizetype i = 0; i < plans.size(); ++i) {
        Fetched fetched = co_await std::move(*ahead);
        ahead.reset();
        const bool fetchFailed = fetched.final && fetched.final->failure;
        const bool endsHere = fetchFailed && (stopAtFailure || fetched.final->endsRun);
        if (!endsHere && i + 1 < plans.size())
            ahead.emplace(fetchPull(plans[i + 1]));
        Checked checked = check(plans[i], std::move(fetched));
        if (checked.final) {
            outcomes.append(*checked.final);
            if (checked.final->failure && (stopAtFailure || checked.final->endsRun)) {
                // A fetch already under way is finished, and its pages dropped.
                if (ahead)
                    co_await std::move(*ahead);
                break;
            }
            continue;
        }
        if (plans[i].paged) {
            // A register of many pages is written at once, alone, while the
            // next pull is fetched: its rows are most of the run's writing.
            const SyncEngine::StepResult outcome = co_await writeAlone(plans[i], std::move(checked));
            outcomes.append(outcome);
            if (outcome.failure && (stopAtFailure || outcome.endsRun)) {
                if (ahead)
                    co_await std::move(*ahead);
                break;
            }
            continue;
        }
        outcomes.append(checked.outcome);
        Write pending;
        pending.outcome = outcomes.size() - 1;
        pending.pages = std::move(checked.pages);
        writes->append(std::move(pending));
    }
    if (writes->isEmpty())
        co_return outcomes;

    std::exception_ptr opening;
    try {
        Database *db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> write = [plans, writes, stopAtFailure](Transaction &txn) {
            for (Write &w : *writes) {
                txn.execute(QStringLiteral("SAVEPOINT pull"));
                try {
                    w.count = writeInto(txn, plans[w.outcome], *w.pages);
                } catch (...) {
                    w.error = std::current_exception();
                    txn.execute(QStringLiteral("ROLLBACK TO pull"));
                }
                txn.execute(QStringLiteral("RELEASE pull"));
                if (w.error && stopAtFailure)
                    return;
            }
        };
        co_await db->transaction<void>(std::move(write));
    } catch (...) {
        opening = std::current_exception();
    }
    for (const Write &w : std::as_const(*writes)) {
        const std::exception_ptr error = opening ? opening : w.error;
        if (!error) {
            outcomes[w.outcome].count = w.count;
            continue;
        }
        outcomes[w.outcome] = writeFailure(plans[w.outcome], error);
        if (stopAtFailure) {
            outcomes.resize(w.outcome + 1);
            break;
        }
    }
    co_return outcomes;
}

QList<PullPlan> registersOfRun()
{
    return {studentsPlan(),       employeesPlan(),          classesPlan(),         academicYearsPlan(),
            subjectsPlan(),       scheduleCategoriesPlan(), schedulePeriodsPlan(), schedulesPlan()};
}

} // namespace

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullStudentsOutcome()
{
    PullPlan s = studentsPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullEmployeesOutcome()
{
    PullPlan s = employeesPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullClassesOutcome()
{
    PullPlan s = classesPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullAcademicYearsOutcome()
{
    PullPlan s = academicYearsPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullSubjectsOutcome()
{
    PullPlan s = subjectsPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullScheduleCategoriesOutcome()
{
    PullPlan s = scheduleCategoriesPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullSchedulePeriodsOutcome()
{
    PullPlan s = schedulePeriodsPlan();
    co_return co_await runPull(std::move(s));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullSchedulesOutcome()
{
    PullPlan s = schedulesPlan();
    co_return co_await runPull(std::move(s));
}

struct SyncEngine::RegisterFetch
{
    QList<PullPlan> plans = registersOfRun();
    std::optional<QCoro::Task<Fetched>> first;
};

std::shared_ptr<SyncEngine::RegisterFetch> SyncEngine::startRegistersOfRun()
{
    auto started = std::make_shared<RegisterFetch>();
    started->first.emplace(fetchPull(started->plans.first()));
    return started;
}

QCoro::Task<QList<SyncEngine::StepResult>> SyncEngine::pullRegistersOfRun(std::shared_ptr<RegisterFetch> started)
{
    std::optional<QCoro::Task<Fetched>> first = std::move(started->first);
    QList<PullPlan> plans = std::move(started->plans);
    co_return co_await runPullsWrittenTogether(std::move(plans), false, std::move(first));
}

QCoro::Task<> SyncEngine::dropRegistersOfRun(std::shared_ptr<RegisterFetch> started)
{
    if (started->first)
        co_await std::move(*started->first);
}

QCoro::Task<SyncEngine::AcademicReload> SyncEngine::pullAcademicReload()
{
    // The reload's pulls take only a 200 answer with its list where they
    // expect it; anything else leaves that pull without effect.
    const auto lenient = [](PullPlan s, bool inDataOnly) {
        s.otherSuccessSkips = true;
        s.invalidSkips = true;
        s.listInDataOnly = inDataOnly;
        return s;
    };
    PullPlan classes = lenient(classesPlan(), true);
    classes.keptKeys = QStringList{QStringLiteral("grade_levels"), QStringLiteral("active_academic_year")};
    PullPlan lessons = lenient(schedulesPlan(), true);
    lessons.sideListKey = QStringLiteral("categories");
    lessons.sideTable = tables::scheduleCategories;
    lessons.sideWipe = Wipe::ServerRows;
    lessons.sideConvert = [](const QJsonObject &item, const QString &now) {
        return sync_conversions::scheduleCategory(item, now);
    };
    QList<PullPlan> plans{classes, lenient(academicYearsPlan(), false), lenient(subjectsPlan(), true), lessons};
    const qsizetype wanted = plans.size();
    std::optional<QCoro::Task<Fetched>> notStarted;
    const QList<StepResult> outcomes = co_await runPullsWrittenTogether(std::move(plans), true, std::move(notStarted));

    AcademicReload reload;
    if (!outcomes.isEmpty())
        reload.classAnswer = outcomes.first().kept;
    reload.complete = outcomes.size() == wanted && !outcomes.last().failure;
    co_return reload;
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullSchoolSettingsOutcome()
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
        StepResult outcome;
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
