#pragma once

// The subjects section of the academic tab: the school's subjects with a
// category filter and a search, the subject dialog, the delete
// confirmation, the master catalogue and the two subject-teacher dialogs.

#include "models/academic_model.h"
#include "models/employee_model.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace velto {

class StateArea;
class AcademicProvider;
class SubjectsTableModel;

class SubjectsSection : public QWidget
{
    Q_OBJECT
public:
    // The teacher choices: the staff register's current page.
    using Teachers = std::function<QList<EmployeeModel>()>;

    SubjectsSection(AcademicProvider &academic, Teachers teachers, QWidget *parent = nullptr);

    void refresh();

    // The dialogs, opened over the tab.
    void showSubjectDialog(const SubjectModel &subject);
    void confirmDeleteSubject(const SubjectModel &subject);
    void showCatalogModal();
    void showAssignTeacherModal(const SubjectModel &subject);
    void showSubjectDistributionModal();

private:
    void buildUi();
    void runRowAction(int action, int row);

    AcademicProvider &m_academic;
    Teachers m_teachers;
    QComboBox *m_category = nullptr;
    QLineEdit *subjectSearchController = nullptr;
    QLabel *m_count = nullptr;
    StateArea *m_body = nullptr;
    QTableView *m_table = nullptr;
    SubjectsTableModel *m_model = nullptr;
};

} // namespace velto
