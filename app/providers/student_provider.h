#pragma once

// The student register (table `students`): one page of 50 students with its
// search, class and gender filters and counts, the local-first save that
// offers the student to the server once, the local delete, the next student
// number and the active students of a class for the identity cards.

#include "models/student_model.h"

#include "core/support/outcome.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velto {

class StudentProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(int maleCount READ maleCount NOTIFY changed)
    Q_PROPERTY(int femaleCount READ femaleCount NOTIFY changed)
public:
    static constexpr int pageSize = 50;
    static inline const QString allClasses = QStringLiteral("Semua Kelas");
    static inline const QString allGenders = QStringLiteral("Semua Gender");

    explicit StudentProvider(QObject *parent = nullptr);

    const QList<StudentModel> &students() const { return m_students; }
    bool isLoading() const { return m_isLoading; }
    int currentPage() const { return m_currentPage; }
    int totalCount() const { return m_totalCount; }
    const QString &searchQuery() const { return m_searchQuery; }
    const QString &classFilter() const { return m_classFilter; }
    const QString &genderFilter() const { return m_genderFilter; }
    int maleCount() const { return m_maleCount; }
    int femaleCount() const { return m_femaleCount; }
    // ceil(totalCount / 50), at least 1.
    int lastPage() const;
    // The students table's change stamp as the last fetch saw it: the same
    // after a search or a page, new after any write to the table.
    std::optional<quint64> tableStamp() const { return m_gendersCountedAt; }

    // Reloads the page and the counts. A failure leaves an empty page; an
    // answer overtaken by a newer fetch is dropped.
    QCoro::Task<> fetchStudents();
    // Ignores pages outside 1..lastPage().
    void setPage(int page);
    // Each stores the value, returns to page 1 and reloads.
    void setSearchQuery(QString query);
    void setClassFilter(QString className);
    void setGenderFilter(QString gender);

    // Writes the student locally as pending, offers it to the server once
    // without waiting and reloads the page. False when the local write or
    // the reload failed.
    QCoro::Task<bool> saveStudent(StudentModel student);
    // The same, with the reason of a failed local write.
    QCoro::Task<Outcome> saveStudentOutcome(StudentModel student);
    // Local delete only. False when the row could not be deleted.
    QCoro::Task<bool> deleteStudent(qint64 id);
    // Local only; the success text says the server keeps its record.
    QCoro::Task<Outcome> deleteStudentOutcome(qint64 id);
    // The server's next number, else the local rule; never fails.
    QCoro::Task<QString> generateNextNis(std::optional<qint64> classId, QString gender);
    // Active, non-alumni students of the class (any letter case; "Semua
    // Kelas" or empty: every class), by name. Empty on failure.
    QCoro::Task<QList<StudentModel>> getAllStudentsForPrint(QString className);

    // The local number: year part, "0", gender code, four-digit sequence.
    static QString localNis(int year, const QString &gender, qint64 sequence);
    static bool isFemale(const QString &gender);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _tryPushStudentToApi(StudentModel student);
    QCoro::Task<QString> localNextNis(QString gender);

    QList<StudentModel> m_students;
    bool m_isLoading = false;
    int m_currentPage = 1;
    int m_totalCount = 0;
    QString m_searchQuery;
    QString m_classFilter = allClasses;
    QString m_genderFilter = allGenders;
    int m_maleCount = 0;
    int m_femaleCount = 0;
    // The students table's change stamp when the gender counts were read:
    // they cover the whole table, so a search or a page leaves them be.
    std::optional<quint64> m_gendersCountedAt;
    quint64 m_fetchGeneration = 0;
};

} // namespace velto
