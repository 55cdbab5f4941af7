#pragma once

// The read-only card of one student: avatar, name and numbers, then one
// label and value per row.

#include "models/student_model.h"

#include <QDialog>

class QGridLayout;

namespace velto {

class StudentDetailDialog : public QDialog
{
    Q_OBJECT
public:
    explicit StudentDetailDialog(const StudentModel &student, QWidget *parent = nullptr);

private:
    void _buildDetailRow(QGridLayout *grid, int row, const QString &label, const QString &value);
};

} // namespace velto
