#pragma once

// Adds or changes one lesson of the timetable. The lesson names its
// subject-teacher assignment on the server: a picked subject is turned into
// one of its assignments (for the chosen class when there is one) before the
// lesson is sent, and a subject without a teacher keeps the dialog open.

#include "models/academic_model.h"
#include "views/academic/timetable_board.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velto {

class AcademicProvider;
class BusyButton;

class LessonDialog : public QDialog
{
    Q_OBJECT
public:
    // `board`: the board's filters, the defaults of a new lesson.
    LessonDialog(AcademicProvider &academic, std::optional<ScheduleModel> editItem,
                 const timetable_board::Filter &board, QWidget *parent = nullptr);

    // The held choices (what is sent).
    std::optional<qint64> categoryId() const { return m_categoryId; }
    std::optional<qint64> classId() const { return m_classId; }
    std::optional<qint64> subjectId() const { return m_subjectId; }

private:
    void save();

    AcademicProvider &m_academic;
    std::optional<ScheduleModel> m_edit;
    QList<ScheduleCategoryModel> m_categories;
    QList<ClassModel> m_classes;
    QList<SubjectModel> m_subjects;
    std::optional<qint64> m_categoryId;
    int m_day = 1;
    std::optional<qint64> m_classId;
    std::optional<qint64> m_subjectId;
    bool m_subjectPicked = false;
    int m_semester = 1;
    QComboBox *m_category = nullptr;
    QComboBox *m_dayPicker = nullptr;
    QComboBox *m_class = nullptr;
    QComboBox *m_subject = nullptr;
    QComboBox *m_semesterPicker = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QLineEdit *m_notes = nullptr;
    QLabel *m_error = nullptr;
    BusyButton *m_save = nullptr;
};

} // namespace velto
