/*
 * Declares a widget that works through references to its scope and two providers and keeps plain
 * pointers to the controls it has to update later. The control pointers start as null, so none may
 * be used before it has been assigned.
 */
#pragma once

// The register sub-view of the students tab: summary cards, the filter bar,
// the page of students with its row actions, and the pager.

#include "models/student_model.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace velto {

class AcademicProvider;
class AppScope;
class BusyButton;
class StateArea;
class StudentProvider;
class StudentTableModel;
// Declared without its values: a scoped enum with no stated base is an int underneath, so it can
// be passed by value here, while code that names a value needs the full definition.
enum class StudentAction;

class DataSiswaView : public QWidget
{
    Q_OBJECT
public:
    // Inside a QStackedWidget `parent`, the view adds itself to it.
    explicit DataSiswaView(AppScope &scope, QWidget *parent = nullptr);

    void runAction(StudentAction action, int row);

protected:
    // Qt calls this only for objects on which the view was installed as a filter; returning true
    // stops the event there.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showStudentDetailModal(const StudentModel &student);
    void _confirmDeleteStudent(const StudentModel &student);
    void _exportStudents(const QString &format, BusyButton *clicked);
    void buildUi();
    // The double pointers let the method set label pointers that belong to the caller.
    QWidget *_buildSummaryCard(const QString &caption, const QString &unit, const QString &name, QLabel **value,
                               QLabel **footer);
    void refresh();
    void refreshCards();
    void refreshClassChoice();
    void updateColumnWidths(bool resizing = false);

    // References are bound once at construction, so these three objects must outlive the view.
    AppScope &m_scope;
    StudentProvider &m_students;
    AcademicProvider &m_academic;
    StudentTableModel *m_model = nullptr;
    QLineEdit *searchController = nullptr;
    QComboBox *m_classFilter = nullptr;
    QComboBox *m_genderFilter = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_totalFooter = nullptr;
    QLabel *m_classesValue = nullptr;
    QLabel *m_averageValue = nullptr;
    StateArea *m_area = nullptr;
    QList<BusyButton *> m_exportButtons;
    QTableView *m_table = nullptr;
    QLabel *m_footer = nullptr;
    QToolButton *m_previous = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolButton *m_next = nullptr;
};

} // namespace velto
