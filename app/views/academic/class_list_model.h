#pragma once

// The classes of the classes section, as the table's eight columns or as
// the card grid's one card per row (one item to a screen reader, named by
// the whole card), with the delegates that draw badges, status pills, cards
// and the edit and delete icons.

#include "models/academic_model.h"
#include "widgets/record_rows_model.h"
#include "widgets/row_actions.h"

#include <QAbstractTableModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace velto {

class ClassListModel : public RecordRowsModel<QAbstractTableModel, ClassModel>
{
    Q_OBJECT
public:
    enum Column { No, Name, Grade, Year, Homeroom, Students, Status, Actions, ColumnCount };
    enum class Shape { Table, Cards };

    explicit ClassListModel(QObject *parent = nullptr);
    ClassListModel(Shape shape, QObject *parent);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A reset when the rows changed, else only their cells.
    void setClasses(const QList<ClassModel> &classes);

    // "Belum Ditentukan" for a missing, empty or "-" name.
    static QString homeroomText(const ClassModel &c);
    static QString statusText(const ClassModel &c);
    // The grid's square badge: the grade order from 1, else the first two
    // characters of the name, else "K".
    static QString cardBadge(const ClassModel &c);
    // The table's small badge: the grade order from 1, else "K".
    static QString tableBadge(const ClassModel &c);
    // What a screen reader says for a card: "7A, Kelas 7, 2026/2027, 3 dari
    // 32 siswa, wali …, Aktif".
    static QString cardText(const ClassModel &c);

private:
    Shape m_shape = Shape::Table;
};

enum class ClassAction { Edit, Delete };

// The table's name, status and action cells.
class ClassTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ClassTableDelegate(QObject *parent = nullptr);
    // In ClassAction order, for the table and the cards.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QRect actionRect(const QRect &cell, ClassAction action);

Q_SIGNALS:
    void triggered(velto::ClassAction action, int row);

private:
    RowActions *m_actions;
};

// One class card of the grid.
class ClassCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ClassCardDelegate(QObject *parent = nullptr);
    RowActions *rowActions() const { return m_actions; }
    static constexpr int cardHeight = 175;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QRect actionRect(const QRect &card, ClassAction action);
    void setCardWidth(int width) { m_width = width; }

Q_SIGNALS:
    void triggered(velto::ClassAction action, int row);

private:
    RowActions *m_actions;
    int m_width = 300;
};

// The card grid: 1, 2 or 3 columns by its width, as high as its rows (the
// tab's page scrolls, not the grid); its card delegate's row actions take the keys.
class ClassGridView : public QListView
{
    Q_OBJECT
public:
    explicit ClassGridView(QWidget *parent = nullptr);
    static int columnsFor(int width);
    void setCardDelegate(ClassCardDelegate *delegate);
    void fitRows();

Q_SIGNALS:
    void actionRequested(velto::ClassAction action, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ClassCardDelegate *m_delegate = nullptr;
};

// The table, as high as its rows; fixed "#" and "Aksi" columns, the others
// in the ratio 3 : 1.5 : 2 : 3.5 : 2 : 1.5.
class ClassTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ClassTableView(QWidget *parent = nullptr);
    void fitRows();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void spreadColumns();
};

} // namespace velto
