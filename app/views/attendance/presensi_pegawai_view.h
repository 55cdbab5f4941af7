#pragma once

// "Presensi Pegawai", the attendance sub-view of the staff tab: the signed-in
// user's own check-in card, a search, status filter chips and today's list
// of every active staff member with a one-click status record. The list,
// search and filter live in AttendanceProvider.

#include "models/employee_attendance_model.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

namespace velto {

class AppScope;
class AttendanceProvider;
class Chip;
class StaffAttendanceListModel;

class PresensiPegawaiView : public QWidget
{
    Q_OBJECT
public:
    explicit PresensiPegawaiView(AppScope &scope, QWidget *parent = nullptr);

    // The filter chips, in order.
    static const QStringList &filterChips();
    // The menu's entries (label, status passed on), in order.
    static QList<std::pair<QString, QString>> menuEntries();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void refresh();
    void pressSelfButton();
    void openMenu(int row, QPoint at);
    void record(const EmployeeAttendanceModel &chosen, const QString &status);
    void fitListToRows();

    AttendanceProvider &m_attendance;
    StaffAttendanceListModel *m_model = nullptr;
    QLabel *m_selfLine = nullptr;
    QPushButton *m_selfButton = nullptr;
    QLineEdit *attendanceSearchController = nullptr;
    QList<Chip *> m_chips;
    QListView *m_list = nullptr;
    QWidget *m_empty = nullptr;
    bool m_busy = false;
};

} // namespace velto
