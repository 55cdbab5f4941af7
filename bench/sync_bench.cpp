// A full synchronisation against the loopback fake server with a school of
// realistic size, and the longest gap of a UI-thread timer while it runs.

#include <benchmark/benchmark.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/sync/sync_engine.h"
#include "support/await.h"
#include "support/fake_school_server.h"
#include "support/test_env.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

using namespace velto;

namespace {

void seed(test::FakeSchoolServer &server)
{
    QJsonArray classes;
    for (int i = 1; i <= 40; ++i)
        classes.append(QJsonObject{{"id", i}, {"name", QStringLiteral("Kelas %1").arg(i)}, {"grade_level", "VII"}});
    QJsonArray students;
    for (int i = 1; i <= 5000; ++i)
        students.append(QJsonObject{{"id", i},
                                    {"name", QStringLiteral("Siswa Nomor %1").arg(i)},
                                    {"nis", QStringLiteral("24%1").arg(i, 5, 10, QLatin1Char('0'))},
                                    {"nisn", QStringLiteral("00%1").arg(i, 8, 10, QLatin1Char('0'))},
                                    {"gender", i % 2 ? "L" : "P"},
                                    {"class_id", 1 + i % 40},
                                    {"class_name", QStringLiteral("Kelas %1").arg(1 + i % 40)},
                                    {"birth_place", "Bantul"},
                                    {"birth_date", "2011-05-12"},
                                    {"address", "Jl. Parangtritis Km 7, Sewon"},
                                    {"father_name", "Bapak Siswa"},
                                    {"mother_name", "Ibu Siswa"},
                                    {"parent_phone", "081234567890"},
                                    {"is_active", true}});
    QJsonArray employees;
    for (int i = 1; i <= 300; ++i)
        employees.append(QJsonObject{{"id", i},
                                     {"name", QStringLiteral("Guru Nomor %1").arg(i)},
                                     {"nip", QStringLiteral("1980%1").arg(i, 14, 10, QLatin1Char('0'))},
                                     {"gender", "P"},
                                     {"position", "Guru Mapel"},
                                     {"is_active", true}});
    QJsonArray letters;
    for (int i = 1; i <= 2000; ++i)
        letters.append(QJsonObject{{"id", i},
                                   {"uuid", QStringLiteral("surat-%1").arg(i)},
                                   {"reference_number", QStringLiteral("421/%1/SMP/XII/2026").arg(i)},
                                   {"subject", "Undangan Rapat Komite Sekolah"},
                                   {"date", "2026-12-01"},
                                   {"recipient", "Orang Tua / Wali Siswa"},
                                   {"template_data", QJsonObject{{"nama_siswa", "Siswa"}, {"kelas", "VII A"}}},
                                   {"updated_at", "2026-12-01T08:00:00.000"}});
    server.setRecords("classes", classes);
    server.setRecords("students", students);
    server.setRecords("employees", employees);
    server.setRecords("letters", letters);
}

// Forget what a previous run pulled, so each run does the whole work.
void resetLocal()
{
    Database *db = test::await(LocalDatabase::database());
    for (const char *table : {"students", "employees", "academic_classes", "correspondence"})
        test::await(db->remove(QString::fromLatin1(table)));
    test::await(db->remove(QStringLiteral("app_settings"), QStringLiteral("key = ?"), {QStringLiteral("last_synced_at")}));
}

// The fake server gzips JSON for a client that accepts it, which costs more
// than everything else here; this variant answers the large lists with a
// type the server leaves alone, to show the engine's own share.
void answerUncompressed(test::FakeSchoolServer &server)
{
    const auto raw = [](const QJsonObject &body) {
        return test::FakeReply::rawText(200, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                        "application/vnd.velto+json");
    };
    for (const char *name : {"students", "employees"}) {
        const QJsonArray items = server.records(QString::fromLatin1(name));
        server.setHandler("GET", QStringLiteral("/") + QString::fromLatin1(name),
                          [items, raw](const test::RecordedRequest &request) {
                              const int perPage = request.query.value("per_page", "1000").toInt();
                              const int page = request.query.value("page", "1").toInt();
                              QJsonArray data;
                              for (int i = (page - 1) * perPage; i < std::min<int>(items.size(), page * perPage); ++i)
                                  data.append(items[i]);
                              const int last = std::max<int>(1, (items.size() + perPage - 1) / perPage);
                              return raw(QJsonObject{{"success", true}, {"data", data}, {"current_page", page}, {"last_page", last}});
                          });
    }
    const QJsonArray letters = server.records("letters");
    server.setHandler("GET", "/correspondence/sync-pull", [letters, raw](const test::RecordedRequest &) {
        return raw(QJsonObject{{"success", true}, {"letters", letters}, {"synced_at", "2026-12-16T08:00:00"}});
    });
}

void runFullSyncBench(benchmark::State &state, bool uncompressed)
{
    test::FakeSchoolServer server;
    server.start();
    server.setRequireAuth(false);
    seed(server);
    if (uncompressed)
        answerUncompressed(server);
    test::await(CredentialVault::instance().setServerBaseUrl(server.baseUrl()));
    ApiClient::instance().resetClient();

    double worstStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetLocal();
        state.ResumeTiming();

        QElapsedTimer sinceTick;
        double stall = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.restart()));
        });
        sinceTick.start();
        ticker.start();
        const SyncResult result = test::await(SyncEngine::instance().runFullSync(), 120000);
        ticker.stop();
        stall = std::max(stall, double(sinceTick.elapsed()));
        worstStall = std::max(worstStall, stall);
        if (!result.success() || result.pulled() < 7340)
            state.SkipWithError(result.message().toUtf8().constData());
    }
    state.counters["max_ui_stall_ms"] = worstStall;
}

void BM_FullSync(benchmark::State &state) { runFullSyncBench(state, false); }
void BM_FullSyncUncompressed(benchmark::State &state) { runFullSyncBench(state, true); }
BENCHMARK(BM_FullSync)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FullSyncUncompressed)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::ProcessProfile profile;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
