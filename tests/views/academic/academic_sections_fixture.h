/*
 * Fills the fake server with linked school records, brings them into the program and then offers
 * helpers that work the widgets as a user would. SetUp needs its order: records first, then the
 * student pull, then the provider's load, and last the clearing of the request log. The ids tie
 * the records together, so a changed id must be changed wherever it is referred to. The dialog
 * helpers wait on the event loop, because a dialog may open some time after the click that asks
 * for it.
 */
#pragma once

// One academic section in a shown window over the fake school server, with a
// small school: two years, three classes, three students, two subjects, two
// schedule categories and a few lessons.

#include "core/sync/sync_engine.h"
#include "providers/academic_provider.h"
#include "views/tab_fixture.h"
#include "widgets/confirmation_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include "support/find_child.h"

namespace velto::test {

class AcademicSectionTest : public TabTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the window and the running server are used right after it.
        TabTest::SetUp();
        window->resize(1050, 700);
        server.setRecords("academic_years",
                          QJsonArray{QJsonObject{{"id", 1}, {"year_name", "2025/2026"}, {"is_current", true}},
                                     QJsonObject{{"id", 2}, {"year_name", "2026/2027"}}});
        server.setRecords("classes",
                          QJsonArray{schoolClass(4, "VII A", 1, 3), schoolClass(5, "VII B", 1, 0), schoolClass(7, "VIII A", 2, 0)});
        server.setRecords("students", QJsonArray{student(21, "Ayu Lestari", "P"), student(22, "Bima Sakti", "L"),
                                                 student(23, "Citra Dewi", "P")});
        // The second subject has an empty code and no teachers, so views also meet a subject with
        // these details missing.
        server.setRecords("subjects",
                          QJsonArray{QJsonObject{{"id", 31}, {"code", "MAT"}, {"name", "Matematika"}, {"category", "Umum"},
                                                 {"order_index", 2}, {"teachers", QJsonArray{"Bu Sari"}}},
                                     QJsonObject{{"id", 32}, {"code", ""}, {"name", "Seni Budaya"},
                                                 {"category", "Muatan Lokal"}, {"order_index", 5}}});
        // The active category is listed second, so code that merely takes the first one picks the
        // wrong category.
        server.setRecords("schedule_categories",
                          QJsonArray{QJsonObject{{"id", 41}, {"name", "Jadwal Ramadhan"}, {"is_active", false}},
                                     QJsonObject{{"id", 42}, {"name", "Jadwal Reguler"}, {"is_active", true}}});
        // Lessons 51 and 52 share class, day and category but arrive with the later start first,
        // so sorting shows. Lesson 53 differs in category and 54 in class and day, so filtering
        // shows too.
        server.setRecords("schedules",
                          QJsonArray{lesson(51, 42, 4, 1, "10:00", "Matematika"), lesson(52, 42, 4, 1, "07:30", "Seni Budaya"),
                                     lesson(53, 41, 4, 1, "08:00", "Matematika"), lesson(54, 42, 5, 2, "07:30", "Matematika")});
        server.setRecords("subject_teachers",
                          QJsonArray{QJsonObject{{"id", 61}, {"subject_id", 31}, {"teacher_id", 71},
                                                 {"teacher", QJsonObject{{"full_name", "Sari Wulandari"}, {"nip", "1980"}}},
                                                 {"school_class", QJsonObject{{"class_name", "VII A"}}}}});
        // The classes count the students stored here, as after a synchronisation.
        await(SyncEngine::instance().pullStudents());
        await(academic.loadAllAcademicData());
        // The requests made by this setup are dropped, so a test counts only what it causes
        // itself.
        server.clearLog();
    }

    static QJsonObject schoolClass(qint64 id, const QString &name, qint64 year, int students)
    {
        return QJsonObject{{"id", id}, {"class_name", name}, {"academic_year_id", year},
                           {"grade_level", "VII"}, {"total_students", students}};
    }

    // Every student is put in class 4, which agrees with the total of 3 given to VII A. The id and
    // the name are each sent under two keys; id 21 gives nis "2421".
    static QJsonObject student(qint64 id, const QString &name, const QString &gender)
    {
        return QJsonObject{{"id", id}, {"student_id", id}, {"full_name", name}, {"name", name}, {"gender", gender},
                           {"nis", QStringLiteral("24%1").arg(id)}, {"class_id", 4}, {"class_name", "VII A"}};
    }

    // The class name is derived from the id: 4 is "VII A" and any other id becomes "VII B", so a
    // lesson for class 7 would carry the wrong name.
    static QJsonObject lesson(qint64 id, qint64 category, qint64 classId, int day, const QString &start,
                              const QString &subject)
    {
        return QJsonObject{{"id", id}, {"schedule_category_id", category}, {"class_id", classId},
                           {"class_name", classId == 4 ? "VII A" : "VII B"}, {"day_of_week", day},
                           {"start_time", start}, {"end_time", "09:00"}, {"semester", 1},
                           {"subject_name", subject}, {"teacher_name", "Sari Wulandari"}, {"subject_teacher_id", 61}};
    }

    template<typename T = QWidget>
    T *find(const QString &name, QWidget *root = nullptr)
    {
        // Without a root the search covers the whole window; a missing child gives nullptr, which
        // the caller must expect.
        return (root ? root : window.get())->findChild<T *>(name);
    }

    // The dialog of that name once it is open.
    QDialog *dialog(const QString &name)
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            // Dialogs are windows of their own, so they are looked up among the top-level widgets.
            // The visibility check passes over a closed dialog that has not been deleted yet.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
                    found = d;
            return found != nullptr;
        }, 3000);
        // This is nullptr when no such dialog showed up in time.
        return found;
    }

    // Answers the open confirmation; its text is kept in lastConfirmation.
    bool confirm(bool yes = true)
    {
        ConfirmationDialog *d = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *c = qobject_cast<ConfirmationDialog *>(w); c && c->isVisible())
                    d = c;
            return d != nullptr;
        }, 3000);
        // No confirmation in time gives false and leaves lastConfirmation as it was.
        if (!d)
            return false;
        // The text is read before the click, since the click may close the dialog and take the
        // label with it.
        lastConfirmation = velto::test::child<QLabel>(d, "confirmationMessage")->text();
        (yes ? velto::test::child<QPushButton>(d, "confirmationConfirm") : velto::test::child<QPushButton>(d, "confirmationCancel"))->click();
        return true;
    }

    static void choose(QComboBox *combo, const QString &text)
    {
        const int i = combo->findText(text);
        // A fatal assertion needs a void function, and it ends only this helper: the calling test
        // runs on.
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        // Setting the index from code does not emit activated, which Qt keeps for a user's choice,
        // so it is sent by hand for slots that listen to it.
        Q_EMIT combo->activated(i);
    }

    // Clicks at a point of a cell of an item view.
    static void clickAt(QAbstractItemView *view, const QModelIndex &index, const QPoint &offsetFromCentre = {})
    {
        // visualRect is in viewport coordinates, so the cell is scrolled into view first;
        // otherwise the click could land outside the visible area.
        view->scrollTo(index);
        const QPoint p = view->visualRect(index).center() + offsetFromCentre;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    }

    AcademicProvider academic;
    QString lastConfirmation;
};

} // namespace velto::test
