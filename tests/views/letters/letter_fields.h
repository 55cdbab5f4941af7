#pragma once

// The letters tab's text fields of the editing page and the signers' form
// are made when editing is first chosen: a test reaches one as the clerk
// does, opening the editor once and coming back to the preview if that was
// showing.

#include "core/database/sqlite_database.h"
#include "support/find_child.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace velto::test {

inline QPlainTextEdit *letterTextField(QWidget *tab, const char *name)
{
    if (tab && !tab->findChild<QPlainTextEdit *>(QString::fromLatin1(name))) {
        const bool previewing = child<QPushButton>(tab, "modePreview")->isChecked();
        QTest::mouseClick(child<QPushButton>(tab, "modeEditor"), Qt::LeftButton);
        if (previewing)
            QTest::mouseClick(child<QPushButton>(tab, "modePreview"), Qt::LeftButton);
        // The page is laid out again before it is next painted, as on screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return child<QPlainTextEdit>(tab, name);
}

// Whether the tab's loads of the registers have ended: the students' spinner
// is gone, the staff part's too once it is made (it is made when the staff
// target is first chosen), and the database has nothing left to answer.
inline bool letterRegistersLoaded(QWidget *tab)
{
    auto *students = tab ? tab->findChild<QWidget *>(QStringLiteral("studentSpinner")) : nullptr;
    auto *staff = tab ? tab->findChild<QWidget *>(QStringLiteral("employeeSpinner")) : nullptr;
    return students && students->isHidden() && (!staff || staff->isHidden())
        && SqliteDatabase::worker().activeThreadCount() == 0;
}

} // namespace velto::test
