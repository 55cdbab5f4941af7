#include "providers/employee_provider.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"
#include "core/database/sql_like.h"
#include "core/database/tables.h"
#include "core/network/api_http.h"
#include "core/support/async.h"
#include "core/support/dates.h"
#include "core/support/json_read.h"

#include <QDebug>
#include <QPointer>

#include <utility>

namespace velto {

namespace {

const QString kPnsGroup = QStringLiteral(
    "(employment_type LIKE '%PNS%' OR employment_type LIKE '%Tetap%' OR LOWER(employment_type) = 'permanent')");
const QString kPppkGroup = QStringLiteral("(employment_type LIKE '%PPPK%')");
const QString kHonorGroup = QStringLiteral(
    "(employment_type LIKE '%Honor%' OR employment_type LIKE '%GTT%' OR LOWER(employment_type) = 'temporary')");
const QString kContractGroup =
    QStringLiteral("(employment_type LIKE '%Kontrak%' OR LOWER(employment_type) = 'contract')");

const QString kResetFailed = QStringLiteral("Gagal mereset kata sandi: ");
const QString kLinkFailed = QStringLiteral("Gagal menghubungkan akun: ");
// A row the server never acknowledged has no server id to name in a request.
const QString kNotOnServer =
    QStringLiteral("data pegawai belum tersimpan di server. Simpan ulang data ini saat server terhubung, lalu coba lagi.");

QString reasonOf(const std::exception_ptr &error)
{
    return api_http::describeFailure(error).text;
}

QString messageIn(const api_http::Answer &answer)
{
    if ((answer.status != 200 && answer.status != 201) || !answer.body.isObject())
        return {};
    return read::textOr(answer.body.toObject().value(QLatin1String("message")), QString());
}

QString usernameIn(const api_http::Answer &answer)
{
    if ((answer.status != 200 && answer.status != 201) || !answer.body.isObject())
        return {};
    const QJsonObject body = answer.body.toObject();
    const auto from = [](const QJsonValue &user) {
        return user.isObject() ? read::textOr(user.toObject().value(QLatin1String("username")), QString())
                               : QString();
    };
    QString name = from(body.value(QLatin1String("user")));
    if (name.trimmed().isEmpty()) {
        const QJsonValue data = body.value(QLatin1String("data"));
        if (data.isObject())
            name = from(data.toObject().value(QLatin1String("user")));
    }
    return name.trimmed();
}

} // namespace

EmployeeProvider::EmployeeProvider(QObject *parent) : QObject(parent) {}

int EmployeeProvider::totalPages() const
{
    return register_page::pageCount(m_totalCount, pageSize);
}

QString EmployeeProvider::typeCondition(const QString &filter, QVariantList &args)
{
    if (filter == allStatuses)
        return {};
    const QString f = filter.toLower();
    if (f.contains(QLatin1String("pns")) || f.contains(QLatin1String("tetap")) || f == QLatin1String("permanent"))
        return kPnsGroup;
    if (f.contains(QLatin1String("pppk")))
        return kPppkGroup;
    if (f.contains(QLatin1String("honor")) || f.contains(QLatin1String("gtt")) || f == QLatin1String("temporary"))
        return kHonorGroup;
    if (f.contains(QLatin1String("kontrak")) || f == QLatin1String("contract"))
        return kContractGroup;
    args << filter;
    return QStringLiteral("employment_type = ?");
}

QString EmployeeProvider::accountName(const EmployeeModel &employee)
{
    if (employee.userAccount && !employee.userAccount->trimmed().isEmpty())
        return *employee.userAccount;
    if (!employee.nip.isEmpty())
        return employee.nip;
    return employee.name.toLower().remove(u' ');
}

QCoro::Task<> EmployeeProvider::fetchEmployees()
{
    const quint64 generation = ++m_generation;
    QPointer<EmployeeProvider> self(this);
    const QString search = m_searchQuery.trimmed();
    const QString filter = m_typeFilter;
    const int page = m_currentPage;
    m_isLoading = true;
    Q_EMIT changed();

    std::optional<int> total, pns, pppk;
    QList<EmployeeModel> rows;
    try {
        Database *db = co_await LocalDatabase::database();
        QStringList conditions;
        QVariantList args;
        if (!search.isEmpty()) {
            const QStringList columns = {QStringLiteral("name"), QStringLiteral("nip"), QStringLiteral("position"),
                                         QStringLiteral("subject")};
            conditions << sql_like::anyColumnContains(columns, search, args);
        }
        const QString type = typeCondition(filter, args);
        if (!type.isEmpty())
            conditions << type;
        const QString where = register_page::allOf(conditions);
        total = co_await register_page::countMatching(db, tables::employees, where, args);
        const QString byName = QStringLiteral("name ASC");
        const Rows found = co_await register_page::readPage(db, tables::employees, where, args, byName, page, pageSize);
        rows = register_page::records<EmployeeModel>(found, "[EmployeeProvider]");

        const QString pnsSql = QStringLiteral("SELECT COUNT(*) FROM employees WHERE ") + kPnsGroup;
        const QString pppkSql = QStringLiteral("SELECT COUNT(*) FROM employees WHERE ") + kPppkGroup;
        const std::optional<qint64> pnsRows = co_await db->firstIntValue(pnsSql);
        pns = int(pnsRows.value_or(0));
        const std::optional<qint64> pppkRows = co_await db->firstIntValue(pppkSql);
        pppk = int(pppkRows.value_or(0));
    } catch (const std::exception &e) {
        rows.clear();
        qWarning() << "[EmployeeProvider] Failed to load the staff register:" << e.what();
    }

    // A newer load owns the fields (and the loading flag) now.
    if (!self || generation != m_generation)
        co_return;
    if (total)
        m_totalCount = *total;
    if (pns)
        m_pnsCount = *pns;
    if (pppk)
        m_pppkCount = *pppk;
    m_employees = std::move(rows);
    m_isLoading = false;
    Q_EMIT changed();
}

void EmployeeProvider::setSearchQuery(QString query)
{
    m_searchQuery = std::move(query);
    m_currentPage = 1;
    detach(fetchEmployees(), "[EmployeeProvider] setSearchQuery");
}

void EmployeeProvider::setTypeFilter(QString filter)
{
    m_typeFilter = std::move(filter);
    m_currentPage = 1;
    detach(fetchEmployees(), "[EmployeeProvider] setTypeFilter");
}

void EmployeeProvider::setPage(int page)
{
    if (page < 1 || page > totalPages())
        return;
    m_currentPage = page;
    detach(fetchEmployees(), "[EmployeeProvider] setPage");
}

QCoro::Task<bool> EmployeeProvider::saveEmployee(EmployeeModel employee)
{
    QPointer<EmployeeProvider> self(this);
    EmployeeModel saved = employee.copyWith(std::nullopt, QStringLiteral("pending"));
    try {
        Database *db = co_await LocalDatabase::database();
        Row row = saved.toMap();
        if (!saved.id) {
            row.remove(QStringLiteral("id"));
            saved.id = co_await db->insert(tables::employees, row);
        } else {
            // A record read before its first send came back has no server id
            // yet; the stored one stays, so the send updates instead of
            // creating the member a second time.
            const qint64 id = *saved.id;
            auto body = [row, id](Transaction &txn) -> std::optional<qint64> {
                Row values = row;
                values.remove(QStringLiteral("id"));
                QueryOptions byId;
                byId.columns = QStringList{QStringLiteral("server_id")};
                byId.where = QStringLiteral("id = ?");
                byId.whereArgs = QVariantList{id};
                const Rows stored = txn.query(tables::employees, byId);
                if (stored.isEmpty())
                    throw DatabaseError("the staff row is gone");
                const std::optional<qint64> storedServerId = read::lenientInt(stored.first().value("server_id"));
                if (read::isAbsent(values.value(QStringLiteral("server_id"))))
                    values.remove(QStringLiteral("server_id"));
                txn.update(tables::employees, values, QStringLiteral("id = ?"), QVariantList{id});
                return storedServerId;
            };
            const std::optional<qint64> storedServerId = co_await db->transaction<std::optional<qint64>>(body);
            if (!saved.serverId)
                saved.serverId = storedServerId;
        }
    } catch (const std::exception &e) {
        qWarning() << "[EmployeeProvider] Failed to save a staff member:" << e.what();
        co_return false;
    }
    if (!self)
        co_return true;
    detach(_tryPushEmployeeToApi(saved), "[EmployeeProvider] push");
    co_await fetchEmployees();
    co_return true;
}

QCoro::Task<> EmployeeProvider::_tryPushEmployeeToApi(EmployeeModel employee)
{
    const QJsonObject body = employee.toApiJson();
    try {
        std::optional<qint64> confirmedServerId;
        if (!employee.serverId) {
            const QString path = QStringLiteral("/employees");
            const api_http::Answer answer = co_await api_http::post(path, body);
            confirmedServerId = api_http::createdId(answer);
            if (!confirmedServerId)
                qWarning() << "[EmployeeProvider] The server named no id for the new staff member; it stays pending.";
        } else {
            const QString path = QStringLiteral("/employees/%1").arg(*employee.serverId);
            co_await api_http::put(path, body);
            confirmedServerId = employee.serverId;
        }
        if (!confirmedServerId || !employee.id)
            co_return;
        Database *db = co_await LocalDatabase::database();
        Row values;
        values.insert(QStringLiteral("server_id"), *confirmedServerId);
        values.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
        const QVariantList args{*employee.id};
        co_await db->update(tables::employees, values, QStringLiteral("id = ?"), args);
    } catch (...) {
        qWarning().noquote() << "[EmployeeProvider] Send of a staff member failed; it stays pending:"
                             << reasonOf(std::current_exception());
    }
}

QCoro::Task<bool> EmployeeProvider::deleteEmployee(qint64 id)
{
    QPointer<EmployeeProvider> self(this);
    int removed = 0;
    try {
        Database *db = co_await LocalDatabase::database();
        const QVariantList args{id};
        removed = co_await db->remove(tables::employees, QStringLiteral("id = ?"), args);
    } catch (const std::exception &e) {
        qWarning() << "[EmployeeProvider] Failed to delete a staff member:" << e.what();
        co_return false;
    }
    if (self)
        co_await fetchEmployees();
    co_return removed > 0;
}

QCoro::Task<Outcome> EmployeeProvider::resetEmployeePassword(EmployeeModel employee)
{
    QPointer<EmployeeProvider> self(this);
    const QString nip = employee.nip.trimmed();
    if (nip.isEmpty())
        co_return Outcome::failure(QStringLiteral(
            "NIP belum diisi! Harap lengkapi data NIP terlebih dahulu untuk digunakan sebagai kata sandi baru."));
    if (!employee.serverId)
        co_return Outcome::failure(kResetFailed + kNotOnServer);

    QString message = QStringLiteral("Kata sandi berhasil direset menjadi NIP: ") + nip;
    try {
        const QString path = QStringLiteral("/employees/%1/reset-password").arg(*employee.serverId);
        const QJsonObject noBody;
        const api_http::Answer answer = co_await api_http::post(path, noBody);
        const QString said = messageIn(answer);
        if (!said.isEmpty())
            message = said;
    } catch (...) {
        co_return Outcome::failure(kResetFailed + reasonOf(std::current_exception()));
    }

    try {
        if (employee.id) {
            Database *db = co_await LocalDatabase::database();
            Row values;
            values.insert(QStringLiteral("is_user_linked"), 1);
            values.insert(QStringLiteral("user_account"),
                          employee.userAccount && !employee.userAccount->isEmpty() ? *employee.userAccount : nip);
            values.insert(QStringLiteral("updated_at"), dates::changeStamp());
            const QVariantList args{*employee.id};
            co_await db->update(tables::employees, values, QStringLiteral("id = ?"), args);
        }
    } catch (const std::exception &e) {
        co_return Outcome::failure(kResetFailed + QString::fromUtf8(e.what()));
    }
    if (self)
        co_await fetchEmployees();
    co_return Outcome::ok(message);
}

QCoro::Task<EmployeeProvider::AccountLink> EmployeeProvider::connectUser(EmployeeModel employee)
{
    QPointer<EmployeeProvider> self(this);
    if (!employee.serverId)
        co_return AccountLink{false, kLinkFailed + kNotOnServer, QString()};

    AccountLink result{true, QStringLiteral("Akun user berhasil dihubungkan!"), QString()};
    try {
        const QString path = QStringLiteral("/employees/%1/connect-user").arg(*employee.serverId);
        const QJsonObject noBody;
        const api_http::Answer answer = co_await api_http::post(path, noBody);
        const QString said = messageIn(answer);
        if (!said.isEmpty())
            result.message = said;
        result.username = usernameIn(answer);
    } catch (...) {
        co_return AccountLink{false, kLinkFailed + reasonOf(std::current_exception()), QString()};
    }
    if (result.username.isEmpty())
        result.username = !employee.nip.isEmpty() ? employee.nip : employee.name.toLower().remove(u' ');

    try {
        if (employee.id) {
            // The sync status stays: a row whose own changes are still
            // pending must not be replaced by the next pull.
            Database *db = co_await LocalDatabase::database();
            Row values;
            values.insert(QStringLiteral("is_user_linked"), 1);
            values.insert(QStringLiteral("user_account"), result.username);
            values.insert(QStringLiteral("updated_at"), dates::changeStamp());
            const QVariantList args{*employee.id};
            co_await db->update(tables::employees, values, QStringLiteral("id = ?"), args);
        }
    } catch (const std::exception &e) {
        co_return AccountLink{false, kLinkFailed + QString::fromUtf8(e.what()), QString()};
    }
    if (self)
        co_await fetchEmployees();
    co_return result;
}

} // namespace velto
