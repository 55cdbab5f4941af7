/*
 * Builds the labelled inputs of a form. A RecordTextField wraps either a one-line or a multi-line
 * editor behind the same text calls and change signal, and input() gives the editor itself. The
 * label builder looks through such wrappers to tie a caption to the widget that takes the typing,
 * and captioned() stacks the two. Class entries for a combo box carry their id as item data.
 */
#include "widgets/record_form_fields.h"

#include "widgets/form_fields.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velto {

RecordTextField::RecordTextField(const QString &text, const QString &hint, int maxLines, QWidget *suffixIcon,
                                 QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Exactly one editor is made, and the other methods tell which by testing m_line. Zero or a
    // negative maxLines also gives the single line.
    if (maxLines <= 1) {
        m_line = new QLineEdit(text, this);
        m_line->setPlaceholderText(hint);
        m_line->setMinimumHeight(32);
        theme::setRole(m_line, theme::Role::field);
        connect(m_line, &QLineEdit::textChanged, this, &RecordTextField::textChanged);
        row->addWidget(m_line, 1);
    } else {
        m_box = new QPlainTextEdit(this);
        m_box->setPlainText(text);
        m_box->setPlaceholderText(hint);
        m_box->setTabChangesFocus(true);
        const int line = QFontMetrics(m_box->font()).lineSpacing();
        // A line spacing of 16 and maxLines of 3 give 16 * 3 + 18 = 66 pixels; longer text
        // scrolls.
        m_box->setFixedHeight(line * maxLines + 18);
        // This editor's signal carries no text, so it is read here to match the one-line case. The
        // starting text was set before connecting and so is not announced.
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(m_box->toPlainText()); });
        row->addWidget(m_box, 1);
    }
    if (suffixIcon) {
        m_suffix = suffixIcon;
        // Moved under this field first, since setTabOrder below needs both widgets in the same
        // window.
        suffixIcon->setParent(this);
        row->addWidget(suffixIcon, 0, maxLines <= 1 ? Qt::AlignVCenter : Qt::AlignTop);
        // A suffix built before its field still comes after it on Tab.
        QWidget::setTabOrder(input(), suffixIcon);
    }
}

QString RecordTextField::text() const
{
    return m_line ? m_line->text() : m_box->toPlainText();
}

void RecordTextField::setText(const QString &text)
{
    // A change made from code is signalled through textChanged just as typing is.
    if (m_line)
        m_line->setText(text);
    else
        m_box->setPlainText(text);
}

QWidget *RecordTextField::input() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_box);
}

namespace record_form {

RecordTextField *_buildTextField(const QString &text, const QString &hint, int maxLines, QWidget *suffixIcon,
                                 QWidget *parent)
{
    return new RecordTextField(text, hint, maxLines, suffixIcon, parent);
}

QLabel *_buildInputLabel(const QString &caption, QWidget *input, QWidget *parent)
{
    auto *label = form_fields::fieldLabel(caption, parent);
    if (input) {
        QWidget *target = input;
        // The name and buddy must go to the widget that takes focus: a text field's editor, or the
        // first combo inside a container. A plain combo or other widget is used as it is.
        if (auto *field = qobject_cast<RecordTextField *>(input))
            target = field->input();
        else if (auto *choice = input->findChild<QComboBox *>(); choice && !qobject_cast<QComboBox *>(input))
            target = choice;
        // A label with a buddy reads "&" as a mnemonic: show it as written.
        if (target->accessibleName().isEmpty())
            target->setAccessibleName(caption);
        label->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        form_fields::nameByCaption(label, target);
    }
    return label;
}

QWidget *_buildDropdownContainer(QComboBox *choice, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("dropdownContainer"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    choice->setParent(box);
    choice->setMinimumHeight(32);
    // The width follows the 8 characters set below, so a long entry does not widen the form.
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(8);
    row->addWidget(choice);
    return box;
}

QWidget *captioned(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_buildInputLabel(caption, field));
    layout->addWidget(field);
    return column;
}

} // namespace record_form

ClassMenuItem classMenuItem(const ClassModel &schoolClass)
{
    // The server id wins: serverId 42 with id 7 gives 42, id 7 alone gives 7, and neither gives 0.
    return {schoolClass.serverId.value_or(schoolClass.id.value_or(0)), schoolClass.name};
}

void addClassMenuItem(QComboBox *choice, const ClassModel &schoolClass)
{
    const ClassMenuItem item = classMenuItem(schoolClass);
    choice->addItem(item.text, item.value);
}

} // namespace velto
