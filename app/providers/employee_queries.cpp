#include "providers/employee_queries.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/database/register_page.h"

namespace velto::employee_queries {

QCoro::Task<QList<EmployeeModel>> loadActiveEmployees()
{
    Database *db = co_await LocalDatabase::database();
    QueryOptions options;
    options.where = QStringLiteral("is_active = 1");
    options.orderBy = QStringLiteral("name ASC");
    const Rows rows = co_await db->query(tables::employees, options);
    co_return register_page::records<EmployeeModel>(rows, "[EmployeeQueries]");
}

} // namespace velto::employee_queries
