#pragma once

// Tab 2, "PESERTA DIDIK": the student register ("Data Peserta Didik") and the
// student attendance sheet ("Presensi Siswa"), chosen by two pills. The
// register's filters and page live in StudentProvider; the screen only shows
// them. The static entry points open the student form and the QR card dialog
// for this tab and for the ribbon.

#include "models/student_model.h"

#include <QWidget>

#include <optional>

class QIcon;
class QPushButton;
class QStackedWidget;

namespace velto {

class AppScope;
class DataSiswaView;

class TabSiswaView : public QWidget
{
    Q_OBJECT
public:
    explicit TabSiswaView(AppScope &scope, QWidget *parent = nullptr);

    // The student form for a new student, or for editing `student`. Returns
    // once the dialog is shown; the register follows through StudentProvider.
    static void showStudentDialog(QWidget *context, AppScope &scope,
                                  std::optional<StudentModel> student = std::nullopt);
    // The QR identity-card dialog (a message instead when no school profile
    // is loaded).
    static void showPrintQrCodeDialog(QWidget *context, AppScope &scope);

    // Avatar letters of a name: "??" for a blank name, the first two letters
    // of a single word, else the first letters of the first two words.
    static QString _getInitials(const QString &name);

    int activeSubTab() const { return m_activeSubTab; }
    void setActiveSubTab(int index);

private:
    QPushButton *_buildSubTabButton(const QIcon &icon, int index, const QString &label);

    AppScope &m_scope;
    int m_activeSubTab = 0;
    QList<QPushButton *> m_pills;
    QStackedWidget *m_body = nullptr;
};

} // namespace velto
