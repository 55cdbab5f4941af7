#pragma once

// The letters tab's text fields of the editing page and the signers' form
// are made when editing is first chosen: a test reaches one as the clerk
// does, opening the editor once and coming back to the preview if that was
// showing.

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

} // namespace velto::test
