#include "widgets/form_fields.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto::form_fields {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    theme::setTone(label, theme::Tone::secondary);
    return label;
}

QLabel *helperLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    theme::setTone(label, theme::Tone::muted);
    return label;
}

QLineEdit *lineEdit(const QString &hint, const QIcon &icon, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(30);
    // The leading icon is decoration; its button still needs a name for
    // screen readers, so it repeats the hint.
    if (!icon.isNull())
        edit->addAction(icon, QLineEdit::LeadingPosition)->setText(hint);
    return edit;
}

QPlainTextEdit *multiLineEdit(const QString &hint, int lines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    const int line = QFontMetrics(edit->font()).lineSpacing();
    edit->setFixedHeight(line * lines + 16);
    return edit;
}

QWidget *scrollingPage(QWidget *owner, const QString &contentName)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(contentName);
    content->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(content, theme::Role::page);
    scroll->setWidget(content);
    return content;
}

void nameByCaption(QLabel *caption, QWidget *input)
{
    // The field itself, or the first field of a composed input (a field with a suffix).
    QWidget *field = input;
    if (!qobject_cast<QLineEdit *>(input) && !qobject_cast<QComboBox *>(input) && !qobject_cast<QPlainTextEdit *>(input)) {
        if (auto *inner = input->findChild<QLineEdit *>())
            field = inner;
    }
    caption->setBuddy(field);
    // A buddy names its field only when both share a parent; say it outright.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(caption->text());
    // Icons inside a field are buttons to a screen reader: name the plain ones after the field.
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        for (QAction *action : edit->actions())
            if (action->text().isEmpty())
                action->setText(caption->text());
    }
}

QWidget *labelled(const QString &label, QWidget *input, const QString &helperText, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = fieldLabel(label);
    column->addWidget(caption);
    column->addWidget(input);
    nameByCaption(caption, input);
    if (!helperText.isEmpty())
        column->addWidget(helperLabel(helperText));
    return box;
}

} // namespace velto::form_fields

namespace velto {

SecretLineEdit::SecretLineEdit(const QString &hint, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setMinimumHeight(30);
    setEchoMode(QLineEdit::Password);
    m_reveal = addAction(icons::standard(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_reveal->setObjectName(QStringLiteral("secretReveal"));
    m_reveal->setCheckable(true);
    m_reveal->setToolTip(QStringLiteral("Tampilkan"));
    m_reveal->setText(QStringLiteral("Tampilkan"));
    connect(m_reveal, &QAction::toggled, this, &SecretLineEdit::setRevealed);
}

void SecretLineEdit::setRevealed(bool revealed)
{
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    if (m_reveal->isChecked() != revealed)
        m_reveal->setChecked(revealed);
    m_reveal->setToolTip(revealed ? QStringLiteral("Sembunyikan") : QStringLiteral("Tampilkan"));
    m_reveal->setText(m_reveal->toolTip());
}

} // namespace velto
