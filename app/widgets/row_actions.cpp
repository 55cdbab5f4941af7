/*
 * Draws a row of icon buttons inside an item view's cell and turns clicks, keys and menu choices
 * on them into one signal. Painting and hit-testing both go through place(), so a click meets the
 * square that was drawn as long as both get the same area. Mouse, keyboard and menu all end in
 * trigger(), which checks the index and the enabled state before it emits. attach() filters the
 * keys and context menus of a view, while mouse() and help() have to be called with the cell's
 * area.
 */
#include "widgets/row_actions.h"

#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velto {

namespace {

// The modifiers must match exactly: Ctrl+Shift+F10, for instance, is not taken as a menu key.
bool isMenuKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
           || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

QString keyName(const QKeySequence &key)
{
    return key.toString(QKeySequence::NativeText);
}

} // namespace

RowActions::RowActions(QList<RowAction> actions, QObject *parent) : RowActions(std::move(actions), Look{}, parent) {}

RowActions::RowActions(QList<RowAction> actions, Look look, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)), m_look(look)
{
}

void RowActions::setEnabled(std::function<bool(int, const QModelIndex &)> enabled)
{
    m_enabled = std::move(enabled);
}

void RowActions::setTooltip(std::function<QString(int, const QModelIndex &)> tooltip)
{
    m_tooltip = std::move(tooltip);
}

// The range check comes first, so the callback is not asked about an action outside the list, and
// trigger() with -1 does nothing.
bool RowActions::isEnabled(int i, const QModelIndex &index) const
{
    if (i < 0 || i >= m_actions.size())
        return false;
    return !m_enabled || m_enabled(i, index);
}

QString RowActions::tooltip(int i, const QModelIndex &index) const
{
    if (i < 0 || i >= m_actions.size())
        return {};
    return m_tooltip ? m_tooltip(i, index) : m_actions.at(i).tooltip;
}

int RowActions::width() const
{
    const int count = int(m_actions.size());
    return count * m_look.size + (count - 1) * m_look.gap + 12;
}

// With the default look, two buttons in a 100 by 40 area at (0, 0) take 2 * 26 + 6 = 58 pixels.
// The centre is (49, 19), so the first starts at x = 49 - 29 = 20, y = 19 - 13 = 6, and the second
// at x = 20 + 32 = 52. The inset counts only on an edge the look is aligned to.
QRect RowActions::place(const Look &look, int count, const QRect &area, int i)
{
    const int total = count * look.size + (count - 1) * look.gap;
    int x = area.center().x() - total / 2;
    if (look.align & Qt::AlignLeft)
        x = area.left() + look.inset.x();
    else if (look.align & Qt::AlignRight)
        x = area.right() - look.inset.x() - total;
    int y = area.center().y() - look.size / 2;
    if (look.align & Qt::AlignTop)
        y = area.top() + look.inset.y();
    return QRect(x + i * (look.size + look.gap), y, look.size, look.size);
}

int RowActions::hit(const QRect &area, const QPoint &pos) const
{
    for (int i = 0; i < m_actions.size(); ++i)
        if (rect(area, i).contains(pos))
            return i;
    return -1;
}

void RowActions::paint(QPainter *painter, const QRect &area, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    for (int i = 0; i < m_actions.size(); ++i) {
        const RowAction &a = m_actions.at(i);
        const QRect r = rect(area, i);
        const bool on = isEnabled(i, index);
        // Disabled grey wins over the action's own ink, and that wins over the danger and default
        // colours.
        const QColor ink = !on ? pal.grey : a.ink.isValid() ? a.ink : a.danger ? pal.error : pal.violet;
        if (m_look.ground != Ground::None) {
            // Saved and restored so that the brush, pen and render hint of the ground do not carry
            // over to the glyph or to later painting.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            if (m_look.ground == Ground::Tint)
                painter->setBrush(theme::tone(ink, 94));
            else
                painter->setBrush(a.danger ? pal.errorContainer : pal.violetContainer);
            painter->drawRoundedRect(QRectF(r), 6, 6);
            painter->restore();
        }
        icons::paintGlyph(painter, QRectF(r), a.glyph, ink);
    }
}

// A click on a disabled action also returns true: it was on a button, and trigger() drops it.
// Clicks in the gaps between buttons return false.
bool RowActions::mouse(QEvent *event, const QRect &area, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *click = static_cast<const QMouseEvent *>(event);
    if (click->button() != Qt::LeftButton)
        return false;
    const int i = hit(area, click->position().toPoint());
    if (i < 0)
        return false;
    trigger(i, index);
    return true;
}

bool RowActions::help(QHelpEvent *event, QAbstractItemView *view, const QRect &area, const QModelIndex &index) const
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const int i = hit(area, event->pos());
    if (i < 0)
        return false;
    QToolTip::showText(event->globalPos(), tooltip(i, index), view);
    return true;
}

QString RowActions::accessibleText(const QList<RowAction> &actions)
{
    QStringList parts;
    bool enterTaken = false;
    for (const RowAction &a : actions) {
        QStringList keys;
        if (!enterTaken && !a.danger) {
            keys << QStringLiteral("Enter");
            enterTaken = true;
        }
        if (!a.key.isEmpty())
            keys << keyName(a.key);
        if (a.danger)
            keys << QStringLiteral("Delete");
        parts << (keys.isEmpty() ? a.tooltip : a.tooltip + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    parts << QStringLiteral("menu aksi (Shift+F10)");
    return parts.join(QStringLiteral(", "));
}

int RowActions::enterAction() const
{
    return !m_actions.isEmpty() && !m_actions.first().danger ? 0 : -1;
}

// With several danger actions, Delete runs the first of them.
int RowActions::dangerAction() const
{
    for (int i = 0; i < m_actions.size(); ++i)
        if (m_actions.at(i).danger)
            return i;
    return -1;
}

// The enabled state is asked again here because a menu item may be chosen some time after the menu
// was built.
void RowActions::trigger(int i, const QModelIndex &index)
{
    if (index.isValid() && isEnabled(i, index))
        Q_EMIT triggered(i, index);
}

// Keys arrive at the view and mouse context menus at its viewport, so both are watched.
void RowActions::attach(QAbstractItemView *view)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

// The keypad flag is dropped so that Enter and Delete on the number pad count as the plain keys.
// These two are decided first: an action whose own key is plain Enter or Delete is not reached
// through that key.
int RowActions::actionForKey(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        return enterAction();
    if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier)
        return dangerAction();
    const QKeySequence pressed(event->keyCombination());
    for (int i = 0; i < m_actions.size(); ++i)
        if (!m_actions.at(i).key.isEmpty() && m_actions.at(i).key == pressed)
            return i;
    return -1;
}

QMenu *RowActions::showMenu(QAbstractItemView *view)
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid())
        return nullptr;
    auto *menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("rowActionsMenu"));
    // popup() returns at once, so the menu has to delete itself; the returned pointer is good only
    // until it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The model may change while the menu is open. A persistent index follows its row, or turns
    // invalid when the row goes, and trigger() then ignores the choice.
    const QPersistentModelIndex row(index);
    for (int i = 0; i < m_actions.size(); ++i) {
        QAction *item = menu->addAction(tooltip(i, index), this, [this, i, row] { trigger(i, row); });
        item->setEnabled(isEnabled(i, index));
    }
    // visualRect() is in viewport coordinates, hence the mapping through the viewport. Without a
    // valid rectangle the menu opens at the viewport's top-left corner.
    const QRect cell = view->visualRect(index);
    const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint();
    menu->popup(view->viewport()->mapToGlobal(at));
    return menu;
}

bool RowActions::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is not an item view itself, so its parent is tried next.
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (!view && watched->parent())
        view = qobject_cast<QAbstractItemView *>(watched->parent());
    if (!view)
        return QObject::eventFilter(watched, event);
    const bool onView = watched == view;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!onView)
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = view->currentIndex();
        if (!current.isValid())
            break;
        const bool menuKey = isMenuKey(key);
        const int i = menuKey ? -1 : actionForKey(key);
        // A key that belongs to a disabled action still counts as taken; trigger() then does
        // nothing with it.
        if (!menuKey && i < 0)
            break;
        // Ours, not a window shortcut's nor the dialog's default button's.
        event->accept();
        // A ShortcutOverride comes ahead of the KeyPress for the same key, so acting on both would
        // run the action twice.
        if (event->type() == QEvent::KeyPress) {
            if (menuKey)
                showMenu(view);
            else
                trigger(i, current);
        }
        return true;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        // showMenu() works on the current row, so a right click first makes the row under the
        // pointer current. A request from the keyboard keeps the row as it is.
        if (menu->reason() == QContextMenuEvent::Mouse) {
            // The event's position is relative to the widget that received it, while indexAt()
            // expects viewport coordinates.
            const QPoint at = onView ? view->viewport()->mapFrom(view, menu->pos()) : menu->pos();
            const QModelIndex under = view->indexAt(at);
            if (!under.isValid())
                break;
            view->setCurrentIndex(under);
        }
        if (showMenu(view))
            return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

namespace row_actions {

bool clickedIn(const QEvent *event, const QRect &area)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && area.contains(mouse->position().toPoint());
}

// Adds 8 pixels on each side and 3 above and below: text 40 wide and 14 high gives a chip of 56 by
// 20.
QSize chipSize(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(text) + 16, fm.height() + 6);
}

QRect paintChip(QPainter *painter, QPoint topLeft, const QString &text, const QColor &colour, const QFont &font)
{
    const QRect box(topLeft, chipSize(text, font));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor ground = colour;
    // At 12 percent opacity the cell's background shows through the ground, while the text keeps
    // the full colour.
    ground.setAlphaF(0.12);
    painter->setBrush(ground);
    painter->drawRoundedRect(QRectF(box), 8, 8);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
    return box;
}

} // namespace row_actions

} // namespace velto
