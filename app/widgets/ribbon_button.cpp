/*
 * Builds the ribbon's command buttons and the captioned groups that hold them. A button is enabled
 * only while it has an action: setAction stores the callback, sets the enabled state and tints the
 * icon again, and a click runs whatever is stored at that moment. A group lays its buttons in a
 * row above the caption and finds them again among its own child widgets, so it keeps no list.
 */
#include "widgets/ribbon_button.h"

#include "widgets/measured_label.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

RibbonButton::RibbonButton(const QIcon &icon, const QString &label, std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
    , m_sourceIcon(icon)
{
    setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&"))); // "&" is not a mnemonic here
    setToolTip(label);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(64);
    theme::setRole(this, theme::Role::ribbon);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    // The click handler reads m_action when it fires, so a later setAction needs no new
    // connection.
    setAction(std::move(action));
}

void RibbonButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(static_cast<bool>(m_action));
    applyIcon();
}

// Tints from the untouched source icon each time, so one tint is not laid over another.
void RibbonButton::applyIcon()
{
    setIcon(icons::tinted(m_sourceIcon, theme::palette().primary, theme::palette().grey));
}

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    column->addLayout(m_row, 1);
    m_caption = new MeasuredLabel(caption, this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignHCenter);
    theme::setRole(m_caption, theme::Role::ribbonCaption);
    column->addWidget(m_caption);
}

RibbonButton *RibbonGroup::addButton(const QIcon &icon, const QString &label, std::function<void()> action)
{
    auto *button = new RibbonButton(icon, label, std::move(action), this);
    addButton(button);
    return button;
}

// Being a direct child of the group is what lets buttons() find it.
void RibbonGroup::addButton(RibbonButton *button)
{
    button->setParent(this);
    m_row->addWidget(button);
}

QString RibbonGroup::caption() const
{
    return m_caption->text();
}

// The order is that of the child list; the layout is not consulted.
QList<RibbonButton *> RibbonGroup::buttons() const
{
    return findChildren<RibbonButton *>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget *RibbonGroup::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    theme::setRole(line, theme::Role::line);
    return line;
}

} // namespace velto
