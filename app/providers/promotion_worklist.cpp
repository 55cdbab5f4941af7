/*
 * Holds a screen's class promotion from choosing classes to storing the result. Class lists come
 * first, then the students of one class with a decision each, and execute() turns those decisions
 * into a server request, local row updates or both. The reads fall back to the local database when
 * the server gives nothing. The methods that wait count themselves in m_busy, and the two loads
 * use generation numbers so that a late answer cannot replace a newer one. After each wait the
 * object may be gone, so a QPointer is tested before a member is touched.
 */
#include "providers/promotion_worklist.h"

#include "providers/academic_provider.h"
#include "providers/academic_remote.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <exception>

namespace velto {

namespace {

// Server id, else local id, else 0: the value the pickers carry.
qint64 pickerId(const ClassModel &c)
{
    return c.serverId.value_or(c.id.value_or(0));
}

// Accepts either id of a class, because callers may hold the server's or the local one. An absent
// id equals no number, but a class with neither id has picker id 0 and so matches 0.
bool matches(const ClassModel &c, qint64 id)
{
    return pickerId(c) == id || c.id == id || c.serverId == id;
}

// The order of the lists is the order of preference: the first match wins, even when a later list
// holds the same class. The result is a copy, so it stays valid when the lists are replaced during
// a wait.
std::optional<ClassModel> findClass(std::initializer_list<const QList<ClassModel> *> lists, qint64 id)
{
    for (const QList<ClassModel> *list : lists)
        for (const ClassModel &c : *list)
            if (matches(c, id))
                return c;
    return std::nullopt;
}

// Blank text counts as missing: both an absent value and "  " become "-".
QString textOrDash(const QVariant &value)
{
    const QString t = read::textOr(value, QString()).trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

} // namespace

PromotionWorklist::PromotionWorklist(AcademicProvider &academic) : m_academic(academic) {}

QCoro::Task<> PromotionWorklist::loadContext(std::optional<qint64> sourceYearId, std::optional<qint64> targetYearId)
{
    QPointer<PromotionWorklist> self(this);
    // Each load takes its own number, and only the load whose number is still the newest may store
    // its lists.
    const quint64 generation = ++m_contextGeneration;
    ++m_busy;
    Q_EMIT changed();

    const academic_remote::PromotionContext context = co_await academic_remote::promotionContext(sourceYearId, targetYearId);
    const bool fromServer = context.given;
    const bool unchanged = context.unchanged;
    QList<ClassModel> source = context.source;
    QList<ClassModel> target = context.target;
    if (!self)
        co_return;
    // Lowered before the early return below, so that an overtaken load also gives back its share
    // of the counter and isLoading() can become false.
    --m_busy;
    if (unchanged || generation != m_contextGeneration) {
        // A newer context load started meanwhile: its lists win.
        Q_EMIT changed();
        co_return;
    }
    if (!fromServer) {
        // A missing year takes every class, and a year without classes does too, so a picker is
        // not left empty while classes exist. With classes in years 3 and 4, year 4 gives its own
        // classes and year 9 gives all of them.
        const auto ofYear = [this](std::optional<qint64> year) {
            QList<ClassModel> out;
            for (const ClassModel &c : m_academic.classes())
                if (!year || c.academicYearId == year)
                    out.append(c);
            return out.isEmpty() ? m_academic.classes() : out;
        };
        source = ofYear(sourceYearId);
        target = ofYear(targetYearId);
    }
    m_sourceClasses = source;
    m_targetClasses = target;
    Q_EMIT changed();
}

// Asks the server first and reads the local students table only when no list came back. An empty
// list from the server is still an answer and does not start the local read. If both sources fail,
// m_students keeps what it held.
QCoro::Task<> PromotionWorklist::fetchStudents(qint64 classId, std::optional<qint64> defaultTargetClassId)
{
    QPointer<PromotionWorklist> self(this);
    const quint64 generation = ++m_fetchGeneration;
    ++m_busy;
    Q_EMIT changed();

    // The lists of the loaded context are searched before the school's full class list. A class
    // found in none of them is taken to have a server id, and classId is sent as it stands.
    const std::optional<ClassModel> found = findClass({&m_sourceClasses, &m_academic.classes()}, classId);
    std::optional<QList<PromotionStudentItem>> items;

    // A class written only locally is unknown to the server: not asked for.
    const bool ask = !found || found->serverId.has_value();
    if (ask) {
        const qint64 serverClass = found ? *found->serverId : classId;
        items = co_await academic_remote::classMembers(serverClass, defaultTargetClassId);
    }

    if (!items) {
        try {
            Database *db = co_await LocalDatabase::database();
            // A student row may point at its class by server id, by local id or by name, so the
            // query tries all three. For a class with server id 40 and local id 7 it looks for
            // class_id 40 or 7, or the class name. An empty name switches the name test off, which
            // keeps students without a class name out.
            const qint64 byServer = found ? found->serverId.value_or(classId) : classId;
            const qint64 byLocal = found ? found->id.value_or(classId) : classId;
            const QString name = found ? found->name.trimmed() : QString();
            const QString sql = QStringLiteral(
                "SELECT * FROM students WHERE (class_id = ? OR class_id = ? OR (? <> '' AND class_name = ?)) "
                "AND (is_alumni IS NULL OR is_alumni = 0 OR is_alumni = '') ORDER BY name ASC");
            const QVariantList args{byServer, byLocal, name, name};
            const Rows rows = co_await db->rawQuery(sql, args);
            QList<PromotionStudentItem> list;
            for (const Row &row : rows) {
                PromotionStudentItem item;
                const std::optional<qint64> serverId = read::lenientInt(row.value(QStringLiteral("server_id")));
                item.localRowId = row.value(QStringLiteral("id")).toLongLong();
                // Records which kind of number item.id holds, since a local row id and a server id
                // can be equal. updateAction() and execute() both depend on this flag.
                item.idIsServerId = serverId.has_value();
                // The local row id must be set before this line, because it is the fallback for a
                // student without a server id.
                item.id = serverId.value_or(*item.localRowId);
                item.name = textOrDash(read::first(row, {QStringLiteral("name"), QStringLiteral("full_name")}));
                item.nis = textOrDash(row.value(QStringLiteral("nis")));
                item.nisn = textOrDash(row.value(QStringLiteral("nisn")));
                item.gender = read::textOr(row.value(QStringLiteral("gender")), QString()).trimmed();
                if (item.gender.isEmpty())
                    item.gender = QStringLiteral("L");
                item.targetClassId = defaultTargetClassId;
                list.append(item);
            }
            items = list;
        } catch (const std::exception &e) {
            qWarning().noquote() << "[AcademicProvider] local students of the class not read:" << e.what();
        }
    }

    if (!self)
        co_return;
    --m_busy;
    // An overtaken fetch drops its students, but the signal below is still sent because the busy
    // count has changed.
    if (items && generation == m_fetchGeneration)
        m_students = *items;
    Q_EMIT changed();
}

// Changes the first matching item and stops. Without idIsServerId, a server student 15 and a local
// row 15 both match, and the one earlier in the list is changed.
void PromotionWorklist::updateAction(qint64 studentId, std::optional<bool> idIsServerId, PromotionAction action,
                                     std::optional<qint64> targetClassId)
{
    for (PromotionStudentItem &item : m_students) {
        if (item.id != studentId || (idIsServerId && item.idIsServerId != *idIsServerId))
            continue;
        item.action = action;
        if (targetClassId)
            item.targetClassId = targetClassId;
        Q_EMIT changed();
        return;
    }
}

// The default target is written only for Promote, and there it replaces each student's own target,
// even with no target at all. For other actions the targets stay, so they are still there if the
// action is changed back one by one.
void PromotionWorklist::setAllActions(PromotionAction action, std::optional<qint64> defaultTargetClassId)
{
    for (PromotionStudentItem &item : m_students) {
        item.action = action;
        if (action == PromotionAction::Promote)
            item.targetClassId = defaultTargetClassId;
    }
    Q_EMIT changed();
}

// Students known to the server go into one request, and the others are changed on their local
// rows. With 30 students of whom 2 are local only, an accepted request carries 28 and 2 rows are
// written here. Out of reach, all 30 are written here, and after a refusal none is.
QCoro::Task<Outcome> PromotionWorklist::execute(qint64 sourceClassId, qint64 targetYearId)
{
    if (m_students.isEmpty())
        co_return Outcome::invalid(QStringLiteral("belum ada siswa di daftar promosi."));
    QPointer<PromotionWorklist> self(this);
    ++m_busy;
    Q_EMIT changed();

    // A copy, because m_students can be edited or refetched while the request waits. The request
    // and the local changes must come from the same decisions.
    const QList<PromotionStudentItem> worklist = m_students;
    const std::optional<ClassModel> source = findClass({&m_sourceClasses, &m_academic.classes()}, sourceClassId);
    // A class the server gave carries its id; an unknown one can only have come from it.
    const auto serverClassId = [this](qint64 id) -> std::optional<qint64> {
        // A class that is found but has no server id gives no value, so its local id is never sent
        // as if it were the server's.
        if (const auto c = findClass({&m_targetClasses, &m_sourceClasses, &m_academic.classes()}, id))
            return c->serverId;
        return id;
    };
    const std::optional<qint64> sourceServerId = source ? source->serverId : std::optional<qint64>(sourceClassId);

    // Students the server does not know yet cannot be named to it: they are
    // moved on their local rows and reach the server with their next push.
    QList<PromotionStudentItem> localOnly;
    QJsonArray promotions;
    for (const PromotionStudentItem &item : worklist) {
        if (!item.idIsServerId) {
            localOnly.append(item);
            continue;
        }
        QJsonObject p{{QStringLiteral("student_id"), item.id}, {QStringLiteral("action"), promotionActionName(item.action)}};
        if (item.action == PromotionAction::Promote || item.action == PromotionAction::Repeat) {
            std::optional<qint64> target = item.targetClassId;
            // A repeating student without a target stays in the source class. The local branch
            // further down applies the same rule, so both roads end in the same class.
            if (!target && item.action == PromotionAction::Repeat)
                target = sourceClassId;
            const std::optional<qint64> sent = target ? serverClassId(*target) : std::nullopt;
            p.insert(QStringLiteral("target_class_id"), sent ? QJsonValue(*sent) : QJsonValue(QJsonValue::Null));
        }
        promotions.append(p);
    }

    enum class Road { Done, Refused, Local };
    // Local is the starting value because the request may be skipped: the source class may have no
    // server id, or no listed student may have one.
    Road road = Road::Local;
    Outcome answered = Outcome::ok();
    if (sourceServerId && !promotions.isEmpty()) {
        QJsonObject body{{QStringLiteral("source_class_id"), *sourceServerId},
                         {QStringLiteral("target_year_id"), targetYearId},
                         {QStringLiteral("promotions"), promotions}};
        answered = co_await academic_remote::executePromotion(body);
        // Only an unreachable server leads to local changes. Any other failure counts as a refusal
        // and ends the promotion before a row is written.
        if (answered)
            road = Road::Done;
        else
            road = answered.outOfReach() ? Road::Local : Road::Refused;
        if (!answered)
            qDebug().noquote() << "[AcademicProvider] promotion not taken by the server:" << answered.message;
    }
    if (!self)
        co_return answered;
    if (road == Road::Refused) {
        --m_busy;
        Q_EMIT changed();
        co_return answered;
    }

    const QList<PromotionStudentItem> applied = road == Road::Done ? localOnly : worklist;
    bool ok = true;
    if (!applied.isEmpty()) {
        // The class rows a local change points at: local ids and names.
        struct Move
        {
            QString where;
            QVariantList args;
            Row values;
        };
        QList<Move> moves;
        const QString stamp = dates::changeStamp();
        for (const PromotionStudentItem &item : applied) {
            Move move;
            // The local row id is the more direct key. An item without one is found by its id,
            // matched against server_id.
            if (item.localRowId) {
                move.where = QStringLiteral("id = ?");
                move.args = {*item.localRowId};
            } else {
                move.where = QStringLiteral("server_id = ?");
                move.args = {item.id};
            }
            if (item.action == PromotionAction::Graduate) {
                move.values = {{QStringLiteral("is_active"), 0}, {QStringLiteral("is_alumni"), 1}};
            } else if (item.action == PromotionAction::Promote || item.action == PromotionAction::Repeat) {
                std::optional<qint64> target = item.targetClassId;
                if (!target && item.action == PromotionAction::Repeat)
                    target = sourceClassId;
                const std::optional<ClassModel> c =
                    target ? findClass({&m_targetClasses, &m_sourceClasses, &m_academic.classes()}, *target) : std::nullopt;
                // Local rows point at the local class id when the class has one. For target 40,
                // found with local id 7, class_id becomes 7; a target not found is stored as 40,
                // and no target clears the column.
                move.values.insert(QStringLiteral("class_id"),
                                   target ? QVariant(c && c->id ? *c->id : *target) : QVariant());
                if (c && !c->name.isEmpty())
                    move.values.insert(QStringLiteral("class_name"), c->name);
            } else {
                continue;
            }
            // Marks the row as a change still to be sent, in the same update that moves the
            // student.
            move.values.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
            move.values.insert(QStringLiteral("updated_at"), stamp);
            moves.append(move);
        }
        try {
            Database *db = co_await LocalDatabase::database();
            // All students of the class move, or none does.
            std::function<void(Transaction &)> apply = [moves](Transaction &txn) {
                for (const Move &m : moves)
                    txn.update(tables::students, m.values, m.where, m.args);
            };
            co_await db->transaction<void>(apply);
        } catch (const std::exception &e) {
            qWarning().noquote() << "[AcademicProvider] promotion not applied locally:" << e.what();
            ok = false;
        }
    }
    const Outcome localFailed = Outcome::failure(QStringLiteral("perubahan siswa tidak dapat disimpan di komputer ini."));
    if (!self)
        co_return ok ? Outcome::ok() : localFailed;
    if (!ok) {
        --m_busy;
        Q_EMIT changed();
        co_return localFailed;
    }

    // Emptied before the reload, so a second execute() during that wait stops at its first check
    // instead of sending the same decisions again.
    m_students.clear();
    co_await m_academic.loadAllAcademicData();
    if (self) {
        --m_busy;
        Q_EMIT changed();
    }
    // The message about a later synchronisation appears only when a request was tried and got no
    // answer. If no request was made, answered is still the plain ok from above.
    if (road == Road::Local && answered.outOfReach())
        co_return Outcome::ok(QStringLiteral("Server tidak dapat dijangkau: kenaikan kelas dicatat di komputer ini "
                                             "dan dikirim pada sinkronisasi berikutnya."));
    co_return Outcome::ok();
}

} // namespace velto
