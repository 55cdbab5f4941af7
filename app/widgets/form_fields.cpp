#include "widgets/form_fields.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QAction>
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
    theme::setTone(label, QStringLiteral("secondary"));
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
    theme::setTone(label, QStringLiteral("muted"));
    return label;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *lineEdit(const QString &hint, const QIcon &icon, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(30);
    if (!icon.isNull())
        edit->addAction(icon, QLineEdit::LeadingPosition);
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
    theme::setRole(content, QStringLiteral("page"));
    scroll->setWidget(content);
    return content;
}

QWidget *labelled(const QString &label, QWidget *input, const QString &helperText, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldLabel(label));
    column->addWidget(input);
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
    m_reveal->setCheckable(true);
    m_reveal->setToolTip(QStringLiteral("Tampilkan"));
    connect(m_reveal, &QAction::toggled, this, &SecretLineEdit::setRevealed);
}

void SecretLineEdit::setRevealed(bool revealed)
{
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    if (m_reveal->isChecked() != revealed)
        m_reveal->setChecked(revealed);
    m_reveal->setToolTip(revealed ? QStringLiteral("Sembunyikan") : QStringLiteral("Tampilkan"));
}

} // namespace velto
