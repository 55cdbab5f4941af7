/*
 * Lays out one centred card with an error icon, a title and the details. Everything is built in
 * the constructor, and the accessors read the labels themselves, so no second copy of the texts
 * has to be kept in step.
 */
#include "views/layout/startup_error_view.h"

#include "widgets/card.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

StartupErrorView::StartupErrorView(const QString &title, const QString &details, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startupErrorView"));
    const auto &pal = theme::palette();
    // As a child widget the view paints its palette's window colour only with auto-fill on, so
    // this flag and the palette below belong together.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, pal.background);
    setPalette(p);

    auto *outer = new QVBoxLayout(this);
    // Equal stretches above and below the card keep it in the middle at any height.
    outer->addStretch();
    auto *card = new Card(QString(), this);
    card->setFixedWidth(520);
    auto *icon = new QLabel(card);
    icon->setPixmap(icons::tinted(icons::standard(QStyle::SP_MessageBoxCritical), pal.error).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(title, card);
    // As plain text, a message that contains "<" or "&" is shown literally instead of being read
    // as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    labels::setSize(m_title, labels::Size::notice, labels::Weight::bold);
    m_details = new QLabel(details, card);
    m_details->setTextFormat(Qt::PlainText);
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->contentLayout()->addWidget(icon);
    card->contentLayout()->addWidget(m_title);
    card->contentLayout()->addWidget(m_details);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
}

QString StartupErrorView::title() const
{
    return m_title->text();
}

QString StartupErrorView::details() const
{
    return m_details->text();
}

} // namespace velto
