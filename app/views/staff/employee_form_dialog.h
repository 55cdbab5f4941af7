#pragma once

// The form that adds a teacher or staff member or edits one. A save that
// fails (the server refused it, or the local store did) keeps the form open
// with everything typed and the reason; one stored while the server could
// not be reached closes with a note that it waits. The save button takes one
// press at a time and shows that it is busy.

#include "models/employee_model.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QPushButton;

namespace velto {

class EmployeeProvider;
class BusyButton;
class RecordTextField;

class EmployeeFormDialog : public QDialog
{
    Q_OBJECT
public:
    EmployeeFormDialog(EmployeeProvider &employees, std::optional<EmployeeModel> employee, QWidget *parent = nullptr);

    // Opens the form (window-modal, deleted when closed).
    static EmployeeFormDialog *open(QWidget *context, EmployeeProvider &employees,
                                    std::optional<EmployeeModel> employee = std::nullopt);

    // The record a save would store, from the inputs as they are now.
    EmployeeModel buildRecord() const;

    // The date picker's bounds; the initial date does not follow the text.
    struct PickerRange
    {
        QDate initial;
        QDate first;
        QDate last;
    };
    static PickerRange joinDateRange();
    static PickerRange birthDateRange();

    // The height that shows every input without scrolling.
    int fittingHeight() const;

private:
    void buildUi();
    void save();
    void pickDate(RecordTextField *field, const PickerRange &range);

    EmployeeProvider &m_employees;
    std::optional<EmployeeModel> m_employee;
    QString m_employmentType; // the record's own until an item is picked
    RecordTextField *m_name = nullptr;
    RecordTextField *m_nip = nullptr;
    QComboBox *m_gender = nullptr;
    RecordTextField *m_phone = nullptr;
    RecordTextField *m_email = nullptr;
    RecordTextField *m_position = nullptr;
    RecordTextField *m_subject = nullptr;
    QComboBox *m_status = nullptr;
    RecordTextField *m_joinDate = nullptr;
    RecordTextField *m_birthPlace = nullptr;
    RecordTextField *m_birthDate = nullptr;
    RecordTextField *m_address = nullptr;
    QLabel *m_error = nullptr;
    // The inputs' page inside its scrolling area.
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    BusyButton *m_save = nullptr;
    bool m_saving = false;
};

} // namespace velto
