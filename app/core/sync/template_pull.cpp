/*
 * Refreshes the stored HTML letter templates. A pull waits for its turn at a process-wide gate,
 * asks the server for its list, falls back to manifests on disk when that list is short, converts
 * the entries to rows and swaps them in within one transaction. Failures inside a pull are logged
 * and turned into a report with nothing written, so control reaches the release of the gate.
 */
#include "core/sync/sync_engine.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/sync/async_gate.h"
#include "core/sync/sync_conversions.h"
#include "core/network/api_http.h"
#include "core/sync/template_sources.h"

#include <QDebug>

namespace velto {

namespace {

// One gate serves all engines in the process, because the function-local static is created once,
// on the first call.
AsyncGate &templateGate()
{
    static AsyncGate gate;
    return gate;
}

// The two fields are independent: a short list sets `problem` and still carries the templates that
// did arrive.
struct ServerList
{
    QList<QVariantMap> templates;
    QString problem; // empty when the server gave a readable list
};

QCoro::Task<ServerList> serverTemplates()
{
    ServerList list;
    QList<QVariantMap> &templates = list.templates;
    std::exception_ptr error;
    try {
        QVariantMap query;
        query.insert(QStringLiteral("format"), QStringLiteral("html"));
        query.insert(QStringLiteral("include_content"), true);
        const api_http::Answer answer = co_await api_http::get(QStringLiteral("/correspondence/templates"), query);
        const QJsonValue data = answer.body.toObject().value(QLatin1String("data"));
        if (answer.status == 200 && answer.body.isObject() && data.isArray()) {
            for (const QJsonValue &item : data.toArray()) {
                if (item.isObject())
                    templates.append(item.toObject().toVariantMap());
            }
            // With 12 usable entries the problem text names 12, yet those 12 stay in the list and
            // are stored if no local manifest takes their place.
            if (templates.size() < template_sources::kEnoughTemplates)
                list.problem = QStringLiteral("server hanya mengirim %1 template").arg(templates.size());
        } else {
            list.problem = QStringLiteral("respon server tidak valid (HTTP %1)").arg(answer.status);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        list.problem = api_http::describeFailure(error).text;
        qDebug().noquote() << "[SyncEngine] server templates unavailable:" << list.problem;
    }
    co_return list;
}

// The manifests shipped with the program, after the server's list.
QList<QVariantMap> withLocalManifests(QList<QVariantMap> candidate)
{
    using namespace template_sources;
    if (candidate.size() < kEnoughTemplates) {
        try {
            // A non-empty bundled manifest replaces the server's short list as a whole; the two
            // are not merged, so entries from both sources never mix.
            const auto bundled = readManifestFolder(resourceTemplateFolder());
            if (bundled && !bundled->isEmpty())
                candidate = *bundled;
        } catch (const std::exception &e) {
            qWarning().noquote() << "[SyncEngine] resource template manifest unreadable:" << e.what();
        }
    }
    if (candidate.size() < kEnoughTemplates) {
        try {
            for (const QString &folder : programTemplateFolders()) {
                const auto found = readManifestFolder(folder);
                if (!found)
                    continue;
                candidate = *found;
                // Folders are tried in order until one gives kEnoughTemplates entries; 30 stops
                // the search, 29 lets the next folder be read.
                if (found->size() >= kEnoughTemplates)
                    break;
            }
        } catch (const std::exception &e) {
            qWarning().noquote() << "[SyncEngine] template folder manifest unreadable:" << e.what();
        }
    }
    return candidate;
}

} // namespace

QCoro::Task<int> SyncEngine::pullHtmlTemplates()
{
    co_return (co_await pullHtmlTemplatesReport()).written;
}

QCoro::Task<SyncEngine::TemplatePull> SyncEngine::pullHtmlTemplatesReport()
{
    // Pulls take turns, so one never deletes the rows another just wrote.
    AsyncGate &gate = templateGate();
    // Taken outside the try, so only a pull that got the gate releases it. Keep early returns out
    // of the try block: they would skip the release below and leave later pulls waiting.
    co_await gate.acquire();
    TemplatePull report;
    int &written = report.written;
    try {
        Database *db = co_await LocalDatabase::database();
        const ServerList server = co_await serverTemplates();
        report.fromServer = server.problem.isEmpty();
        report.serverProblem = server.problem;
        const QList<QVariantMap> templates = withLocalManifests(server.templates);
        // With no template from any source the table is left untouched, so earlier templates
        // remain usable offline.
        if (!templates.isEmpty()) {
            QList<Row> rows;
            for (const QVariantMap &item : templates) {
                try {
                    rows.append(sync_conversions::templateRow(item));
                } catch (const std::exception &e) {
                    qWarning().noquote() << "[SyncEngine] skipped a template:" << e.what();
                }
            }
            std::function<int(Transaction &)> write = [rows](Transaction &txn) {
                // Only html rows are cleared; templates of other formats stay. Removal and inserts
                // share one transaction.
                txn.remove(tables::templates, QStringLiteral("format = 'html'"));
                int count = 0;
                for (const Row &row : rows) {
                    txn.insert(tables::templates, row, ConflictAlgorithm::Replace);
                    ++count;
                }
                return count;
            };
            written = co_await db->transaction<int>(std::move(write));
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "[SyncEngine] template pull failed:" << e.what();
        // Only the count is reset; fromServer and serverProblem keep what was learned before the
        // failure.
        written = 0;
    } catch (...) {
        qWarning().noquote() << "[SyncEngine] template pull failed";
        written = 0;
    }
    gate.release();
    co_return report;
}

} // namespace velto
