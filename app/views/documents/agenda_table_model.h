#pragma once

// The letter register's current page as a table, and the delegate that
// draws the kind badge, the sync mark and the three quick-action icons.

#include "models/letter_model.h"
#include "widgets/record_rows_model.h"
#include "widgets/row_actions.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace velto {

class LetterProvider;

class AgendaTableModel : public RecordRowsModel<QAbstractTableModel, LetterModel>
{
    Q_OBJECT
public:
    enum Column { No, Number, Date, Subject, Recipient, Kind, Sync, Actions, ColumnCount };
    static constexpr int LetterIdRole = Qt::UserRole + 1;

    explicit AgendaTableModel(LetterProvider &letters, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Follows the holder: a reset when the rows changed, else the colours.
    void refresh();

private:
    LetterProvider &m_letters;
    int m_page = 1;
    std::optional<qint64> m_selectedId;
};

// Quick actions of a row, as drawn in the last column.
enum class AgendaAction { Reprint, Envelope, Delete };

class AgendaActionsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `enabled` tells whether an action may run for a row.
    AgendaActionsDelegate(std::function<bool(AgendaAction, int row)> enabled, QObject *parent = nullptr);
    // In AgendaAction order.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QRect actionRect(const QRect &cell, AgendaAction action);
    static QString tooltip(AgendaAction action);

Q_SIGNALS:
    void triggered(velto::AgendaAction action, int row);

private:
    RowActions *m_actions;
};

} // namespace velto
