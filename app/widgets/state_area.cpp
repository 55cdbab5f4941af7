/*
 * Stacks a busy page, an empty page, a read-failed page and content pages, and shows the one that
 * fits the current state. The setters build the pages; showState picks one and hands it to
 * showPage, which switches the stack and looks after the busy ring and the keyboard focus. Pages
 * are optional: a state whose page was not set falls through to the next choice. Only one empty
 * page can be set, whichever setter builds it. The size hints follow either the tallest page or
 * the one on show.
 */
#include "widgets/state_area.h"

#include "widgets/measured_label.h"

#include "core/support/outcome.h"
#include "widgets/busy_indicator.h"
#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

StateArea::StateArea(QWidget *parent, Height height) : QStackedWidget(parent), m_height(height)
{
    // When the hints follow the shown page, each change of page has to make the surrounding layout
    // ask for them again.
    if (m_height == Height::shownPage)
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

BusyIndicator *StateArea::setBusyRing(const QColor &color, int diameter, int thickness, const QString &text)
{
    m_busy = new QWidget(this);
    auto *column = new QVBoxLayout(m_busy);
    auto *row = new QHBoxLayout;
    m_ring = new BusyIndicator(diameter, thickness, color, m_busy);
    row->addStretch(1);
    row->addWidget(m_ring);
    if (!text.isEmpty())
        row->addWidget(labels::plain(text, m_busy));
    row->addStretch(1);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // Goes to the front, so the order stays busy, empty, then the others even when the ring is set
    // after them.
    insertWidget(0, m_busy);
    return m_ring;
}

QLabel *StateArea::setEmptyMessage(const QPixmap &icon, const QString &text)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    auto *mark = new QLabel(page);
    mark->setPixmap(icon);
    QLabel *line = labels::plain(text, page);
    column->addStretch(1);
    column->addWidget(mark, 0, Qt::AlignCenter);
    column->addWidget(line, 0, Qt::AlignCenter);
    column->addStretch(1);
    placeEmpty(page);
    m_emptyLabel = line;
    return line;
}

QLabel *StateArea::setEmptyText(const QString &text)
{
    QLabel *line = labels::plain(text, this);
    line->setAlignment(Qt::AlignCenter);
    placeEmpty(line);
    m_emptyLabel = line;
    return line;
}

QWidget *StateArea::setEmptyCard(const QString &text, std::function<void()> add)
{
    const auto &pal = theme::palette();
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("emptyStateCard"));
    theme::setRole(card, theme::Role::card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(10);
    auto *mark = new QLabel(card);
    mark->setPixmap(icons::tinted(icons::standard(QStyle::SP_DirIcon), pal.grey).pixmap(48, 48));
    mark->setAlignment(Qt::AlignCenter);
    QLabel *line = labels::plain(text, card);
    line->setObjectName(QStringLiteral("emptyStateMessage"));
    line->setAlignment(Qt::AlignCenter);
    theme::setTone(line, theme::Tone::muted);
    auto *button = new QPushButton(icons::tinted(icons::standard(QStyle::SP_FileDialogNewFolder), pal.onPrimary),
                                   QStringLiteral("Tambah Data Baru"), card);
    button->setObjectName(QStringLiteral("emptyStateAddButton"));
    // Without a callback the button can still be clicked, but nothing happens. The card is the
    // connection's context, so the connection ends with it.
    connect(button, &QPushButton::clicked, card, [add = std::move(add)] {
        if (add)
            add();
    });
    column->addWidget(mark);
    column->addWidget(line);
    column->addWidget(button, 0, Qt::AlignHCenter);
    placeEmpty(card);
    m_emptyLabel = line;
    return card;
}

QWidget *StateArea::setFailedPage(const QString &action, std::function<void()> retry)
{
    Q_ASSERT(!m_failed);
    m_failedAction = action;
    m_failed = new QWidget(this);
    m_failed->setObjectName(QStringLiteral("readFailedPage"));
    auto *column = new QVBoxLayout(m_failed);
    column->setSpacing(10);
    auto *mark = new QLabel(m_failed);
    mark->setPixmap(
        icons::tinted(icons::standard(QStyle::SP_MessageBoxWarning), theme::palette().error).pixmap(36, 36));
    mark->setAlignment(Qt::AlignCenter);
    // Starts empty; showState fills in the text of the latest failure each time it shows this
    // page.
    m_failedLabel = labels::plain(QString(), m_failed);
    m_failedLabel->setObjectName(QStringLiteral("readFailedMessage"));
    m_failedLabel->setAlignment(Qt::AlignCenter);
    m_failedLabel->setWordWrap(true);
    theme::setTone(m_failedLabel, theme::Tone::error);
    m_retry = new QPushButton(icons::standard(QStyle::SP_BrowserReload), QStringLiteral("Coba lagi"), m_failed);
    m_retry->setObjectName(QStringLiteral("readRetryButton"));
    connect(m_retry, &QPushButton::clicked, m_failed, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    column->addStretch(1);
    column->addWidget(mark);
    column->addWidget(m_failedLabel);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    addWidget(m_failed);
    return m_failed;
}

void StateArea::setEmptyPage(QWidget *page)
{
    placeEmpty(page);
    // A page built by the caller offers no known message label, so emptyLabel has nothing to point
    // to.
    m_emptyLabel = nullptr;
}

// Takes one page per area, which debug builds assert.
void StateArea::placeEmpty(QWidget *page)
{
    Q_ASSERT(!m_empty);
    m_empty = page;
    insertWidget(m_busy ? 1 : 0, page);
}

// Returns the number among the content pages, which is what showState takes, and not the stack
// index: with busy and empty pages already set, the first content page is number 0 but sits at
// index 2.
int StateArea::addContent(QWidget *page)
{
    m_contents << page;
    addWidget(page);
    return int(m_contents.size()) - 1;
}

QWidget *StateArea::spinner() const
{
    return m_ring;
}

void StateArea::showState(bool busy, bool empty, int content)
{
    // value() gives nullptr for a number with no content page, and showPage then leaves the
    // current page up.
    showPage(busy && m_busy ? m_busy : empty && m_empty ? m_empty : m_contents.value(content));
}

void StateArea::showState(bool busy, bool empty, const Outcome &lastRead, int content)
{
    // A failed read gets its own page only when there are no rows to show. If rows remain from
    // before (empty is false), they stay on screen, and a read in progress still shows as busy.
    if (!busy && empty && !lastRead && m_failed) {
        m_failedLabel->setText(lastRead.failureText(m_failedAction));
        showPage(m_failed);
        return;
    }
    showState(busy, empty, content);
}

void StateArea::showPage(QWidget *shown)
{
    if (!shown)
        return;
    QWidget *leaving = currentWidget();
    QWidget *focus = QApplication::focusWidget();
    // Has to be worked out before the switch, because hiding the old page takes the focus away
    // from it.
    const bool focusLeaves = leaving && leaving != shown && focus && leaving->isAncestorOf(focus);
    setCurrentWidget(shown);
    if (m_ring)
        m_ring->setVisible(shown == m_busy);

    // A reload hides the rows for a moment: the keyboard that was on them
    // comes back to them, unless the user has moved it meanwhile.
    if (focusLeaves) {
        m_focusBeforeHiding = focus;
        // Remembers where the focus ended up after the switch. If it is still there when the old
        // page returns, the user has not moved it.
        m_focusWhileHidden = QApplication::focusWidget();
    } else if (m_focusBeforeHiding && shown->isAncestorOf(m_focusBeforeHiding)) {
        if (QApplication::focusWidget() == m_focusWhileHidden && m_focusBeforeHiding->isVisible()
            && m_focusBeforeHiding->isEnabled())
            m_focusBeforeHiding->setFocus(Qt::OtherFocusReason);
        // Forgotten even when the focus was not given back, so a later page change cannot pull the
        // keyboard to an old widget.
        m_focusBeforeHiding = nullptr;
        m_focusWhileHidden = nullptr;
    }
}

QSize StateArea::sizeHint() const
{
    const QWidget *page = currentWidget();
    if (m_height == Height::tallestPage || !page)
        return QStackedWidget::sizeHint();
    // Keeps the page's hint within its own size limits. The maximum is applied last, so it wins if
    // the limits conflict.
    return page->sizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize());
}

// Needed alongside sizeHint(): the base version takes in the hidden pages too, and a tall one
// would keep the area from shrinking to the page on show.
QSize StateArea::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    if (m_height == Height::tallestPage || !page)
        return QStackedWidget::minimumSizeHint();
    return page->minimumSizeHint().expandedTo(page->minimumSize()).boundedTo(page->maximumSize());
}

// Builds a separate notice that needs no StateArea. It belongs to the given parent; without one,
// the caller has to place or delete it.
QWidget *emptyNotice(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *notice = new QWidget(parent);
    notice->setObjectName(objectName);
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 14, 0, 14);
    auto *mark = new QLabel(notice);
    mark->setPixmap(
        icons::tinted(icons::standard(QStyle::SP_FileDialogInfoView), theme::palette().grey).pixmap(36, 36));
    mark->setAlignment(Qt::AlignCenter);
    auto *line = new MeasuredLabel(text, notice);
    line->setAlignment(Qt::AlignCenter);
    theme::setTone(line, theme::Tone::muted);
    column->addWidget(mark);
    column->addWidget(line);
    return notice;
}

} // namespace velto
