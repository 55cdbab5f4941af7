/*
 * Switches one area between a spinner, an empty notice and a table. The constructor builds the
 * first two pages, setTable() supplies the third, and showState() picks the one in view.
 */
#include "widgets/register_area.h"

#include "widgets/busy_indicator.h"

#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace velto {

namespace {
// These values are the stack's page indexes, so the constructor must add its pages in this order.
enum Page { Busy, Empty, Table };
} // namespace

RegisterArea::RegisterArea(const QColor &spinnerColor, const QPixmap &emptyIcon, const QString &emptyText,
                           QWidget *parent)
    : QStackedWidget(parent)
{
    auto *busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(busyPage);
    m_spinner = new BusyIndicator(36, 3, spinnerColor, busyPage);
    busyLayout->addStretch(1);
    busyLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    busyLayout->addStretch(1);
    addWidget(busyPage);

    auto *emptyPage = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    auto *icon = new QLabel(emptyPage);
    icon->setPixmap(emptyIcon);
    m_emptyLabel = new QLabel(emptyText, emptyPage);
    m_emptyLabel->setTextFormat(Qt::PlainText);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(icon, 0, Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyLabel, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    addWidget(emptyPage);
}

QWidget *RegisterArea::spinner() const
{
    return m_spinner;
}

void RegisterArea::setTable(QTableView *table)
{
    // Goes in at index 2, after the two built pages; until then showState(false, false) has no
    // page to switch to.
    insertWidget(Table, table);
}

void RegisterArea::showState(bool busy, bool empty)
{
    // Busy wins over empty, so a reload with no rows yet shows the spinner.
    setCurrentIndex(busy ? Busy : empty ? Empty : Table);
    m_spinner->setVisible(busy);
}

} // namespace velto
