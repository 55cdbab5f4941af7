/*
 * Builds the letter-writing tab and keeps its widgets in step with one shared letter draft held by
 * the letter provider. Edits, ribbon choices and picked people are written to the draft, whose
 * change signals then bring the fields, pickers and page up to date. Coroutines load students,
 * staff, achievements and saved wordings; after each wait they check that the tab still exists,
 * and loads also check that no newer load has overtaken them. Refreshes asked for during a batch
 * of changes are held and run once at its end. Dialogs requested from the ribbon go through a
 * queue.
 */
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
#include "widgets/labels.h"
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

#include <utility>

namespace velto {

namespace {

// The plain-text layout is set before the text because QPlainTextEdit only accepts a document
// whose layout is a QPlainTextDocumentLayout. The owner deletes the document, so an editor that
// shows it must not be treated as its owner.
QTextDocument *makeController(QObject *owner, const QString &text)
{
    auto *doc = new QTextDocument(owner);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setPlainText(text);
    return doc;
}

// Writes only on a real difference: setPlainText replaces the whole content, which resets the undo
// history, moves carets to the start and emits contentsChanged even when the text is the same.
void setText(QTextDocument *controller, const QString &text)
{
    if (controller->toPlainText() != text)
        controller->setPlainText(text);
}

// The chosen person stays while the register still has them; else the
// first of the register, if any.
template<typename Person>
std::optional<Person> keptOrFirst(const QList<Person> &people, const std::optional<Person> &before)
{
    if (before) {
        for (const Person &p : people) {
            // Two empty ids would compare equal, so the first test keeps records without an id
            // from matching. The fresh record is returned, not the old copy, so edited details
            // come through. With 7 chosen and a register of 3 and 7, the new 7 is returned; if 7
            // has gone, 3 is.
            if (p.id && p.id == before->id)
                return p;
        }
    }
    if (!people.isEmpty())
        return people.constFirst();
    return std::nullopt;
}

} // namespace

// m_draft is bound from m_letters in the initialiser list, so the class must declare m_letters
// before m_draft; members are initialised in declaration order. The draft belongs to the provider
// and so keeps its content when this tab is destroyed and built again.
TabPersuratanView::TabPersuratanView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_app(scope.get<AppProvider>()), m_academic(scope.get<AcademicProvider>()),
      m_letters(scope.get<LetterProvider>()), m_draft(m_letters.draft())
{
    setObjectName(QStringLiteral("TabPersuratanView"));
    // The build and the loads' first steps end in one refresh.
    const RefreshHold hold(this);
    _initControllers();

    m_templateModel = new TemplateGroupModel(this);
    m_templateModel->setActiveRule([this](const TemplateModel &t) { return m_draft.isCurrentTemplate(t); });
    m_kindModel = new LetterKindModel(this);
    m_kindModel->setCurrentKey(m_draft.templateKey());
    m_studentModel = new PersonPickerModel(this);
    m_employeeModel = new PersonPickerModel(this);
    m_employeeModel->setEmployees({});

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildLeftPanel());
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    m_toolbar = new WordRibbonToolbar(this);
    right->addWidget(m_toolbar);
    right->addWidget(buildPage(), 1);
    row->addLayout(right, 1);

    connect(m_toolbar, &WordRibbonToolbar::editorModeChosen, this, &TabPersuratanView::setEditorMode);
    connect(m_toolbar, &WordRibbonToolbar::fontFamilyChosen, this,
            [this](const QString &f) { setTypography([f](LetterTypography &t) { t.fontFamily = f; }); });
    connect(m_toolbar, &WordRibbonToolbar::fontSizeChosen, this,
            [this](double size) { setTypography([size](LetterTypography &t) { t.fontSize = size; }); });
    // The three style toggles flip the value stored in the draft and take no state from the
    // signal, so the draft decides what the next press does.
    connect(m_toolbar, &WordRibbonToolbar::boldToggled, this,
            [this] { setTypography([](LetterTypography &t) { t.bold = !t.bold; }); });
    connect(m_toolbar, &WordRibbonToolbar::italicToggled, this,
            [this] { setTypography([](LetterTypography &t) { t.italic = !t.italic; }); });
    connect(m_toolbar, &WordRibbonToolbar::underlineToggled, this,
            [this] { setTypography([](LetterTypography &t) { t.underline = !t.underline; }); });
    connect(m_toolbar, &WordRibbonToolbar::alignmentChosen, this,
            [this](Qt::Alignment a) { setTypography([a](LetterTypography &t) { t.align = a; }); });
    connect(m_toolbar, &WordRibbonToolbar::saveRequested, this,
            [this] { detach(_saveCurrentTemplate(), "[TabPersuratanView] save template"); });
    connect(m_toolbar, &WordRibbonToolbar::resetRequested, this,
            [this] { detach(_resetCurrentTemplate(), "[TabPersuratanView] reset template"); });
    connect(m_toolbar, &WordRibbonToolbar::variableGroupChosen, this, [this](const QString &g) {
        m_variableGroup = g;
        refresh();
    });
    connect(m_toolbar, &WordRibbonToolbar::tagChosen, this, &TabPersuratanView::_insertTag);
    m_toolbar->chipFactory = [this](const QString &tag) -> QWidget * { return _buildTagChip(tag); };

    connect(&m_app, &AppProvider::changed, this, [this] {
        // Dropping the sample signers can itself make the draft report a change, which also asks
        // for a refresh. The hold folds that request and the explicit one below into a single
        // pass.
        const RefreshHold hold(this);
        m_draft.dropSampleSigners(m_app.school());
        refresh();
    });
    // The draft may change under the tab (a number taken, a download).
    connect(&m_draft, &LetterDraft::changed, this, &TabPersuratanView::refresh);
    // Choosing another kind starts a load of the wording saved under its key. Code that sets a
    // kind therefore need not load the wording itself, but must expect stored texts to arrive a
    // little later and replace the defaults.
    connect(&m_draft, &LetterDraft::kindChanged, this,
            [this] { detach(_loadSavedTemplateForCurrent(), "[TabPersuratanView] load wording"); });
    connect(&m_draft, &LetterDraft::studentChanged, this, [this] {
        if (m_draft.student())
            detach(_loadStudentAchievement(m_draft.student()->id), "[TabPersuratanView] achievement");
    });
    // The letters name the active school year.
    connect(&m_academic, &AcademicProvider::changed, this, &TabPersuratanView::refreshPage);
    connect(&m_letters, &LetterProvider::changed, this, [this] {
        refreshTemplates();
        refresh();
    });
    connect(&m_letters, &LetterProvider::requestRaised, this, &TabPersuratanView::answerRequests);
    refreshTemplates();
    refresh();

    // Both loads run up to their first wait inside this call, so their loading flags are already
    // set when the constructor's hold is released and the first refresh shows them.
    detach(_loadAllStudentsFromDb(), "[TabPersuratanView] load students");
    detach(_loadAllEmployeesFromDb(), "[TabPersuratanView] load staff");
    // After the first frame: the template list, and the ribbon's requests.
    QTimer::singleShot(0, this, [this] {
        detach(m_letters.fetchTemplates(), "[TabPersuratanView] fetch templates");
        // A ribbon request may have been raised before this tab existed to hear the signal, so
        // pending ones are also collected once here. The timer has this view as its context and
        // does not fire if the view is destroyed first.
        answerRequests();
    });
}

TabPersuratanView::~TabPersuratanView() = default;

// Holds nest by counting: each constructor adds one, and only the release that brings the count
// back to zero runs what is due. A hold must not live across a co_await, since refreshes would
// stay blocked during the wait and the destructor would touch a view that may be gone.
TabPersuratanView::RefreshHold::RefreshHold(TabPersuratanView *view) : m_view(view)
{
    ++m_view->m_refreshHeld;
}

TabPersuratanView::RefreshHold::~RefreshHold()
{
    if (--m_view->m_refreshHeld > 0)
        return;
    // The flag is cleared before the call, so a request made during the refresh is not lost. A due
    // full refresh also cancels the due page refresh, so one release runs at most one of the two.
    if (std::exchange(m_view->m_refreshDue, false)) {
        m_view->m_pageRefreshDue = false;
        m_view->refresh();
    } else if (std::exchange(m_view->m_pageRefreshDue, false)) {
        m_view->refreshPage();
    }
}

void TabPersuratanView::_initControllers()
{
    // Each field edits one text of the draft; a change of the draft (a kind,
    // a wording, a taken number) shows in its field.
    connect(&m_draft, &LetterDraft::textChanged, this, [this](Text which) {
        // A field is not rewritten under the clerk's caret by its own change.
        QTextDocument *made = m_controllers[int(which)];
        // m_typedIn is the document whose change is being written to the draft at this moment. A
        // field with no document yet is skipped without loss, because controller() fills it from
        // the draft when it is first asked for.
        if (made && made != m_typedIn)
            setText(made, editedText(which));
        refreshPage();
    });
    // Gives a tag a place to go before any field has been focused: _insertTag then appends it to
    // the opening text.
    m_focusedController = controller(Text::Opening);
}

QString TabPersuratanView::editedText(Text which) const
{
    // An example number is the field's placeholder, never its text.
    if (which == Text::Number && m_draft.needsNumber())
        return QString();
    return m_draft.text(which);
}

// Creates the document for a text on first use and returns the same one afterwards, so an editor
// that is rebuilt finds its text and undo history again. The initial text is set before the signal
// is connected, so creating a document does not write to the draft.
QTextDocument *TabPersuratanView::controller(Text which)
{
    if (QTextDocument *made = m_controllers[int(which)])
        return made;
    QTextDocument *doc = makeController(this, editedText(which));
    m_controllers[int(which)] = doc;
    connect(doc, &QTextDocument::contentsChanged, this, [this, doc, which] {
        // While a number is still needed, both the field and editedText are empty, so clearing the
        // field writes nothing and the example number stays in the draft. If the clerk deletes a
        // real number such as 12, editedText still gives 12, the test fails and the empty text is
        // stored.
        const QString typed = doc->toPlainText();
        // The empty field over a placeholder: the letter keeps its example.
        if (typed.isEmpty() && editedText(which).isEmpty())
            return;
        // The previous value is put back afterwards instead of null, because setting one text may
        // change another field, whose own handler then runs inside this one. Without that, the
        // outer field would lose its protection from being rewritten while the clerk types.
        const QPointer<QTextDocument> before = std::exchange(m_typedIn, doc);
        m_draft.setText(which, typed);
        m_typedIn = before;
    });
    return doc;
}

// Takes a snapshot by value, so work that continues after a wait does not depend on this view or
// on later changes of the school or the date.
LetterContext TabPersuratanView::letterContext() const
{
    LetterContext c;
    c.school = m_app.school();
    c.userName = m_app.userName();
    c.term = activeSchoolTerm();
    c.today = Clock::today();
    return c;
}

// ---------------------------------------------------------------------------
// Letter kinds and templates

void TabPersuratanView::_setTemplate(const QString &key)
{
    if (m_draft.setKind(key, Clock::today()))
        refresh();
}

void TabPersuratanView::_applyTemplateModel(const TemplateModel &templ)
{
    m_draft.applyTemplate(templ, Clock::today());
    refresh();
}

// ---------------------------------------------------------------------------
// Saved wordings

QCoro::Task<> TabPersuratanView::_saveCurrentTemplate()
{
    QPointer<TabPersuratanView> self(this);
    // Texts, typography and key are copied before the wait, so a switch to another kind during the
    // save cannot store one letter's wording under another letter's key.
    LetterCustomisation value;
    for (int i = 0; i < 8; ++i)
        value.texts[i] = m_draft.text(LetterDraft::wordingTexts()[i]);
    value.fontFamily = m_draft.typography().fontFamily;
    value.fontSize = m_draft.typography().fontSize;
    const QString key = m_draft.templateKey();
    QString failure;
    try {
        co_await letter_customisation::save(key, value);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    // A failed save ends here, so the register does not get an entry for a wording that was not
    // stored. From this point on, the wording is saved whatever happens to the entry.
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
    // Guards against the tab being closed during the wait: the coroutine outlives the view, and
    // every use of a member after the load depends on this pointer still being set.
    QPointer<TabPersuratanView> self(this);
    // A later choice of kind or template makes this load stale.
    const quint64 generation = ++m_customisationGeneration;
    const QString key = m_draft.templateKey();
    std::optional<QJsonObject> stored;
    try {
        stored = co_await letter_customisation::load(key);
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Saved wording not read:" << e.what();
        co_return;
    }
    // If kind A is chosen and then kind B before A's wording arrives, the counter goes from 1 to
    // 2; A's load still holds 1 and stops here, so its texts do not land in B's letter.
    if (!self || generation != m_customisationGeneration)
        co_return;
    if (stored) {
        // Eight texts and the typography are written one after the other, and each can ask for a
        // refresh. The hold keeps the page from being redrawn with a mix of old and new wording.
        const RefreshHold hold(this);
        LetterCustomisation current;
        for (int i = 0; i < 8; ++i)
            current.texts[i] = m_draft.text(LetterDraft::wordingTexts()[i]);
        current.fontFamily = m_draft.typography().fontFamily;
        current.fontSize = m_draft.typography().fontSize;
        // The draft's present values are passed in as the base for the stored object, and the
        // complete result is written back.
        const LetterCustomisation applied = letter_customisation::applyStored(*stored, current);
        for (int i = 0; i < 8; ++i)
            m_draft.setText(LetterDraft::wordingTexts()[i], applied.texts[i]);
        setTypography([&applied](LetterTypography &t) {
            t.fontFamily = applied.fontFamily;
            t.fontSize = applied.fontSize;
        });
        refresh();
    }
}

QCoro::Task<> TabPersuratanView::_resetCurrentTemplate()
{
    QPointer<TabPersuratanView> self(this);
    const QString key = m_draft.templateKey();
    try {
        // The stored wording must be gone before the kind is set again below, because a change of
        // kind starts a load that would otherwise bring the old wording straight back. If the
        // removal fails, the draft is left as it is.
        co_await letter_customisation::remove(key);
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Saved wording not deleted:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    // A built-in kind is rebuilt from its key alone. Another template has to be applied again from
    // the copy that the draft keeps of it.
    if (letter_kinds::isBuiltInKind(m_draft.templateKey()))
        _setTemplate(m_draft.templateKey());
    else if (const std::optional<TemplateModel> applied = m_draft.appliedTemplate())
        _applyTemplateModel(*applied);
    showSnackbar(this, QStringLiteral("Template surat dikembalikan ke format bawaan sistem."), SnackbarKind::Violet);
}

// The provider pointer and the context are taken before the wait and no member is used after it,
// so this coroutine needs no guard of its own. Its callers must still check that the view exists
// before they show the result. The status is taken by value because a reference could dangle
// across the wait.
QCoro::Task<Outcome> TabPersuratanView::_recordLetterToAgenda(QString status)
{
    LetterProvider *letters = &m_letters;
    LetterContext context = letterContext();
    const Outcome recorded = co_await letters->recordDraft(std::move(status), std::move(context));
    if (!recorded)
        qWarning().noquote() << "[TabPersuratanView] The letter was not entered in the register:" << recorded.message;
    co_return recorded;
}

// ---------------------------------------------------------------------------
// Loads

QCoro::Task<> TabPersuratanView::_loadAllStudentsFromDb()
{
    QPointer<TabPersuratanView> self(this);
    // Only the newest load may store its result or clear the loading flag. An older one that
    // finishes late returns at the generation checks and leaves the flag to its successor.
    const quint64 generation = ++m_studentGeneration;
    m_isLoadingStudents = true;
    refresh();
    try {
        student_queries::ActiveStudents active = co_await student_queries::loadActiveStudents();
        if (!self || generation != m_studentGeneration)
            co_return;
        // Declared outside the inner block because the wording is loaded after that block closes;
        // the hold has to be released before the coroutine waits again.
        bool firstVisit = false;
        {
            const RefreshHold hold(this);
            m_allStudents = std::move(active.students);
            m_classOptions = std::move(active.classOptions);
            refreshStudentPicker();
            const std::optional<StudentModel> chosen = keptOrFirst(m_allStudents, m_draft.student());
            if (chosen != m_draft.student())
                m_draft.setStudent(chosen);
            // A letter met again keeps its signers and wording as they were left.
            firstVisit = m_draft.fillSignersOnce(m_app.school(), m_app.userName());
            m_draft.dropSampleSigners(m_app.school());
            // On a later visit, loading ends within the held block, so the new list and the end of
            // the loading state appear in one refresh. On a first visit the flag stays set until
            // the saved wording has been read too.
            if (!firstVisit) {
                m_isLoadingStudents = false;
                refresh();
            }
        }
        if (firstVisit)
            co_await _loadSavedTemplateForCurrent();
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Students not loaded:" << e.what();
    }
    // Reached after a failed load, after a first visit, and after a normal one. In the last case
    // the flag is already down and nothing remains to do; in the others it is cleared here, so an
    // error does not leave the tab loading for ever.
    if (!self || generation != m_studentGeneration || !m_isLoadingStudents)
        co_return;
    m_isLoadingStudents = false;
    refresh();
}

QCoro::Task<> TabPersuratanView::_loadAllEmployeesFromDb()
{
    QPointer<TabPersuratanView> self(this);
    const quint64 generation = ++m_employeeGeneration;
    m_isLoadingEmployees = true;
    refresh();
    try {
        QList<EmployeeModel> employees = co_await employee_queries::loadActiveEmployees();
        if (!self || generation != m_employeeGeneration)
            co_return;
        // No wait follows in this block, so the hold may last to its end. List, chosen person and
        // loading flag then change in one refresh.
        const RefreshHold hold(this);
        m_allEmployees = std::move(employees);
        m_employeeModel->setEmployees(m_allEmployees);
        const std::optional<EmployeeModel> chosen = keptOrFirst(m_allEmployees, m_draft.employee());
        if (chosen != m_draft.employee())
            m_draft.setEmployee(chosen);
        m_isLoadingEmployees = false;
        refresh();
    } catch (const std::exception &e) {
        qWarning() << "[TabPersuratanView] Staff not loaded:" << e.what();
    }
    if (!self || generation != m_employeeGeneration || !m_isLoadingEmployees)
        co_return;
    m_isLoadingEmployees = false;
    refresh();
}

QCoro::Task<> TabPersuratanView::_loadStudentAchievement(std::optional<qint64> studentId)
{
    if (!studentId)
        co_return;
    QPointer<TabPersuratanView> self(this);
    // Stepping quickly through students starts several loads. Only the last may set the
    // achievement, otherwise a slow answer for an earlier student would appear in the letter of
    // the current one.
    const quint64 generation = ++m_achievementGeneration;
    try {
        std::optional<Row> row = co_await student_queries::loadLatestAchievement(*studentId);
        if (!self || generation != m_achievementGeneration)
            co_return;
        m_draft.setAchievement(std::move(row));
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
        enqueueDialog([this]() -> QDialog * {
            _showTemplateCatalogModal();
            return m_openDialog;
        });
    }
    if (m_letters.consumeNewLetterRequest()) {
        enqueueDialog([this]() -> QDialog * {
            _showTemplateCatalogModal();
            return m_openDialog;
        });
    }
    if (m_letters.consumeAiDraftRequest()) {
        enqueueDialog([this]() -> QDialog * {
            _showAiDraftDialog();
            return m_openDialog;
        });
    }
}

// Opening is put off to the event loop, so a dialog does not appear in the middle of the signal
// that asked for it. Each entry schedules its own attempt; one that finds a dialog open leaves its
// entry in the queue for the finished handler.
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
    // The entry is removed before it runs, so an opener that returns no dialog is not tried again
    // and the queue moves on to the next.
    const auto open = m_dialogQueue.takeFirst();
    QDialog *dialog = open();
    // The next dialog waits for another turn of the event loop, so the closing one can finish its
    // own handling first.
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
    // The hooks capture this view, which is also the dialog's parent, so the dialog that holds
    // them is destroyed along with it.
    hooks.isActive = [this](const TemplateModel &t) { return m_draft.isCurrentTemplate(t); };
    hooks.apply = [this](const TemplateModel &t) {
        _applyTemplateModel(t);
        showSnackbar(this, QStringLiteral("Template \"") + t.name + QStringLiteral("\" berhasil diterapkan ke editor."),
                     SnackbarKind::Success);
    };
    hooks.download = [this] { detach(_handleDownload30Templates(), "[TabPersuratanView] download templates"); };
    hooks.isDownloading = [this] { return m_letters.isDownloadingTemplates(); };
    auto *dialog = new TemplateCatalogDialog(m_letters, std::move(hooks), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialog = dialog;
    // open() shows the dialog window-modally and returns at once, which lets runNextDialog connect
    // to its finished signal. A blocking exec() would deliver that signal before the connection
    // exists.
    dialog->open();
}

QCoro::Task<> TabPersuratanView::_handleDownload30Templates()
{
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    // The holder tells the catalogue and the tab while it downloads.
    const LetterProvider::TemplateDownload pull = co_await letters->downloadTemplates();
    if (!self)
        co_return;
    // The outcomes are tested from worst to best: an error, nothing stored, bundled templates
    // only, then a real download. Both usable outcomes apply the first template to the editor; the
    // other two leave the draft alone.
    if (!pull.failure.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal mengunduh template: ") + pull.failure, SnackbarKind::Failure);
    } else if (pull.written == 0) {
        // Nothing was stored: the list stays as the local table has it.
        showSnackbar(this,
                     QStringLiteral("Gagal mengunduh template: tidak ada template yang tersimpan dari Server."),
                     SnackbarKind::Failure);
    } else if (!pull.fromServer) {
        // The bundled templates are usable, but the server did not give them.
        showSnackbar(this, bundledTemplatesMessage(QStringLiteral("mengunduh template"), pull.written, pull.serverProblem),
                     SnackbarKind::Failure);
        // The list is checked separately from the written count, because first() on an empty list
        // is undefined.
        if (!m_letters.templates().isEmpty())
            _applyTemplateModel(m_letters.templates().first());
    } else {
        showSnackbar(this,
                     QStringLiteral("✓ Berhasil mengunduh ") + QString::number(pull.written)
                         + QStringLiteral(" template surat resmi dari Server! Akses pembuatan surat telah dibuka."),
                     SnackbarKind::Success);
        if (!m_letters.templates().isEmpty())
            _applyTemplateModel(m_letters.templates().first());
    }
}

// ---------------------------------------------------------------------------
// Draft assistant

void TabPersuratanView::_showAiDraftDialog()
{
    if (m_openDialog && m_openDialog->isVisible())
        return;
    std::optional<QString> student;
    if (m_draft.student())
        student = m_draft.student()->name;
    auto *dialog = new AiDraftDialog(
        m_app.school(), student,
        [this](const QString &instruction, const QString &purpose, const QString &recipient,
               const std::optional<SchoolModel> &school) { _generateAiLetterDraft(instruction, purpose, recipient, school); },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialog = dialog;
    dialog->open();
}

// The texts are composed in a direct call with no wait, so the view cannot disappear in between.
// Without a school, the sample school's name is used, so the letter still has one to show.
void TabPersuratanView::_generateAiLetterDraft(const QString &instruction, const QString &purpose,
                                               const QString &recipient, const std::optional<SchoolModel> &school)
{
    const QString name = school ? school->name : sample_values::school().name;
    const LetterTexts draft = letter_draft::draft(purpose, recipient, instruction, name, Clock::today());
    m_draft.setEditing(true);
    m_draft.applyTexts(draft);
    refresh();
    showSnackbar(this,
                 QStringLiteral("Draf surat berhasil disusun oleh Draf AI! Anda dapat menyuntingnya langsung pada editor."),
                 SnackbarKind::Violet);
}

// ---------------------------------------------------------------------------
// Variables

QStringList TabPersuratanView::_getVisibleVariableTags() const
{
    return letter_variables::tagsOfGroup(m_variableGroup);
}

// The chip is made without a parent; whoever asks for it must put it in a layout or delete it.
Chip *TabPersuratanView::_buildTagChip(const QString &tag)
{
    auto *chip = new Chip(tag);
    chip->setObjectName(QStringLiteral("variableChip"));
    chip->setAccessibleName(QStringLiteral("Sisipkan ") + tag);
    chip->setColor(theme::palette().violet);
    labels::setSize(chip, labels::Size::chip, labels::Weight::bold);
    // A click leaves the caret and selection in the field being edited; Tab
    // still reaches the chip, and Space puts the tag in that field.
    chip->setFocusPolicy(Qt::TabFocus);
    connect(chip, &Chip::clicked, this, [this, tag] { _insertTag(tag); });
    return chip;
}

// Both paths edit the document, not the draft: the document's change signal then carries the new
// text to the draft, just as typing does. The editor is used only while it still shows the focused
// document, since its caret would otherwise belong to another text.
void TabPersuratanView::_insertTag(const QString &tag)
{
    if (m_focusedEditor && m_focusedEditor->document() == m_focusedController) {
        // Replaces the selection, or goes in at the caret; the caret ends behind it.
        QTextCursor cursor = m_focusedEditor->textCursor();
        cursor.insertText(tag);
        // textCursor() returns a copy, so the moved caret has to be handed back to the editor.
        m_focusedEditor->setTextCursor(cursor);
        m_focusedEditor->setFocus();
        return;
    }
    // A field never edited has no caret: the tag is appended after a blank.
    QTextCursor cursor(m_focusedController);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QLatin1Char(' ') + tag);
}

// Returns nothing when there is no active year or its name is blank. A year " 2024/2025 " with no
// semester gives "2024/2025" and "Ganjil"; if its first active period has semester 2, that becomes
// "Genap". An active period overrides the year's own semester, and any number other than 2 counts
// as "Ganjil".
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

// ---------------------------------------------------------------------------
// Choices

void TabPersuratanView::setEditorMode(bool editing)
{
    m_draft.setEditing(editing);
}

// Changes a copy and hands it back whole, so a caller that alters several values, such as family
// and size, gives the draft one update.
void TabPersuratanView::setTypography(const std::function<void(LetterTypography &)> &change)
{
    LetterTypography t = m_draft.typography();
    change(t);
    m_draft.setTypography(t);
}

void TabPersuratanView::setChosenTargetType(LetterTargetType target)
{
    m_draft.setChosenTarget(target);
}

void TabPersuratanView::setClassFilter(const QString &filter)
{
    m_classFilter = filter;
    // The picker must be rebuilt under the new filter before the filtered list is read, or the
    // first student would come from the previous class.
    refreshStudentPicker();
    // Choosing a class also moves the letter to that class's first student. If the filter leaves
    // nobody, the student already chosen stays in the letter.
    if (!m_filteredStudents.isEmpty())
        m_draft.setStudent(m_filteredStudents.constFirst());
    refresh();
}

void TabPersuratanView::selectStudent(const StudentModel &student)
{
    // The draft's studentChanged signal starts the achievement load, so nothing else has to be
    // called here.
    m_draft.setStudent(student);
}

void TabPersuratanView::selectEmployee(const EmployeeModel &employee)
{
    m_draft.setEmployee(employee);
}

} // namespace velto
