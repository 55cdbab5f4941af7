#pragma once

// The lessons of the timetable board as cards in a grid: time range,
// semester chip, edit and delete icons, subject, teacher, class and notes.

#include "models/academic_model.h"

#include "views/academic/record_list_model.h"
#include "widgets/row_actions.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace velto {

class LessonCardsModel : public RecordListModel<ScheduleModel>
{
public:
    enum Role { TimeRole = Qt::UserRole + 1, SemesterRole, TeacherRole, ClassRole, NotesRole };
    using RecordListModel::RecordListModel;

    QVariant data(const QModelIndex &index, int role) const override;
};

enum class LessonAction { Edit, Delete };

class LessonCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int CardHeight = 154;
    static constexpr int Gap = 16;
    explicit LessonCardDelegate(QObject *parent = nullptr);
    // In LessonAction order.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The width of a grid cell (card and gap), set as the grid is laid out.
    void setCellWidth(int width) { m_cellWidth = width; }
    // The card inside its grid cell, and its two icons.
    static QRect cardRect(const QRect &cell);
    static QRect actionRect(const QRect &cell, LessonAction action);

Q_SIGNALS:
    void triggered(velto::LessonAction action, int row);

private:
    RowActions *m_actions;
    int m_cellWidth = 316;
};

} // namespace velto
