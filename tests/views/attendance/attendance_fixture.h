/*
 * Shared base for the attendance tests: it freezes the clock, registers the two holders the views
 * read, and offers direct access to the local tables so that a test can prepare rows and look at
 * what was stored.
 */
#pragma once

// The attendance views in a 1050 x 700 window, with a real AttendanceProvider
// (no first load), the fake school server and a fixed day.

#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "providers/academic_provider.h"
#include "providers/attendance_provider.h"
#include "support/geometry_check.h"

#include <QJsonArray>

namespace velto::test {

class AttendanceViewTest : public TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        // Check-in times and dates in the tests follow from this moment, 07:20 on 14 December
        // 2026.
        Clock::setForTests(QDateTime(QDate(2026, 12, 14), QTime(7, 20, 0)));
        scope->registerHolder<AttendanceProvider>([] { return std::make_unique<AttendanceProvider>(); }, {});
        scope->registerHolder<AcademicProvider>([] { return std::make_unique<AcademicProvider>(); }, {});
        window->resize(1050, 700);
    }
    void TearDown() override
    {
        // The base is torn down first, so anything it still runs sees the fixed clock.
        TabTest::TearDown();
        Clock::resetForTests();
    }

    AttendanceProvider &attendance() { return scope->get<AttendanceProvider>(); }
    AcademicProvider &academic() { return scope->get<AcademicProvider>(); }
    // The academic lists from the local tables (the server's class list is refused).
    void loadLocalAcademicData()
    {
        server.script("GET", "/classes", FakeReply::error(500));
        await(academic().loadAllAcademicData());
        // Lifts the refusal again, so later requests in the same test get normal answers.
        server.clearScripts();
    }

    static Database &db() { return *await(LocalDatabase::database()); }
    static void insertRow(const QString &table, const Row &row) { await(db().insert(table, row)); }
    // Ordered by id, which makes first() the oldest row.
    static Rows rowsOf(const QString &table)
    {
        QueryOptions options;
        options.orderBy = QStringLiteral("id ASC");
        return await(db().query(table, options));
    }

    template<typename T>
    T *find(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Lets pending layout and paint events run before measuring.
    void expectCleanLayout()
    {
        spin(50);
        const QStringList problems = layoutProblems(window.get());
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
};

} // namespace velto::test
