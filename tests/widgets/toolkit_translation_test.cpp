// The print dialog a clerk meets speaks Indonesian.
#include <gtest/gtest.h>

#include "widgets/toolkit_translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

using namespace velto;

namespace {

// Gathers the window title and the texts of labels, buttons and group boxes at any depth, since
// findChildren searches recursively. Shortcut marks stay in, so a button's "&Cetak" is not the
// same entry as "Cetak".
QStringList textsOf(QWidget &w)
{
    QStringList texts{w.windowTitle()};
    for (auto *c : w.findChildren<QLabel *>())
        texts << c->text();
    for (auto *c : w.findChildren<QAbstractButton *>())
        texts << c->text();
    for (auto *c : w.findChildren<QGroupBox *>())
        texts << c->title();
    return texts;
}

} // namespace

TEST(ToolkitTranslation, ThePrintDialogAndItsPropertiesAreIndonesian)
{
    // Has to come before the dialog is built, because Qt's dialogs look up their texts while they
    // are being constructed.
    installToolkitTranslation(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    QPrinter printer;
    QPrintDialog dialog(&printer);
    QStringList shown, sheet;
    // exec() blocks in its own event loop, so the reading and closing must happen in a timer that
    // fires inside it.
    QTimer::singleShot(50, [&] {
        shown = textsOf(dialog);
        // Armed before the click, which may not return until the properties dialog closes; this
        // inner timer reads that dialog and rejects it. If none opens, the list stays empty and
        // the Indonesian words below are missed.
        QTimer::singleShot(50, [&] {
            if (auto *properties = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                sheet = textsOf(*properties);
                properties->reject();
            }
        });
        if (auto *button = dialog.findChild<QPushButton *>(QStringLiteral("properties")))
            button->click();
        dialog.reject();
    });
    dialog.exec();

    for (const char *word : {"Cetak", "&Cetak", "Batal", "P&roperti", "&Opsi >>", "Rentang cetak"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(word))) << word << "\n in: " << shown.join(" | ").toStdString();
    for (const char *english : {"Print", "&Print", "Cancel", "Copies", "P&roperties", "&Options >>", "Print range"})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(english))) << english;
    for (const char *word : {"Properti Printer", "Kertas", "Orientasi", "Tegak", "Mendatar", "Margin"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(word))) << word << "\n in: " << sheet.join(" | ").toStdString();
    for (const char *english : {"Printer Properties", "Paper", "Orientation", "Portrait", "Landscape"})
        EXPECT_FALSE(sheet.contains(QString::fromUtf8(english))) << english;
}
