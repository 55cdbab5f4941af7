#pragma once

// The letters tab: one official letter at a time, from a built-in kind or a
// server template, about a student, a staff member or an outside recipient.
// The widget is the editor's state: it is built when the tab is shown and
// dropped when it is left, so every visit starts from the summons letter.

#include "core/support/outcome.h"
#include "core/database/database.h"
#include "models/employee_model.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/student_model.h"
#include "models/template_model.h"
#include "services/direct_print_service.h"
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

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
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

    // ---- The letter on screen (read by every part of the tab) ----
    bool isEditorMode = false;
    QString currentTemplateKey = QStringLiteral("surat_panggilan");
    std::optional<TemplateModel> appliedTemplate;
    bool isSyncingTemplates = false;
    int lastCatalogRequest = 0;
    int lastNewLetterRequest = 0;
    int lastDraftRequest = 0;
    QString templateSearchQuery;
    QString templateCategoryFilter = QStringLiteral("Semua Kategori");
    QString fontFamily = QStringLiteral("Times New Roman");
    double fontSize = 11.0;
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    Qt::Alignment paragraphAlign = Qt::AlignJustify;
    LetterTargetType chosenTargetType = LetterTargetType::siswa;
    QString variableGroup = QStringLiteral("Semua");
    QList<StudentModel> allStudents;
    QStringList classOptions{QStringLiteral("Semua Kelas")};
    QString classFilter = QStringLiteral("Semua Kelas");
    std::optional<StudentModel> selectedStudent;
    bool isLoadingStudents = false;
    std::optional<Row> studentAchievement;
    QList<EmployeeModel> allEmployees;
    std::optional<EmployeeModel> selectedEmployee;
    bool isLoadingEmployees = false;

    // The seventeen text controllers; the page and the form edit them.
    QTextDocument *_judulSuratCtrl = nullptr;
    QTextDocument *_nomorSuratCtrl = nullptr;
    QTextDocument *_penerimaHeadingCtrl = nullptr;
    QTextDocument *_pembukaCtrl = nullptr;
    QTextDocument *_hariTanggalCtrl = nullptr;
    QTextDocument *_waktuCtrl = nullptr;
    QTextDocument *_tempatCtrl = nullptr;
    QTextDocument *_keperluanCtrl = nullptr;
    QTextDocument *_penutupCtrl = nullptr;
    QTextDocument *_signerLeftTitleCtrl = nullptr;
    QTextDocument *_signerLeftNameCtrl = nullptr;
    QTextDocument *_signerLeftNipCtrl = nullptr;
    QTextDocument *_signerRightTitleCtrl = nullptr;
    QTextDocument *_signerRightNameCtrl = nullptr;
    QTextDocument *_signerRightNipCtrl = nullptr;
    QTextDocument *_customGeneralRecipientCtrl = nullptr;
    QTextDocument *_customGeneralAddressCtrl = nullptr;
    // Receives inserted variable tags.
    QTextDocument *focusedController = nullptr;

    static QString text(const QTextDocument *controller);

    // ---- Derived values ----
    std::optional<SuratTemplateItem> _currentTemplateMeta() const;
    LetterTargetType _activeTargetType() const;
    LetterLayoutType _activeLayout() const;
    bool _isSingleSigner() const;

    // ---- Letter kinds and templates ----
    void _setTemplate(const QString &key);
    void _applyTemplateModel(const TemplateModel &templ);

    // ---- Saved wordings ----
    QCoro::Task<> _saveCurrentTemplate();
    QCoro::Task<> _loadSavedTemplateForCurrent();
    QCoro::Task<> _resetCurrentTemplate();
    // True when the letter was entered in the register.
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
    // The text with every letter variable filled in.
    QString _interpolate(const QString &text, const std::optional<SchoolModel> &school,
                         const AppProvider &app) const;
    LetterVariableSources variableSources(const std::optional<SchoolModel> &school, const AppProvider &app) const;
    // The school year the letters name; none until the academic data has one.
    std::optional<LetterSchoolTerm> activeSchoolTerm() const;

    // ---- The page ----
    LetterheadContent letterheadContent(const std::optional<SchoolModel> &school) const;
    LetterBodyContent _buildPreviewCanvas(const std::optional<SchoolModel> &school, const AppProvider &app) const;
    LetterBodyContent _buildSkPreviewLayout(const std::optional<SchoolModel> &school, const AppProvider &app) const;
    SignatureContent signatureContent(const std::optional<SchoolModel> &school) const;
    QWidget *_buildWordEditorCanvas();

    // ---- Outputs ----
    // The letter as the page shows it, for the official letter document.
    OfficialLetter letterValues() const;
    QCoro::Task<> _triggerPrint();
    QCoro::Task<> _triggerExportPdf();
    QCoro::Task<> _triggerExportCsv();
    // The number of the letter: when the field is empty or still holds an
    // example number, one is taken from the register's numbering first and
    // written into the field. Empty when the letter has its number, else why not.
    QCoro::Task<QString> ensureLetterNumber();

    // ---- Choices of the panel and the toolbar ----
    void setEditorMode(bool editing);
    void setChosenTargetType(LetterTargetType target);
    void setClassFilter(const QString &filter);
    void selectStudent(const StudentModel &student);
    void selectEmployee(const EmployeeModel &employee);

Q_SIGNALS:
    // A load or an applied wording finished (tests wait on it).
    void studentsLoaded();
    void employeesLoaded();
    void customisationApplied();
    void templatesDownloaded();
    // An output finished (printed, cancelled, saved or failed).
    void outputFinished();

private:
    void _initControllers();
    void answerRequests();
    void enqueueDialog(std::function<QDialog *()> open);
    void runNextDialog();
    void applyTexts(const LetterTexts &texts);
    void dropSampleSigners();
    bool isCurrentTemplate(const TemplateModel &templ) const;
    std::optional<QString> schoolName() const;

    QWidget *buildLeftPanel();
    QWidget *buildDocumentChoice();
    QWidget *buildTargetTabs();
    QWidget *buildStudentPart();
    QWidget *buildEmployeePart();
    QWidget *buildGeneralPart();
    QWidget *buildOutputs();
    QWidget *buildIdentityBox();
    QWidget *buildPage();
    QPushButton *_buildTargetTab(const QString &label, LetterTargetType target, QStyle::StandardPixmap icon);

    void refresh();
    void refreshTemplates();
    void refreshStudentPicker();
    void refreshPage();
    void refreshToolbar();

    AppProvider &m_app;
    AcademicProvider &m_academic;
    LetterProvider &m_letters;

    TemplateGroupModel *m_templateModel = nullptr;
    LetterKindModel *m_kindModel = nullptr;
    PersonPickerModel *m_studentModel = nullptr;
    PersonPickerModel *m_employeeModel = nullptr;
    QList<StudentModel> m_filteredStudents;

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

    quint64 m_studentGeneration = 0;
    quint64 m_employeeGeneration = 0;
    quint64 m_achievementGeneration = 0;
    quint64 m_customisationGeneration = 0;
    QList<std::function<QDialog *()>> m_dialogQueue;
    QPointer<QDialog> m_openDialog;
};

} // namespace velto
