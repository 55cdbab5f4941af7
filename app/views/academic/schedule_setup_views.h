#pragma once

// Two sub-views of the schedules section: the schedule categories as cards
// with an on/off switch, and the lesson slots as a list with a bin each;
// with the dialogs that add a category or a slot.

#include "models/academic_model.h"

#include "views/academic/record_list_model.h"
#include "widgets/row_actions.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListView;

namespace velto {

class StateArea;
class AcademicProvider;

class CategoryCardsModel : public RecordListModel<ScheduleCategoryModel>
{
public:
    static constexpr int ActiveRole = Qt::UserRole + 1;
    using RecordListModel::RecordListModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

class CategoryCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void setCellSize(QSize size) { m_cell = size; }
    static QRect cardRect(const QRect &cell);
    static QRect switchRect(const QRect &cell);

Q_SIGNALS:
    void toggled(int row);

private:
    QSize m_cell{300, 140};
};

class PeriodSlotsModel : public RecordListModel<SchedulePeriodModel>
{
public:
    static constexpr int BreakRole = Qt::UserRole + 1;
    static constexpr int TimeRole = Qt::UserRole + 2;
    using RecordListModel::RecordListModel;
    QVariant data(const QModelIndex &index, int role) const override;

    // "Jam Ke-N (Hari)", or "Istirahat: " and the description.
    static QString title(const SchedulePeriodModel &period);
};

class PeriodSlotDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PeriodSlotDelegate(QObject *parent = nullptr);
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QRect binRect(const QRect &row);

Q_SIGNALS:
    void removeClicked(int row);

private:
    RowActions *m_actions;
};

// The category cards, a header with the count and the add button.
class ScheduleCategoriesView : public QWidget
{
    Q_OBJECT
public:
    ScheduleCategoriesView(AcademicProvider &academic, QWidget *parent = nullptr);
    void refresh();
    void showCategoryDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutGrid();
    AcademicProvider &m_academic;
    CategoryCardDelegate *m_delegate = nullptr;
    QLabel *m_title = nullptr;
    StateArea *m_body = nullptr;
    QListView *m_grid = nullptr;
    CategoryCardsModel *m_model = nullptr;
};

// The lesson slots, a header with the count and the add button.
class SchedulePeriodsView : public QWidget
{
    Q_OBJECT
public:
    SchedulePeriodsView(AcademicProvider &academic, QWidget *parent = nullptr);
    void refresh();
    void showPeriodSlotDialog();

private:
    AcademicProvider &m_academic;
    QLabel *m_title = nullptr;
    StateArea *m_body = nullptr;
    QListView *m_list = nullptr;
    PeriodSlotsModel *m_model = nullptr;
};

} // namespace velto
