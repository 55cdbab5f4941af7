#pragma once

// The teachers of a subject: the subject-teacher dialog (the server's
// assignments of one subject, add one, remove one) and the distribution
// overview of every subject with its teachers.

#include "models/academic_model.h"
#include "models/employee_model.h"

#include "views/academic/record_list_model.h"
#include "widgets/row_actions.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QStyledItemDelegate>

class QComboBox;
class QLabel;
class QListView;

namespace velto {

class StateArea;
class AcademicProvider;
class BusyButton;

// One assignment as a row shows it.
struct SubjectTeacherRow
{
    std::optional<qint64> id;
    QString teacherName;
    QString nip;
    QString className;

    static SubjectTeacherRow of(const SubjectTeacherAssignment &assignment);
};

class SubjectTeacherListModel : public RecordListModel<SubjectTeacherRow>
{
public:
    static constexpr int DetailRole = Qt::UserRole + 1;
    using RecordListModel::RecordListModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

// Rows of the assignment list and of the distribution overview: a leading
// mark, a bold line, a grey line and one icon button at the right.
class SubjectTeacherRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `action`: the one button at the end of each row.
    SubjectTeacherRowDelegate(const RowAction &action, QObject *parent = nullptr);
    RowActions *rowActions() const { return m_actions; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    static QRect buttonRect(const QRect &row);

Q_SIGNALS:
    void buttonClicked(int row);

private:
    RowActions *m_actions;
};

class SubjectTeacherDialog : public QDialog
{
    Q_OBJECT
public:
    // `teachers`: the staff page at the moment the dialog opens.
    SubjectTeacherDialog(AcademicProvider &academic, SubjectModel subject, QList<EmployeeModel> teachers,
                         QWidget *parent = nullptr);

private:
    void startLoad();
    void redraw();
    void assign();
    void removeAssignment(int row);

    AcademicProvider &m_academic;
    SubjectModel m_subject;
    QList<ClassModel> m_classes;
    QLabel *m_count = nullptr;
    StateArea *m_state = nullptr;
    QListView *m_list = nullptr;
    SubjectTeacherListModel *m_model = nullptr;
    QComboBox *m_teacher = nullptr;
    QComboBox *m_class = nullptr;
    BusyButton *m_assign = nullptr;
    QLabel *m_error = nullptr;
    QHash<qint64, QString> m_teacherNames; // server id -> name, for answers that give only the id
    bool m_loading = true;
    bool m_submitting = false;
    quint64 m_loadGeneration = 0;
};

class SubjectDistributionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int DetailRole = Qt::UserRole + 1;
    static constexpr int BadgeRole = Qt::UserRole + 2;
    static constexpr int TeachersRole = Qt::UserRole + 3;
    // The subject's one teacher name when it lists no teachers.
    static constexpr int TeacherNameRole = Qt::UserRole + 4;
    explicit SubjectDistributionModel(QList<SubjectModel> subjects, QObject *parent = nullptr);
    const SubjectModel *subjectAt(int row) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SubjectModel> m_subjects;
};

class SubjectDistributionDialog : public QDialog
{
    Q_OBJECT
public:
    // `subjects`: the holder's list at the moment the dialog opens.
    explicit SubjectDistributionDialog(QList<SubjectModel> subjects, QWidget *parent = nullptr);

Q_SIGNALS:
    // "Atur Penugasan": the overview has closed; open the subject's dialog.
    void assignRequested(const velto::SubjectModel &subject);

private:
    SubjectDistributionModel *m_model = nullptr;
};

} // namespace velto
