/*
 * Builds captioned inputs for two kinds of form. In form_fields, labelled() wraps
 * labelledColumn(), which makes the caption, then the input, and passes both to nameByCaption() to
 * tie them together. In record_form, captioned() goes through _buildInputLabel(), which first
 * looks inside a composed field for the real input and then uses the same nameByCaption().
 * Builders return plain pointers whose lifetime follows Qt parenting: the parent given, or the
 * widget whose layout later takes them in. The two widget classes keep their own editing state,
 * and the last functions turn a class into a combo box item.
 */
#include "widgets/form_fields.h"

#include "widgets/measured_label.h"

#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto::form_fields {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    labels::setSize(label, labels::Size::caption, labels::Weight::bold);
    theme::setTone(label, theme::Tone::secondary);
    return label;
}

QLabel *helperLabel(const QString &text, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    labels::setSize(label, labels::Size::caption);
    theme::setTone(label, theme::Tone::muted);
    return label;
}

namespace {

// Paints the icon over the field once the field has painted itself.
class LeadingIconPainter : public QObject
{
public:
    // The edit is the parent, so the filter lives exactly as long as the field it watches.
    LeadingIconPainter(QLineEdit *edit, QIcon icon, int size) : QObject(edit), m_icon(std::move(icon)), m_size(size)
    {
        edit->installEventFilter(this);
    }

    static constexpr int inset = 9;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto *edit = static_cast<QLineEdit *>(watched);
        // Calling event() directly skips the event filters, so this does not come back here. The
        // field must paint first, or its background would cover the icon. The call goes through
        // QObject, where event() is public.
        static_cast<QObject *>(edit)->event(event);
        QPainter painter(edit);
        // Centred by height on each paint, so the icon follows a resize: a field 30 high with a 16
        // icon puts it at y = 7.
        const QRect at(inset, (edit->height() - m_size) / 2, m_size, m_size);
        m_icon.paint(&painter, at, Qt::AlignCenter, edit->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The field has already handled this paint event; returning false would paint it again
        // over the icon.
        return true;
    }

private:
    QIcon m_icon;
    int m_size;
};

} // namespace

void leadingIcon(QLineEdit *edit, const QIcon &icon, int size)
{
    new LeadingIconPainter(edit, icon, size);
    const QMargins margins = edit->textMargins();
    // Moves the typed text clear of the icon, to 9 + 16 = 25 for the default size. The other three
    // margins stay as they were.
    edit->setTextMargins(LeadingIconPainter::inset + size, margins.top(), margins.right(), margins.bottom());
}

QLineEdit *lineEdit(const QString &hint, const QIcon &icon, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(30);
    if (!icon.isNull())
        leadingIcon(edit, icon);
    return edit;
}

QPlainTextEdit *multiLineEdit(const QString &hint, int lines, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    const int line = QFontMetrics(edit->font()).lineSpacing();
    // Fixed once from the font the edit has now: with a line spacing of 15, three lines give 3 *
    // 15 + 16 = 61. A later font change does not alter the height.
    edit->setFixedHeight(line * lines + 16);
    return edit;
}

QWidget *scrollingPage(QWidget *owner, const QString &contentName)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    // Lets the content grow with the viewport and with its own layout, which the caller adds only
    // after this returns.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(contentName);
    // The content was made without a parent; the scroll area owns it from here.
    scroll->setWidget(content);
    theme::setPageGround(content);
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
    // A composed input without a line edit inside becomes the buddy itself. `input` must not be
    // null, as the search above looks into it.
    caption->setBuddy(field);
    // A buddy names its field only when both share a parent; say it outright.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(caption->text());
    // Icons inside a field are buttons to a screen reader: name the plain ones after the field.
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        // Actions that already have a text keep it, such as the reveal button of SecretLineEdit.
        for (QAction *action : edit->actions())
            if (action->text().isEmpty())
                action->setText(caption->text());
    }
}

QWidget *labelled(const QString &label, QWidget *input, const QString &helperText, QWidget *parent)
{
    // The finished input ignores the column it is offered. It moves into the box only when
    // labelled() sets the layout there.
    return labelled(label, [input](QWidget *) { return input; }, helperText, parent);
}

QWidget *labelled(const QString &label, const std::function<QWidget *(QWidget *)> &makeInput,
                  const QString &helperText, QWidget *parent)
{
    auto *box = new QWidget(parent);
    QVBoxLayout *column = labelledColumn(label, makeInput, helperText, box);
    // A layout set on a widget takes the style's margins unless told otherwise; zero keeps the
    // caption and input flush with the box.
    column->setContentsMargins(0, 0, 0, 0);
    box->setLayout(column);
    return box;
}

QVBoxLayout *labelledColumn(const QString &label, const std::function<QWidget *(QWidget *)> &makeInput,
                            const QString &helperText, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *caption = fieldLabel(label, parent);
    column->addWidget(caption);
    // Made after the caption and with the same parent, so creation order matches the order on
    // screen. makeInput must return a widget, since nameByCaption() uses it unchecked.
    QWidget *input = makeInput(parent);
    column->addWidget(input);
    nameByCaption(caption, input);
    if (!helperText.isEmpty())
        column->addWidget(helperLabel(helperText, parent));
    return column;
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
    // The eye is not a Tab stop: the key shows it to the keyboard too.
    m_reveal->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F8));
    // The shortcut works only while this field has the focus, so several secret fields in one
    // window do not compete for the same key.
    m_reveal->setShortcutContext(Qt::WidgetShortcut);
    setAccessibleDescription(QStringLiteral("Alt+F8 menampilkan atau menyembunyikan isinya"));
    connect(m_reveal, &QAction::toggled, this, &SecretLineEdit::setRevealed);
}

// Reached both from the button's toggled signal and by direct calls. A direct setRevealed(true) on
// a masked field checks the button, which enters here once more with true; that inner call finds
// the button already checked and goes no deeper.
void SecretLineEdit::setRevealed(bool revealed)
{
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    if (m_reveal->isChecked() != revealed)
        m_reveal->setChecked(revealed);
    m_reveal->setToolTip(revealed ? QStringLiteral("Sembunyikan") : QStringLiteral("Tampilkan"));
    // The button's text is what a screen reader hears, so it must change together with the
    // tooltip.
    m_reveal->setText(m_reveal->toolTip());
}

} // namespace velto

namespace velto {

RecordTextField::RecordTextField(const QString &text, const QString &hint, int maxLines, QWidget *suffixIcon,
                                 QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Zero and negative values also give the single-line input. Only one of m_line and m_box is
    // created, and the other stays null for good; text(), setText() and input() rely on that.
    if (maxLines <= 1) {
        m_line = new QLineEdit(text, this);
        m_line->setPlaceholderText(hint);
        m_line->setMinimumHeight(32);
        theme::setRole(m_line, theme::Role::field);
        connect(m_line, &QLineEdit::textChanged, this, &RecordTextField::textChanged);
        row->addWidget(m_line, 1);
    } else {
        m_box = new QPlainTextEdit(this);
        // Filled before the signal is connected, so the starting text is not reported as a change.
        m_box->setPlainText(text);
        m_box->setPlaceholderText(hint);
        m_box->setTabChangesFocus(true);
        const int line = QFontMetrics(m_box->font()).lineSpacing();
        m_box->setFixedHeight(line * maxLines + 18);
        // The box's own signal carries no text, so the whole content is read and sent on; both
        // kinds of input then look the same to listeners.
        connect(m_box, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(m_box->toPlainText()); });
        row->addWidget(m_box, 1);
    }
    if (suffixIcon) {
        m_suffix = suffixIcon;
        suffixIcon->setParent(this);
        // Beside a tall box the suffix stays level with the first line instead of sliding to the
        // middle.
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
    // Listeners of textChanged hear of a text set here just as they do of typing.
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
        // Unwraps the two composed inputs of these forms. nameByCaption() searches only for a
        // QLineEdit, so without this a multi-line box or a framed choice would leave the container
        // named instead of the control.
        if (auto *field = qobject_cast<RecordTextField *>(input))
            target = field->input();
        else if (auto *choice = input->findChild<QComboBox *>(); choice && !qobject_cast<QComboBox *>(input))
            target = choice;
        // A label with a buddy reads "&" as a mnemonic: show it as written.
        if (target->accessibleName().isEmpty())
            target->setAccessibleName(caption);
        // The accessible name is set before the doubling, so "A & B" is shown through "A && B" but
        // still read out as "A & B". nameByCaption() then finds a name present and leaves it.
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
    // Width follows the minimum of 8 characters below, not the longest item, so a long name in the
    // list cannot stretch the form.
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
    // The label is made without a parent; the layout already sits on the column, so adding it
    // hands it over.
    layout->addWidget(_buildInputLabel(caption, field));
    layout->addWidget(field);
    return column;
}

} // namespace record_form

ClassMenuItem classMenuItem(const ClassModel &schoolClass)
{
    // Server id 12 with local id 3 gives 12, local id 3 alone gives 3, and a class with neither
    // gives 0.
    return {schoolClass.serverId.value_or(schoolClass.id.value_or(0)), schoolClass.name};
}

void addClassMenuItem(QComboBox *choice, const ClassModel &schoolClass)
{
    const ClassMenuItem item = classMenuItem(schoolClass);
    choice->addItem(item.text, item.value);
}

} // namespace velto
