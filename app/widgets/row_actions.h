#pragma once

// Icon buttons drawn in a list or table cell by a delegate (a widget per cell
// would be rebuilt on every change), and the one keyboard road to them:
//   Enter       the first action (unless it is the danger one: Enter never
//               deletes)
//   Delete      the danger action
//   its own key an action's `key` (F2 edits)
//   Menu key,   a menu of every action of the current row
//   Shift+F10
// A delegate keeps one RowActions, paints and hit-tests through it, and the
// screen attaches it to the view; the cell's accessible text says the same.

#include "widgets/icons.h"

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractItemView;
class QEvent;
class QHelpEvent;
class QKeyEvent;
class QMenu;
class QPainter;

namespace velto {

struct RowAction
{
    icons::Glyph glyph;
    QString tooltip;
    bool danger = false;
    // A key of its own besides the shared ones (none: only Enter, Delete, the menu).
    QKeySequence key = {};
    // The glyph's colour; none: violet, or red for the danger action.
    QColor ink = {};
};

class RowActions : public QObject
{
    Q_OBJECT
public:
    // The square behind each glyph.
    enum class Ground {
        None,      // the glyph alone
        Container, // the violet or red container colour
        Tint,      // a light tone of the glyph's own colour
    };
    // Where the buttons sit in the area a delegate hands over: horizontally
    // and vertically, `inset` from the aligned edge.
    struct Look
    {
        int size = 26;
        int gap = 6;
        Qt::Alignment align = Qt::AlignCenter;
        QPoint inset = {};
        Ground ground = Ground::Container;
    };

    explicit RowActions(QList<RowAction> actions, QObject *parent = nullptr);
    RowActions(QList<RowAction> actions, Look look, QObject *parent = nullptr);

    const QList<RowAction> &actions() const { return m_actions; }
    const Look &look() const { return m_look; }

    // Whether action `i` may run for `index` (default: always); a disabled
    // action is drawn grey, ignores clicks and keys and is greyed in the menu.
    void setEnabled(std::function<bool(int i, const QModelIndex &index)> enabled);
    // The tooltip of action `i` for `index` (default: the action's own).
    void setTooltip(std::function<QString(int i, const QModelIndex &index)> tooltip);
    bool isEnabled(int i, const QModelIndex &index) const;
    QString tooltip(int i, const QModelIndex &index) const;

    // Width the buttons need, with the cell's padding.
    int width() const;
    // The square of action `i` in `area`.
    QRect rect(const QRect &area, int i) const { return place(m_look, int(m_actions.size()), area, i); }
    // The same for `count` actions drawn with `look`.
    static QRect place(const Look &look, int count, const QRect &area, int i);
    // The action under `pos`, or -1.
    int hit(const QRect &area, const QPoint &pos) const;
    void paint(QPainter *painter, const QRect &area, const QModelIndex &index = {}) const;

    // For a delegate's editorEvent: a left click on an action runs it.
    // True when the event was on an action.
    bool mouse(QEvent *event, const QRect &area, const QModelIndex &index);
    // For a delegate's helpEvent: the tooltip of the action under the pointer.
    bool help(QHelpEvent *event, QAbstractItemView *view, const QRect &area, const QModelIndex &index) const;

    // What a screen reader says for the cell: each action with its key.
    static QString accessibleText(const QList<RowAction> &actions);
    QString accessibleText() const { return accessibleText(m_actions); }

    // The keys on `view`, for its current row.
    void attach(QAbstractItemView *view);
    // Runs action `i` for `index` when it is enabled.
    void trigger(int i, const QModelIndex &index);
    // The action Enter runs and the one Delete runs, or -1.
    int enterAction() const;
    int dangerAction() const;
    // The menu of every action for the view's current row (menu key, Shift+F10).
    QMenu *showMenu(QAbstractItemView *view);

Q_SIGNALS:
    void triggered(int action, const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int actionForKey(const QKeyEvent *event) const;

    QList<RowAction> m_actions;
    Look m_look;
    std::function<bool(int, const QModelIndex &)> m_enabled;
    std::function<QString(int, const QModelIndex &)> m_tooltip;
};

namespace row_actions {

// A small rounded chip for a cell: its size for `text`, and the chip drawn
// with its top-left corner at `topLeft` (tinted ground, text in `colour`).
QSize chipSize(const QString &text, const QFont &font);
QRect paintChip(QPainter *painter, QPoint topLeft, const QString &text, const QColor &colour, const QFont &font);

// Whether `event` is a left-button release inside `area`.
bool clickedIn(const QEvent *event, const QRect &area);

} // namespace row_actions

} // namespace velto
