#pragma once

// The async Database over one SqliteConnection. Every job runs on the one
// database worker thread (a one-thread pool fed in order); the caller's
// coroutine resumes on its own thread when the job is done.

#include "core/database/database.h"
#include "core/database/sqlite_connection.h"

#include <QCoroFuture>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace velto {

namespace detail {
template<typename R>
struct WorkerOutcome
{
    std::conditional_t<std::is_void_v<R>, std::monostate, std::optional<R>> value{};
    std::exception_ptr error;
};
} // namespace detail

class SqliteDatabase final : public Database
{
public:
    SqliteDatabase() = default;

    // The worker that owns every connection; jobs run one after another.
    static QThreadPool &worker();

    // Worker-side access, for jobs queued by LocalDatabase (open, close).
    SqliteConnection &connection() { return m_connection; }

    QCoro::Task<Rows> query(QString table, QueryOptions options = {}) override;
    QCoro::Task<Rows> rawQuery(QString sql, QVariantList args = {}) override;
    QCoro::Task<qint64> insert(QString table, Row values,
                               ConflictAlgorithm conflict = ConflictAlgorithm::None) override;
    QCoro::Task<int> update(QString table, Row values, QString where = {}, QVariantList whereArgs = {},
                            ConflictAlgorithm conflict = ConflictAlgorithm::None) override;
    QCoro::Task<int> remove(QString table, QString where = {}, QVariantList whereArgs = {}) override;
    QCoro::Task<> execute(QString sql, QVariantList args = {}) override;
    QCoro::Task<std::optional<qint64>> firstIntValue(QString sql, QVariantList args = {}) override;
    QCoro::Task<> batch(QList<Statement> statements) override;
    QCoro::Task<Table> rawTable(QString sql, QVariantList args = {}) override;
    QCoro::Task<> scan(QString sql, QVariantList args, std::function<void(const RowCursor &)> visit) override;
    quint64 changeStamp(const QString &table) const override { return m_connection.changeStamp(table); }

    // Queues `job` on the worker. Await the future, then unwrap() it: that
    // gives the job's value or rethrows its exception on the caller's thread.
    // (A plain function on purpose: GCC 12 mishandles closures passed by value
    // into coroutines.)
    template<typename F>
    auto submit(F job) -> QFuture<detail::WorkerOutcome<std::invoke_result_t<F, SqliteConnection &>>>;
    template<typename R>
    static R unwrap(detail::WorkerOutcome<R> outcome);

protected:
    QCoro::Task<> runTransaction(std::function<void(Transaction &)> body) override;

private:
    SqliteConnection m_connection;
};


template<typename F>
auto SqliteDatabase::submit(F job) -> QFuture<detail::WorkerOutcome<std::invoke_result_t<F, SqliteConnection &>>>
{
    using R = std::invoke_result_t<F, SqliteConnection &>;
    SqliteConnection *connection = &m_connection;
    return QtConcurrent::run(&worker(), [connection, job]() {
        detail::WorkerOutcome<R> outcome;
        connection->beginJob();
        try {
            if constexpr (std::is_void_v<R>)
                job(*connection);
            else
                outcome.value.emplace(job(*connection));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        connection->endJob();
        return outcome;
    });
}

template<typename R>
R SqliteDatabase::unwrap(detail::WorkerOutcome<R> outcome)
{
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        return std::move(*outcome.value);
}

} // namespace velto
