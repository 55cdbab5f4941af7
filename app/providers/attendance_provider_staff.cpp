// Today's staff attendance of AttendanceProvider: the list, the one-click
// record and the signed-in user's own check-in and check-out.

#include "providers/attendance_provider.h"

#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/security/credential_vault.h"
#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QPointer>

namespace velto {

namespace {

// The dash is the stored text for "no time", in the table as well as in the model. hasTime and the
// check-in flags compare with this constant, while the check-out condition and the header's
// initial card values spell the dash out again, so the spellings have to change together.
const QString kNoTime = QStringLiteral("-");

// Zero-padded 24-hour text such as "07:05:09", the same form the check-in writes to time_in.
QString nowTime()
{
    return Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
}

// The day is handled as ISO text because the queries here match the date column by plain equality;
// a row written in another format would not be found as today's.
QString today()
{
    return dates::isoDate(Clock::today());
}

// Rows of the staff member today, by staff id or by the same non-empty NIP.
const QString kOwnRowsToday = QStringLiteral("(employee_id = ? OR (nip = ? AND nip != '')) AND date = ?");

// A null value, an empty text and the dash all count as no time. The check-in relies on this to
// decide whether a stored row already holds an arrival.
bool hasTime(const QVariant &value)
{
    const std::optional<QString> text = read::text(value);
    return text && !text->isEmpty() && *text != kNoTime;
}

} // namespace

QString AttendanceProvider::checkInStatus(const QTime &time)
{
    // Minutes count only within hour 7, so 06:45 is not late although 45 is above 30. At 07:30:59
    // the minute is still 30, which gives "Hadir"; 07:31:00 gives "Terlambat", and 08:05 is late
    // by its hour alone.
    const bool late = time.hour() > 7 || (time.hour() == 7 && time.minute() > 30);
    return late ? QStringLiteral("Terlambat") : QStringLiteral("Hadir");
}

// Looks for active staff rows matching the stored e-mail or user name, then ranks the hits in
// memory, because the query does not tell which condition a row met. The answer is copied out of
// the row, so it stays valid after the result set is gone. It touches no member of the provider;
// storing the result is left to fetchEmployeeAttendances.
QCoro::Task<std::optional<AttendanceProvider::OwnEmployee>> AttendanceProvider::findOwnEmployee(Database *db)
{
    CredentialVault &vault = CredentialVault::instance();
    const std::optional<QString> storedEmail = co_await vault.getUserEmail();
    const std::optional<QString> storedUsername = co_await vault.getUserUsername();
    const QString email = storedEmail.value_or(QString()).trimmed().toLower();
    const QString username = storedUsername.value_or(QString()).trimmed().toLower();

    // Conditions and arguments grow side by side because the placeholders are filled by position.
    // A blank value adds no condition; otherwise it would match staff rows whose column is blank
    // too.
    QStringList matches;
    QVariantList args;
    if (!email.isEmpty()) {
        matches << QStringLiteral("LOWER(TRIM(email)) = ?");
        args << email;
    }
    if (!username.isEmpty()) {
        matches << QStringLiteral("LOWER(TRIM(user_account)) = ?") << QStringLiteral("LOWER(TRIM(nip)) = ?");
        // The user name is bound twice, once for user_account and once for nip.
        args << username << username;
    }
    // With neither an e-mail nor a user name stored there is nothing to match, and the query below
    // would end in empty parentheses.
    if (matches.isEmpty())
        co_return std::nullopt;
    QueryOptions options;
    // The parentheses keep is_active = 1 in force for every alternative. AND binds tighter than
    // OR, so without them an inactive row could match by user name or NIP.
    options.where = QStringLiteral("is_active = 1 AND (") + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    options.whereArgs = args;
    options.orderBy = QStringLiteral("id ASC");
    const Rows rows = co_await db->query(tables::employees, options);

    // The e-mail names the account best, then the linked user name, then the NIP.
    const auto lowered = [](const Row &row, const char *column) {
        return read::textOr(row.value(QLatin1String(column)), QString()).trimmed().toLower();
    };
    const Row *best = nullptr;
    // Rank 3 means no match and is where the search starts, so a row has to reach 0, 1 or 2 to be
    // chosen.
    int bestRank = 3;
    for (const Row &row : rows) {
        int rank = 3;
        if (!email.isEmpty() && lowered(row, "email") == email)
            rank = 0;
        else if (!username.isEmpty() && lowered(row, "user_account") == username)
            rank = 1;
        else if (!username.isEmpty() && lowered(row, "nip") == username)
            rank = 2;
        // Strictly smaller, so on equal ranks the earlier row wins, which is the one with the
        // lowest id given the query's order. For example, ids 4 (NIP match), 7 (e-mail match) and
        // 9 (e-mail match) yield ranks 2, 0 and 0, and 7 is taken.
        if (rank < bestRank) {
            best = &row;
            bestRank = rank;
        }
    }
    if (!best)
        co_return std::nullopt;
    OwnEmployee own;
    own.id = read::strictInt(*best, QStringLiteral("id")).value_or(0);
    own.name = read::textOr(best->value(QStringLiteral("name")), QString());
    own.nip = read::textOr(best->value(QStringLiteral("nip")), QString()).trimmed();
    co_return own;
}

// Collects everything in local variables, then publishes it in one go after the last suspension,
// so the getters never show a half-built list. The setters, the one-click record and the own
// check-in and check-out all end in this reload. Overlapping calls are allowed: each takes a new
// generation number and only the newest one publishes and notifies.
QCoro::Task<> AttendanceProvider::fetchEmployeeAttendances()
{
    QPointer<AttendanceProvider> self(this);
    const quint64 generation = ++m_staffGeneration;
    // self is tested first because m_staffGeneration may be read only while the provider still
    // exists.
    const auto current = [&] { return self && generation == m_staffGeneration; };

    QList<EmployeeAttendanceModel> rows;
    std::optional<OwnEmployee> own;
    QString timeIn = kNoTime;
    QString timeOut = kNoTime;
    bool failed = false;
    try {
        Database *db = co_await LocalDatabase::database();
        // The holder may be gone while the database answers.
        if (!self)
            co_return;
        const QString day = today();
        own = co_await findOwnEmployee(db);

        QueryOptions ofToday;
        ofToday.where = QStringLiteral("date = ?");
        ofToday.whereArgs = {day};
        ofToday.orderBy = QStringLiteral("id DESC");
        QueryOptions active;
        active.columns = {QStringLiteral("id"), QStringLiteral("server_id"), QStringLiteral("name"),
                          QStringLiteral("nip")};
        active.where = QStringLiteral("is_active = 1");
        active.orderBy = QStringLiteral("name ASC");
        // Both lists in one job of the database worker.
        using DayLists = std::pair<Rows, Rows>;
        // The options are captured by value, so the job holds its own copies while the coroutine
        // is suspended. Reading both lists in one transaction keeps a change between the two reads
        // from mixing old attendance with new staff.
        std::function<DayLists(Transaction &)> readLists = [ofToday, active](Transaction &txn) {
            DayLists lists;
            lists.first = txn.query(tables::employeeAttendances, ofToday);
            lists.second = txn.query(tables::employees, active);
            return lists;
        };
        const DayLists lists = co_await db->transaction<DayLists>(readLists);
        const Rows &dayRows = lists.first;

        // Two indexes, because a day's row may fit a staff member by id or only by NIP.
        // QHash::insert replaces an existing value, so if rows 12 and 9 share a key, 12 is filed
        // first and 9 is what remains.
        QHash<qint64, Row> byId;
        QHash<QString, Row> byNip;
        bool ownSeen = false;
        for (const Row &row : dayRows) {
            const qint64 employeeId = read::strictInt(row, QStringLiteral("employee_id")).value_or(0);
            const QString nip = read::textOr(row.value(QStringLiteral("nip")), QString()).trimmed();
            // Newest first: the oldest row of the day for a key stays filed.
            if (employeeId != 0)
                byId.insert(employeeId, row);
            if (!nip.isEmpty())
                byNip.insert(nip, row);
            // The card follows the newest row of the user's own staff row.
            if (own && !ownSeen && (employeeId == own->id || (!own->nip.isEmpty() && nip == own->nip))) {
                ownSeen = true;
                timeIn = read::textOr(row.value(QStringLiteral("time_in")), kNoTime);
                timeOut = read::textOr(row.value(QStringLiteral("time_out")), kNoTime);
            }
        }

        const Rows &staff = lists.second;
        if (!self)
            co_return;
        for (const Row &member : staff) {
            EmployeeAttendanceModel item;
            item.employeeId = read::strictInt(member, QStringLiteral("id"))
                                  .value_or(read::strictInt(member, QStringLiteral("server_id")).value_or(0));
            item.employeeName = read::textOr(member.value(QStringLiteral("name")), QString());
            item.nip = read::textOr(member.value(QStringLiteral("nip")), QString()).trimmed();
            item.syncStatus = QStringLiteral("pending");
            // The id match goes first and the NIP is only a fallback. dayRow points into the
            // hashes, which holds because neither is changed after the loop that filled it.
            auto found = byId.constFind(item.employeeId);
            const Row *dayRow = found != byId.constEnd() ? &*found : nullptr;
            if (!dayRow && !item.nip.isEmpty()) {
                const auto byNipFound = byNip.constFind(item.nip);
                if (byNipFound != byNip.constEnd())
                    dayRow = &*byNipFound;
            }
            // A member without a row today still gets an entry, with no id and the status
            // notRecorded. That entry exists in the model only; nothing is written to the table
            // for it.
            if (!dayRow) {
                item.date = day;
                item.timeIn = kNoTime;
                item.timeOut = kNoTime;
                item.status = notRecorded;
                item.method = kNoTime;
            } else {
                item.id = read::strictInt(*dayRow, QStringLiteral("id"));
                item.serverId = read::strictInt(*dayRow, QStringLiteral("server_id"));
                item.date = read::textOr(dayRow->value(QStringLiteral("date")), day);
                item.timeIn = read::textOr(dayRow->value(QStringLiteral("time_in")), kNoTime);
                item.timeOut = read::textOr(dayRow->value(QStringLiteral("time_out")), kNoTime);
                item.status = read::textOr(dayRow->value(QStringLiteral("status")), QStringLiteral("Hadir"));
                item.method = read::textOr(dayRow->value(QStringLiteral("method")), QStringLiteral("Manual"));
                item.notes = read::text(dayRow->value(QStringLiteral("notes")));
            }
            rows.append(item);
        }

        // Query and filter are read after the last suspension, so the values set most recently
        // apply, even if they changed while the database was answering.
        const QString query = m_employeeSearchQuery.trimmed().toLower();
        const QString filter = m_employeeStatusFilter;
        QList<EmployeeAttendanceModel> kept;
        // Filtering works on the merged entries instead of in SQL, since the notRecorded status is
        // made up here and is in no stored row. Search text and status filter must both fit. The
        // text may be part of the name or the NIP, and an empty text fits everyone.
        for (const EmployeeAttendanceModel &item : std::as_const(rows)) {
            if (!query.isEmpty() && !item.employeeName.toLower().contains(query) &&
                !item.nip.toLower().contains(query))
                continue;
            // This filter covers two statuses, so it cannot go through the plain comparison below.
            // Of the other filters, filterAll keeps every entry and the rest must equal the
            // status, ignoring case.
            if (filter == filterExcused) {
                if (item.status != QLatin1String("Izin") && item.status != QLatin1String("Sakit"))
                    continue;
            } else if (filter != filterAll && item.status.toLower() != filter.toLower()) {
                continue;
            }
            kept.append(item);
        }
        rows = kept;
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error loading staff attendance:" << e.what();
        failed = true;
    }
    // A newer reload may have started meanwhile. If typing starts reloads 5 and 6 and 5 finishes
    // last, 5 leaves here without changing a member or emitting the signal.
    if (!current())
        co_return;
    // After a failure only the list is emptied. The own staff row, times and flags keep their
    // previous values, so a check-in just recorded stays on the card.
    if (failed) {
        m_employeeAttendances.clear();
    } else {
        m_employeeAttendances = rows;
        m_myEmployee = own;
        m_myTimeIn = timeIn;
        m_myTimeOut = timeOut;
        // The flags are derived from the same texts the card shows, so times and flags cannot
        // disagree after a successful reload.
        m_hasCheckedIn = timeIn != kNoTime;
        m_hasCheckedOut = timeOut != kNoTime;
    }
    Q_EMIT changed();
}

// Returns before the list has changed: the reload runs detached and reports through changed().
// Each call starts a full reload, and the generation number lets the last one win.
void AttendanceProvider::setEmployeeSearchQuery(QString query)
{
    m_employeeSearchQuery = std::move(query);
    detach(fetchEmployeeAttendances(), "[AttendanceProvider] fetchEmployeeAttendances");
}

void AttendanceProvider::setEmployeeStatusFilter(QString filter)
{
    m_employeeStatusFilter = std::move(filter);
    detach(fetchEmployeeAttendances(), "[AttendanceProvider] fetchEmployeeAttendances");
}

QCoro::Task<bool> AttendanceProvider::quickRecordEmployeeAttendance(EmployeeAttendanceModel row, QString status)
{
    // Yes when the record is stored here; a failed send keeps it pending.
    const Outcome outcome = co_await quickRecordEmployeeAttendanceOutcome(std::move(row), std::move(status));
    // success alone is not enough, because a refusal by the server answers false although the row
    // is stored. The failed local write is reported through Outcome::invalid, so the kind is what
    // tells them apart.
    co_return outcome.success || outcome.kind != OutcomeKind::invalid;
}

namespace {

// The server id of a staff row, by its local id.
QCoro::Task<std::optional<qint64>> staffServerId(Database *db, qint64 localId)
{
    QueryOptions byId;
    byId.columns = {QStringLiteral("server_id")};
    byId.where = QStringLiteral("id = ?");
    byId.whereArgs = {localId};
    byId.limit = 1;
    const Rows found = co_await db->query(tables::employees, byId);
    co_return found.isEmpty() ? std::nullopt : read::strictInt(found.first(), QStringLiteral("server_id"));
}

// One send of a day's staff record; on acceptance the row is marked sent.
QCoro::Task<Outcome> sendStaffMark(Database *db, qint64 rowId, qint64 serverEmployee, QString date, QString timeIn,
                                   QString status)
{
    QJsonObject body;
    body.insert(QStringLiteral("employee_id"), serverEmployee);
    body.insert(QStringLiteral("date"), date);
    body.insert(QStringLiteral("time_in"), timeIn);
    // The status is stored capitalised but sent in lower case: "Hadir" goes out as "hadir".
    body.insert(QStringLiteral("status"), status.toLower());
    const QString path = QStringLiteral("/employee-attendance");
    const api_http::Result<api_http::Answer> answer = co_await api_http::tryPost(path, body);
    if (!answer)
        co_return answer.outcome();
    const Outcome accepted = api_http::acceptedChange(*answer);
    if (!accepted)
        co_return accepted;
    // The row is marked only after acceptance, so an interruption before this point leaves it
    // pending for sendPendingStaffMarks. If the marking itself throws, the caller gets a failure
    // and the row likewise stays pending.
    try {
        const Row synced{{QStringLiteral("sync_status"), QStringLiteral("synced")}};
        const QVariantList args{rowId};
        co_await db->update(tables::employeeAttendances, synced, QStringLiteral("id = ?"), args);
    } catch (const std::exception &e) {
        co_return Outcome::failure(QString::fromUtf8(e.what()));
    }
    co_return Outcome::ok();
}

} // namespace

// Works in two stages with separate error handling. A failure while writing locally ends the call
// as invalid, with nothing sent; once the row is stored, trouble with sending only changes the
// message or the outcome. db, record and rowId are declared outside the first try because the
// second stage needs them.
QCoro::Task<Outcome> AttendanceProvider::quickRecordEmployeeAttendanceOutcome(EmployeeAttendanceModel row,
                                                                             QString status)
{
    QPointer<AttendanceProvider> self(this);
    Database *db = nullptr;
    EmployeeAttendanceModel record;
    qint64 rowId = 0;
    try {
        db = co_await LocalDatabase::database();
        record.employeeId = row.employeeId;
        record.employeeName = row.employeeName;
        record.nip = row.nip;
        record.date = today();
        // Only these two statuses mean the person came, so only they get the current time. Any
        // other, such as "Izin", is stored with a dash, which lets a later check-in replace it and
        // keeps the check-out from closing it.
        const bool arrived = status == QLatin1String("Hadir") || status == QLatin1String("Terlambat");
        record.timeIn = arrived ? nowTime() : kNoTime;
        record.timeOut = kNoTime;
        record.status = status;
        record.method = methodQuick;
        record.syncStatus = QStringLiteral("pending");
        std::function<qint64(Transaction &)> write = [record](Transaction &txn) {
            // The order follows the placeholders of kOwnRowsToday: staff id, NIP, date.
            const QVariantList args{record.employeeId, record.nip, record.date};
            // Removal and insertion share one transaction, so a failed insert does not cost the
            // member the earlier record. The new row starts without a departure time, even if the
            // old one had one.
            txn.remove(tables::employeeAttendances, kOwnRowsToday, args);
            return txn.insert(tables::employeeAttendances, record.toMap());
        };
        rowId = co_await db->transaction<qint64>(write);
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error recording staff attendance:" << e.what();
        co_return Outcome::invalid(QStringLiteral("presensi tidak dapat ditulis ke penyimpanan di komputer ini."));
    }

    const QString done = QStringLiteral("Presensi ") + record.employeeName + QStringLiteral(" diubah ke ") + status
                         + QLatin1Char('!');
    // Starts as a success and stays so when the member has no server id or when the lookup throws,
    // since the record is already stored here.
    Outcome result = Outcome::ok(done);
    try {
        // Only a staff member the server knows is named in a request.
        const std::optional<qint64> serverId = co_await staffServerId(db, record.employeeId);
        if (serverId) {
            const Outcome sent = co_await sendStaffMark(db, rowId, *serverId, record.date, record.timeIn, status);
            // Tested before the general failure, because a refusal must come back as unsuccessful
            // with the server's kind and status, whereas other failures become the offline outcome
            // with the reason appended to the done message.
            if (sent.refusedByServer())
                result = Outcome{false,
                                 sent.message + QStringLiteral(" Presensi tetap tercatat di komputer ini dan dikirim "
                                                               "lagi nanti."),
                                 sent.kind, sent.status};
            else if (!sent)
                result = Outcome::offline(done + QStringLiteral(" Belum terkirim ke server; dikirim lagi saat "
                                                                "presensi pegawai dibuka berikutnya. Alasan: ")
                                          + sent.message);
        }
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Staff attendance not sent:" << e.what();
    }
    // The list is reloaded before the result is answered, so a caller that continues afterwards
    // finds the new record in it. The stored row and the result do not depend on the provider
    // still being there.
    if (self)
        co_await fetchEmployeeAttendances();
    co_return result;
}

QCoro::Task<Outcome> AttendanceProvider::sendPendingStaffMarks()
{
    // A second call during a running send answers ok at once, so the same rows are not posted
    // twice. That ok does not mean that nothing is waiting any more.
    if (m_sendingStaffMarks)
        co_return Outcome::ok();
    QPointer<AttendanceProvider> self(this);
    // Set before the first suspension; any later and two calls could both pass the test above.
    m_sendingStaffMarks = true;
    SendTally tally;
    try {
        Database *db = co_await LocalDatabase::database();
        // The one-click records are the ones the server takes.
        QueryOptions waiting;
        // Records from the own check-in carry methodSelf and are therefore not picked up here,
        // although they may be pending too.
        waiting.where = QStringLiteral("sync_status = 'pending' AND method = ?");
        waiting.whereArgs = {methodQuick};
        waiting.orderBy = QStringLiteral("id ASC");
        const Rows rows = co_await db->query(tables::employeeAttendances, waiting);
        for (const Row &row : rows) {
            const qint64 employee = read::strictInt(row, QStringLiteral("employee_id")).value_or(0);
            const std::optional<qint64> serverId = co_await staffServerId(db, employee);
            // The row is skipped without entering the tally and stays pending, so a later run can
            // send it once the staff row has a server id.
            if (!serverId)
                continue;
            const Outcome sent = co_await sendStaffMark(
                db, read::strictInt(row, QStringLiteral("id")).value_or(0), *serverId,
                read::textOr(row.value(QStringLiteral("date")), QString()),
                read::textOr(row.value(QStringLiteral("time_in")), kNoTime),
                read::textOr(row.value(QStringLiteral("status")), QStringLiteral("Hadir")));
            // The tally decides after each send whether to go on. Rows not reached after the break
            // keep their pending state.
            if (!tally.add(sent))
                break;
        }
    } catch (const std::exception &e) {
        tally.fail(Outcome::failure(QString::fromUtf8(e.what())));
    }
    // Reached after an exception as well, because the catch above does not return. Otherwise the
    // flag would stay set and block every later send.
    if (self)
        m_sendingStaffMarks = false;
    Outcome result = tally.result();
    if (!result && tally.left() > 0)
        result.message = QStringLiteral("Presensi pegawai belum terkirim ke server: ") + result.message;
    co_return result;
}

QCoro::Task<bool> AttendanceProvider::recordEmployeeCheckIn()
{
    const Outcome outcome = co_await recordEmployeeCheckInOutcome();
    co_return outcome.success;
}

QCoro::Task<bool> AttendanceProvider::recordEmployeeCheckOut()
{
    const Outcome outcome = co_await recordEmployeeCheckOutOutcome();
    co_return outcome.success;
}

namespace {
const QString kNoOwnRow =
    QStringLiteral("akun yang sedang masuk belum terhubung dengan data pegawai mana pun di komputer ini.");
const QString kNotWritten = QStringLiteral("presensi tidak dapat ditulis ke penyimpanan di komputer ini.");
} // namespace

// Finds the staff row of the signed-in user, builds the record, then checks and writes in one
// transaction. Nothing is sent from here. All outcomes other than success are invalid, and the
// message tells which rule stopped it.
QCoro::Task<Outcome> AttendanceProvider::recordEmployeeCheckInOutcome()
{
    QPointer<AttendanceProvider> self(this);
    try {
        Database *db = co_await LocalDatabase::database();
        const std::optional<OwnEmployee> own = co_await findOwnEmployee(db);
        if (!own) {
            qDebug() << "[AttendanceProvider] Check-in refused: the signed-in account has no staff row";
            co_return Outcome::invalid(kNoOwnRow);
        }
        // Read once, so the stored time and the status derived from it agree even if the minute
        // turns in between.
        const QTime now = Clock::now().time();
        EmployeeAttendanceModel record;
        record.employeeId = own->id;
        record.employeeName = own->name;
        record.nip = own->nip;
        record.date = today();
        record.timeIn = now.toString(QStringLiteral("HH:mm:ss"));
        record.timeOut = kNoTime;
        record.status = checkInStatus(now);
        record.method = methodSelf;
        // One row a day: a check-in replaces a record without an arrival time
        // (e.g. a quick "Izin"), and a second check-in changes nothing.
        std::function<bool(Transaction &)> write = [record](Transaction &txn) {
            const QVariantList args{record.employeeId, record.nip, record.date};
            QueryOptions ofDay;
            ofDay.columns = {QStringLiteral("time_in")};
            ofDay.where = kOwnRowsToday;
            ofDay.whereArgs = args;
            for (const Row &row : txn.query(tables::employeeAttendances, ofDay)) {
                if (hasTime(row.value(QStringLiteral("time_in"))))
                    return false;
            }
            txn.remove(tables::employeeAttendances, kOwnRowsToday, args);
            txn.insert(tables::employeeAttendances, record.toMap());
            return true;
        };
        const bool written = co_await db->transaction<bool>(write);
        const Outcome result = written ? Outcome::ok(QStringLiteral("Presensi Masuk berhasil direkam!"))
                                       : Outcome::invalid(QStringLiteral("presensi masuk hari ini sudah tercatat."));
        // The attendance is already decided in the database, so the result is still answered when
        // the provider is gone; only its members must be left alone.
        if (!self)
            co_return result;
        // Set ahead of the reload, because a failing reload leaves the card untouched and would
        // otherwise keep showing the state before the check-in.
        if (written) {
            m_myTimeIn = record.timeIn;
            m_hasCheckedIn = true;
        }
        co_await fetchEmployeeAttendances();
        co_return result;
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error recording check-in:" << e.what();
        co_return Outcome::invalid(kNotWritten);
    }
}

// Closes the day's row with a single conditional update and lets the number of changed rows tell
// whether there was anything to close, so no separate read is needed.
QCoro::Task<Outcome> AttendanceProvider::recordEmployeeCheckOutOutcome()
{
    QPointer<AttendanceProvider> self(this);
    try {
        Database *db = co_await LocalDatabase::database();
        const std::optional<OwnEmployee> own = co_await findOwnEmployee(db);
        if (!own)
            co_return Outcome::invalid(kNoOwnRow);
        const QString time = nowTime();
        const Row values{{QStringLiteral("time_out"), time},
                         {QStringLiteral("updated_at"), dates::changeStamp()}};
        // A row must have an arrival and no departure. With time_in "07:10:00" and time_out "-",
        // the first call changes one row; a second finds time_out filled, changes none and is
        // answered as invalid. The OR inside kOwnRowsToday is already in parentheses, so these
        // conditions apply to both ways of matching.
        const QString where = kOwnRowsToday +
                              QStringLiteral(" AND (time_out IS NULL OR time_out = '-')"
                                             " AND time_in IS NOT NULL AND time_in != '-' AND time_in != ''");
        const QVariantList args{own->id, own->nip, today()};
        const int changedRows = co_await db->update(tables::employeeAttendances, values, where, args);
        // Nothing to check out from is a failure, not a recorded departure.
        const Outcome result =
            changedRows > 0 ? Outcome::ok(QStringLiteral("Presensi Pulang berhasil direkam!"))
                            : Outcome::invalid(QStringLiteral("tidak ada presensi masuk hari ini yang belum ditutup."));
        if (!self)
            co_return result;
        // The same precaution as at check-in: the departure shows even if the reload fails.
        if (changedRows > 0) {
            m_myTimeOut = time;
            m_hasCheckedOut = true;
        }
        co_await fetchEmployeeAttendances();
        co_return result;
    } catch (const std::exception &e) {
        qDebug() << "[AttendanceProvider] Error recording check-out:" << e.what();
        co_return Outcome::invalid(kNotWritten);
    }
}

} // namespace velto
