#pragma once

// The billing tab's order history as a table model, and the delegate that
// paints its two-line package cell, its pills and its "open invoice" arrow.

#include "models/billing_model.h"
#include "widgets/record_rows_model.h"
#include "widgets/row_actions.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QList>
#include <QStyledItemDelegate>

namespace velto {

class BillingOrdersModel : public RecordRowsModel<QAbstractTableModel, BillingOrderModel>
{
    Q_OBJECT
public:
    enum Column { Number, Package, Date, Total, Method, Status, Action, ColumnCount };
    enum Role {
        PillColorRole = Qt::UserRole + 1, // QColor of a pill cell
        SecondLineRole,                   // the smaller second line of a cell
        ActionRole,                       // true in the cell that opens the invoice
    };

    explicit BillingOrdersModel(QObject *parent = nullptr);

    // The same orders in the same order only change cells; other rows reset.
    void setOrders(const QList<BillingOrderModel> &orders);
    const BillingOrderModel &orderAt(int row) const { return m_rows.at(row); }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// The orders table's column titles.
class BillingOrdersHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit BillingOrdersHeader(QWidget *parent = nullptr);
    // The columns' widths, given before the table is first shown.
    void setColumnWidths(std::initializer_list<int> widths);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;
};

class BillingOrdersDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BillingOrdersDelegate(QObject *parent = nullptr);

    // The one row action, "Lihat Faktur": the arrow is painted here, its
    // keys (Enter, the menu key) come from the view the table attaches it to.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void openRequested(int row);

private:
    void paintPlain(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    RowActions *m_actions;
};

} // namespace velto
