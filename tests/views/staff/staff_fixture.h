/*
 * Seeds staff rows, opens the tab and finds its widgets for the staff tests. A test inserts its
 * rows first, then calls openTab, which loads them and sets the tab pointer, and then works
 * through find, table and cell. The free functions use the local table directly, so stored data
 * can be checked apart from what the tab shows.
 */
#pragma once

// The staff tab over a real local database and the fake school server, with
// HOME (and so Downloads) in the test's folder, a fixed clock and the fake
// process launcher.

#include "views/tab_fixture.h"

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/support/json_read.h"
#include "providers/employee_provider.h"
#include "support/fake_process_launcher.h"
#include "support/test_env.h"
#include "views/staff/employee_table_model.h"
#include "services/staff_export.h"
#include "views/staff/tab_kepegawaian_view.h"
#include "widgets/confirmation_dialog.h"

#include <QComboBox>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace velto::test {

inline Database &staffDb()
{
    return *await(LocalDatabase::database());
}

// Values in extra replace the defaults key by key: passing "Honorer" as employment_type drops
// "PNS" but keeps the position. Only the table is written; a register already loaded has to be
// read again to show the row.
inline qint64 insertStaff(const QString &name, Row extra = {})
{
    Row row{{"name", name}, {"employment_type", "PNS"}, {"position", "Guru Mapel"}, {"sync_status", "synced"}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        row.insert(it.key(), it.value());
    return await(staffDb().insert(QStringLiteral("employees"), row));
}

// No match gives an empty Row, and of several members with one name the first returned is used.
inline Row staffRow(const QString &name)
{
    QueryOptions options;
    options.where = QStringLiteral("name = ?");
    options.whereArgs = {name};
    const Rows rows = await(staffDb().query(QStringLiteral("employees"), options));
    return rows.isEmpty() ? Row{} : rows.first();
}

class StaffTabTest : public TabTest
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        ASSERT_TRUE(home.isValid());
        homeEnv.emplace("HOME", home.path().toUtf8());
        profileEnv.emplace("USERPROFILE", home.path().toUtf8());
        // Export file names carry this time: 20261216_093005.
        Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)));
        window->resize(1050, 700);
    }
    void TearDown() override
    {
        TabTest::TearDown();
        Clock::resetForTests();
    }

    EmployeeProvider &staff() { return scope->get<EmployeeProvider>(); }

    // Fetches before the view is built, then waits out any loading still running. Until this has
    // run, tab is null.
    TabKepegawaianView *openTab()
    {
        await(staff().fetchEmployees());
        tab = show(new TabKepegawaianView(*scope));
        EXPECT_TRUE(waitUntil([&] { return !staff().isLoading(); }));
        spin(30);
        return tab;
    }

    template<typename T>
    T *find(const char *name, QObject *in = nullptr)
    {
        T *w = (in ? in : window.get())->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTableView *table() { return find<QTableView>("staffTable"); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        return table()->model()->index(row, column).data(role);
    }

    // Null means that no visible dialog came in time. Hidden ones are skipped, as a closed dialog
    // may still be a child of the window.
    template<typename T>
    T *waitForDialog()
    {
        T *dialog = nullptr;
        waitUntil([&] {
            for (T *d : window->findChildren<T *>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }

    // Dialogs are windows of their own: saved apart from the tab.
    void screenshotOf(QWidget *widget, const QString &name)
    {
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (dir.isEmpty() || !widget)
            return;
        spin(50);
        EXPECT_TRUE(widget->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    QStringList downloads() const
    {
        return QDir(QDir(home.path()).filePath(QStringLiteral("Downloads"))).entryList(QDir::Files, QDir::Name);
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray downloaded(const QString &name) const
    {
        QFile f(QDir(QDir(home.path()).filePath(QStringLiteral("Downloads"))).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    std::optional<ScopedEnv> homeEnv;
    std::optional<ScopedEnv> profileEnv;
    FakeProcessLauncher launcher;
    TabKepegawaianView *tab = nullptr;
};

} // namespace velto::test
