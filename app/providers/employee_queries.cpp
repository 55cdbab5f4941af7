#include "providers/employee_queries.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"

#include <optional>

namespace velto::employee_queries {

namespace {

// The list kept with the table's change stamp it was read at: a screen met
// again reads the register only after a change.
struct KeptList
{
    std::optional<quint64> stamp;
    QList<EmployeeModel> employees;
};

KeptList &keptActive()
{
    static KeptList list;
    return list;
}

} // namespace

QCoro::Task<QList<EmployeeModel>> loadActiveEmployees()
{
    Database *db = co_await LocalDatabase::database();
    KeptList &kept = keptActive();
    const quint64 stamp = db->changeStamp(tables::employees);
    if (kept.stamp == stamp) {
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        const QList<EmployeeModel> copy = kept.employees;
        co_return copy;
    }
    QueryOptions options;
    options.where = QStringLiteral("is_active = 1");
    options.orderBy = QStringLiteral("name ASC");
    QVariantList bound;
    const QString sql = selectSql(tables::employees, options, bound);
    // Made on the database worker straight from the rows, with no map per row.
    const register_page::RecordMaker<EmployeeModel> made("[EmployeeQueries]");
    co_await db->scan(sql, bound, made);
    const QList<EmployeeModel> employees = made.take();
    kept.stamp = stamp;
    kept.employees = employees;
    co_return employees;
}

} // namespace velto::employee_queries
