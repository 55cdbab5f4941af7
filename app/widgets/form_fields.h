#pragma once

// The field builders of every form: the labelled fields of the settings
// screens (a small capital label above the input, an optional caption below,
// a masked field with an explicit reveal for secrets), and those of the record
// forms (student, employee) and the class choices of the academic dialogs (an
// outlined text input with an optional control at its end, the caption above
// an input, the framed box around a choice, one class item of a class choice).

#include "models/academic_model.h"

#include <QIcon>
#include <QLineEdit>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QPlainTextEdit;

namespace velto::form_fields {

// Small bold grey label (the caption above a field).
QLabel *fieldLabel(const QString &text, QWidget *parent = nullptr);
// Small grey text below a field.
QLabel *helperLabel(const QString &text, QWidget *parent = nullptr);

QLineEdit *lineEdit(const QString &hint, const QIcon &icon = {}, QWidget *parent = nullptr);

// A decorative icon at the start of `edit`, painted in the field itself: an
// icon action would be a button of its own to a screen reader, which then
// hears the field's name twice.
void leadingIcon(QLineEdit *edit, const QIcon &icon, int size = 16);
QPlainTextEdit *multiLineEdit(const QString &hint, int lines, QWidget *parent = nullptr);

// Fills `owner` with a frameless vertical scroll area and returns the page
// inside it (named `contentName`, on the screen background) for the caller's
// layout.
QWidget *scrollingPage(QWidget *owner, const QString &contentName);

// Names `input` (or the first field inside it) by `caption` for screen
// readers and keyboard mnemonics.
void nameByCaption(QLabel *caption, QWidget *input);

// Label above `input`, optional helper text below, in one column.
QWidget *labelled(const QString &label, QWidget *input, const QString &helperText = {},
                  QWidget *parent = nullptr);
// The same, with the input made inside the column by `makeInput(column)`: a
// widget moved into another parent is re-styled (a drop-down then builds its
// popup list at once), one made in place is not.
QWidget *labelled(const QString &label, const std::function<QWidget *(QWidget *)> &makeInput,
                  const QString &helperText = {}, QWidget *parent = nullptr);
// The same column as a layout, its widgets made in `parent` (the input by
// `makeInput(parent)`), for a screen built on each visit: a container
// widget per field is one more widget to style and lay out.
QVBoxLayout *labelledColumn(const QString &label, const std::function<QWidget *(QWidget *)> &makeInput,
                            const QString &helperText, QWidget *parent);

} // namespace velto::form_fields

namespace velto {

// Shows dots until its eye button is pressed; pressing it again masks it.
class SecretLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SecretLineEdit(const QString &hint = {}, QWidget *parent = nullptr);
    void setRevealed(bool revealed);

private:
    QAction *m_reveal = nullptr;
};

} // namespace velto

namespace velto {

// A text input of a record form: one line (plain text entry) or a box of up
// to `maxLines` visible lines, with an optional control at its end. It holds
// its own text, so the form reads and writes it here.
class RecordTextField : public QWidget
{
    Q_OBJECT
public:
    RecordTextField(const QString &text, const QString &hint, int maxLines, QWidget *suffixIcon,
                    QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Exactly one of these is set.
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_box; }
    // The input itself (for captions, focus and accessible names).
    QWidget *input() const;
    QWidget *suffix() const { return m_suffix; }

signals:
    void textChanged(const QString &text);

private:
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_box = nullptr;
    QWidget *m_suffix = nullptr;
};

// One item of a class choice.
struct ClassMenuItem
{
    qint64 value = 0; // the class's server id, else its local id
    QString text;     // the class name
};

namespace record_form {

// Outlined, filled text input showing `hint` while empty. `maxLines` 1 gives a
// single-line input, a larger value a multi-line one of that many lines;
// `suffixIcon` (taken over) sits at the input's end.
RecordTextField *_buildTextField(const QString &text, const QString &hint, int maxLines = 1,
                                 QWidget *suffixIcon = nullptr, QWidget *parent = nullptr);

// The caption above an input. Given the input, the caption also names it for
// screen readers and keyboard mnemonics.
QLabel *_buildInputLabel(const QString &caption, QWidget *input = nullptr, QWidget *parent = nullptr);

// The framed box in which a form shows a choice; the box takes the choice over.
QWidget *_buildDropdownContainer(QComboBox *choice, QWidget *parent = nullptr);

// Caption above `field` (a RecordTextField, a dropdown container or any
// input), the field named by the caption, in one column.
QWidget *captioned(const QString &caption, QWidget *field, QWidget *parent = nullptr);

} // namespace record_form

ClassMenuItem classMenuItem(const ClassModel &schoolClass);
// Appends `schoolClass` to `choice` as its class item (value in the item data).
void addClassMenuItem(QComboBox *choice, const ClassModel &schoolClass);

} // namespace velto
