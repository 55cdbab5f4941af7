#pragma once

// Two sub-views of the schedules section: the schedule categories as cards
// with an on/off switch, and the lesson slots as a list with a bin each;
// with the dialogs that add a category or a slot.

#include "models/academic_model.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace velto {

class AcademicProvider;

class CategoryCardsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int ActiveRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;
    void setCategories(const QList<ScheduleCategoryModel> &categories);
    const ScheduleCategoryModel *categoryAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ScheduleCategoryModel> m_rows;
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

class PeriodSlotsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int BreakRole = Qt::UserRole + 1;
    static constexpr int TimeRole = Qt::UserRole + 2;
    using QAbstractListModel::QAbstractListModel;
    void setPeriods(const QList<SchedulePeriodModel> &periods);
    const SchedulePeriodModel *periodAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // "Jam Ke-N (Hari)", or "Istirahat: " and the description.
    static QString title(const SchedulePeriodModel &period);

private:
    QList<SchedulePeriodModel> m_rows;
};

class PeriodSlotDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect binRect(const QRect &row);

Q_SIGNALS:
    void removeClicked(int row);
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
    QStackedWidget *m_body = nullptr;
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
    QStackedWidget *m_body = nullptr;
    QListView *m_list = nullptr;
    PeriodSlotsModel *m_model = nullptr;
};

} // namespace velto
