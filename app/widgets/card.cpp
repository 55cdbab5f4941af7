#include "widgets/card.h"

#include "widgets/measured_label.h"
#include "widgets/painted_shadow.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

Card::Card(const QString &title, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("VeltoCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 16);
    outer->setSpacing(10);

    m_header = new QHBoxLayout;
    m_header->setSpacing(8);
    m_title = new MeasuredLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    theme::setRole(m_title, theme::Role::cardTitle);
    m_header->addWidget(m_title, 1);
    outer->addLayout(m_header);

    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    outer->addLayout(m_content, 1);

    // Elevation 1: a faint shadow under the panel.
    PaintedShadow::attach(this, {6, {0, 1}, QColor(0, 0, 0, 40), 8});

    setTitle(title);
    restyle();
}

void Card::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty() || m_header->count() > 1);
}

QString Card::title() const
{
    return m_title->text();
}

void Card::addHeaderWidget(QWidget *widget)
{
    m_header->addWidget(widget, 0, Qt::AlignVCenter);
    m_title->setVisible(true);
}

void Card::setAccent(theme::Tone accent)
{
    m_accent = accent;
    restyle();
}

void Card::restyle()
{
    theme::setRole(this, theme::Role::card);
    theme::setTone(this, m_accent);
}

} // namespace velto
