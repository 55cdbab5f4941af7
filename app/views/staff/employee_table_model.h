#pragma once

// The staff register's current page as a table, and the delegate that draws
// the avatar with name and NIP, the position and account chips, the status
// chip and the four row actions.

#include "models/employee_model.h"
#include "widgets/record_rows_model.h"
#include "widgets/row_actions.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace velto {

class EmployeeProvider;

class EmployeeTableModel : public RecordRowsModel<QAbstractTableModel, EmployeeModel>
{
    Q_OBJECT
public:
    enum Column { No, NameNip, Position, PhoneAccount, Status, Actions, ColumnCount };
    enum Role {
        NipLineRole = Qt::UserRole + 1, // "NIP: …" or "NIP: Belum diisi"
        AccountRole,                    // the account chip's text
        LinkedRole,                     // whether the account chip shows a person
    };

    explicit EmployeeTableModel(EmployeeProvider &employees, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Follows the holder: a reset when the rows changed, else a repaint.
    void refresh();

private:
    EmployeeProvider &m_employees;
    int m_page = 1;
};

// The row actions, in the order they are drawn.
enum class EmployeeAction { Link, ResetPassword, Edit, Delete };

class EmployeeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit EmployeeRowDelegate(QObject *parent = nullptr);
    // In EmployeeAction order.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QRect actionRect(const QRect &cell, EmployeeAction action);
    static QString tooltip(EmployeeAction action, const EmployeeModel &employee);
    static constexpr int actionsWidth = 4 * 28 + 3 * 6 + 16;

Q_SIGNALS:
    void triggered(velto::EmployeeAction action, int row);

private:
    void paintChip(QPainter *painter, const QRect &area, const QString &text, const QColor &fill,
                   const QColor &ink, int maxWidth) const;

    RowActions *m_actions;
};

} // namespace velto
