#pragma once

// The dialog that adds or edits a class. It checks only the name; saving
// hands the class to the academic holder, which writes it on the server or,
// out of reach, here. The dialog closes once the class is saved; a refusal
// keeps it open with what was typed and the server's reason.

#include "models/academic_model.h"
#include "models/employee_model.h"

#include <QDialog>
#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

class AcademicProvider;

class ClassDialog : public QDialog
{
    Q_OBJECT
public:
    // `teachers`: the staff list at the moment the dialog opens.
    ClassDialog(AcademicProvider &academic, std::optional<ClassModel> classItem, QList<EmployeeModel> teachers,
                QWidget *parent = nullptr);

    // The chosen values, as they would be saved.
    std::optional<qint64> chosenGradeLevelId() const { return m_gradeId; }
    std::optional<qint64> chosenYearId() const { return m_yearId; }
    std::optional<qint64> chosenTeacherId() const { return m_teacherId; }
    const QString &status() const { return m_status; }
    // The capacity text read as a whole number, 32 when it is not one.
    static int capacityFrom(const QString &text);

private:
    void save();
    void refillGrades();
    void refillYears();
    void refillTeachers();
    void showStatus();

    AcademicProvider &m_academic;
    std::optional<ClassModel> m_class;
    QList<EmployeeModel> m_teachers;
    std::optional<qint64> m_gradeId;
    std::optional<qint64> m_yearId;
    std::optional<qint64> m_teacherId;
    QString m_status;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_capacity = nullptr;
    QComboBox *m_grade = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_teacher = nullptr;
    QPushButton *m_active = nullptr;
    QPushButton *m_inactive = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace velto
