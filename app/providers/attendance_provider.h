#pragma once

// Daily attendance: one class's sheet for a day and session (marked,
// saved locally in one batch and sent once), and today's staff list with
// the one-click record and the signed-in user's own check-in and check-out.
// Every change is written locally first; a failed send never fails it.

#include "core/support/outcome.h"
#include "models/employee_attendance_model.h"
#include "models/student_attendance_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velto {

class Database;

class AttendanceProvider : public QObject
{
    Q_OBJECT
public:
    static inline const QString sessionMasuk = QStringLiteral("masuk");
    static inline const QString sessionPulang = QStringLiteral("pulang");
    static inline const QString filterAll = QStringLiteral("Semua");
    static inline const QString filterExcused = QStringLiteral("Izin / Sakit");
    static inline const QString notRecorded = QStringLiteral("Belum Absen");
    static inline const QString methodQuick = QStringLiteral("1-Klik Admin");
    static inline const QString methodSelf = QStringLiteral("1-Klik Velto Admin");

    // The staff member the signed-in account belongs to.
    struct OwnEmployee
    {
        qint64 id = 0; // local id of the employees row
        QString name;
        QString nip;
    };

    explicit AttendanceProvider(QObject *parent = nullptr);

    // --- student sheet ----------------------------------------------------
    QDate studentDate() const { return m_studentDate; }
    std::optional<qint64> selectedClassId() const { return m_selectedClassId; }
    QString selectedClassName() const { return m_selectedClassName; }
    QString studentSessionType() const { return m_studentSessionType; }
    const QList<StudentAttendanceModel> &studentAttendances() const { return m_studentAttendances; }
    bool isLoadingStudents() const { return m_loadingStudents; }
    // Marks changed on the sheet since it was read or saved.
    bool hasUnsavedMarks() const { return m_sheetEdited; }

    // Rebuilds the sheet from the server's members and marks, else from the
    // local tables. Notifies at its start and its end; never throws.
    QCoro::Task<> fetchStudentAttendances();
    // Stores the sheet in one transaction (every mark pending), then sends
    // it. Done when sent (or when the class is not on the server); done with
    // a note that it waits when the server could not be reached; a refusal
    // keeps the marks here, pending, and answers the server's reason; a
    // failed local write answers its reason.
    QCoro::Task<Outcome> saveStudentAttendancesOutcome();
    // No when the local write failed; a failed send does not change it.
    QCoro::Task<bool> saveStudentAttendances();
    // Sends the marks stored here and not yet sent (any class, any day), one
    // request per class, day and session. Done when none is left.
    QCoro::Task<Outcome> sendPendingStudentMarks();

    void setSelectedClass(std::optional<qint64> classId, QString className);
    void setStudentDate(QDate date);
    void setStudentSessionType(QString session);
    void updateStudentStatus(int index, QString status);
    // Keeps the text without notifying, so typing rebuilds nothing.
    void updateStudentNotes(int index, QString notes);
    void setAllPresent();

    int hadirCount() const;
    int sakitCount() const;
    int izinCount() const;
    int alpaCount() const;
    int hadirPercent() const;
    int sakitPercent() const;
    int izinPercent() const;
    int alpaPercent() const;
    // "Senin, 14 Desember 2026".
    QString studentDateFormatted() const;

    // --- staff list ---------------------------------------------------------
    QString employeeSearchQuery() const { return m_employeeSearchQuery; }
    QString employeeStatusFilter() const { return m_employeeStatusFilter; }
    const QList<EmployeeAttendanceModel> &employeeAttendances() const { return m_employeeAttendances; }
    QString myTimeIn() const { return m_myTimeIn; }
    QString myTimeOut() const { return m_myTimeOut; }
    bool hasCheckedIn() const { return m_hasCheckedIn; }
    bool hasCheckedOut() const { return m_hasCheckedOut; }
    // None when the stored sign-in matches no staff row.
    const std::optional<OwnEmployee> &myEmployee() const { return m_myEmployee; }

    // Today's rows merged with the active staff, searched and filtered, and
    // the own check-in card. Notifies at its end; never throws.
    QCoro::Task<> fetchEmployeeAttendances();
    void setEmployeeSearchQuery(QString query);
    void setEmployeeStatusFilter(QString filter);
    // Replaces today's record of the row's staff member (pending), sends it,
    // reloads. Done when sent (or the member is not on the server); done
    // with a note when it waits for the server; a refusal keeps the record
    // here, pending, and answers the server's reason.
    QCoro::Task<Outcome> quickRecordEmployeeAttendanceOutcome(EmployeeAttendanceModel row, QString status);
    // Yes when the record is stored here.
    QCoro::Task<bool> quickRecordEmployeeAttendance(EmployeeAttendanceModel row, QString status);
    // Sends the one-click records stored here and not yet sent.
    QCoro::Task<Outcome> sendPendingStaffMarks();
    // The signed-in user's own check-in and check-out, local only; a failure
    // names its rule (no staff row, already checked in, nothing to close).
    QCoro::Task<Outcome> recordEmployeeCheckInOutcome();
    QCoro::Task<Outcome> recordEmployeeCheckOutOutcome();
    QCoro::Task<bool> recordEmployeeCheckIn();
    QCoro::Task<bool> recordEmployeeCheckOut();

    // "Terlambat" after 07:30:59, else "Hadir".
    static QString checkInStatus(const QTime &time);

Q_SIGNALS:
    void changed();
    // A send of the waiting student marks is over.
    void pendingMarksSendEnded();

private:
    // What the rows of the sheet were loaded for; a save stores and sends
    // them under these, whatever was selected since.
    struct SheetKey
    {
        std::optional<qint64> classId;
        QString className;
        QString date;
        QString session;
    };

    int countOf(const QString &status) const;
    int percentOf(int count) const;
    QCoro::Task<std::optional<OwnEmployee>> findOwnEmployee(Database *db);

    QDate m_studentDate;
    std::optional<qint64> m_selectedClassId;
    QString m_selectedClassName;
    QString m_studentSessionType = sessionMasuk;
    QList<StudentAttendanceModel> m_studentAttendances;
    // Per row: whether the student has a server id (else it is never sent).
    QList<bool> m_rowKnownToServer;
    std::optional<SheetKey> m_sheetKey;
    quint64 m_sheetGeneration = 0;
    bool m_loadingStudents = false;
    bool m_sendingMarks = false;
    int m_savesUnderway = 0;
    bool m_sheetEdited = false;
    quint64 m_sheetEdits = 0;

    QString m_employeeSearchQuery;
    QString m_employeeStatusFilter = filterAll;
    QList<EmployeeAttendanceModel> m_employeeAttendances;
    QString m_myTimeIn = QStringLiteral("-");
    QString m_myTimeOut = QStringLiteral("-");
    bool m_hasCheckedIn = false;
    bool m_hasCheckedOut = false;
    std::optional<OwnEmployee> m_myEmployee;
    quint64 m_staffGeneration = 0;
    bool m_sendingStaffMarks = false;
};

} // namespace velto
