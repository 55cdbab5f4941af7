#include "views/letters/tab_persuratan_view.h"
#include "views/letters/letters_ribbon_commands.h"

#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "providers/academic_provider.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/employee_queries.h"
#include "providers/letter_provider.h"
#include "providers/student_queries.h"
#include "services/letter_customisation.h"
#include "services/letter_draft_rules.h"
#include "services/letter_sample_values.h"
#include "services/letter_variables.h"
#include "core/sync/sync_engine.h"
#include "views/letters/ai_draft_dialog.h"
#include "views/letters/letter_list_models.h"
#include "views/letters/letter_list_views.h"
#include "views/letters/letter_page_view.h"
#include "views/letters/template_catalog_dialog.h"
#include "views/letters/word_ribbon_toolbar.h"
#include "widgets/busy_indicator.h"
#include "widgets/chip.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

namespace {

QTextDocument *makeController(QObject *owner, const QString &text)
{
    auto *doc = new QTextDocument(owner);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setPlainText(text);
    return doc;
}

void setText(QTextDocument *controller, const QString &text)
{
    if (controller->toPlainText() != text)
        controller->setPlainText(text);
}

QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("-") : value;
}

} // namespace

QString TabPersuratanView::text(const QTextDocument *controller)
{
    return controller ? controller->toPlainText() : QString();
}

TabPersuratanView::TabPersuratanView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_app(scope.get<AppProvider>()), m_academic(scope.get<AcademicProvider>()),
      m_letters(scope.get<LetterProvider>())
{
    setObjectName(QStringLiteral("TabPersuratanView"));
    _initControllers();

    m_templateModel = new TemplateGroupModel(this);
    m_templateModel->setActiveRule([this](const TemplateModel &t) { return isCurrentTemplate(t); });
    m_kindModel = new LetterKindModel(this);
    m_kindModel->setCurrentKey(currentTemplateKey);
    m_studentModel = new PersonPickerModel(this);
    m_employeeModel = new PersonPickerModel(this);
    m_employeeModel->setEmployees({});

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildLeftPanel());
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    m_toolbar = new WordRibbonToolbar;
    right->addWidget(m_toolbar);
    right->addWidget(buildPage(), 1);
    row->addLayout(right, 1);

    connect(m_toolbar, &WordRibbonToolbar::editorModeChosen, this, &TabPersuratanView::setEditorMode);
    connect(m_toolbar, &WordRibbonToolbar::fontFamilyChosen, this, [this](const QString &f) {
        fontFamily = f;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::fontSizeChosen, this, [this](double s) {
        fontSize = s;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::boldToggled, this, [this] {
        isBold = !isBold;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::italicToggled, this, [this] {
        isItalic = !isItalic;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::underlineToggled, this, [this] {
        isUnderline = !isUnderline;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::alignmentChosen, this, [this](Qt::Alignment a) {
        paragraphAlign = a;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::saveRequested, this,
            [this] { detach(_saveCurrentTemplate(), "[TabPersuratanView] save template"); });
    connect(m_toolbar, &WordRibbonToolbar::resetRequested, this,
            [this] { detach(_resetCurrentTemplate(), "[TabPersuratanView] reset template"); });
    connect(m_toolbar, &WordRibbonToolbar::variableGroupChosen, this, [this](const QString &g) {
        variableGroup = g;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::tagChosen, this, &TabPersuratanView::_insertTag);
    m_toolbar->chipFactory = [this](const QString &tag) -> QWidget * { return _buildTagChip(tag); };

    connect(&m_app, &AppProvider::changed, this, [this] {
        dropSampleSigners();
        refresh();
    });
    // The letters name the active school year.
    connect(&m_academic, &AcademicProvider::changed, this, &TabPersuratanView::refreshPage);
    connect(&m_letters, &LetterProvider::changed, this, [this] {
        refreshTemplates();
        refresh();
        answerRequests();
    });
    refreshTemplates();
    refresh();

    detach(_loadAllStudentsFromDb(), "[TabPersuratanView] load students");
    detach(_loadAllEmployeesFromDb(), "[TabPersuratanView] load staff");
    // After the first frame: the template list, and the ribbon's requests.
    QTimer::singleShot(0, this, [this] {
        detach(m_letters.fetchTemplates(), "[TabPersuratanView] fetch templates");
        answerRequests();
    });
}

TabPersuratanView::~TabPersuratanView() = default;

void TabPersuratanView::_initControllers()
{
    const LetterTexts initial = letter_kinds::initialTexts(Clock::today());
    _judulSuratCtrl = makeController(this, initial.title);
    _nomorSuratCtrl = makeController(this, initial.number);
    _penerimaHeadingCtrl = makeController(this, *initial.heading);
    _pembukaCtrl = makeController(this, initial.opening);
    _hariTanggalCtrl = makeController(this, initial.hariTanggal);
    _waktuCtrl = makeController(this, initial.waktu);
    _tempatCtrl = makeController(this, initial.tempat);
    _keperluanCtrl = makeController(this, initial.keperluan);
    _penutupCtrl = makeController(this, initial.closing);
    _signerLeftTitleCtrl = makeController(this, QStringLiteral("Kepala Sekolah"));
    _signerLeftNameCtrl = makeController(this, sample_values::principalName());
    _signerLeftNipCtrl = makeController(this, sample_values::principalNip());
    _signerRightTitleCtrl = makeController(this, QStringLiteral("Kepala Urusan Tata Usaha"));
    _signerRightNameCtrl = makeController(this, QStringLiteral("Petugas Tata Usaha"));
    _signerRightNipCtrl = makeController(this, sample_values::staffNip());
    _customGeneralRecipientCtrl = makeController(this, QStringLiteral("Pimpinan Lembaga / Instansi Terkait"));
    _customGeneralAddressCtrl = makeController(this, QStringLiteral("di Tempat"));
    focusedController = _pembukaCtrl;
    for (QTextDocument *doc : findChildren<QTextDocument *>(Qt::FindDirectChildrenOnly))
        connect(doc, &QTextDocument::contentsChanged, this, [this] {
            refreshPage();
        });
}

void TabPersuratanView::dropSampleSigners()
{
    const auto &school = m_app.school();
    if (!school)
        return;
    // With the school's own profile a sample never stands for a real person:
    // the profile's value, else nothing.
    const struct {
        QTextDocument *controller;
        QString sample;
        std::optional<QString> real;
    } signers[] = {
        {_signerLeftNameCtrl, sample_values::principalName(), school->principalName},
        {_signerLeftNipCtrl, sample_values::principalNip(), school->principalNip},
        {_signerRightNipCtrl, sample_values::staffNip(), std::nullopt},
    };
    for (const auto &s : signers) {
        if (text(s.controller) == s.sample)
            setText(s.controller, s.real.value_or(QString()).trimmed());
    }
}

// ---------------------------------------------------------------------------
// Derived values

std::optional<SuratTemplateItem> TabPersuratanView::_currentTemplateMeta() const
{
    if (appliedTemplate)
        return SuratTemplateRegistry::findMeta(appliedTemplate->name, appliedTemplate->file);
    return SuratTemplateRegistry::findMeta(currentTemplateKey, std::nullopt);
}

LetterTargetType TabPersuratanView::_activeTargetType() const
{
    const auto meta = _currentTemplateMeta();
    return meta ? meta->targetType : chosenTargetType;
}

LetterLayoutType TabPersuratanView::_activeLayout() const
{
    const auto meta = _currentTemplateMeta();
    return meta ? meta->layoutType : LetterLayoutType::siswa;
}

bool TabPersuratanView::_isSingleSigner() const
{
    const auto meta = _currentTemplateMeta();
    return meta && meta->signerType == LetterSignerType::single;
}

bool TabPersuratanView::isCurrentTemplate(const TemplateModel &t) const
{
    return (appliedTemplate && appliedTemplate->id && appliedTemplate->id == t.id) || currentTemplateKey == t.name;
}

std::optional<QString> TabPersuratanView::schoolName() const
{
    if (m_app.school())
        return m_app.school()->name;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Letter kinds and templates

void TabPersuratanView::applyTexts(const LetterTexts &t)
{
    setText(_judulSuratCtrl, t.title);
    setText(_nomorSuratCtrl, t.number);
    if (t.heading)
        setText(_penerimaHeadingCtrl, *t.heading);
    setText(_pembukaCtrl, t.opening);
    setText(_hariTanggalCtrl, t.hariTanggal);
    setText(_waktuCtrl, t.waktu);
    setText(_tempatCtrl, t.tempat);
    setText(_keperluanCtrl, t.keperluan);
    setText(_penutupCtrl, t.closing);
}

void TabPersuratanView::_setTemplate(const QString &key)
{
    const auto texts = letter_kinds::builtInKindTexts(key, Clock::today());
    if (!texts)
        return;
    currentTemplateKey = key;
    applyTexts(*texts);
    refresh();
    detach(_loadSavedTemplateForCurrent(), "[TabPersuratanView] load wording");
}

void TabPersuratanView::_applyTemplateModel(const TemplateModel &templ)
{
    const auto meta = SuratTemplateRegistry::findMeta(templ.name, templ.file);
    appliedTemplate = templ;
    currentTemplateKey = templ.name;
    if (meta)
        chosenTargetType = meta->targetType;
    applyTexts(letter_kinds::templateTexts(templ, Clock::today()));
    refresh();
    detach(_loadSavedTemplateForCurrent(), "[TabPersuratanView] load wording");
}

// ---------------------------------------------------------------------------
// Saved wordings

QCoro::Task<> TabPersuratanView::_saveCurrentTemplate()
{
    QPointer<TabPersuratanView> self(this);
    LetterCustomisation value;
    QTextDocument *const fields[] = {_judulSuratCtrl, _nomorSuratCtrl, _pembukaCtrl, _hariTanggalCtrl,
                                     _waktuCtrl,      _tempatCtrl,     _keperluanCtrl, _penutupCtrl};
    for (int i = 0; i < 8; ++i)
        value.texts[i] = text(fields[i]);
    value.fontFamily = fontFamily;
    value.fontSize = fontSize;
    const QString key = currentTemplateKey;
    QString failure;
    try {
        co_await letter_customisation::save(key, value);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal menyimpan template: ") + failure, SnackbarKind::Failure);
        co_return;
    }
    const QString status = QStringLiteral("Tersimpan");
    const Outcome recorded = co_await _recordLetterToAgenda(status);
    if (!self)
        co_return;
    if (recorded)
        showSnackbar(this, QStringLiteral("Template surat berhasil disimpan & dicatat ke BUKU AGENDA."),
                     SnackbarKind::Success, 3000);
    else
        // The entry failed, the letter itself is saved: red, with both facts.
        showSnackbar(this,
                     recorded.failureText(QStringLiteral("mencatat surat ke BUKU AGENDA"))
                         + QStringLiteral(" Template surat sudah tersimpan."),
                     SnackbarKind::Failure);
}

QCoro::Task<> TabPersuratanView::_loadSavedTemplateForCurrent()
{
    QPointer<TabPersuratanView> self(this);
    // A later choice of kind or template makes this load stale.
    const quint64 generation = ++m_customisationGeneration;
    const QString key = currentTemplateKey;
    std::optional<QJsonObject> stored;
    try {
        stored = co_await letter_customisation::load(key);
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Saved wording not read:" << e.what();
        co_return;
    }
    if (!self || generation != m_customisationGeneration)
        co_return;
    if (stored) {
        QTextDocument *const fields[] = {_judulSuratCtrl, _nomorSuratCtrl, _pembukaCtrl, _hariTanggalCtrl,
                                         _waktuCtrl,      _tempatCtrl,     _keperluanCtrl, _penutupCtrl};
        LetterCustomisation current;
        for (int i = 0; i < 8; ++i)
            current.texts[i] = text(fields[i]);
        current.fontFamily = fontFamily;
        current.fontSize = fontSize;
        const LetterCustomisation applied = letter_customisation::applyStored(*stored, current);
        for (int i = 0; i < 8; ++i)
            setText(fields[i], applied.texts[i]);
        fontFamily = applied.fontFamily;
        fontSize = applied.fontSize;
        refresh();
    }
    Q_EMIT customisationApplied();
}

QCoro::Task<> TabPersuratanView::_resetCurrentTemplate()
{
    QPointer<TabPersuratanView> self(this);
    const QString key = currentTemplateKey;
    try {
        co_await letter_customisation::remove(key);
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Saved wording not deleted:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    if (letter_kinds::isBuiltInKind(currentTemplateKey))
        _setTemplate(currentTemplateKey);
    else if (appliedTemplate)
        _applyTemplateModel(*appliedTemplate);
    showSnackbar(this, QStringLiteral("Template surat dikembalikan ke format bawaan sistem."), SnackbarKind::Violet);
}

QCoro::Task<Outcome> TabPersuratanView::_recordLetterToAgenda(QString status)
{
    QPointer<TabPersuratanView> self(this);
    LetterProvider::NewLetter letter;
    letter.date = dates::isoDate(Clock::today());
    const LetterTargetType target = _activeTargetType();
    if (target == LetterTargetType::siswa && selectedStudent) {
        letter.recipient = selectedStudent->name + QStringLiteral(" (") + orDash(selectedStudent->className)
            + QLatin1Char(')');
    } else if (target == LetterTargetType::guru && selectedEmployee) {
        letter.recipient = selectedEmployee->name + QStringLiteral(" (")
            + (selectedEmployee->position.isEmpty() ? QStringLiteral("Guru / Pegawai") : selectedEmployee->position)
            + QLatin1Char(')');
    } else {
        const QString free = text(_customGeneralRecipientCtrl).trimmed();
        letter.recipient = !free.isEmpty() ? free : text(_penerimaHeadingCtrl).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    }
    if (letter.recipient.isEmpty())
        letter.recipient = QStringLiteral("Penerima Surat");
    const auto &school = m_app.school();
    if (school && school->principalName && !school->principalName->isEmpty())
        letter.sender = *school->principalName;
    else if (!text(_signerLeftNameCtrl).isEmpty())
        letter.sender = text(_signerLeftNameCtrl);
    else
        letter.sender = QStringLiteral("Kepala Sekolah");
    letter.subject = text(_judulSuratCtrl).trimmed();
    if (letter.subject.isEmpty())
        letter.subject = QStringLiteral("Surat Keluar Tata Usaha");
    letter.category = appliedTemplate ? appliedTemplate->category : QStringLiteral("Kedinasan & Umum");
    // The number the document carries, its variables filled in.
    letter.referenceNumber = letter_interpolation::filledNumber(variableSources(m_app.school(), m_app)).trimmed();
    letter.description = QStringLiteral("Dicatat otomatis dari Editor Persuratan (") + status + QStringLiteral(": ")
        + (appliedTemplate ? appliedTemplate->name : currentTemplateKey) + QLatin1Char(')');
    letter.templateId = appliedTemplate ? appliedTemplate->id : std::nullopt;
    LetterProvider *letters = &m_letters;
    Outcome recorded = Outcome::failure(QStringLiteral("buku agenda tidak dapat ditulis."));
    try {
        recorded = co_await letters->createLetterOutcome(letter);
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Register entry failed:" << e.what();
        recorded = Outcome::failure(errorText(e));
    }
    if (!recorded)
        qWarning().noquote() << "[TabPersuratanView] The letter was not entered in the register:" << recorded.message;
    co_return recorded;
}

// ---------------------------------------------------------------------------
// Loads

QCoro::Task<> TabPersuratanView::_loadAllStudentsFromDb()
{
    QPointer<TabPersuratanView> self(this);
    const quint64 generation = ++m_studentGeneration;
    isLoadingStudents = true;
    refresh();
    try {
        QList<StudentModel> students = co_await student_queries::loadActiveStudents();
        if (!self || generation != m_studentGeneration)
            co_return;
        allStudents = std::move(students);
        classOptions = student_queries::classOptions(allStudents);
        if (!allStudents.isEmpty() && !selectedStudent) {
            selectedStudent = allStudents.constFirst();
            detach(_loadStudentAchievement(selectedStudent->id), "[TabPersuratanView] achievement");
        }
        refreshStudentPicker();
        const auto &school = m_app.school();
        if (school && school->principalName && !school->principalName->isEmpty())
            setText(_signerLeftNameCtrl, *school->principalName);
        if (school && school->principalNip && !school->principalNip->isEmpty())
            setText(_signerLeftNipCtrl, *school->principalNip);
        if (m_app.userName() && !m_app.userName()->isEmpty())
            setText(_signerRightNameCtrl, *m_app.userName());
        dropSampleSigners();
        co_await _loadSavedTemplateForCurrent();
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Students not loaded:" << e.what();
    }
    if (!self || generation != m_studentGeneration)
        co_return;
    isLoadingStudents = false;
    refresh();
    Q_EMIT studentsLoaded();
}

QCoro::Task<> TabPersuratanView::_loadAllEmployeesFromDb()
{
    QPointer<TabPersuratanView> self(this);
    const quint64 generation = ++m_employeeGeneration;
    isLoadingEmployees = true;
    refresh();
    try {
        QList<EmployeeModel> employees = co_await employee_queries::loadActiveEmployees();
        if (!self || generation != m_employeeGeneration)
            co_return;
        allEmployees = std::move(employees);
        if (!allEmployees.isEmpty() && !selectedEmployee)
            selectedEmployee = allEmployees.constFirst();
        m_employeeModel->setEmployees(allEmployees);
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Staff not loaded:" << e.what();
    }
    if (!self || generation != m_employeeGeneration)
        co_return;
    isLoadingEmployees = false;
    refresh();
    Q_EMIT employeesLoaded();
}

QCoro::Task<> TabPersuratanView::_loadStudentAchievement(std::optional<qint64> studentId)
{
    if (!studentId)
        co_return;
    QPointer<TabPersuratanView> self(this);
    const quint64 generation = ++m_achievementGeneration;
    try {
        std::optional<Row> row = co_await student_queries::loadLatestAchievement(*studentId);
        if (!self || generation != m_achievementGeneration)
            co_return;
        studentAchievement = std::move(row);
        refresh();
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Achievement not loaded:" << e.what();
    }
}

// ---------------------------------------------------------------------------
// Ribbon requests: each is answered once, then its dialog opens after the
// current frame; two at once open one after the other.

void TabPersuratanView::answerRequests()
{
    if (m_letters.consumeCatalogModalRequest()) {
        lastCatalogRequest = m_letters.catalogModalTrigger();
        enqueueDialog([this]() -> QDialog * {
            _showTemplateCatalogModal();
            return m_openDialog;
        });
    }
    if (m_letters.consumeNewLetterRequest()) {
        lastNewLetterRequest = m_letters.newLetterTrigger();
        enqueueDialog([this]() -> QDialog * {
            _showTemplateCatalogModal();
            return m_openDialog;
        });
    }
    if (m_letters.consumeAiDraftRequest()) {
        lastDraftRequest = m_letters.aiDraftTrigger();
        enqueueDialog([this]() -> QDialog * {
            _showAiDraftDialog();
            return m_openDialog;
        });
    }
}

void TabPersuratanView::enqueueDialog(std::function<QDialog *()> open)
{
    m_dialogQueue.append(std::move(open));
    QTimer::singleShot(0, this, &TabPersuratanView::runNextDialog);
}

void TabPersuratanView::runNextDialog()
{
    // A closed dialog may still wait for its deletion.
    if ((m_openDialog && m_openDialog->isVisible()) || m_dialogQueue.isEmpty())
        return;
    const auto open = m_dialogQueue.takeFirst();
    QDialog *dialog = open();
    if (dialog)
        connect(dialog, &QDialog::finished, this,
                [this] { QTimer::singleShot(0, this, &TabPersuratanView::runNextDialog); });
    else
        QTimer::singleShot(0, this, &TabPersuratanView::runNextDialog);
}

// ---------------------------------------------------------------------------
// Catalogue and download

void TabPersuratanView::_showTemplateCatalogModal()
{
    if (m_openDialog && m_openDialog->isVisible())
        return;
    TemplateCatalogDialog::Hooks hooks;
    hooks.isActive = [this](const TemplateModel &t) { return isCurrentTemplate(t); };
    hooks.apply = [this](const TemplateModel &t) {
        _applyTemplateModel(t);
        showSnackbar(this, QStringLiteral("Template \"") + t.name + QStringLiteral("\" berhasil diterapkan ke editor."),
                     SnackbarKind::Success);
    };
    hooks.download = [this] { detach(_handleDownload30Templates(), "[TabPersuratanView] download templates"); };
    hooks.isDownloading = [this] { return isSyncingTemplates; };
    auto *dialog = new TemplateCatalogDialog(m_letters, std::move(hooks), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialog = dialog;
    dialog->open();
}

QCoro::Task<> TabPersuratanView::_handleDownload30Templates()
{
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    isSyncingTemplates = true;
    refresh();
    if (auto *catalog = qobject_cast<TemplateCatalogDialog *>(m_openDialog.data()))
        catalog->refresh();
    int stored = 0;
    QString failure;
    SyncEngine::TemplatePull pull;
    try {
        pull = co_await SyncEngine::instance().pullHtmlTemplatesReport();
        stored = pull.written;
        co_await letters->fetchTemplates();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal mengunduh template: ") + failure, SnackbarKind::Failure);
    } else if (stored == 0) {
        // Nothing was stored: the list stays as the local table has it.
        showSnackbar(this,
                     QStringLiteral("Gagal mengunduh template: tidak ada template yang tersimpan dari Server."),
                     SnackbarKind::Failure);
    } else if (!pull.fromServer) {
        // The bundled templates are usable, but the server did not give them.
        showSnackbar(this, bundledTemplatesMessage(QStringLiteral("mengunduh template"), stored, pull.serverProblem),
                     SnackbarKind::Failure);
        if (!m_letters.templates().isEmpty())
            _applyTemplateModel(m_letters.templates().first());
    } else {
        showSnackbar(this,
                     QStringLiteral("✓ Berhasil mengunduh ") + QString::number(stored)
                         + QStringLiteral(" template surat resmi dari Server! Akses pembuatan surat telah dibuka."),
                     SnackbarKind::Success);
        if (!m_letters.templates().isEmpty())
            _applyTemplateModel(m_letters.templates().first());
    }
    isSyncingTemplates = false;
    refresh();
    if (auto *catalog = qobject_cast<TemplateCatalogDialog *>(m_openDialog.data()))
        catalog->refresh();
    Q_EMIT templatesDownloaded();
}

// ---------------------------------------------------------------------------
// Draft assistant

void TabPersuratanView::_showAiDraftDialog()
{
    if (m_openDialog && m_openDialog->isVisible())
        return;
    std::optional<QString> student;
    if (selectedStudent)
        student = selectedStudent->name;
    auto *dialog = new AiDraftDialog(
        m_app.school(), student,
        [this](const QString &instruction, const QString &purpose, const QString &recipient,
               const std::optional<SchoolModel> &school) { _generateAiLetterDraft(instruction, purpose, recipient, school); },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialog = dialog;
    dialog->open();
}

void TabPersuratanView::_generateAiLetterDraft(const QString &instruction, const QString &purpose,
                                               const QString &recipient, const std::optional<SchoolModel> &school)
{
    const QString name = school ? school->name : sample_values::school().name;
    const LetterTexts draft = letter_draft::draft(purpose, recipient, instruction, name, Clock::today());
    isEditorMode = true;
    applyTexts(draft);
    refresh();
    showSnackbar(this,
                 QStringLiteral("Draf surat berhasil disusun oleh Draf AI! Anda dapat menyuntingnya langsung pada editor."),
                 SnackbarKind::Violet);
}

// ---------------------------------------------------------------------------
// Variables

QStringList TabPersuratanView::_getVisibleVariableTags() const
{
    return letter_variables::tagsOfGroup(variableGroup);
}

Chip *TabPersuratanView::_buildTagChip(const QString &tag)
{
    auto *chip = new Chip(tag);
    chip->setObjectName(QStringLiteral("variableChip"));
    chip->setAccessibleName(QStringLiteral("Sisipkan ") + tag);
    chip->setColor(theme::palette().violet);
    QFont small = chip->font();
    small.setPointSizeF(8);
    small.setBold(true);
    chip->setFont(small);
    // The caret and selection stay in the field being edited.
    chip->setFocusPolicy(Qt::NoFocus);
    connect(chip, &Chip::clicked, this, [this, tag] { _insertTag(tag); });
    return chip;
}

void TabPersuratanView::_insertTag(const QString &tag)
{
    if (m_focusedEditor && m_focusedEditor->document() == focusedController) {
        // Replaces the selection, or goes in at the caret; the caret ends behind it.
        QTextCursor cursor = m_focusedEditor->textCursor();
        cursor.insertText(tag);
        m_focusedEditor->setTextCursor(cursor);
        m_focusedEditor->setFocus();
        return;
    }
    // A field never edited has no caret: the tag is appended after a blank.
    QTextCursor cursor(focusedController);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QLatin1Char(' ') + tag);
}

std::optional<LetterSchoolTerm> TabPersuratanView::activeSchoolTerm() const
{
    const std::optional<AcademicYearModel> year = m_academic.activeYear();
    if (!year || year->name.trimmed().isEmpty())
        return std::nullopt;
    LetterSchoolTerm term;
    term.schoolYear = year->name.trimmed();
    term.semester = year->semester.isEmpty() ? QStringLiteral("Ganjil") : year->semester;
    // The running semester of the year, when one is marked active.
    for (const AcademicYearPeriodModel &period : year->periods) {
        if (period.isActive) {
            term.semester = period.semester == 2 ? QStringLiteral("Genap") : QStringLiteral("Ganjil");
            break;
        }
    }
    return term;
}

LetterVariableSources TabPersuratanView::variableSources(const std::optional<SchoolModel> &school,
                                                         const AppProvider &app) const
{
    LetterVariableSources s;
    s.student = selectedStudent;
    s.achievement = studentAchievement;
    s.employee = selectedEmployee;
    s.school = school;
    s.userName = app.userName();
    s.target = _activeTargetType();
    s.term = activeSchoolTerm();
    s.title = text(_judulSuratCtrl);
    s.number = text(_nomorSuratCtrl);
    s.heading = text(_penerimaHeadingCtrl);
    s.hariTanggal = text(_hariTanggalCtrl);
    s.waktu = text(_waktuCtrl);
    s.tempat = text(_tempatCtrl);
    s.keperluan = text(_keperluanCtrl);
    s.signerLeftName = text(_signerLeftNameCtrl);
    s.signerLeftNip = text(_signerLeftNipCtrl);
    s.signerRightName = text(_signerRightNameCtrl);
    s.signerRightNip = text(_signerRightNipCtrl);
    s.generalRecipient = text(_customGeneralRecipientCtrl);
    s.generalAddress = text(_customGeneralAddressCtrl);
    s.today = Clock::today();
    return s;
}

QString TabPersuratanView::_interpolate(const QString &value, const std::optional<SchoolModel> &school,
                                        const AppProvider &app) const
{
    return letter_interpolation::interpolate(value, variableSources(school, app));
}

// ---------------------------------------------------------------------------
// Outputs

// ---------------------------------------------------------------------------
// Choices

void TabPersuratanView::setEditorMode(bool editing)
{
    isEditorMode = editing;
    refresh();
}

void TabPersuratanView::setChosenTargetType(LetterTargetType target)
{
    chosenTargetType = target;
    refresh();
}

void TabPersuratanView::setClassFilter(const QString &filter)
{
    classFilter = filter;
    refreshStudentPicker();
    if (!m_filteredStudents.isEmpty()) {
        selectedStudent = m_filteredStudents.constFirst();
        detach(_loadStudentAchievement(selectedStudent->id), "[TabPersuratanView] achievement");
    }
    refresh();
}

void TabPersuratanView::selectStudent(const StudentModel &student)
{
    selectedStudent = student;
    detach(_loadStudentAchievement(student.id), "[TabPersuratanView] achievement");
    refresh();
}

void TabPersuratanView::selectEmployee(const EmployeeModel &employee)
{
    selectedEmployee = employee;
    refresh();
}

} // namespace velto
