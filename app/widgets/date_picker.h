#pragma once

// The one date picker: a calendar in a small dialog with "Pilih" and
// "Batal". It opens with open() and is awaited, so no second event loop runs
// inside the screen that asked.

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace velto::date_picker {

struct Options
{
    QString title;                  // the window title, also its accessible name
    QString dialogName;             // object names, for the keyboard and layout walks
    QString calendarName;
    QString calendarAccessibleName; // empty: the calendar's own
    QString okName;
    QString cancelName;
    QDate first;
    QDate last;
    QDate initial;
    bool indonesian = false;        // Indonesian month and day names, weeks from Monday
    bool grid = false;
    bool outlinedCancel = false;
};

// Completes with the chosen date; with none when cancelled or closed, or when
// `parent` goes away meanwhile.
QCoro::Task<std::optional<QDate>> pick(QWidget *parent, Options options);

} // namespace velto::date_picker
