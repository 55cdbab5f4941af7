#pragma once

// "Presensi Siswa", the attendance sheet sub-view of the students tab: one
// class, one day, one session; every student marked Hadir, Sakit, Izin or
// Alpa with a note, saved as one sheet. The sheet, its class, day and
// session live in AttendanceProvider; the screen shows them and calls it.

#include "models/academic_model.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace velto {

class BusyButton;

class AcademicProvider;
class AppScope;
class AttendanceProvider;
class AttendanceSheetModel;

class PresensiSiswaView : public QWidget
{
    Q_OBJECT
public:
    explicit PresensiSiswaView(AppScope &scope, QWidget *parent = nullptr);

    // The date picker's range.
    static QDate firstPickableDate();
    static QDate lastPickableDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    QWidget *_buildAttendanceStatCard(const QString &status, const QString &label);
    QPushButton *_buildSessionToggle(const QString &label, const QString &session);
    void refresh();
    // Follows AcademicProvider's class list.
    void refreshClasses();
    // True when it chose a class (which loads that class's sheet).
    bool chooseClassAutomatically();
    void pickDate();
    void chooseClass(int entry);
    // An entry's text: the name, its school year when another class has the
    // name, and the count of students.
    QString entryLabel(int entry, int count) const;
    void save();
    void fitTableToRows();

    AttendanceProvider &m_attendance;
    AcademicProvider &m_academic;
    QList<ClassModel> m_classes;
    // The class list the first class was chosen for, so it is chosen once.
    QList<std::optional<qint64>> m_autoChosenFor;
    AttendanceSheetModel *m_model = nullptr;

    QPushButton *m_dateButton = nullptr;
    QComboBox *m_classBox = nullptr;
    QPushButton *m_masuk = nullptr;
    QPushButton *m_pulang = nullptr;
    BusyButton *m_save = nullptr;
    QToolButton *m_reload = nullptr;
    QList<QLabel *> m_counts;
    QList<QLabel *> m_percents;
    QTableView *m_table = nullptr;
    QWidget *m_empty = nullptr;
    bool m_saving = false;
    // The register changed while the sheet was being read: read it again after.
    bool m_sheetStale = false;
    // The students' table as the sheet last followed it.
    std::optional<quint64> m_followedStudents;
    // The sheet is loaded when the view is first shown, not while it waits
    // hidden behind the register.
    bool m_shown = false;
};

} // namespace velto
