// A full synchronisation against the loopback fake server with a school of
// realistic size, beside a bare client that fetches the same pages with a
// plain QNetworkAccessManager and imports them with the SQLite C library in
// one transaction; the longest gap of a UI-thread timer while it runs; and
// the process's resident memory before and after; and the academic tab's
// reload beside the same four GETs, one transaction and the same reads. The
// server runs in a child process, as the school's server is another machine.

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/sync/sync_engine.h"
#include "providers/academic_provider.h"
#include "support/await.h"
#include "support/fake_school_server.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

using namespace velto;

namespace {

// The academic registers of a school with `lessons` lessons a week: three
// school years, 30 subjects, two schedule categories.
void seedAcademic(test::FakeSchoolServer &server, int lessons)
{
    // The third year is the active and current one and reads 2026/2027, from 2026-07-15 to
    // 2027-06-20. The lessons below carry academic_year_id 3, so they all belong to it.
    QJsonArray years;
    for (int i = 1; i <= 3; ++i)
        years.append(QJsonObject{{"id", i},
                                 {"name", QStringLiteral("%1/%2").arg(2023 + i).arg(2024 + i)},
                                 {"semester", "Ganjil"},
                                 {"is_active", i == 3},
                                 {"is_current", i == 3},
                                 {"start_date", QStringLiteral("%1-07-15").arg(2023 + i)},
                                 {"end_date", QStringLiteral("%1-06-20").arg(2024 + i)}});
    QJsonArray subjects;
    for (int i = 1; i <= 30; ++i)
        subjects.append(QJsonObject{{"id", i},
                                    {"code", QStringLiteral("MP%1").arg(i, 2, 10, QLatin1Char('0'))},
                                    {"name", QStringLiteral("Mata Pelajaran %1").arg(i)},
                                    {"category", "Umum"},
                                    {"order_index", i}});
    QJsonArray categories;
    for (int i = 1; i <= 2; ++i)
        categories.append(QJsonObject{{"id", i}, {"name", i == 1 ? "Reguler" : "Ramadhan"}, {"is_active", i == 1}});
    // The moduli keep every reference inside the lists seeded elsewhere: 40 classes, 30 subjects,
    // 300 teachers, six days. Lesson 1 is class 2, subject 2, teacher 2 on day 2, from 08:00 to
    // 08:40. Start hours run from 07 to 14, padded to two digits so that they also sort correctly
    // as text.
    QJsonArray schedules;
    for (int i = 1; i <= lessons; ++i)
        schedules.append(QJsonObject{{"id", i},
                                     {"class_id", 1 + i % 40},
                                     {"class_name", QStringLiteral("Kelas %1").arg(1 + i % 40)},
                                     {"subject_name", QStringLiteral("Mata Pelajaran %1").arg(1 + i % 30)},
                                     {"teacher_name", QStringLiteral("Guru Nomor %1").arg(1 + i % 300)},
                                     {"schedule_category_id", 1},
                                     {"academic_year_id", 3},
                                     {"day_of_week", 1 + i % 6},
                                     {"start_time", QStringLiteral("%1:00").arg(7 + i % 8, 2, 10, QLatin1Char('0'))},
                                     {"end_time", QStringLiteral("%1:40").arg(7 + i % 8, 2, 10, QLatin1Char('0'))},
                                     {"semester", 1}});
    server.setRecords("academic_years", years);
    server.setRecords("subjects", subjects);
    server.setRecords("schedule_categories", categories);
    server.setRecords("schedules", schedules);
}

// The 40 classes and 300 staff are fixed; only students and letters vary. The benchmarks count on
// this when they work out how many records a sync must pull, so a change to either figure here has
// to be made in runFullSyncBench and BM_UiStallAt20000Students too.
void seed(test::FakeSchoolServer &server, int studentCount = 5000, int letterCount = 2000)
{
    QJsonArray classes;
    for (int i = 1; i <= 40; ++i)
        classes.append(QJsonObject{{"id", i}, {"name", QStringLiteral("Kelas %1").arg(i)}, {"grade_level", "VII"}});
    QJsonArray students;
    // Numbers are padded to a fixed width, so student 1 has nis 2400001 and the ten-digit nisn
    // 0000000001. The class id and the class name come from the same modulus and so agree with
    // each other and with the classes above.
    for (int i = 1; i <= studentCount; ++i)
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
    // The uuid and the reference number both contain i, so no two letters share either. The
    // remaining fields are the same in every letter.
    for (int i = 1; i <= letterCount; ++i)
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
    // These are the same four tables BareClient::run empties, so both sides write into empty ones.
    for (const char *table : {"students", "employees", "academic_classes", "correspondence"})
        test::await(db->remove(QString::fromLatin1(table)));
    // Emptying the tables does not touch the time of the last sync, which is kept as a row of its
    // own in app_settings. Only that row is removed; other settings stay.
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
        // The handler captures this list as it is now, not the server's later state, so the
        // records must be set before this function is called.
        const QJsonArray items = server.records(QString::fromLatin1(name));
        server.setHandler("GET", QStringLiteral("/") + QString::fromLatin1(name),
                          [items, raw](const test::RecordedRequest &request) {
                              const int perPage = request.query.value("per_page", "1000").toInt();
                              // Pages count from 1. With 5,000 students and 1,000 a page, page 2
                              // covers indexes 1000 to 1999. A page past the end gives an empty
                              // list, because the loop's start is then already beyond the item
                              // count.
                              const int page = request.query.value("page", "1").toInt();
                              QJsonArray data;
                              for (int i = (page - 1) * perPage; i < std::min<int>(items.size(), page * perPage); ++i)
                                  data.append(items[i]);
                              // Rounds up: 5,000 items at 1,000 a page make 5 pages and 5,001 make
                              // 6. An empty list still reports one page.
                              const int last = std::max<int>(1, (items.size() + perPage - 1) / perPage);
                              return raw(QJsonObject{{"success", true}, {"data", data}, {"current_page", page}, {"last_page", last}});
                          });
    }
    const QJsonArray letters = server.records("letters");
    // The request's query is ignored: each pull gets the whole list of letters in one answer, with
    // a fixed sync time.
    server.setHandler("GET", "/correspondence/sync-pull", [letters, raw](const test::RecordedRequest &) {
        return raw(QJsonObject{{"success", true}, {"letters", letters}, {"synced_at", "2026-12-16T08:00:00"}});
    });
}

// The heap's share of the resident memory: code and data pages of the
// libraries a sync uses for the first time are file pages and not counted.
double anonymousMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives the figure in kB, as in "RssAnon:   20480 kB". Cutting the 8-character
        // label, trimming and taking the first word leaves 20480, which becomes 20 MB. If the file
        // or the line is absent, the result is 0.
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The most resident memory the process has held so far.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is the kernel's high-water mark, in kB. It does not fall when memory is released,
        // so the moment it is read decides whose work it includes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Resident memory at this moment, file pages included, unlike anonymousMegabytes. The result is 0
// if the file cannot be read.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages, not bytes. With pages of 4,096
    // bytes, 25,600 of them make 100 MB.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The plainest client: the same GET requests one after the other, each body
// parsed with QJsonDocument, and the rows written with the C library in one
// transaction with a statement prepared per table.
class BareClient
{
public:
    // Builds the reference database with the application's own table definitions, so both sides
    // write the same columns under the same constraints. The application's database is opened here
    // if need be, and its schema must exist by then.
    explicit BareClient(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        Database *db = test::await(LocalDatabase::database());
        // Only the tables are taken, not indexes or triggers created by statements of their own.
        // Names starting with sqlite_ are reserved for SQLite's internal tables, which cannot be
        // created by hand.
        for (const Row &table : test::await(db->rawQuery(QStringLiteral(
                 "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))) {
            const QString name = table.value(QStringLiteral("name")).toString();
            // The file may remain from an earlier run. Dropping the table first lets the CREATE
            // statement succeed and picks up a changed definition.
            sqlite3_exec(m_db, ("DROP TABLE IF EXISTS " + name).toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, table.value(QStringLiteral("sql")).toString().toUtf8().constData(), nullptr, nullptr,
                         nullptr);
        }
    }
    // SQLite refuses to close a connection that still has prepared statements. Both run methods
    // finalize theirs before they return, so none is left here.
    ~BareClient() { sqlite3_close(m_db); }

    // Replays the requests the engine was seen to make, so both sides fetch the same pages. The
    // lists in bodies and paths run in parallel: the path at an index tells which table the body
    // at that index belongs to.
    void run(const QString &origin, const QList<test::RecordedRequest> &requests)
    {
        QList<QByteArray> bodies;
        QList<QString> paths;
        fetch(origin, requests, bodies, paths);
        // The transaction starts only after everything has been downloaded, so no write lock is
        // held while waiting for the network. IMMEDIATE takes that lock now rather than at the
        // first write.
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char *table : {"students", "employees", "academic_classes", "correspondence"})
            sqlite3_exec(m_db, QByteArray("DELETE FROM ").append(table).constData(), nullptr, nullptr, nullptr);
        // A body whose path matches none of the four is fetched, which costs the same as it did
        // for the engine, but nothing is stored from it. A body without the expected list gives an
        // empty array and adds no rows.
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            const QJsonObject body = QJsonDocument::fromJson(bodies[i]).object();
            if (paths[i] == QLatin1String("/students"))
                import("students", body.value(QLatin1String("data")).toArray());
            else if (paths[i] == QLatin1String("/employees"))
                import("employees", body.value(QLatin1String("data")).toArray());
            else if (paths[i] == QLatin1String("/classes"))
                import("academic_classes", body.value(QLatin1String("data")).toArray());
            else if (paths[i] == QLatin1String("/correspondence/sync-pull"))
                import("correspondence", body.value(QLatin1String("letters")).toArray());
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        // The statements are prepared anew in each run, so their preparation is part of every
        // measurement.
        finalizeStatements();
    }

    // The academic tab's reload done plainly: the tables read, the same GETs,
    // the lists written in one transaction, the tables read again.
    void runAcademic(const QString &origin, const QList<test::RecordedRequest> &requests)
    {
        readAcademic();
        QList<QByteArray> bodies;
        QList<QString> paths;
        fetch(origin, requests, bodies, paths);
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char *table : {"academic_classes", "academic_years", "subjects", "schedules", "schedule_categories"})
            sqlite3_exec(m_db, QByteArray("DELETE FROM ").append(table).constData(), nullptr, nullptr, nullptr);
        // The answer for the lessons fills two tables: its data list holds the schedules and its
        // categories list the schedule categories. That is why five tables are emptied for four
        // requests.
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            const QJsonObject body = QJsonDocument::fromJson(bodies[i]).object();
            const QJsonArray data = body.value(QLatin1String("data")).toArray();
            if (paths[i] == QLatin1String("/classes")) {
                import("academic_classes", data);
            } else if (paths[i] == QLatin1String("/academic-years")) {
                import("academic_years", data);
            } else if (paths[i] == QLatin1String("/subjects")) {
                import("subjects", data);
            } else if (paths[i] == QLatin1String("/schedules")) {
                import("schedules", data);
                import("schedule_categories", body.value(QLatin1String("categories")).toArray());
            }
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        finalizeStatements();
        readAcademic();
    }

    int readRows() const { return m_readRows; }

private:
    // The tables the academic tab shows, in its orders, every column as text.
    void readAcademic()
    {
        // The school year periods and schedule periods are read here although runAcademic does not
        // write them; the copied schema has both tables.
        static const char *const reads[] = {
            "SELECT * FROM academic_classes ORDER BY grade_order ASC, name ASC",
            "SELECT * FROM academic_years ORDER BY is_active DESC, id DESC",
            "SELECT * FROM school_year_periods ORDER BY semester ASC",
            "SELECT * FROM subjects ORDER BY order_index ASC, name ASC",
            "SELECT * FROM schedule_categories ORDER BY is_active DESC, id ASC",
            "SELECT * FROM schedule_periods ORDER BY day_of_week ASC, sort_order ASC, start_time ASC",
            "SELECT * FROM schedules ORDER BY day_of_week ASC, start_time ASC",
        };
        // The count starts again with each call, so after runAcademic it holds the rows of the
        // second reading only.
        m_readRows = 0;
        for (const char *sql : reads) {
            sqlite3_stmt *stmt = nullptr;
            // If the statement cannot be prepared, stmt stays null. Stepping it then returns an
            // error rather than a row, the loop ends at once, and finalizing null does nothing.
            sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
            QList<QStringList> rows;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList row;
                // SQLite converts each value to text on request. For NULL it returns a null
                // pointer, which becomes a null QString.
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
                rows << row;
            }
            sqlite3_finalize(stmt);
            m_readRows += int(rows.size());
            // Nothing else uses the rows, so the compiler could otherwise drop the work of
            // building them.
            benchmark::DoNotOptimize(rows);
        }
    }

    // Called after the commit. The map must be cleared as well, or statement() would hand out
    // pointers to finalized statements in the next run.
    void finalizeStatements()
    {
        for (auto &[key, stmt] : m_statements)
            sqlite3_finalize(stmt);
        m_statements.clear();
    }

    // Fetches one page at a time and waits for each before asking for the next. Every body stays
    // in memory until the caller has imported it.
    void fetch(const QString &origin, const QList<test::RecordedRequest> &requests, QList<QByteArray> &bodies,
               QList<QString> &paths)
    {
        for (const test::RecordedRequest &request : requests) {
            // Requests that are not GETs are left out, so the results can be fewer than the
            // requests. This is why the paths are returned beside the bodies instead of being
            // looked up in the request list.
            if (request.method != QLatin1String("GET"))
                continue;
            QUrl url(origin + request.fullPath);
            QUrlQuery query;
            // The recorded values are decoded, and QUrl encodes them again where needed. setQuery
            // replaces the URL's whole query, so no parameter is sent twice.
            for (auto it = request.query.cbegin(); it != request.query.cend(); ++it)
                query.addQueryItem(it.key(), it.value());
            url.setQuery(query);
            QNetworkRequest get(url);
            get.setRawHeader("Accept", "application/json");
            QNetworkReply *reply = m_nam.get(get);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The local event loop blocks this method but lets the network code work. It ends on
            // finished, which Qt emits for failed requests too.
            loop.exec();
            // The body is kept whatever the status, so the two lists stay equally long.
            bodies.append(reply->readAll());
            paths.append(request.path);
            reply->deleteLater();
        }
    }

    // Every key of the item that is a column of the table; "id" is the server id.
    void import(const char *table, const QJsonArray &items)
    {
        const QStringList columns = columnsOf(table);
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            QStringList keys;
            // QJsonObject goes through its keys in sorted order, so items with the same fields
            // give the same list and share one prepared statement. Fields the table has no column
            // for are dropped.
            for (auto it = item.begin(); it != item.end(); ++it) {
                if (it.key() == QLatin1String("id") || columns.contains(it.key()))
                    keys << it.key();
            }
            sqlite3_stmt *stmt = statement(table, keys);
            int index = 1;
            for (const QString &key : keys) {
                const QJsonValue v = item.value(key);
                if (v.isString()) {
                    // The byte array is gone at the end of this branch, before the statement is
                    // stepped. SQLITE_TRANSIENT makes SQLite take its own copy now.
                    const QByteArray text = v.toString().toUtf8();
                    sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                } else if (v.isBool()) {
                    sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
                } else if (v.isDouble()) {
                    // JSON has a single number type, which Qt hands over as a double. The ids,
                    // orders and days here are whole numbers and are bound as integers.
                    sqlite3_bind_int64(stmt, index, qint64(v.toDouble()));
                } else if (v.isObject()) {
                    // A nested object, such as a letter's template_data, is stored as compact JSON
                    // text in a single column.
                    const QByteArray text = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
                    sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                } else {
                    // JSON null ends up here, and so does an array.
                    sqlite3_bind_null(stmt, index);
                }
                ++index;
            }
            sqlite3_step(stmt);
            // Makes the statement ready for the next item. A reset keeps the old bindings, but the
            // next item using this statement has the same keys and binds every parameter again.
            sqlite3_reset(stmt);
        }
    }

    // The columns are asked of the database itself, once per imported list. A table name cannot be
    // a bound parameter, so it is joined into the text; the callers pass literals only.
    QStringList columnsOf(const char *table)
    {
        QStringList names;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, QByteArray("PRAGMA table_info(").append(table).append(')').constData(), -1, &stmt,
                           nullptr);
        // Column 1 of the table_info result is the column's name; column 0 is its position.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        return names;
    }

    // Returns the cached INSERT for this table and set of keys, or prepares it. The cache owns the
    // statement, so callers reset it but must not finalize it.
    sqlite3_stmt *statement(const char *table, const QStringList &keys)
    {
        // The table and its keys together identify a statement, for example
        // "subjects:code,id,name". An item lacking a field gets a statement of its own and does
        // not disturb the others.
        const QString key = QString::fromLatin1(table) + QLatin1Char(':') + keys.join(QLatin1Char(','));
        auto found = m_statements.find(key);
        if (found != m_statements.end())
            return found->second;
        QStringList names;
        QStringList marks;
        // The marks follow the order of the keys, and import binds in that same order. The keys
        // code, id, name become (code, server_id, name) VALUES (?, ?, ?).
        for (const QString &k : keys) {
            names << (k == QLatin1String("id") ? QStringLiteral("server_id") : k);
            marks << QStringLiteral("?");
        }
        // OR REPLACE makes a row that breaks a unique constraint take the place of the old one
        // instead of failing.
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        m_statements.emplace(key, stmt);
        return stmt;
    }

    sqlite3 *m_db = nullptr;
    int m_readRows = 0;
    QNetworkAccessManager m_nam;
    std::map<QString, sqlite3_stmt *> m_statements;
};

// CPU time the calling thread has used. A gap between two timer ticks is
// work on the UI thread only as far as this grows across it; the rest is the
// thread waiting for a core on a loaded machine.
double threadCpuMs()
{
    timespec t{};
    // This clock covers the calling thread alone, so the function has to be called on the thread
    // being judged. Work on pool threads does not show in it.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What timedSync measured. The two gap figures are maxima taken separately and may come from
// different gaps: a long gap spent waiting can set stallMs while a shorter, busier one sets
// busiestGapCpuMs.
struct SyncRun
{
    double ms = 0;
    double stallMs = 0;
    double busiestGapCpuMs = 0; // the most UI-thread CPU time inside one gap
    bool ok = false;
    QString message;
};

// One full synchronisation from an empty local register, timed, with the
// longest gap between ticks of a 5 ms UI-thread timer.
SyncRun timedSync(int expectedPulled)
{
    // Clearing the tables comes before any clock starts, so it is not part of the measured time.
    resetLocal();
    SyncRun run;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    double cpuAtTick = threadCpuMs();
    // Each tick closes one gap and opens the next. Ticks at 5, 10 and 42 ms leave 32 ms as the
    // longest gap. The timer's own 5 ms interval is part of each gap, so even an idle thread does
    // not show zero.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.stallMs = std::max(run.stallMs, double(sinceTick.restart()));
        const double cpu = threadCpuMs();
        run.busiestGapCpuMs = std::max(run.busiestGapCpuMs, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    // Read again just before the start, so the setup above is not charged to the first gap.
    cpuAtTick = threadCpuMs();
    ticker.start();
    // The ticks arrive only while the thread handles its events. Work that keeps it from doing so
    // delays the next tick, and that delay is what is measured.
    const SyncResult result = test::await(SyncEngine::instance().runFullSync(), 180000);
    ticker.stop();
    // The time since the last tick has no later tick to close it. Without this line a stall at the
    // very end of the sync would be lost.
    run.stallMs = std::max(run.stallMs, double(sinceTick.elapsed()));
    run.ms = double(total.nsecsElapsed()) / 1e6;
    // A sync that reports success but brought fewer records than were seeded does not count, as
    // its time would look better than it is.
    run.ok = result.success() && result.pulled() >= expectedPulled;
    run.message = result.message();
    return run;
}

// The school's server in a process of its own: its heap and threads are
// not ours to count. It prints the address it listens on, then one line
// per request it answers, and ends when its input closes.
class ServerProcess
{
public:
    // Starts this same program in its serving role and returns once the address is known. If the
    // child fails to start, exits early or stays silent for 60 seconds, baseUrl() is empty, and
    // the benchmarks test for that.
    ServerProcess(int students, bool uncompressed, int lessons = 0, int letters = 2000)
    {
        m_child.setProcessChannelMode(QProcess::SeparateChannels);
        m_child.setStandardErrorFile(QProcess::nullDevice());
        // This argument must come first: main reads the other options only from those that follow
        // it.
        QStringList arguments{QStringLiteral("--serve=%1").arg(students)};
        if (uncompressed)
            arguments << QStringLiteral("--uncompressed");
        if (lessons > 0)
            arguments << QStringLiteral("--lessons=%1").arg(lessons);
        // Left out when it equals the default. That default of 2,000 is written here and in main,
        // and the two must agree.
        if (letters != 2000)
            arguments << QStringLiteral("--letters=%1").arg(letters);
        m_child.start(QCoreApplication::applicationFilePath(), arguments);
        // The child prints its address after seeding, so once the loop ends with an address the
        // records are in place.
        while (m_baseUrl.isEmpty() && m_child.waitForReadyRead(60000))
            read();
    }
    ~ServerProcess()
    {
        // Closing the pipe gives the child an end of input, on which it quits by itself. It is
        // killed only if it has not ended within five seconds.
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(5000))
            m_child.kill();
    }
    QString baseUrl() const { return m_baseUrl; }
    void clearLog()
    {
        // Lines still on their way belong to the previous run. They are taken in first, so that
        // they are cleared too and do not turn up in the next run's log.
        settle();
        m_log.clear();
    }
    QList<test::RecordedRequest> requests()
    {
        settle();
        return m_log;
    }

private:
    // Takes every line printed so far, until none has come for a moment.
    void settle()
    {
        // Lines already buffered would not make waitForReadyRead return, so they are taken before
        // the waiting starts. The child reports every 10 ms, so 150 ms of silence spans many of
        // its reports. The wait costs at least that much and belongs outside timed sections.
        read();
        while (m_child.waitForReadyRead(150))
            read();
    }
    void read()
    {
        // Half a line stays in the buffer until its end arrives, so a line split between two reads
        // is still parsed whole. The line break is then cut off.
        while (m_child.canReadLine()) {
            const QString line = QString::fromUtf8(m_child.readLine()).chopped(1);
            // Fields are separated by tabs: an address line has two, a request line five. A
            // request without a query still has five, as split keeps the empty last field. Other
            // lines are ignored.
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() == 2 && parts[0] == QLatin1String("URL")) {
                m_baseUrl = parts[1];
            } else if (parts.size() == 5 && parts[0] == QLatin1String("REQ")) {
                test::RecordedRequest request;
                request.method = parts[1];
                request.path = parts[2];
                request.fullPath = parts[3];
                // The query travels percent-encoded, so a tab or line break inside a value cannot
                // break the format. It is decoded here, and fetch can use the values as they are.
                const QUrlQuery query(parts[4]);
                for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
                    request.query.insert(key, value);
                m_log.append(request);
            }
        }
    }

    QProcess m_child;
    QString m_baseUrl;
    QList<test::RecordedRequest> m_log;
};

// The child's whole life: start, seed, announce the address, report requests, and quit at the end
// of input. It needs no window system, so a QCoreApplication is enough.
int serveChild(int argc, char **argv, int students, bool uncompressed, int lessons, int letters)
{
    QCoreApplication app(argc, argv);
    test::FakeSchoolServer server;
    // Ending here without printing an address leaves the parent's baseUrl() empty.
    if (!server.start())
        return 1;
    server.setRequireAuth(false);
    seed(server, students, letters);
    if (lessons > 0)
        seedAcademic(server, lessons);
    // Comes after the seeding, because the handlers it installs copy the lists as they are at this
    // point.
    if (uncompressed)
        answerUncompressed(server);
    std::printf("URL\t%s\n", server.baseUrl().toUtf8().constData());
    // Output to a pipe is buffered in blocks, so without the flush the address could stay in the
    // buffer while the parent waits for it.
    std::fflush(stdout);
    // How many requests have been printed so far. Each tick goes on from there, so every request
    // is reported once, in the order the server lists them.
    qsizetype printed = 0;
    QTimer report;
    report.setInterval(10);
    QObject::connect(&report, &QTimer::timeout, [&] {
        const QList<test::RecordedRequest> seen = server.requests();
        for (; printed < seen.size(); ++printed) {
            const test::RecordedRequest &r = seen[printed];
            QUrlQuery query;
            for (auto it = r.query.cbegin(); it != r.query.cend(); ++it)
                query.addQueryItem(it.key(), it.value());
            std::printf("REQ\t%s\t%s\t%s\t%s\n", r.method.toUtf8().constData(), r.path.toUtf8().constData(),
                        r.fullPath.toUtf8().constData(), query.toString(QUrl::FullyEncoded).toUtf8().constData());
        }
        std::fflush(stdout);
    });
    report.start();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        // A result of 0 means the parent has closed the pipe or is gone, and a negative one is an
        // error; both end the child. Anything actually sent is read and thrown away.
        if (::read(0, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    const int code = app.exec();
    server.stop();
    // Ends the process without running destructors or exit handlers. It does not flush stdout
    // either, which is why each report does so itself.
    std::_Exit(code);
}

void signInTo(const QString &baseUrl)
{
    // The vault calls are awaited one by one, so the address is stored before the session that
    // refers to it.
    test::await(CredentialVault::instance().setServerBaseUrl(baseUrl));
    // A full synchronisation runs signed in: requests carry the stored token.
    CredentialVault::UserSession session;
    session.email = QStringLiteral("tu@sekolah.sch.id");
    session.name = QStringLiteral("Tata Usaha");
    session.password = QStringLiteral("rahasia123");
    session.role = QStringLiteral("admin_sekolah");
    session.serverUrl = baseUrl;
    session.token = QStringLiteral("token-bench");
    test::await(CredentialVault::instance().saveUserSession(session));
    // Comes last, when the address and the session are both stored, since each benchmark starts a
    // server of its own and signs in anew.
    ApiClient::instance().resetClient();
}

// Each iteration times one sync, then has the bare client replay exactly the requests that sync
// made, so both times in a pair come from the same pages. Memory is read before the first sync and
// right after it.
void runFullSyncBench(benchmark::State &state, bool uncompressed, int letters = 2000)
{
    const int students = int(state.range(0));
    ServerProcess server(students, uncompressed, 0, letters);
    if (server.baseUrl().isEmpty()) {
        state.SkipWithError("the server process did not start");
        return;
    }
    signInTo(server.baseUrl());
    const QString origin = server.baseUrl().section(QLatin1Char('/'), 0, 2);
    BareClient bare(QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("reference.db")));
    bench::RatioTimer timer;

    // Work left on the pool could still take or release memory, so the idle figures wait for it to
    // end.
    QThreadPool::globalInstance()->waitForDone();
    const double idleMb = residentMegabytes();
    const double idleAnonMb = anonymousMegabytes();
    double worstStall = 0;
    double afterOursMb = 0;
    double afterOursAnonMb = 0;
    double peakOursMb = 0;
    double firstMs = 0;
    double firstStall = 0;
    for (auto _ : state) {
        server.clearLog();
        // The students, 300 staff, 40 classes and 2,000 letters.
        const SyncRun run = timedSync(students + 340 + letters);
        if (!run.ok) {
            state.SkipWithError(run.message.toUtf8().constData());
            break;
        }
        // Zero marks that no sync has been measured yet. A running process has resident memory, so
        // the block is entered only once.
        if (afterOursMb == 0) {
            // After our first sync, before the reference client adds its own.
            QThreadPool::globalInstance()->waitForDone();
            // The peak cannot fall again, so it is read before the bare client runs and could
            // raise it.
            peakOursMb = peakMegabytes();
            firstMs = run.ms;
            firstStall = run.stallMs;
            afterOursMb = residentMegabytes();
            afterOursAnonMb = anonymousMegabytes();
        }
        timer.addOurs(run.ms);
        // The library expects seconds, while the run is measured in milliseconds.
        state.SetIterationTime(run.ms / 1000);
        worstStall = std::max(worstStall, run.stallMs);
        // Read after the sync and before the bare client starts, so the log holds the sync's
        // requests and not the client's.
        const QList<test::RecordedRequest> requests = server.requests();
        timer.reference([&] { bare.run(origin, requests); });
    }
    // The trim runs on the thread pool after the run.
    QThreadPool::globalInstance()->waitForDone();
    const double afterMb = residentMegabytes();
    state.counters["max_ui_stall_ms"] = worstStall;
    state.counters["rss_idle_mb"] = idleMb;
    state.counters["rss_after_mb"] = afterMb;
    const QString what = QStringLiteral("full sync of %1 students%2")
                             .arg(students)
                             .arg(uncompressed ? QStringLiteral(" (uncompressed)") : QString());
    timer.report(state, what.toUtf8().constData(), 1.5);
    state.counters["rss_after_first_sync_mb"] = afterOursMb;
    std::printf("RSS   idle %.1f MB, after our first sync %.1f MB (+%.1f MB), after all runs and the reference %.1f MB\n",
                idleMb, afterOursMb, afterOursMb - idleMb, afterMb);
    std::printf("HEAP  anonymous pages idle %.1f MB, after our first sync %.1f MB (+%.1f MB)\n",
                idleAnonMb, afterOursAnonMb, afterOursAnonMb - idleAnonMb);
    std::printf("PEAK  %d letters: resident peak during our first sync %.1f MB (from %.1f); first sync %.0f ms, "
                "its longest UI gap %.0f ms; longest UI gap of all runs %.0f ms\n",
                letters, peakOursMb, idleMb, firstMs, firstStall, worstStall);
    std::fflush(stdout);
}

void BM_FullSync(benchmark::State &state) { runFullSyncBench(state, false); }
void BM_FullSyncUncompressed(benchmark::State &state) { runFullSyncBench(state, true); }
// Manual time leaves out the clearing of the tables, the waits for the log and the bare client's
// turn, all of which happen inside the loop. The iteration count is fixed, so the library does not
// choose one from the measured time.
BENCHMARK(BM_FullSync)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
// A school with ten years of letters: the first sync writes 100,000 of them.
void BM_FullSyncManyLetters(benchmark::State &state) { runFullSyncBench(state, false, int(state.range(1))); }
// The first argument is the number of students, the second the number of letters. A run must
// therefore pull 1,000 + 340 + 100,000 = 101,340 records to count.
BENCHMARK(BM_FullSyncManyLetters)
    ->Args({1000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);
BENCHMARK(BM_FullSyncUncompressed)->Arg(5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The academic tab's "Segarkan Data": the local tables read, the four pulls
// (classes, school years, subjects, lessons with their categories) written,
// the tables read again; beside a bare client doing the same reads, the same
// GETs and one transaction. The school's size does not enter: the figure
// should stay flat across the student counts and grow with the lessons.
void BM_AcademicReload(benchmark::State &state)
{
    const int students = int(state.range(0));
    const int lessons = int(state.range(1));
    ServerProcess server(students, false, lessons);
    if (server.baseUrl().isEmpty()) {
        state.SkipWithError("the server process did not start");
        return;
    }
    signInTo(server.baseUrl());
    const QString origin = server.baseUrl().section(QLatin1Char('/'), 0, 2);
    // A file of its own, so that this client and the one in runFullSyncBench do not replace each
    // other's tables.
    BareClient bare(QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("reference-academic.db")));
    AcademicProvider academic;
    // The first reload fills the tables on both sides; the timed ones
    // replace what is there.
    server.clearLog();
    // The log was cleared just before, so it holds the requests of this one reload, and the bare
    // client fills its tables with the same ones.
    test::await(academic.loadAllAcademicData(), 60000);
    bare.runAcademic(origin, server.requests());
    bench::RatioTimer timer;
    for (auto _ : state) {
        server.clearLog();
        const double ms = timer.ours([&] { test::await(academic.loadAllAcademicData(), 60000); });
        // Checked outside the timed call. A reload that brought too few or too many lessons ends
        // the benchmark instead of giving a misleading time.
        if (academic.schedules().size() != lessons) {
            state.SkipWithError("the reload did not bring every lesson");
            break;
        }
        state.SetIterationTime(ms / 1000);
        const QList<test::RecordedRequest> requests = server.requests();
        timer.reference([&] { bare.runAcademic(origin, requests); });
    }
    const QString what = QStringLiteral("academic reload, %1 lessons, %2 students").arg(lessons).arg(students);
    timer.report(state, what.toUtf8().constData(), 1.5);
}
// The arguments are students, then lessons. The first three rows change only the students, at 300
// lessons; the last keeps 20,000 students and has four times the lessons.
BENCHMARK(BM_AcademicReload)
    ->Args({1000, 300})
    ->Args({5000, 300})
    ->Args({20000, 300})
    ->Args({20000, 1200})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

// The longest UI-thread stall while a school of 20,000 students syncs.
void BM_UiStallAt20000Students(benchmark::State &state)
{
    ServerProcess server(20000, false);
    if (server.baseUrl().isEmpty()) {
        state.SkipWithError("the server process did not start");
        return;
    }
    signInTo(server.baseUrl());
    double worstStall = 0;
    double worstBusy = 0;
    for (auto _ : state) {
        // 20,000 students, 300 staff, 40 classes and the default 2,000 letters make 22,340. No
        // bare client runs here, as only our own thread's gaps matter.
        const SyncRun run = timedSync(22340);
        if (!run.ok) {
            state.SkipWithError(run.message.toUtf8().constData());
            break;
        }
        state.SetIterationTime(run.ms / 1000);
        worstStall = std::max(worstStall, run.stallMs);
        worstBusy = std::max(worstBusy, run.busiestGapCpuMs);
    }
    // The two figures are read together: a long stall with little CPU time means the thread was
    // waiting, while similar values mean its own work held it up.
    state.counters["max_ui_stall_ms"] = worstStall;
    state.counters["max_ui_busy_ms"] = worstBusy;
    std::printf("STALL longest UI-thread gap during a sync of 20,000 students: %.0f ms (goal <= 16 ms) %s\n", worstStall,
                worstStall <= 16 ? "met" : "NOT MET");
    std::printf("STALL most UI-thread CPU time inside one gap: %.1f ms (goal <= 16 ms) %s\n", worstBusy,
                worstBusy <= 16 ? "met" : "NOT MET");
    std::fflush(stdout);
}
BENCHMARK(BM_UiStallAt20000Students)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

// The program has two roles. With --serve it is the school's server; otherwise it runs the
// benchmarks, which start it again in the first role.
int main(int argc, char **argv)
{
    // This search comes before any application object is made, because serveChild creates its own
    // and a process may have only one.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--serve=", 8) == 0) {
            bool uncompressed = false;
            int lessons = 0;
            int letters = 2000;
            // Only arguments after --serve are looked at. Options not given keep their defaults:
            // compressed answers, no lessons and 2,000 letters.
            for (int j = i + 1; j < argc; ++j) {
                if (std::strcmp(argv[j], "--uncompressed") == 0)
                    uncompressed = true;
                else if (std::strncmp(argv[j], "--lessons=", 10) == 0)
                    lessons = std::atoi(argv[j] + 10);
                else if (std::strncmp(argv[j], "--letters=", 10) == 0)
                    letters = std::atoi(argv[j] + 10);
            }
            return serveChild(argc, argv, std::atoi(argv[i] + 8), uncompressed, lessons, letters);
        }
    }
    // Qt chooses its platform plugin while the QApplication is constructed, so this must be set
    // before. The benchmarks then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::ProcessProfile profile;
    // Takes the library's own options out of argc and argv, among them the filter that selects
    // which benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
