#pragma once

// Tab 3, "KEPEGAWAIAN": the register of teachers and staff ("Data Guru &
// Pegawai") with search, an employment-status filter, a pager, row actions
// (account link, password reset, edit, delete) and exports, beside today's
// staff attendance ("Presensi Pegawai"). Every list state lives in
// EmployeeProvider; the screen only shows it and calls its operations.

#include "models/employee_model.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace velto {

class AppProvider;
class AppScope;
class EmployeeProvider;
class EmployeeTableModel;
class StateArea;
enum class EmployeeAction;

class TabKepegawaianView : public QWidget
{
    Q_OBJECT
public:
    explicit TabKepegawaianView(AppScope &scope, QWidget *parent = nullptr);

    // The employee form for a new record (the ribbon's "Tambah Pegawai") or
    // for editing `employee`.
    static void showEmployeeDialog(QWidget *context, AppScope &scope,
                                   std::optional<EmployeeModel> employee = std::nullopt);
    // The ribbon's "Status ASN" filter dialog.
    static void showStatusAsnFilterDialog(QWidget *context, AppScope &scope);

    // What a row's action does; the context menu and the row icons call it.
    void runAction(EmployeeAction action, int row);

private:
    void buildUi();
    QWidget *buildDataPegawaiView();
    QWidget *buildPresensiPegawaiView();
    void refresh();
    void selectSubTab(int index);
    void updateColumnWidths();
    void resizeEvent(QResizeEvent *event) override;
    void exportEmployees(const QString &format);
    void confirmDeleteEmployee(const EmployeeModel &employee);
    void handleResetPasswordClick(const EmployeeModel &employee);
    void handleAccountLinkClick(const EmployeeModel &employee);

    AppScope &m_scope;
    AppProvider &m_app;
    EmployeeProvider &m_employees;
    int activeSubTab = 0;
    QPushButton *m_dataPill = nullptr;
    QPushButton *m_presencePill = nullptr;
    QStackedWidget *m_subViews = nullptr;
    QLineEdit *searchController = nullptr;
    QComboBox *m_status = nullptr;
    StateArea *m_area = nullptr;
    QTableView *m_table = nullptr;
    EmployeeTableModel *m_model = nullptr;
    QLabel *m_footer = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_next = nullptr;
};

} // namespace velto
