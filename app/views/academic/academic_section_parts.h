#pragma once

// Small pieces the sections of the academic tab share: the section header
// (title, one-line description, buttons on the right) and the icon button
// that refreshes a section.

#include "core/support/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QDialog;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;
class QToolButton;
class QWidget;

namespace velto::section_parts {

QHBoxLayout *header(const QString &title, const QString &subtitle, const QList<QWidget *> &buttons,
                    QWidget *parent);

QToolButton *refreshButton(const QString &tooltip, const QString &objectName, QWidget *parent);

// Lays out a dialog of the tab: title, optional line below it, content and
// the button row; the dialog becomes window-modal and deletes itself when
// closed.
struct DialogFrame
{
    QDialog *dialog = nullptr;
    QVBoxLayout *content = nullptr;
    QHBoxLayout *buttons = nullptr;
};
DialogFrame dialogFrame(QDialog *dialog, const QString &objectName, const QString &title, const QString &subtitle,
                        int contentWidth);

// The red line of a dialog that tells why its change failed; hidden until then.
QLabel *failureLine(QDialog *dialog, QVBoxLayout *content, const QString &objectName);

// Waits for a dialog's change with `button` disabled. Done: the dialog
// closes and a message the outcome carries is shown green beneath it.
// Failed: the dialog stays open with what was typed and `line` shows
// "Gagal <action>: <reason>" (red beneath the dialog when it was closed meanwhile).
void awaitDialogChange(QDialog *dialog, QAbstractButton *button, QLabel *line, QCoro::Task<Outcome> change,
                       QString action);

// Waits for a change started from a list (a switch, a delete) and shows a
// failure's reason red beneath `context`'s window.
void reportFailure(QWidget *context, QCoro::Task<Outcome> change, QString action);

} // namespace velto::section_parts
