#include "core/sync/sync_engine.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/support/setting_keys.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "core/support/json_read.h"
#include "core/sync/sync_conversions.h"
#include "core/network/api_http.h"
#include "core/sync/sync_json.h"
#include "core/sync/sync_store.h"
#include "models/school_model.h"
#include "platform/memory.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QCoroFuture>
#include <QtConcurrent>

namespace velto {

namespace {

const QString kSynced = QStringLiteral("synced");

// Row values: null when absent or unreadable.
QVariant textOrNull(const QJsonValue &value)
{
    return read::orNull(read::text(value));
}

QVariant integerOrNull(const QJsonValue &value)
{
    return read::orNull(read::lenientInt(value));
}

// A JSON value as JSON text; null stays null.
QVariant jsonTextOrNull(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QVariant();
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Text that already holds an object is stored as it stands; quoting it
    // again would leave the letter's data unreadable.
    if (value.isString() && QJsonDocument::fromJson(value.toString().toUtf8()).isObject())
        return value.toString();
    // A scalar: encode it inside a list and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The columns of a pulled letter, in the order serverLetterValues gives them.
const QStringList &letterColumns()
{
    static const QStringList columns{
        QStringLiteral("server_id"),   QStringLiteral("uuid"),          QStringLiteral("reference_number"),
        QStringLiteral("correspondence_type"), QStringLiteral("category"), QStringLiteral("type"),
        QStringLiteral("template_id"), QStringLiteral("template_data"), QStringLiteral("subject"),
        QStringLiteral("date"),        QStringLiteral("sender"),        QStringLiteral("recipient"),
        QStringLiteral("description"), QStringLiteral("qr_code"),       QStringLiteral("is_locked"),
        QStringLiteral("sync_status"), QStringLiteral("created_at"),    QStringLiteral("updated_at")};
    return columns;
}

// The row of a letter as the server sent it, in letterColumns' order, or
// nothing without a uuid. A list, not a map: a first pull converts every
// letter of the school.
std::optional<QVariantList> serverLetterValues(const QJsonObject &letter, const QString &now)
{
    const QString uuid = read::textOr(letter.value(QLatin1String("uuid")), QString());
    if (uuid.isEmpty())
        return std::nullopt;
    const QJsonValue data = letter.value(QLatin1String("template_data"));
    return QVariantList{
        integerOrNull(letter.value(QLatin1String("id"))),
        uuid,
        textOrNull(letter.value(QLatin1String("reference_number"))),
        read::textOr(letter.value(QLatin1String("correspondence_type")), QStringLiteral("outgoing")),
        textOrNull(letter.value(QLatin1String("category"))),
        textOrNull(letter.value(QLatin1String("type"))),
        integerOrNull(letter.value(QLatin1String("template_id"))),
        jsonTextOrNull(data),
        read::textOr(letter.value(QLatin1String("subject")), QStringLiteral("Surat Dinas")),
        read::textOr(letter.value(QLatin1String("date")), now.left(10)),
        textOrNull(letter.value(QLatin1String("sender"))),
        textOrNull(letter.value(QLatin1String("recipient"))),
        textOrNull(letter.value(QLatin1String("description"))),
        textOrNull(letter.value(QLatin1String("qr_code"))),
        read::isTrue(letter.value(QLatin1String("is_locked"))) ? 1 : 0,
        kSynced,
        read::textOr(letter.value(QLatin1String("created_at")), now),
        read::textOr(letter.value(QLatin1String("updated_at")), now)};
}

SyncResult failureOf(const QString &message, bool needsRelogin)
{
    return needsRelogin ? SyncResult::reloginNeeded(message) : SyncResult::failure(message);
}

// The body as an object; null when it is not a JSON object.
std::shared_ptr<QJsonObject> parseObject(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return nullptr;
    return std::make_shared<QJsonObject>(document.object());
}

} // namespace

SyncEngine &SyncEngine::instance()
{
    static SyncEngine engine;
    return engine;
}

QString SyncEngine::placeholderSchoolName()
{
    return SchoolModel::defaultName();
}

namespace {

// What the steps of a run added up to. Every step ends in one StepResult: its
// count, or its failure and whether that failure ends the run.
struct RunTally
{
    int pulled = 0;
    int pushed = 0;
    std::optional<SyncResult> firstFailure;
    // Set when the server cannot be reached or refuses the token: the rest
    // of the run would fail the same way, one time-out after another.
    std::optional<SyncResult> runEnd;

    bool ended() const { return runEnd.has_value(); }

    void take(const SyncEngine::StepResult &step, int &total)
    {
        total += step.count;
        if (step.endsRun && step.failure)
            runEnd = step.failure;
        else if (step.failure && !step.failure->success() && !firstFailure)
            firstFailure = step.failure;
    }
    void pull(const SyncEngine::StepResult &step) { take(step, pulled); }
    void push(const SyncEngine::StepResult &step) { take(step, pushed); }

    // The run's answer: the step that ended it, else the first that failed,
    // else the counts.
    SyncResult result() const
    {
        const QString prefix = QStringLiteral("Gagal sinkronisasi: ");
        if (runEnd) {
            qWarning().noquote() << "[SyncEngine] run ended:" << runEnd->message();
            return failureOf(prefix + runEnd->message(), runEnd->needsRelogin()).withPulled(pulled).withPushed(pushed);
        }
        if (firstFailure) {
            qWarning().noquote() << "[SyncEngine] run finished with a failed step:" << firstFailure->message();
            const QString message = prefix + firstFailure->message();
            const SyncResult failed = firstFailure->needsRelogin() ? SyncResult::reloginNeeded(message)
                                                                   : SyncResult::failure(message);
            return failed.withPulled(pulled).withPushed(pushed);
        }
        return SyncResult::ok(QStringLiteral("Sinkronisasi berhasil: %1 data ditarik, %2 dikirim.").arg(pulled).arg(pushed))
            .withPulled(pulled)
            .withPushed(pushed);
    }
};

// The pages and rows of the pulls are gone by now; give their heap back,
// with the page cache the big writes filled.
QCoro::Task<> releaseRunMemory()
{
    try {
        co_await LocalDatabase::releaseMemory();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[SyncEngine] releasing the database caches failed:" << e.what();
    }
    platform::releaseFreedMemory();
}

} // namespace

QCoro::Task<SyncResult> SyncEngine::runFullSync()
{
    RunTally tally;
    QString syncedAt;
    try {
        // A file that cannot be used (damaged, from a newer release, on a
        // full disk) runs no step: a push would go out whose answer could
        // not be kept, and a pull would have nowhere to go.
        co_await LocalDatabase::database();
    } catch (const std::exception &e) {
        tally.runEnd = SyncResult::failure(errorText(e));
        co_return tally.result();
    }
    try {
        const StepResult letterPush = co_await pushLettersStep();
        tally.push(letterPush);

        if (!tally.ended()) {
            const StepResult students = co_await pushStudentsStep();
            tally.push(students);
        }
        if (!tally.ended()) {
            const StepResult staff = co_await pushStaffStep();
            tally.push(staff);
        }

        std::shared_ptr<RegisterFetch> registers;
        if (!tally.ended()) {
            // The registers the server holds after the pushes are fetched
            // while the letters are written, once the server has answered.
            std::function<void()> answered = [&registers, this] { registers = startRegistersOfRun(); };
            const StepResult letters = co_await pullLettersStep(std::move(answered));
            tally.pull(letters);
            syncedAt = letters.syncedAt;
        }
        if (!tally.ended() && !registers)
            registers = startRegistersOfRun();

        if (registers && !tally.ended()) {
            const QList<StepResult> outcomes = co_await pullRegistersOfRun(registers);
            for (const StepResult &outcome : outcomes)
                tally.pull(outcome);
        } else if (registers) {
            co_await dropRegistersOfRun(registers);
        }
        // The settings pull writes the profile; it counts as no record.
        if (!tally.ended()) {
            StepResult settings = co_await pullSchoolSettingsOutcome();
            settings.count = 0;
            tally.pull(settings);
        }
    } catch (...) {
        tally.runEnd = SyncResult::failure(api_http::describeFailure(std::current_exception()).text);
    }

    const SyncResult result = tally.result();
    // A run that failed is no synchronisation: its time is not the last one,
    // and the next run asks for the letters since the last that succeeded.
    if (result.success() && !syncedAt.isEmpty()) {
        try {
            co_await setting_keys::lastSyncedAt.set(syncedAt);
        } catch (const std::exception &e) {
            qWarning().noquote() << "[SyncEngine] storing the time of the run failed:" << e.what();
        }
    }
    co_await releaseRunMemory();
    co_return result;
}

namespace {

// A thrown failure of a step: it ends the run when the server is out of
// reach or refused the token, else it fails only that step.
SyncEngine::StepResult thrownStep(const std::exception_ptr &error, const QString &prefix)
{
    const api_http::Reason reason = api_http::describeFailure(error);
    SyncEngine::StepResult step;
    step.endsRun = reason.unreachable || reason.needsRelogin;
    step.failure = step.endsRun ? failureOf(reason.text, reason.needsRelogin) : SyncResult::failure(prefix + reason.text);
    return step;
}

SyncEngine::StepResult stepOf(const SyncResult &result, int count)
{
    SyncEngine::StepResult step;
    step.count = count;
    if (result.success())
        step.message = result.message();
    else
        step.failure = result;
    return step;
}

} // namespace

QCoro::Task<SyncEngine::StepResult> SyncEngine::pushLettersStep()
{
    std::exception_ptr error;
    try {
        const SyncResult letters = co_await pushPendingLetters();
        co_return stepOf(letters, letters.pushed());
    } catch (...) {
        error = std::current_exception();
    }
    co_return thrownStep(error, QStringLiteral("Gagal mengirim data pending: "));
}

QCoro::Task<SyncEngine::StepResult> SyncEngine::pullLettersStep(std::function<void()> answered)
{
    std::exception_ptr error;
    try {
        const LetterAnswer letters = co_await fetchUpdates();
        if (letters.failure)
            co_return stepOf(*letters.failure, 0);
        answered();
        auto syncedAt = std::make_shared<QString>();
        const SyncResult updates = co_await writeUpdates(letters.parsed, syncedAt);
        StepResult step = stepOf(updates, updates.pulled());
        step.syncedAt = *syncedAt;
        co_return step;
    } catch (...) {
        error = std::current_exception();
    }
    co_return thrownStep(error, QStringLiteral("Gagal menarik data surat: "));
}

QCoro::Task<SyncResult> SyncEngine::pushPendingLetters()
{
    Database *db = co_await LocalDatabase::database();
    const Rows rows = co_await sync_store::pendingRows(db, tables::correspondence);
    if (rows.isEmpty())
        co_return SyncResult::ok(QStringLiteral("Tidak ada data pending."));

    QJsonArray items;
    for (const Row &row : rows) {
        QJsonObject item = sync_conversions::letterPushItem(row);
        QJsonValue templateId = QJsonValue::Null;
        if (const auto localTemplate = sync_conversions::letterTemplateId(row)) {
            try {
                QueryOptions lookup;
                lookup.columns = {QStringLiteral("server_id")};
                lookup.where = QStringLiteral("id = ?");
                lookup.whereArgs = {*localTemplate};
                lookup.limit = 1;
                const Rows found = co_await db->query(tables::templates, lookup);
                if (!found.isEmpty()) {
                    const QVariant serverId = found.first().value(QStringLiteral("server_id"));
                    if (serverId.isValid() && !serverId.isNull())
                        templateId = serverId.toLongLong();
                }
            } catch (const std::exception &e) {
                qWarning().noquote() << "[SyncEngine] template lookup failed:" << e.what();
            }
        }
        item.insert(QStringLiteral("template_id"), templateId);
        items.append(item);
    }

    QJsonObject request;
    request.insert(QStringLiteral("letters"), items);
    const api_http::Answer answer = co_await api_http::post(QStringLiteral("/correspondence/sync-push"), request);
    const QJsonObject body = answer.body.toObject();
    if (answer.status != 200 || !answer.body.isObject() || body.value(QLatin1String("success")) != QJsonValue(true))
        co_return SyncResult::failure(QStringLiteral("Gagal mengirim data pending."));

    // Only a result naming a letter we sent, with the server's id, counts:
    // a letter marked synced on less would be overwritten by the next pull.
    const QJsonValue results = body.value(QLatin1String("results"));
    if (!results.isArray()) {
        qWarning().noquote() << "[SyncEngine] letter push answer without a list of results";
        co_return SyncResult::failure(
            QStringLiteral("Gagal mengirim data pending: server tidak mengakui %1 surat yang dikirim.").arg(rows.size()));
    }
    QSet<QString> sent;
    for (const Row &row : rows)
        sent.insert(row.value(QStringLiteral("uuid")).toString());
    QList<Row> acknowledged;
    for (const QJsonValue &element : results.toArray()) {
        const QJsonObject result = element.toObject();
        const QJsonValue uuidValue = result.value(QLatin1String("local_uuid"));
        const QVariant serverId = integerOrNull(result.value(QLatin1String("server_id")));
        const QJsonValue qr = result.value(QLatin1String("qr_code"));
        if (!uuidValue.isString() || !sent.contains(uuidValue.toString()) || serverId.isNull()
            || !(qr.isUndefined() || qr.isNull() || qr.isString()))
            continue;
        sent.remove(uuidValue.toString());
        Row update;
        update.insert(QStringLiteral("uuid"), uuidValue.toString());
        update.insert(QStringLiteral("server_id"), serverId);
        update.insert(QStringLiteral("qr_code"), textOrNull(qr));
        acknowledged.append(update);
    }
    const QString now = dates::changeStamp();
    std::function<int(Transaction &)> mark = [acknowledged, now](Transaction &txn) {
        int marked = 0;
        for (const Row &ack : acknowledged) {
            Row values;
            values.insert(QStringLiteral("server_id"), ack.value(QStringLiteral("server_id")));
            values.insert(QStringLiteral("qr_code"), ack.value(QStringLiteral("qr_code")));
            values.insert(QStringLiteral("sync_status"), kSynced);
            values.insert(QStringLiteral("updated_at"), now);
            marked += txn.update(tables::correspondence, values, QStringLiteral("uuid = ?"),
                                 {ack.value(QStringLiteral("uuid"))});
        }
        return marked;
    };
    const int count = co_await db->transaction<int>(std::move(mark));
    if (count < rows.size()) {
        const qsizetype left = rows.size() - count;
        qWarning().noquote() << "[SyncEngine]" << left << "letter(s) not acknowledged by the server";
        co_return SyncResult::failure(QStringLiteral("Gagal mengirim data pending: server tidak mengakui %1 dari %2 surat yang dikirim.")
                                          .arg(left)
                                          .arg(rows.size()))
            .withPushed(count);
    }
    co_return SyncResult::ok(QStringLiteral("Kirim data pending berhasil (%1 surat).").arg(count)).withPushed(count);
}

QCoro::Task<SyncResult> SyncEngine::pullUpdates()
{
    const LetterAnswer answer = co_await fetchUpdates();
    if (answer.failure)
        co_return *answer.failure;
    co_return co_await writeUpdates(answer.parsed);
}

QCoro::Task<SyncEngine::LetterAnswer> SyncEngine::fetchUpdates()
{
    const std::optional<QString> last = co_await setting_keys::lastSyncedAt.get();
    QVariantMap query;
    // Sent back under the name it is kept by.
    if (last && !last->isEmpty())
        query.insert(setting_keys::lastSyncedAt.key, *last);

    LetterAnswer letters;
    api_http::Answer answer = co_await api_http::getBytes(QStringLiteral("/correspondence/sync-pull"), query);
    if (answer.status != 200) {
        // The status the server gave instead says what went wrong.
        letters.failure = SyncResult::failure(QStringLiteral("Respon server tidak valid. (HTTP %1)").arg(answer.status));
        co_return letters;
    }
    // A school's letters make a large answer: parsed on a worker, and freed
    // on the database worker after the write, never on the UI thread.
    QFuture<std::shared_ptr<QJsonObject>> parsing = QtConcurrent::run(&sync_json::answerReaders(), &parseObject, std::move(answer.bytes));
    letters.parsed = co_await parsing;
    if (!letters.parsed || letters.parsed->value(QLatin1String("success")) != QJsonValue(true)) {
        letters.failure = SyncResult::failure(QStringLiteral("Respon server tidak valid."));
        letters.parsed.reset();
    }
    co_return letters;
}

QCoro::Task<SyncResult> SyncEngine::writeUpdates(std::shared_ptr<QJsonObject> parsed, std::shared_ptr<QString> syncedAtOut)
{
    Database *db = co_await LocalDatabase::database();
    const QJsonObject &body = *parsed;

    // Everything is read and converted before the first write.
    const QString now = dates::changeStamp();
    std::optional<QVariantMap> school;
    // A school object that names no school would put placeholders over the
    // profile; one that does carries only some fields, merged over the rest.
    if (body.value(QLatin1String("school")).isObject()
        && sync_json::namesASchool(body.value(QLatin1String("school")).toObject()))
        school = body.value(QLatin1String("school")).toObject().toVariantMap();

    std::optional<Row> numbering;
    const QJsonValue numberingValue = body.value(QLatin1String("numbering"));
    if (numberingValue.isObject()) {
        const QJsonObject n = numberingValue.toObject();
        const QVariant last = integerOrNull(n.value(QLatin1String("last_number")));
        numbering = Row{
            {QStringLiteral("format"),
             read::textOr(n.value(QLatin1String("format")), QStringLiteral("{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}"))},
            {QStringLiteral("last_number"), last.isNull() ? QVariant(0) : last},
            {QStringLiteral("unit_code"), read::textOr(n.value(QLatin1String("unit_code")), QStringLiteral("SMK"))},
            {QStringLiteral("updated_at"), now}};
    }

    const QString syncedAt = read::textOr(body.value(QLatin1String("synced_at")), now);

    const bool storeSyncedAt = !syncedAtOut;
    if (syncedAtOut)
        *syncedAtOut = syncedAt;
    // Runs on the database worker, so a large letter list never holds up the UI.
    std::function<int(Transaction &)> write = [school, numbering, parsed, now, syncedAt, storeSyncedAt](Transaction &txn) {
        if (school)
            sync_store::mergeSchoolProfile(txn, *school);
        if (numbering)
            sync_store::replaceNumbering(txn, *numbering);
        // The local letters' states read once, not one query per letter:
        // uuid -> whether its row is synced.
        QHash<QString, bool> known;
        const QString states =
            QStringLiteral("SELECT uuid, sync_status FROM %1 WHERE uuid IS NOT NULL").arg(tables::correspondence);
        txn.scan(states, {}, [&known](const RowCursor &row) {
            known.insert(row.value(0).toString(), row.value(1).toString() == kSynced);
        });
        // Each letter is converted and written in turn, as a list of values:
        // no map per letter, and no converted copy of the whole answer.
        QStringList marks;
        QStringList assignments;
        for (const QString &column : letterColumns()) {
            marks << QStringLiteral("?");
            assignments << column + QStringLiteral(" = ?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(tables::correspondence, letterColumns().join(QStringLiteral(", ")),
                                        marks.join(QStringLiteral(", ")));
        const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE uuid = ?")
                                   .arg(tables::correspondence, assignments.join(QStringLiteral(", ")));
        const qsizetype uuidAt = letterColumns().indexOf(QStringLiteral("uuid"));
        int written = 0;
        {
            const QJsonArray serverLetters = parsed->value(QLatin1String("letters")).toArray();
            *parsed = QJsonObject();
            for (const QJsonValue &element : serverLetters) {
                if (!element.isObject())
                    continue;
                std::optional<QVariantList> letter = serverLetterValues(element.toObject(), now);
                if (!letter)
                    continue;
                if (sync_json::holdsOversizedValue(*letter)) {
                    qWarning().noquote() << "[SyncEngine] skipped a letter with a value over"
                                         << sync_json::kFieldLimitChars << "characters";
                    continue;
                }
                const QString uuid = letter->at(uuidAt).toString();
                const auto local = known.constFind(uuid);
                if (local == known.cend()) {
                    txn.execute(insert, *letter);
                    known.insert(uuid, true);
                    ++written;
                } else if (*local) {
                    letter->append(uuid);
                    txn.execute(update, *letter);
                    ++written;
                }
                // A local change not yet pushed keeps its row.
            }
        }
        if (storeSyncedAt)
            setting_keys::lastSyncedAt.setIn(txn, syncedAt);
        return written;
    };
    const int count = co_await db->transaction<int>(std::move(write));

    const std::optional<qint64> templates = co_await db->firstIntValue(QStringLiteral("SELECT COUNT(*) FROM templates"));
    if (templates.value_or(0) == 0)
        co_await pullHtmlTemplates();

    co_return SyncResult::ok(QStringLiteral("Tarik data berhasil (%1 surat).").arg(count)).withPulled(count);
}

QCoro::Task<std::optional<QJsonObject>> SyncEngine::leaseOfflineNumbers(int count)
{
    try {
        QJsonObject request;
        request.insert(QStringLiteral("count"), count);
        const api_http::Answer answer = co_await api_http::post(QStringLiteral("/correspondence/lease-numbers"), request);
        const QJsonObject body = answer.body.toObject();
        if (answer.status != 200 || !answer.body.isObject() || body.value(QLatin1String("success")) != QJsonValue(true))
            co_return std::nullopt;
        const QVariant start = integerOrNull(body.value(QLatin1String("start_number")));
        const QVariant end = integerOrNull(body.value(QLatin1String("end_number")));
        if (start.isNull() || end.isNull() || end.toLongLong() < start.toLongLong()) {
            qWarning().noquote() << "[SyncEngine] lease answer without a usable block";
            co_return std::nullopt;
        }
        Row values{{QStringLiteral("last_number"), start.toLongLong() - 1},
                   {QStringLiteral("offline_max_number"), end.toLongLong()},
                   {QStringLiteral("updated_at"), dates::changeStamp()}};
        const QString format = read::textOr(body.value(QLatin1String("format")), QString());
        if (!format.isEmpty())
            values.insert(QStringLiteral("format"), format);
        const QString unit = read::textOr(body.value(QLatin1String("unit_code")), QString());
        if (!unit.isEmpty())
            values.insert(QStringLiteral("unit_code"), unit);

        Database *db = co_await LocalDatabase::database();
        std::function<void(Transaction &)> write = [values](Transaction &txn) {
            sync_store::ensureNumbering(txn);
            txn.update(tables::numberings, values);
        };
        co_await db->transaction<void>(std::move(write));
        co_return body;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[SyncEngine] number lease failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[SyncEngine] number lease failed";
    }
    co_return std::nullopt;
}

} // namespace velto
