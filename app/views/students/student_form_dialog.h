/*
 * Declares a modal dialog that works on its own copies of the class list and the student, so
 * nothing reaches the caller's data until the provider saves. Text is read from the inputs when
 * needed, while picked values are kept in members.
 */
#pragma once

// The student form: a new student or an edit, in three steps (core data and
// class, parents and contact, economy and previous school). It saves through
// StudentProvider and offers the automatic student number.

#include "models/academic_model.h"
#include "models/student_model.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGridLayout;
class QIcon;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velto {

class RecordTextField;
class StudentProvider;

class StudentFormDialog : public QDialog
{
    Q_OBJECT
public:
    // Passing no student opens the form for a new one.
    StudentFormDialog(StudentProvider &students, QList<ClassModel> classes, std::optional<StudentModel> student,
                      QWidget *parent = nullptr);

    int step() const { return m_step; }
    // Values outside 0 to 2 are clamped.
    void setStep(int step);
    std::optional<qint64> classId() const { return m_classId; }
    const QString &className() const { return m_className; }
    // The record the save would write now.
    StudentModel buildStudent() const;

    // The two limits and the opening date of the birth date picker.
    static QDate earliestBirthDate();
    static QDate latestBirthDate();
    static QDate initialPickerDate();

private:
    QPushButton *_buildDialogStepTab(int index, const QIcon &icon, const QString &label);
    QWidget *buildStep(int step);
    RecordTextField *text(const QString &key, const QString &initial, const QString &hint, int maxLines = 1,
                          QWidget *suffix = nullptr);
    QComboBox *choice(const QString &key, const QStringList &values, const QString &current);
    void place(QGridLayout *grid, int &cell, const QString &caption, QWidget *field, bool fullWidth = false);
    void chooseClass(int index);
    void showClassChoice();
    void pickBirthDate();
    void requestNis();
    void save();
    QString field(const QString &key) const;

    // Held by reference, so the provider must outlive the dialog.
    StudentProvider &m_students;
    QList<ClassModel> m_classes;
    // Empty for a new student; otherwise the record as it was loaded, which edits do not change.
    std::optional<StudentModel> m_student;
    int m_step = 0;
    QString m_gender;
    // Server id of the class, or its local id when it has none.
    std::optional<qint64> m_classId;
    QString m_className;
    QString m_religion;
    QString m_residence;
    QString m_transport;
    // Text inputs of all steps by key; the widgets belong to their pages.
    QMap<QString, RecordTextField *> m_fields;
    QComboBox *m_classChoice = nullptr;
    // The position in the list is the step number.
    QList<QPushButton *> m_stepTabs;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
    QPushButton *m_save = nullptr;
    bool m_saving = false;
};

} // namespace velto
