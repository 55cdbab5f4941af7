#pragma once

// The school's subjects as a table (code, name with description, category,
// teachers, status and three row actions) with the delegate that draws the
// chips and the action icons.

#include "models/academic_model.h"
#include "widgets/row_actions.h"
#include "widgets/record_rows_model.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace velto {

class SubjectsTableModel : public RecordRowsModel<QAbstractTableModel, SubjectModel>
{
    Q_OBJECT
public:
    enum Column { No, Code, Name, Category, Teachers, Status, Actions, ColumnCount };
    // Name: the description (or invalid); Teachers: the chip texts.
    static constexpr int DetailRole = Qt::UserRole + 1;

    explicit SubjectsTableModel(QObject *parent = nullptr);

    void setSubjects(const QList<SubjectModel> &subjects);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Teacher names a subject shows: its list, else its one name, else none.
    static QStringList teacherNames(const SubjectModel &subject);
};

enum class SubjectAction { AssignTeacher, Detail, Delete };

class SubjectsTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SubjectsTableDelegate(QObject *parent = nullptr);
    // In SubjectAction order.
    static const QList<RowAction> &actions();
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QString tooltip(SubjectAction action);

Q_SIGNALS:
    void triggered(velto::SubjectAction action, int row);

private:
    RowActions *m_actions;
};

} // namespace velto
