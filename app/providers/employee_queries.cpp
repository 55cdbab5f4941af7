#include "providers/employee_queries.h"

#include "core/database/local_database.h"

#include <QDebug>

namespace velto::employee_queries {

QCoro::Task<QList<EmployeeModel>> loadActiveEmployees()
{
    Database *db = co_await LocalDatabase::database();
    QueryOptions options;
    options.where = QStringLiteral("is_active = 1");
    options.orderBy = QStringLiteral("name ASC");
    const Rows rows = co_await db->query(QStringLiteral("employees"), options);
    QList<EmployeeModel> list;
    list.reserve(rows.size());
    for (const Row &row : rows) {
        try {
            list.append(EmployeeModel::fromMap(row));
        } catch (const std::exception &e) {
            qWarning() << "[EmployeeQueries] Skipped a staff row:" << e.what();
        }
    }
    co_return list;
}

} // namespace velto::employee_queries
