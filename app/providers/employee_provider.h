#pragma once

// The register of teachers and staff (table `employees`): one page of 50 rows
// by name under a search text and an employment-status filter, the matching
// count and the whole-table PNS and PPPK counts. A save is written locally
// as pending and sent to the server; a refused send takes the local write
// back, an unanswered one leaves the row pending until a later save, visit
// or synchronisation sends it (staff_push, after looking the member up, so a
// create that reached the server is not made twice). Deletes are local only. The two account actions
// (password reset, account link) change the local row only after the server
// confirmed them.

#include "core/support/outcome.h"
#include "models/employee_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace velto {

class EmployeeProvider : public QObject
{
    Q_OBJECT
public:
    static constexpr int pageSize = 50;
    // The filter value that means "no filter".
    static inline const QString allStatuses = QStringLiteral("Semua Status");

    struct AccountLink
    {
        bool success = false;
        QString message;
        QString username;
        Outcome outcome; // why it failed (or the success text)
        bool operator==(const AccountLink &) const = default;
    };

    explicit EmployeeProvider(QObject *parent = nullptr);

    // The current page; the academic tab's teacher list.
    const QList<EmployeeModel> &employees() const { return m_employees; }
    bool isLoading() const { return m_isLoading; }
    int currentPage() const { return m_currentPage; }
    // Rows matching the search and the filter.
    int totalCount() const { return m_totalCount; }
    int totalPages() const;
    const QString &searchQuery() const { return m_searchQuery; }
    const QString &typeFilter() const { return m_typeFilter; }
    // Over the whole table, without search or filter.
    int pnsCount() const { return m_pnsCount; }
    int pppkCount() const { return m_pppkCount; }
    // Civil servants only (the type names PNS): the PNS group above also
    // holds permanent foundation staff ("Tetap Yayasan").
    int civilServantCount() const { return m_civilServantCount; }

    // Reloads the counts and the current page; notifies at start and end.
    // A failure leaves an empty page; an answer overtaken by a newer load is
    // dropped.
    QCoro::Task<> fetchEmployees();
    // Each goes back to page 1 and starts a load.
    void setSearchQuery(QString query);
    void setTypeFilter(QString filter);
    // Ignores pages outside 1..totalPages().
    void setPage(int page);

    // Writes the record as pending (a new row, or the row of its local id),
    // reloads, sends it and reloads again. Done when stored and sent; done
    // with a message saying it waits when the server could not be reached
    // (it stays pending); a refusal takes the local write back and answers
    // the server's reason; a failed local write answers its reason.
    QCoro::Task<Outcome> saveEmployeeOutcome(EmployeeModel employee);
    // The same, as yes/no.
    QCoro::Task<bool> saveEmployee(EmployeeModel employee);
    // Local only. Fails when no row was deleted.
    QCoro::Task<Outcome> deleteEmployeeOutcome(qint64 id);
    QCoro::Task<bool> deleteEmployee(qint64 id);
    // Sends every pending row once (an update, else a create after a look-up
    // on the server). Done when none is left pending; else the first reason.
    QCoro::Task<Outcome> sendPendingEmployees();
    // Asks the server to reset the login password to the NIP. The server id
    // is read from the stored row; a row still pending is sent first.
    QCoro::Task<Outcome> resetEmployeePassword(EmployeeModel employee);
    // Asks the server to create or link the login account (same rules).
    QCoro::Task<AccountLink> connectUser(EmployeeModel employee);

    // The condition of an employment-status filter ("Semua Status" gives
    // none); appends its argument, if any, to `args`.
    static QString typeCondition(const QString &filter, QVariantList &args);
    // The account name a row shows: the account, else the NIP, else the name
    // in lower case without spaces.
    static QString accountName(const EmployeeModel &employee);

Q_SIGNALS:
    void changed();

private:
    // The server id of a stored row, sending the row first when it has none.
    QCoro::Task<std::optional<qint64>> serverIdOf(EmployeeModel employee, Outcome *why);

    QList<EmployeeModel> m_employees;
    bool m_isLoading = false;
    int m_currentPage = 1;
    int m_totalCount = 0;
    QString m_searchQuery;
    QString m_typeFilter = allStatuses;
    int m_pnsCount = 0;
    int m_pppkCount = 0;
    int m_civilServantCount = 0;
    quint64 m_generation = 0;
    bool m_sendingPending = false;
};

} // namespace velto
