#pragma once

// Small pieces the sections of the academic tab share: the section header
// (title, one-line description, buttons on the right) and the icon button
// that refreshes a section.

#include <QList>
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;
class QToolButton;
class QWidget;

namespace velto::section_parts {

QHBoxLayout *header(const QString &title, const QString &subtitle, const QList<QWidget *> &buttons,
                    QWidget *parent);

QToolButton *refreshButton(const QString &tooltip, const QString &objectName, QWidget *parent);

// The empty-state card of a section: an inbox mark, the message and the
// button "Tambah Data Baru" that runs `add`.
QWidget *emptyCard(const QString &message, const QString &objectName, std::function<void()> add, QWidget *parent);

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

} // namespace velto::section_parts
