#pragma once

// The home tab's two dialogs: add or edit a school year, and edit one of its
// semesters. Each checks only its name, closes, and then hands the record to
// the academic holder; the holder's result is not shown.

#include "models/academic_model.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace velto {

class AcademicProvider;

class SchoolYearDialog : public QDialog
{
    Q_OBJECT
public:
    SchoolYearDialog(AcademicProvider &academic, std::optional<AcademicYearModel> editYear, QWidget *parent = nullptr);

    // The record saving would hand over; none while the name is blank.
    std::optional<AcademicYearModel> built() const;

private:
    void save();

    AcademicProvider &m_academic;
    std::optional<AcademicYearModel> m_year;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QCheckBox *m_active = nullptr;
};

class SemesterDialog : public QDialog
{
    Q_OBJECT
public:
    SemesterDialog(AcademicProvider &academic, AcademicYearPeriodModel period, qint64 yearId, QWidget *parent = nullptr);

    std::optional<AcademicYearPeriodModel> built() const;

private:
    void save();

    AcademicProvider &m_academic;
    AcademicYearPeriodModel m_period;
    qint64 m_yearId;
    int m_semester;
    QComboBox *m_choice = nullptr;
    QLineEdit *m_label = nullptr;
    QLineEdit *m_start = nullptr;
    QLineEdit *m_end = nullptr;
    QCheckBox *m_active = nullptr;
};

} // namespace velto
