// A profile a school has used for years: the program makes its schema, the
// SQLite C library fills it (3,000 students, 250 staff, 30 classes a year,
// 12,000 lessons, 100,000 letters, every student marked twice a school day
// and every staff member once), and the program opens it again as an older
// file, making its indexes. Then the attendance sheet, the two visits'
// re-sends with nothing waiting, today's staff list, a letters page and a
// letters search run through the program, each beside the same indexed SQL
// through the C library, in the same rounds; with the longest gap of a
// UI-thread timer while ours run and the resident memory at the end.
//
// Run by hand: build/bench/profile_bench [--years=10]
// VELTO_BENCH_PROFILE=<folder> keeps the built profile for the next run.

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include "core/database/local_database.h"
#include "providers/attendance_provider.h"
#include "providers/letter_provider.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// main may change this from the command line before the profile is opened or filled; the dates,
// class ids and row counts follow from it.
int g_years = 10;
// Divides evenly by kClassesPerYear, which gives each class exactly 100 students, the number the
// attendance sheet is checked against.
constexpr int kStudents = 3000;
constexpr int kStaff = 250;
constexpr int kClassesPerYear = 30;
constexpr int kLessons = 12000;
constexpr int kLetters = 100000;
constexpr int kSchoolDaysPerYear = 192;
constexpr int kRounds = 15;

// The school days of year `y` (0 = the oldest), Monday to Saturday from July.
QList<QDate> schoolDays(int y)
{
    QList<QDate> days;
    // With 10 years, year 0 starts on 2017-07-13 and year 9 on 2026-07-13. The newest year starts
    // in 2026 whatever g_years is.
    QDate d(2026 - g_years + 1 + y, 7, 13);
    while (days.size() < kSchoolDaysPerYear) {
        // Qt numbers the days from Monday = 1, so 7 is Sunday. The 192 days left are 32 weeks of
        // six.
        if (d.dayOfWeek() != 7)
            days.append(d);
        d = d.addDays(1);
    }
    return days;
}

QDate lastSchoolDay()
{
    // For the newest year, which starts on a Monday, this is Saturday 2027-02-20.
    return schoolDays(g_years - 1).last();
}

void exec(sqlite3 *db, const char *sql)
{
    // The SQLite library allocates the message, so it is freed with sqlite3_free. Any failure ends
    // the run: figures from a half-filled profile would mean nothing.
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "profile: %s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

// A prepared INSERT stepped once per row.
class Inserter
{
public:
    Inserter(sqlite3 *db, const char *sql)
    {
        // A statement that does not prepare, for example because a column is missing from the
        // schema, stops the program here and not at the first row.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "profile: %s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~Inserter() { sqlite3_finalize(m_stmt); }
    // Positions count from 1. Returning the object lets a row be written as one chain that ends in
    // step().
    Inserter &text(int at, const QByteArray &value)
    {
        // Callers pass temporaries that die at the end of the chain, so SQLite is told to take a
        // copy.
        sqlite3_bind_text(m_stmt, at, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Inserter &integer(int at, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, at, value);
        return *this;
    }
    void step()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            // The connection is asked from the statement, which saves keeping a second pointer.
            std::fprintf(stderr, "profile: insert failed: %s\n", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
            std::exit(1);
        }
        // Makes the statement ready for the next row. A reset keeps the bindings, so a value that
        // is not bound again carries over to the next row.
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

QByteArray studentName(int s)
{
    // Student 37 is "Hana Lestari 37": first name 37 % 10 = 7, last name 37 / 10 = 3. The number
    // at the end keeps names unique after the 60 pairs are used up.
    static const char *first[] = {"Adi", "Budi", "Citra", "Dewi", "Eko", "Fitri", "Gilang", "Hana", "Indra", "Joko"};
    static const char *last[] = {"Saputra", "Wulandari", "Pratama", "Lestari", "Hidayat", "Kusuma"};
    return QByteArray(first[s % 10]) + ' ' + last[(s / 10) % 6] + ' ' + QByteArray::number(s);
}

qint64 classIdOf(int year, int index)
{
    // Ids run on without gaps from 1, kClassesPerYear to a year: class 4 of year 9 is 9 * 30 + 4 +
    // 1 = 275. fill writes these ids and the benchmarks compute them again, so both must use this
    // function.
    return qint64(year) * kClassesPerYear + index + 1;
}

QByteArray classNameOf(int index)
{
    // Ten classes to a grade, from grade 7: index 14 is "8 E". The index must stay below 30 for
    // grades 7 to 9.
    return QByteArray::number(7 + index / 10) + ' ' + char('A' + index % 10);
}

// Fills the tables the program made, without its indexes (an older file).
void fill(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "PRAGMA journal_mode = WAL");
    // No waiting for the disk to confirm writes. A power cut could damage the file, which is
    // acceptable for data that can be generated again.
    exec(db, "PRAGMA synchronous = OFF");
    sqlite3_stmt *list = nullptr;
    // Takes the indexes the program named itself; those SQLite makes for UNIQUE and PRIMARY KEY
    // start with sqlite_autoindex and cannot be dropped.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'", -1, &list,
                       nullptr);
    // The names are gathered and the query finalized before the first DROP, because SQLite refuses
    // to drop an index while a SELECT is still running on the connection.
    QList<QByteArray> indexes;
    while (sqlite3_step(list) == SQLITE_ROW)
        indexes.append(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    // Without indexes the millions of inserts go faster, and the program's next open has the work
    // of making them, which main times.
    for (const QByteArray &index : indexes)
        exec(db, ("DROP INDEX " + index).constData());

    exec(db, "BEGIN");
    {
        // The inserters of this block are destroyed at its closing brace, so their statements are
        // finalized before the COMMIT.
        Inserter years(db, "INSERT INTO academic_years (id, name, is_active) VALUES (?, ?, ?)");
        Inserter classes(db, "INSERT INTO academic_classes (id, name, grade_level, academic_year_id, total_students) "
                             "VALUES (?, ?, ?, ?, ?)");
        // Year y has id y + 1 and a name such as 2017/2018; the last one alone is marked active.
        for (int y = 0; y < g_years; ++y) {
            const int start = 2026 - g_years + 1 + y;
            years.integer(1, y + 1).text(2, QByteArray::number(start) + '/' + QByteArray::number(start + 1))
                .integer(3, y == g_years - 1 ? 1 : 0).step();
            for (int c = 0; c < kClassesPerYear; ++c)
                classes.integer(1, classIdOf(y, c)).text(2, classNameOf(c)).text(3, QByteArray::number(7 + c / 10))
                    .integer(4, y + 1).integer(5, kStudents / kClassesPerYear).step();
        }
        Inserter students(db, "INSERT INTO students (id, name, nis, nisn, class_id, class_name, is_active) "
                              "VALUES (?, ?, ?, ?, ?, ?, 1)");
        // Students are placed in the newest year's classes and dealt out in turn. With 10 years,
        // student 37 gets id 38 and class index 7, which is class id 278, "7 H".
        for (int s = 0; s < kStudents; ++s) {
            const int c = s % kClassesPerYear;
            students.integer(1, s + 1).text(2, studentName(s)).text(3, QByteArray::number(240000 + s))
                .text(4, QByteArray::number(9000000000LL + s)).integer(5, classIdOf(g_years - 1, c))
                .text(6, classNameOf(c)).step();
        }
        Inserter staff(db, "INSERT INTO employees (id, name, nip, is_active) VALUES (?, ?, ?, 1)");
        // The number has 18 digits, beyond an int but within 64 bits, hence the LL.
        for (int e = 0; e < kStaff; ++e)
            staff.integer(1, e + 1).text(2, "Guru " + studentName(e)).text(3, QByteArray::number(198000000000000000LL + e))
                .step();
        Inserter lessons(db, "INSERT INTO schedules (class_id, subject_name, teacher_name, academic_year_id, "
                             "day_of_week, start_time, end_time) VALUES (?, 'Matematika', 'Guru', ?, ?, ?, ?)");
        // The lessons are dealt to the years in turn, so 10 years get 1,200 each.
        for (int l = 0; l < kLessons; ++l) {
            const int y = l % g_years;
            lessons.integer(1, classIdOf(y, l % kClassesPerYear)).integer(2, y + 1).integer(3, 1 + l % 6)
                .text(4, QByteArray::number(7 + l % 8) + ":00").text(5, QByteArray::number(7 + l % 8) + ":40").step();
        }
        Inserter letters(db, "INSERT INTO correspondence (uuid, reference_number, correspondence_type, subject, date, "
                             "recipient, sender, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, 'synced')");
        // Each word the search benchmark looks for occurs in exactly one of these five, and in no
        // other column searched, so each search matches 20,000 letters. A change here has to be
        // checked against the words in lettersRound.
        static const char *subjects[] = {"Undangan Rapat Komite", "Surat Keterangan Aktif", "Pemberitahuan Libur",
                                         "Surat Tugas Guru", "Permohonan Izin"};
        const int span = g_years * 365;
        for (int i = 0; i < kLetters; ++i) {
            // Spreads the letters evenly over the years: with 10 years letter 50,000 falls 1,825
            // days after 2017-07-01. The product is taken in 64 bits because from 59 years on it
            // would overflow an int.
            const QDate date = QDate(2026 - g_years + 1, 7, 1).addDays(qint64(i) * span / kLetters);
            letters.text(1, "surat-" + QByteArray::number(i)).text(2, "421/" + QByteArray::number(i) + "/SMP/2026")
                .text(3, i % 3 ? "outgoing" : "incoming").text(4, subjects[i % 5])
                .text(5, date.toString(Qt::ISODate).toUtf8()).text(6, "Orang Tua / Wali " + studentName(i % kStudents))
                .text(7, "Tata Usaha").step();
        }
    }
    exec(db, "COMMIT");

    // Six of the nine are "Hadir", so about two marks in three are; adding the day of the month
    // shifts who is absent from day to day.
    static const char *statuses[] = {"Hadir", "Hadir", "Hadir", "Hadir", "Hadir", "Hadir", "Sakit", "Izin", "Alpa"};
    Inserter marks(db, "INSERT INTO student_attendances (student_id, class_id, date, status, sync_status, "
                       "student_name, nis, class_name, session_type) VALUES (?, ?, ?, ?, 'synced', ?, ?, ?, ?)");
    Inserter staffMarks(db, "INSERT INTO employee_attendances (employee_id, date, time_in, time_out, status, "
                            "sync_status, employee_name, nip, method) VALUES (?, ?, '07:10:00', '14:00:00', ?, "
                            "'synced', ?, ?, '1-Klik Admin')");
    QList<QByteArray> names, nis, classNames;
    // Built once and reused, since each student's strings are written twice a day: 3,000 * 2 * 192
    // * 10 is 11,520,000 rows for ten years.
    for (int s = 0; s < kStudents; ++s) {
        names.append(studentName(s));
        nis.append(QByteArray::number(240000 + s));
        classNames.append(classNameOf(s % kClassesPerYear));
    }
    // One transaction per year, 1,200,000 rows: committing each row would be far slower, and one
    // transaction for all years would let the write-ahead log grow to the size of the whole
    // profile.
    for (int y = 0; y < g_years; ++y) {
        exec(db, "BEGIN");
        for (const QDate &day : schoolDays(y)) {
            const QByteArray date = day.toString(Qt::ISODate).toUtf8();
            for (const char *session : {"masuk", "pulang"}) {
                for (int s = 0; s < kStudents; ++s)
                    marks.integer(1, s + 1).integer(2, classIdOf(y, s % kClassesPerYear)).text(3, date)
                        .text(4, statuses[(s + day.day()) % 9]).text(5, names[s]).text(6, nis[s])
                        .text(7, classNames[s]).text(8, session).step();
            }
            // Every twentieth staff member is late, 13 of 250. The names are those of the first
            // students with "Guru " in front, so there must not be more staff than students.
            for (int e = 0; e < kStaff; ++e)
                staffMarks.integer(1, e + 1).text(2, date).text(3, e % 20 ? "Hadir" : "Terlambat")
                    .text(4, "Guru " + names[e]).text(5, QByteArray::number(198000000000000000LL + e)).step();
        }
        exec(db, "COMMIT");
        std::fprintf(stderr, "profile: year %d of %d filled\n", y + 1, g_years);
    }
    // Written last, after all years are committed. A fill that was broken off has no stamp, so
    // main does not take its file for a finished profile.
    const QByteArray stamp =
        "INSERT INTO app_settings (key, value) VALUES ('bench_profile_years', '" + QByteArray::number(g_years) + "')";
    exec(db, stamp.constData());
    sqlite3_close(db);
}

// The same statements through the C library, on a connection of its own.
class Reference
{
public:
    explicit Reference(const QString &path)
    {
        // Read-only, so the reference cannot change the file the program is working on.
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Reference()
    {
        // Statements have to be finalized before the connection closes; sqlite3_close refuses
        // while some are open.
        for (sqlite3_stmt *stmt : std::as_const(m_kept))
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }

    // Every row of `sql` with `args`, each column copied out as the
    // program's records copy it; the number of rows.
    int rows(const QByteArray &sql, const QList<QVariant> &args = {})
    {
        // A reference to the slot in the hash, created as null for SQL not seen before; preparing
        // below fills it in place. The key is the full SQL text, so the same text is prepared once
        // and reused in later rounds.
        sqlite3_stmt *&stmt = m_kept[sql];
        // PERSISTENT tells SQLite that the statement will be kept for long, so it avoids memory
        // meant for short use.
        if (!stmt)
            sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        for (int i = 0; i < args.size(); ++i) {
            const QVariant &v = args.at(i);
            // Strings are bound as text and anything else as an integer, which covers the ids,
            // dates and offsets passed here. The type matters: SQLite compares text and numbers
            // differently.
            if (v.typeId() == QMetaType::QString) {
                const QByteArray utf8 = v.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            }
        }
        int count = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Reading the values is part of the work, since stepping alone would leave out the
                // cost of copying them. A NULL or a real number goes through the integer call, and
                // NULL reads as 0.
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c)));
                else
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
            }
            ++count;
        }
        // A statement left at its last row would hold its read transaction open; the reset ends
        // it, and clearing drops the copied arguments.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return count;
    }

private:
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_kept;
};

// main sets this before the benchmarks run; reference() uses it on its first call.
QString g_path;
double g_openMs = 0;
// The worst gap over all benchmarks, raised by timedOnUi and printed by main at the end.
double g_longestGapMs = 0;

Reference &reference()
{
    // Opened on first use, when g_path is set, and then shared so that prepared statements last
    // across benchmarks.
    static Reference r(g_path);
    return r;
}

// Runs `start`, then the event loop until `done` holds after a change of
// `holder`: to the moment the holder says so, not to a polling tick.
template<typename Holder, typename Start, typename Done>
void untilSettled(Holder &holder, Start &&start, Done &&done)
{
    QEventLoop loop;
    // The loop is the context object, so the lambda cannot be called after the loop it refers to
    // is gone.
    const QMetaObject::Connection watch = QObject::connect(&holder, &Holder::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    // A limit of one minute, so a holder that never settles cannot hang the run. The loop is the
    // receiver, so a timer still waiting dies with it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    start();
    // The work may have finished inside start(). Its signal has passed by then, and entering the
    // loop would wait for the time limit.
    if (!done())
        loop.exec();
    QObject::disconnect(watch);
}

// Runs `work` on the UI thread's event loop with a 5 ms timer beside it;
// keeps the longest gap between its ticks.
template<typename F>
double timedOnUi(F &&work)
{
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    double longest = 0;
    // restart() returns the milliseconds since the last tick and starts counting again. A free
    // thread gives gaps of about 5; one blocked for 40 ms gives a gap of at least 40.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, double(sinceTick.restart())); });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    work();
    ticker.stop();
    // Counts the stretch after the last tick. Work that never returns to the event loop has no
    // ticks at all, and its whole length is then the gap.
    longest = std::max(longest, double(sinceTick.elapsed()));
    g_longestGapMs = std::max(g_longestGapMs, longest);
    // The benchmarks take their figures from RatioTimer and call this for the gap, so they leave
    // the return value unused.
    return double(total.nsecsElapsed()) / 1e6;
}

double residentMegabytes()
{
    // Exists on Linux; elsewhere the open fails and the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line holds kilobytes with a unit behind: "VmRSS: 204800 kB" becomes 204800 and then
        // 200 MB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// One class's sheet of a day, a different day each round.
void BM_AttendanceSheet(benchmark::State &state)
{
    AttendanceProvider attendance;
    bench::RatioTimer timer;
    const QList<QDate> days = schoolDays(g_years - 1);
    int round = 0;
    for (auto _ : state) {
        // Walks back from the last school day. There are 192 days for the 15 rounds, so the index
        // stays in range.
        const QDate day = days.at(days.size() - 1 - round);
        const qint64 classId = classIdOf(g_years - 1, round % kClassesPerYear);
        const QString name = QString::fromUtf8(classNameOf(round % kClassesPerYear));
        // Moved on at once, so the reference below has to use round - 1 to mean the same class.
        ++round;
        // The change of date is made and its loading waited for outside the timer, so the measured
        // part is the choice of a class alone.
        attendance.setStudentDate(day);
        waitUntil([&] { return !attendance.isLoadingStudents(); }, 60000);
        const double ms = timer.ours([&] {
            timedOnUi([&] {
                untilSettled(
                    attendance, [&] { attendance.setSelectedClass(classId, name); },
                    [&] { return !attendance.isLoadingStudents(); });
            });
        });
        // Guards against timing an empty or half-loaded sheet, which would look fast. untilSettled
        // can also return because its time ran out.
        if (attendance.studentAttendances().size() != kStudents / kClassesPerYear) {
            state.SkipWithError("the sheet is not the class's");
            return;
        }
        state.SetIterationTime(ms / 1000);
        timer.reference([&] {
            Reference &r = reference();
            r.rows("SELECT * FROM students WHERE is_active = 1 AND class_id = ? ORDER BY name ASC", {classId});
            QList<QVariant> args{day.toString(Qt::ISODate), QStringLiteral("masuk")};
            QByteArray in;
            // Collects the class's student ids from the way fill dealt them out: class index 3 has
            // 4, 34, 64 up to 2974. Each class has 100, so the SQL text is the same in every round
            // and its prepared statement is reused.
            for (int s = 0; s < kStudents; ++s) {
                if (s % kClassesPerYear != (round - 1) % kClassesPerYear)
                    continue;
                in += in.isEmpty() ? "?" : ", ?";
                args.append(s + 1);
            }
            r.rows("SELECT * FROM student_attendances WHERE date = ? AND session_type = ? AND student_id IN (" + in +
                       ") ORDER BY id ASC",
                   args);
        });
    }
    timer.report(state, "attendance sheet of one class (100 students)", 1.5);
}
BENCHMARK(BM_AttendanceSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

// The students tab's visit: the re-send of waiting marks, with none waiting.
void BM_StudentsVisitResend(benchmark::State &state)
{
    AttendanceProvider attendance;
    bench::RatioTimer timer;
    for (auto _ : state) {
        // fill writes each mark as synced, so nothing is there to send, and the measured cost is
        // that of finding this out among millions of rows.
        const double ms = timer.ours([&] { timedOnUi([&] { await(attendance.sendPendingStudentMarks()); }); });
        state.SetIterationTime(ms / 1000);
        timer.reference([] {
            reference().rows("SELECT DISTINCT class_id, date, session_type FROM student_attendances WHERE "
                             "sync_status = 'pending' AND class_id IS NOT NULL");
        });
    }
    timer.report(state, "students visit: waiting marks, none", 1.5);
}
BENCHMARK(BM_StudentsVisitResend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

// The staff tab's visit: the re-send of waiting staff marks, with none waiting.
void BM_StaffVisitResend(benchmark::State &state)
{
    AttendanceProvider attendance;
    bench::RatioTimer timer;
    for (auto _ : state) {
        const double ms = timer.ours([&] { timedOnUi([&] { await(attendance.sendPendingStaffMarks()); }); });
        state.SetIterationTime(ms / 1000);
        timer.reference([] {
            // The method is the same text fill gives its staff marks, so it is the status that
            // rules the rows out.
            reference().rows("SELECT * FROM employee_attendances WHERE sync_status = 'pending' AND method = ? "
                             "ORDER BY id ASC",
                             {QStringLiteral("1-Klik Admin")});
        });
    }
    timer.report(state, "staff visit: waiting staff marks, none", 1.5);
}
BENCHMARK(BM_StaffVisitResend)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

// Today's staff list (the last school day's marks of 250 staff).
void BM_StaffList(benchmark::State &state)
{
    AttendanceProvider attendance;
    bench::RatioTimer timer;
    for (auto _ : state) {
        const double ms = timer.ours([&] { timedOnUi([&] { await(attendance.fetchEmployeeAttendances()); }); });
        state.SetIterationTime(ms / 1000);
        // Two plain reads: the 250 marks fill wrote for that day, then the 250 active staff
        // members.
        timer.reference([] {
            reference().rows("SELECT * FROM employee_attendances WHERE date = ? ORDER BY id DESC",
                             {lastSchoolDay().toString(Qt::ISODate)});
            reference().rows("SELECT * FROM employees WHERE is_active = 1 ORDER BY name ASC");
        });
    }
    timer.report(state, "staff list of the day (250 staff)", 1.5);
}
BENCHMARK(BM_StaffList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

// The letters register: a page further on each round, then a search.
void lettersRound(benchmark::State &state, bool search)
{
    LetterProvider letters;
    bench::RatioTimer timer;
    const QString words[] = {QStringLiteral("rapat"), QStringLiteral("izin"), QStringLiteral("tugas")};
    int round = 0;
    for (auto _ : state) {
        // Pages 1, 38, 75 up to 519 in the 15 rounds, all within the 5,000 pages that 100,000
        // letters fill at 20 a page. The later ones have more rows to skip, up to an offset of
        // 10,360.
        const int page = 1 + round * 37;
        // Neighbouring rounds get different words, so each call really changes the query.
        const QString word = words[round % 3];
        ++round;
        const double ms = timer.ours([&] {
            timedOnUi([&] {
                if (search) {
                    // The search is started through a setter, and its end is read from the
                    // holder's signal; a page load can be awaited directly.
                    untilSettled(
                        letters, [&] { letters.setSearchQuery(word); }, [&] { return !letters.isLoading(); });
                } else {
                    await(letters.loadLetters(page));
                }
            });
        });
        state.SetIterationTime(ms / 1000);
        timer.reference([&] {
            Reference &r = reference();
            // 33,334 letters are incoming and 66,666 outgoing, from the i % 3 in fill.
            r.rows("SELECT COUNT(*) FROM correspondence WHERE correspondence_type = 'incoming'");
            r.rows("SELECT COUNT(*) FROM correspondence WHERE correspondence_type = 'outgoing'");
            if (search) {
                const QString like = QLatin1Char('%') + word + QLatin1Char('%');
                // A pattern that starts with % cannot be looked up in an ordinary index, so the
                // count has to test the letters one by one.
                const QByteArray where = "(subject LIKE ? OR reference_number LIKE ? OR recipient LIKE ? OR sender "
                                         "LIKE ?)";
                r.rows("SELECT COUNT(*) FROM correspondence WHERE " + where, {like, like, like, like});
                r.rows("SELECT * FROM correspondence WHERE " + where + " ORDER BY date DESC, id DESC LIMIT 20",
                       {like, like, like, like});
            } else {
                r.rows("SELECT COUNT(*) FROM correspondence");
                r.rows("SELECT * FROM correspondence ORDER BY date DESC, id DESC LIMIT 20 OFFSET ?",
                       {(page - 1) * 20});
            }
        });
    }
    timer.report(state, search ? "letters search (100,000 letters)" : "letters page (100,000 letters)", 1.5);
}
void BM_LettersPage(benchmark::State &state) { lettersRound(state, false); }
void BM_LettersSearch(benchmark::State &state) { lettersRound(state, true); }
BENCHMARK(BM_LettersPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_LettersSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // Read before the benchmark library sees the arguments. The lower bound of 1 also catches
        // text that is no number: fill takes remainders by g_years, and the newest year is g_years
        // - 1.
        if (std::strncmp(argv[i], "--years=", 8) == 0)
            g_years = std::max(1, std::atoi(argv[i] + 8));
    }
    QCoreApplication app(argc, argv);
    // Stays empty when the variable names a folder, which is then kept. Otherwise it removes the
    // folder at the end of main, so it has to outlive each use of the database.
    std::unique_ptr<QTemporaryDir> temporary;
    QString folder = qEnvironmentVariable("VELTO_BENCH_PROFILE");
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    QDir().mkpath(folder);
    // Has to be set before the database path is asked for and the first connection is opened.
    qputenv("APPDATA", folder.toUtf8());
    LocalDatabase::initFfi();
    g_path = LocalDatabase::databasePath();

    // A kept profile of the same size is used again.
    bool built = false;
    if (QFile::exists(g_path)) {
        Database *db = await(LocalDatabase::database(), 600000);
        const Rows kept = await(db->rawQuery("SELECT value FROM app_settings WHERE key = 'bench_profile_years'"));
        // The stamp is missing after a broken fill and differs when --years has changed; in both
        // cases the profile is built again.
        built = !kept.isEmpty() && kept.first().value("value").toInt() == g_years;
        // The program lets go of the file before it is removed below.
        LocalDatabase::resetForTests();
        if (!built) {
            // The -wal and -shm files belong to the database and go with it; a log left behind
            // could be read as part of the new file.
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(g_path + suffix);
        }
    }
    if (!built) {
        // Opening once makes the program create its schema; it is then let go so that fill can
        // write to the tables over its own connection.
        await(LocalDatabase::database());
        LocalDatabase::resetForTests();
        QElapsedTimer filling;
        filling.start();
        fill(g_path);
        std::printf("PROFILE %d years filled in %.1f s, %.0f MB\n", g_years, double(filling.elapsed()) / 1000,
                    double(QFileInfo(g_path).size()) / 1048576.0);
        // The first open of the older file makes the indexes.
        QElapsedTimer opening;
        opening.start();
        // Up to half an hour, since indexes over millions of rows are made in this one call.
        await(LocalDatabase::database(), 1800000);
        g_openMs = double(opening.elapsed());
        std::printf("OPEN  first open of the filled file (indexes made): %.1f s\n", g_openMs / 1000);
        std::fflush(stdout);
    }
    // Needed for a kept profile, which was closed after its stamp was read, and it puts both cases
    // in the same state before memory is measured.
    await(LocalDatabase::database(), 600000);
    const double idleMb = residentMegabytes();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("GAP   longest UI-thread gap during our runs: %.0f ms (goal <= 16 ms) %s\n", g_longestGapMs,
                g_longestGapMs <= 16 ? "met" : "NOT MET");
    std::printf("RSS   after opening %.1f MB, after all runs %.1f MB\n", idleMb, residentMegabytes());
    std::fflush(stdout);
    // The database is let go before the temporary folder, if there is one, is deleted on return.
    LocalDatabase::resetForTests();
    return 0;
}
