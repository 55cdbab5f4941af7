#pragma once

// The promotion worklist as a table: one row per student with the decision
// and the target class, both chosen in place through the delegate's pickers.

#include "models/academic_model.h"
#include "widgets/record_rows_model.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>

namespace velto {

class AcademicProvider;

// The target classes the section offers at the moment.
using TargetClasses = std::function<QList<ClassModel>()>;

class PromotionWorklistModel : public RecordRowsModel<QAbstractTableModel, PromotionStudentItem>
{
    Q_OBJECT
public:
    enum Column { No, Name, Number, Decision, Target, ColumnCount };
    // Decision: the action (its int); Target: the target class id (or invalid).
    static constexpr int ValueRole = Qt::UserRole + 1;
    // Name column: "Laki-laki" or "Perempuan".
    static constexpr int GenderRole = Qt::UserRole + 2;

    PromotionWorklistModel(AcademicProvider &academic, TargetClasses targets, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Decision and target go to the holder; the holder's change refreshes the rows.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Follows the holder: a reset when the students changed, else the cells.
    void refresh();

    // Labels of the decisions, in picker order.
    static QList<std::pair<QString, PromotionAction>> decisions();
    static QString decisionLabel(PromotionAction action);
    // Name of a target class among the holder's target list, else "".
    QString targetName(const std::optional<qint64> &classId) const;

private:
    AcademicProvider &m_academic;
    TargetClasses m_targets;
};

// Pills for the decision and the target, a combo box to change either.
class PromotionWorklistDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    PromotionWorklistDelegate(TargetClasses targets, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    TargetClasses m_targets;
};

} // namespace velto
