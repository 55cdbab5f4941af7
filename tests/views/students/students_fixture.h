#pragma once

// The students tab over a real local database and the fake school server,
// in the profile folder of the test (exports land in its Downloads).

#include "views/documents/documents_fixture.h"

#include "providers/academic_provider.h"
#include "providers/student_provider.h"
#include "views/students/tab_siswa_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velto::test {

inline qint64 insertStudentRow(Row row)
{
    if (!row.contains("gender"))
        row.insert("gender", "L");
    if (!row.contains("sync_status"))
        row.insert("sync_status", "synced");
    return await(documentsDb().insert(QStringLiteral("students"), row));
}

inline void insertClassRow(qint64 id, std::optional<qint64> serverId, const QString &name)
{
    Row row{{"id", id}, {"name", name}};
    if (serverId)
        row.insert("server_id", *serverId);
    await(documentsDb().insert(QStringLiteral("academic_classes"), row));
}

class StudentsTabTest : public DocumentsTabTest
{
protected:
    void SetUp() override
    {
        DocumentsTabTest::SetUp();
        window->resize(1050, 700);
    }

    StudentProvider &students() { return scope->get<StudentProvider>(); }
    AcademicProvider &academic() { return scope->get<AcademicProvider>(); }

    // The tab, once its first loads are in.
    TabSiswaView *openTab()
    {
        auto *tab = show(new TabSiswaView(*scope));
        EXPECT_TRUE(waitUntil([&] { return !students().isLoading(); }));
        spin(100);
        return tab;
    }

    QTableView *table() { return find<QTableView>("studentsTable"); }

    // Saves a picture of a dialog (its own window) when VELTO_SCREENSHOT_DIR is set.
    void dialogShot(QWidget *dialog, const QString &name)
    {
        const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR");
        if (dir.isEmpty() || !dialog)
            return;
        spin(50);
        EXPECT_TRUE(dialog->grab().save(QDir(QString::fromUtf8(dir)).filePath(name)));
    }

    // The visible widget of that name (dialogs are children of the window).
    template<typename T>
    T *visible(const char *name)
    {
        for (T *w : window->findChildren<T *>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
};

} // namespace velto::test
