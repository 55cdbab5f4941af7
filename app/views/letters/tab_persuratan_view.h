#pragma once

// The letters tab: one official letter at a time, from a built-in kind or a
// server template, about a student, a staff member or an outside recipient.
// The letter itself is the holder's draft: the widget is built when the tab
// is shown and dropped when it is left, and the next visit finds the letter
// as it was left.

#include "core/support/outcome.h"
#include "core/database/database.h"
#include "models/employee_model.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/student_model.h"
#include "models/template_model.h"
#include "services/direct_print_service.h"
#include "services/letter_draft.h"
#include "services/letter_interpolation.h"
#include "views/letters/letter_page_view.h"
#include "services/letter_kinds.h"
#include "services/surat_template_registry.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextDocument;
class QVBoxLayout;

namespace velto {

class AcademicProvider;
class AppProvider;
class AppScope;
class Chip;
class BusyIndicator;
class GrowingListView;
class GrowingTextEdit;
class LetterKindModel;
class LetterPagePreview;
class LetterProvider;
class PersonPickerModel;
class TemplateGroupModel;
class WordRibbonToolbar;

class TabPersuratanView : public QWidget
{
    Q_OBJECT
public:
    explicit TabPersuratanView(AppScope &scope, QWidget *parent = nullptr);
    ~TabPersuratanView() override;

private:
    using Text = LetterDraft::Text;

    // ---- The letter's texts as the page and the form edit them ----
    void _initControllers();
    // Made at its first use: most texts are edited only on the editing page.
    QTextDocument *controller(Text which);
    // What a field shows of the draft's text.
    QString editedText(Text which) const;
    // What the letter reads besides itself, as of now.
    LetterContext letterContext() const;
    // The school year the letters name; none until the academic data has one.
    std::optional<LetterSchoolTerm> activeSchoolTerm() const;

    // ---- Letter kinds and templates ----
    void _setTemplate(const QString &key);
    void _applyTemplateModel(const TemplateModel &templ);

    // ---- Saved wordings ----
    QCoro::Task<> _saveCurrentTemplate();
    QCoro::Task<> _loadSavedTemplateForCurrent();
    QCoro::Task<> _resetCurrentTemplate();
    // Done, or why the register entry failed.
    QCoro::Task<Outcome> _recordLetterToAgenda(QString status);

    // ---- Loads ----
    QCoro::Task<> _loadAllStudentsFromDb();
    QCoro::Task<> _loadAllEmployeesFromDb();
    QCoro::Task<> _loadStudentAchievement(std::optional<qint64> studentId);

    // ---- Catalogue, draft assistant, variables ----
    void _showTemplateCatalogModal();
    QCoro::Task<> _handleDownload30Templates();
    void _showAiDraftDialog();
    void _generateAiLetterDraft(const QString &instruction, const QString &purpose, const QString &recipient,
                                const std::optional<SchoolModel> &school);
    QStringList _getVisibleVariableTags() const;
    Chip *_buildTagChip(const QString &tag);
    void _insertTag(const QString &tag);

    // ---- The page ----
    QWidget *_buildWordEditorCanvas();

    // ---- Outputs ----
    QCoro::Task<> _triggerPrint();
    QCoro::Task<> _triggerExportPdf();
    QCoro::Task<> _triggerExportCsv();

    // ---- Choices of the panel and the toolbar ----
    void setEditorMode(bool editing);
    void setChosenTargetType(LetterTargetType target);
    void setClassFilter(const QString &filter);
    void selectStudent(const StudentModel &student);
    void selectEmployee(const EmployeeModel &employee);
    void setTypography(const std::function<void(LetterTypography &)> &change);

    void answerRequests();
    void enqueueDialog(std::function<QDialog *()> open);
    void runNextDialog();

    QWidget *buildLeftPanel();
    // Each part is made under `parent`, its place in the tab.
    QLayout *buildDocumentChoice();
    QLayout *buildTargetTabs(QWidget *parent);
    QWidget *buildStudentPart(QWidget *parent);
    QWidget *buildEmployeePart(QWidget *parent);
    QWidget *buildGeneralPart(QWidget *parent);
    QLayout *buildOutputs(QWidget *parent);
    QWidget *buildIdentityBox(QWidget *parent);
    void ensureEmployeePart();
    void ensureTemplateBox();
    void ensureKindList();
    void ensureGeneralPart();
    // The wheel over a drop-down of the panel scrolls the panel.
    void guardWheel(QWidget *part);
    QWidget *m_panelContent = nullptr;
    QVBoxLayout *m_panelColumn = nullptr;
    QObject *m_wheelGuard = nullptr;
    QWidget *buildPage();
    void buildSignerForm();
    QPushButton *_buildTargetTab(const QString &label, LetterTargetType target, QStyle::StandardPixmap icon,
                                 QWidget *parent);

    void refresh();
    // Several changes in a row make one refresh when the last hold ends.
    class RefreshHold
    {
    public:
        explicit RefreshHold(TabPersuratanView *view);
        ~RefreshHold();
        RefreshHold(const RefreshHold &) = delete;
        RefreshHold &operator=(const RefreshHold &) = delete;

    private:
        TabPersuratanView *m_view;
    };
    int m_refreshHeld = 0;
    bool m_refreshDue = false;
    bool m_pageRefreshDue = false;
    void refreshTemplates();
    void refreshStudentPicker();
    void refreshPage();
    void refreshToolbar();

    AppProvider &m_app;
    AcademicProvider &m_academic;
    LetterProvider &m_letters;
    LetterDraft &m_draft;

    std::array<QTextDocument *, LetterDraft::textCount> m_controllers{};
    // Receives inserted variable tags.
    QTextDocument *m_focusedController = nullptr;
    // The field whose typing is changing the draft now.
    QPointer<QTextDocument> m_typedIn;

    // ---- What the panel offers ----
    QString m_templateSearchQuery;
    QString m_templateCategoryFilter = QStringLiteral("Semua Kategori");
    QString m_variableGroup = QStringLiteral("Semua");
    QList<StudentModel> m_allStudents;
    QStringList m_classOptions{QStringLiteral("Semua Kelas")};
    QString m_classFilter = QStringLiteral("Semua Kelas");
    bool m_isLoadingStudents = false;
    QList<EmployeeModel> m_allEmployees;
    bool m_isLoadingEmployees = false;

    TemplateGroupModel *m_templateModel = nullptr;
    LetterKindModel *m_kindModel = nullptr;
    PersonPickerModel *m_studentModel = nullptr;
    PersonPickerModel *m_employeeModel = nullptr;
    QList<StudentModel> m_filteredStudents;

    QPushButton *m_catalogLink = nullptr;
    QVBoxLayout *m_documentColumn = nullptr;
    QWidget *m_templateBox = nullptr;
    QLineEdit *m_templateSearch = nullptr;
    QComboBox *m_templateCategory = nullptr;
    GrowingListView *m_templateList = nullptr;
    QLabel *m_noTemplates = nullptr;
    GrowingListView *m_kindList = nullptr;
    QList<QPair<QPushButton *, LetterTargetType>> m_targetTabs;
    QWidget *m_studentPart = nullptr;
    QWidget *m_employeePart = nullptr;
    QWidget *m_generalPart = nullptr;
    QComboBox *m_classBox = nullptr;
    BusyIndicator *m_studentSpinner = nullptr;
    QComboBox *m_studentPicker = nullptr;
    QLabel *m_noStudents = nullptr;
    QWidget *m_studentCard = nullptr;
    QLabel *m_studentLines = nullptr;
    QLabel *m_achievementBadge = nullptr;
    BusyIndicator *m_employeeSpinner = nullptr;
    QComboBox *m_employeePicker = nullptr;
    QLabel *m_noEmployees = nullptr;
    QWidget *m_employeeCard = nullptr;
    QLabel *m_employeeLines = nullptr;
    QLineEdit *m_generalRecipient = nullptr;
    QLineEdit *m_generalAddress = nullptr;
    QLabel *m_identity = nullptr;
    WordRibbonToolbar *m_toolbar = nullptr;
    LetterPagePreview *m_preview = nullptr;
    QPointer<GrowingTextEdit> m_focusedEditor;
    QList<QLabel *> m_editIdentity;
    // The editing canvas's fields, styled like the letter they edit.
    struct CanvasFields
    {
        GrowingTextEdit *title = nullptr;
        QLabel *numberPrefix = nullptr;
        GrowingTextEdit *number = nullptr;
        GrowingTextEdit *heading = nullptr;
        GrowingTextEdit *opening = nullptr;
        QList<QLabel *> detailLabels;
        QList<GrowingTextEdit *> details;
        GrowingTextEdit *closing = nullptr;
    } m_canvas;
    void styleEditorCanvas();
    QWidget *m_signerForm = nullptr;
    QScrollArea *m_pageScroll = nullptr;
    QVBoxLayout *m_pageColumn = nullptr;

    quint64 m_studentGeneration = 0;
    quint64 m_employeeGeneration = 0;
    quint64 m_achievementGeneration = 0;
    quint64 m_customisationGeneration = 0;
    QList<std::function<QDialog *()>> m_dialogQueue;
    QPointer<QDialog> m_openDialog;
};

} // namespace velto
