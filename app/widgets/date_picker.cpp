/*
 * Shows a calendar dialog and hands its outcome to a waiting coroutine as an optional date. The
 * dialog reports to an Answer that the coroutine owns: accepting gives the selected date, while
 * cancelling, closing or destruction gives none. Only the first report counts, and the coroutine
 * reads the Answer after resuming, never the dialog.
 */
#include "widgets/date_picker.h"

#include "widgets/theme.h"

#include <QCalendarWidget>
#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velto::date_picker {

namespace {

// Outlives the dialog, so the waiting coroutine hears about its end even
// when the dialog is destroyed with its parent.
class Answer : public QObject
{
    Q_OBJECT
public:
    bool given = false;
    std::optional<QDate> date;
    void give(std::optional<QDate> value)
    {
        // Destruction follows a normal close and reports "none"; it must not replace the date
        // already chosen.
        if (given)
            return;
        given = true;
        date = value;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

} // namespace

QCoro::Task<std::optional<QDate>> pick(QWidget *parent, Options options)
{
    auto answer = std::make_shared<Answer>();
    QPointer<QDialog> dialog = new QDialog(parent);
    // Closing also destroys the calendar, so the date has to be taken out before that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(options.dialogName);
    dialog->setWindowTitle(options.title);
    dialog->setAccessibleName(options.title);
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(options.calendarName);
    if (!options.calendarAccessibleName.isEmpty())
        calendar->setAccessibleName(options.calendarAccessibleName);
    if (options.indonesian) {
        calendar->setLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        calendar->setFirstDayOfWeek(Qt::Monday);
    }
    calendar->setDateRange(options.first, options.last);
    // The calendar keeps its selection within the range: with 10 to 20 March allowed, an initial 5
    // March becomes the 10th.
    calendar->setSelectedDate(options.initial);
    calendar->setGridVisible(options.grid);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Pilih"));
    ok->setObjectName(options.okName);
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Batal"));
    cancel->setObjectName(options.cancelName);
    if (options.outlinedCancel)
        theme::setRole(cancel, theme::Role::outlined);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A double click or Enter on a day accepts it directly, without the button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::finished, answer.get(), [answer = answer.get(), calendar](int result) {
        // The calendar can be read here because the dialog's deletion is deferred until after this
        // signal.
        answer->give(result == QDialog::Accepted ? std::optional<QDate>(calendar->selectedDate()) : std::nullopt);
    });
    // Reports without touching the calendar, which may be gone by now.
    QObject::connect(dialog, &QObject::destroyed, answer.get(), [answer = answer.get()] { answer->give(std::nullopt); });
    dialog->open();
    // Waiting for a signal that has already been sent would never end.
    if (!answer->given)
        co_await qCoro(answer.get(), &Answer::done);
    const std::optional<QDate> date = answer->date;
    co_return date;
}

} // namespace velto::date_picker

#include "date_picker.moc"
