#pragma once

// The labelled fields of the settings screens: a small capital label above
// the input, an optional caption below, and a masked field with an explicit
// reveal for secrets.

#include <QIcon>
#include <QLineEdit>
#include <QString>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace velto::form_fields {

// Small bold grey label (the caption above a field).
QLabel *fieldLabel(const QString &text, QWidget *parent = nullptr);
// Small grey text below a field.
QLabel *helperLabel(const QString &text, QWidget *parent = nullptr);

QLineEdit *lineEdit(const QString &hint, const QIcon &icon = {}, QWidget *parent = nullptr);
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
