#pragma once

// The classes section of the academic tab: header, filters, four figures
// and the classes as cards or a table, with the class dialog and the delete
// confirmation. Filters and the view mode live in the academic holder.

#include "models/academic_model.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace velto {

class AcademicProvider;
class AppScope;
class ClassGridView;
class ClassListModel;
class ClassTableView;
class ElidedLabel;
class Pill;
class StateArea;
enum class ClassAction;

class ClassesSection : public QWidget
{
    Q_OBJECT
public:
    explicit ClassesSection(AppScope &scope, QWidget *parent = nullptr);

    // Opens the class dialog for that class, or for a new one.
    void showClassDialog(std::optional<ClassModel> classItem = std::nullopt);
    // Opens the delete confirmation.
    void confirmDeleteClass(ClassModel classItem);

private:
    void refresh();
    void refillYearFilter();
    void refillGradeFilter();
    void onAction(ClassAction action, int row);
    // The empty card, built at the first call.
    void showEmptyCard();
    // The state area's page of the cards or the table, built at the first call.
    int gridPage();
    int tablePage();

    AppScope &m_scope;
    AcademicProvider &m_academic;
    Pill *m_yearChip = nullptr;
    QComboBox *m_yearFilter = nullptr;
    QComboBox *m_gradeFilter = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_gridButton = nullptr;
    QToolButton *m_tableButton = nullptr;
    ElidedLabel *m_totalClasses = nullptr;
    ElidedLabel *m_totalStudents = nullptr;
    ElidedLabel *m_homerooms = nullptr;
    ElidedLabel *m_activeYear = nullptr;
    StateArea *m_list = nullptr;
    ClassListModel *m_model = nullptr;
    ClassListModel *m_cardModel = nullptr;
    ClassGridView *m_grid = nullptr;
    ClassTableView *m_table = nullptr;
    int m_gridPage = -1;
    int m_tablePage = -1;
};

} // namespace velto
