/*
 * Shows the school's subjects as a filterable table and opens the dialogs that change them. The
 * academic provider holds the subjects, the category filter and the search text; the controls here
 * write to it, and its changed signal runs refresh, which rebuilds the category box, rows, count
 * and table height from it. Row buttons and double clicks meet in runRowAction, which picks the
 * edit, teacher or delete flow. Dialogs open without blocking, so whatever they need later is
 * copied or held through a QPointer. buildUi has to run before refresh, which uses the widgets it
 * creates.
 */
#include "views/academic/subjects_section.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "views/academic/master_catalog_dialog.h"
#include "views/academic/subject_teacher_dialogs.h"
#include "views/academic/subjects_table_model.h"
#include "widgets/combo_items.h"
#include "widgets/labels.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Fixed number, code, status and action columns; name, category and
// teachers share the rest as 4 : 2.5 : 3.5.
class SubjectsTableView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    // Shares out the width again on every resize, as the header is in Fixed mode and won't stretch
    // columns by itself.
    void resizeEvent(QResizeEvent *event) override
    {
        QTableView::resizeEvent(event);
        // A resize can arrive before the model is set; the column indexes below hold only for a
        // model with exactly these columns.
        if (!model() || model()->columnCount() != SubjectsTableModel::ColumnCount)
            return;
        // The four numbers are the fixed widths set in buildUi, 368 in total; change both places
        // together. A viewport narrower than that gives 0 instead of a negative width.
        const int rest = std::max(0, viewport()->width() - 48 - 110 - 90 - 120);
        const int name = rest * 4 / 10;
        const int category = rest * 25 / 100;
        setColumnWidth(SubjectsTableModel::Name, name);
        setColumnWidth(SubjectsTableModel::Category, category);
        // Teachers takes the remainder, not its own 35 percent, so integer division loses no
        // pixel. A viewport of 1367 leaves 999: name 399, category 249, teachers 351.
        setColumnWidth(SubjectsTableModel::Teachers, rest - name - category);
    }
};

// Each pair is the label shown and the value stored in the subject: choosing "Umum (Kelompok A &
// B)" saves "Umum". Changing a second string means subjects already holding the old value no
// longer match an entry in the edit dialog.
const QList<std::pair<QString, QString>> &subjectCategories()
{
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("Umum (Kelompok A & B)"), QStringLiteral("Umum")},
        {QStringLiteral("Kejuruan / Produktif"), QStringLiteral("Kejuruan")},
        {QStringLiteral("Muatan Lokal"), QStringLiteral("Muatan Lokal")},
        {QStringLiteral("Peminatan / Pilihan"), QStringLiteral("Pilihan")},
    };
    return list;
}

} // namespace

// The provider is kept by reference and must outlive this widget. The teachers callback is only
// stored here; it is called when a teacher dialog opens.
SubjectsSection::SubjectsSection(AcademicProvider &academic, Teachers teachers, QWidget *parent)
    : QWidget(parent), m_academic(academic), m_teachers(std::move(teachers))
{
    setObjectName(QStringLiteral("subjectsSection"));
    buildUi();
    connect(&m_academic, &AcademicProvider::changed, this, &SubjectsSection::refresh);
    // Shows what the provider already holds, without waiting for its next signal.
    refresh();
}

void SubjectsSection::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(14);

    auto *distribution = new QPushButton(QStringLiteral("Distribusi Guru Mapel"), this);
    distribution->setObjectName(QStringLiteral("subjectsDistributionButton"));
    theme::setRole(distribution, theme::Role::outlined);
    connect(distribution, &QPushButton::clicked, this, &SubjectsSection::showSubjectDistributionModal);
    auto *catalog = new QPushButton(QStringLiteral("Adopsi dari Katalog Master"), this);
    catalog->setObjectName(QStringLiteral("subjectsCatalogButton"));
    theme::setRole(catalog, theme::Role::violet);
    connect(catalog, &QPushButton::clicked, this, &SubjectsSection::showCatalogModal);
    auto *reload = section_parts::refreshButton(QStringLiteral("Segarkan Data"), QStringLiteral("subjectsRefreshButton"), this);
    // The load runs detached and nothing here waits for it; the table is redrawn only when the
    // provider signals a change.
    connect(reload, &QToolButton::clicked, this,
            [this] { detach(m_academic.loadAllAcademicData(), "[SubjectsSection] loadAllAcademicData"); });
    root->addLayout(section_parts::header(
        QStringLiteral("Mata Pelajaran Sekolah"),
        QStringLiteral("Kelola mata pelajaran aktif di sekolah dengan mengadopsi dari katalog master mata pelajaran "
                       "kurikulum nasional dan penugasan guru pengampu."),
        {distribution, catalog, reload}, this));

    // Filter bar.
    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("subjectsCategoryFilter"));
    // activated fires only for a choice by the user, so the index that refresh sets doesn't write
    // the filter back to the provider. The item data is passed on, not the label.
    connect(m_category, &QComboBox::activated, this,
            [this](int i) { m_academic.setSubjectCategoryFilter(m_category->itemData(i).toString()); });
    filters->addWidget(form_fields::labelled(QStringLiteral("KATEGORI / KELOMPOK"), m_category), 4);
    subjectSearchController = form_fields::lineEdit(QStringLiteral("Ketik nama atau kode mapel..."),
                                                    style()->standardIcon(QStyle::SP_FileDialogContentsView), this);
    subjectSearchController->setObjectName(QStringLiteral("subjectsSearchField"));
    subjectSearchController->setClearButtonEnabled(true);
    // The holder's kept search still filters the list: the field shows it.
    subjectSearchController->setText(m_academic.subjectSearchQuery());
    // textEdited, unlike textChanged, stays silent on setText, so filling in the kept search
    // doesn't set it again. The clear button does emit it, with an empty text, and so resets the
    // search.
    connect(subjectSearchController, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_academic.setSubjectSearchQuery(text); });
    filters->addWidget(form_fields::labelled(QStringLiteral("CARI MATA PELAJARAN"), subjectSearchController), 5);
    auto *countBox = new QHBoxLayout;
    countBox->addWidget(labels::plain(QStringLiteral("Mapel Terdaftar:"), this));
    m_count = labels::plain(QString(), this);
    m_count->setObjectName(QStringLiteral("subjectsCount"));
    theme::setRole(m_count, theme::Role::badge);
    theme::setTone(m_count, theme::Tone::primary);
    countBox->addWidget(m_count);
    filters->addLayout(countBox);
    filters->setAlignment(countBox, Qt::AlignBottom);
    root->addLayout(filters);

    m_body = new StateArea(this, StateArea::Height::shownPage);
    m_body->setEmptyCard(QStringLiteral("Belum ada data mata pelajaran."), [this] { showCatalogModal(); })
        ->setObjectName(QStringLiteral("subjectsEmptyCard"));
    m_model = new SubjectsTableModel(this);
    m_table = new SubjectsTableView(m_body);
    m_table->setObjectName(QStringLiteral("subjectsTable"));
    m_table->setAccessibleName(QStringLiteral("Daftar mata pelajaran sekolah"));
    m_table->setModel(m_model);
    // setItemDelegate takes no ownership; the table as parent is what deletes the delegate.
    auto *delegate = new SubjectsTableDelegate(m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &SubjectsTableDelegate::triggered, this,
            [this](SubjectAction action, int row) { runRowAction(int(action), row); });
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // refresh gives the table the height of all its rows, so it has nothing to scroll vertically
    // by itself.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *h = m_table->horizontalHeader();
    // Fixed stops the user from dragging columns, while resizeSection and setColumnWidth still
    // work from code.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->resizeSection(SubjectsTableModel::No, 48);
    h->resizeSection(SubjectsTableModel::Code, 110);
    h->resizeSection(SubjectsTableModel::Status, 90);
    h->resizeSection(SubjectsTableModel::Actions, 120);
    delegate->rowActions()->attach(m_table);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { runRowAction(int(SubjectAction::Detail), index.row()); });
    m_body->addContent(m_table);
    m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(m_body);
    root->addStretch(1);
}

// Rebuilds everything shown from the provider's present state. It may run at any time and any
// number of times, as it keeps nothing from the run before except the widgets.
void SubjectsSection::refresh()
{
    QList<combo_items::Entry> categories{{QStringLiteral("-- Semua Kategori --"), QString()}};
    for (const QString &c : m_academic.availableSubjectCategories())
        categories.append({c, c});
    {
        // Replacing the items moves the current index; the blocker keeps the box's signals quiet
        // until the closing brace. If the kept filter isn't among the categories, findData gives
        // -1 and qMax selects entry 0, the one for all categories.
        const QSignalBlocker block(m_category);
        combo_items::replace(m_category, categories);
        m_category->setCurrentIndex(qMax(0, m_category->findData(m_academic.subjectCategoryFilter())));
    }

    const QList<SubjectModel> shown = m_academic.filteredSubjects();
    m_model->setSubjects(shown);
    m_count->setText(QStringLiteral("%1 Mapel").arg(shown.size()));
    // The list is the filtered one, so a search without a match counts as empty just like a school
    // without subjects.
    m_body->showState(false, shown.isEmpty());
    // The table grows with its rows; the tab scrolls.
    m_table->resizeRowsToContents();
    // Needs the new rows in the model and their heights settled, hence its place at the end. The
    // header's size hint is used because its real height may not be laid out yet. With a header of
    // 30 and three rows of 48 the table gets 30 + 4 + 144 = 178.
    int height = m_table->horizontalHeader()->sizeHint().height() + 4;
    for (int r = 0; r < m_model->rowCount(); ++r)
        height += m_table->rowHeight(r);
    m_table->setFixedHeight(height);
}

// Takes the action as an int and casts it back to SubjectAction; a row without a record does
// nothing.
void SubjectsSection::runRowAction(int action, int row)
{
    const SubjectModel *subject = m_model->recordAt(row);
    if (!subject)
        return;
    // The pointer leads into the model's rows, which a refresh can replace while a dialog is
    // opening or open. The copy keeps the subject valid.
    const SubjectModel s = *subject;
    switch (SubjectAction(action)) {
    case SubjectAction::AssignTeacher:
        showAssignTeacherModal(s);
        break;
    case SubjectAction::Detail:
        showSubjectDialog(s);
        break;
    case SubjectAction::Delete:
        // Deletion goes by the local id, so a subject without one can't be deleted from here.
        if (s.id)
            confirmDeleteSubject(s);
        break;
    }
}

// Fills a dialog from the subject and returns at once; the save happens later in the click
// handler. The subject is edited as it was when the dialog opened, even if the provider changes
// meanwhile.
void SubjectsSection::showSubjectDialog(const SubjectModel &subject)
{
    const section_parts::DialogFrame f =
        section_parts::dialogFrame(new QDialog(this), QStringLiteral("subjectDialog"), QStringLiteral("Detail / Edit Mata Pelajaran"),
                                   QStringLiteral("Kelola identitas mapel kurikulum sekolah."), 440);
    auto *code = form_fields::lineEdit(QStringLiteral("Contoh: MAT, BIND, PAI"), {}, f.dialog);
    code->setObjectName(QStringLiteral("subjectCodeField"));
    code->setText(subject.code);
    f.content->addWidget(form_fields::labelled(QStringLiteral("Kode Mapel *"), code));
    auto *name = form_fields::lineEdit(QStringLiteral("Contoh: Matematika Wajib"), {}, f.dialog);
    name->setObjectName(QStringLiteral("subjectNameField"));
    name->setText(subject.name);
    f.content->addWidget(form_fields::labelled(QStringLiteral("Nama Mata Pelajaran *"), name));
    auto *category = new QComboBox(f.dialog);
    category->setObjectName(QStringLiteral("subjectCategoryField"));
    for (const auto &[label, value] : subjectCategories())
        category->addItem(label, value);
    // The subject's own category stays chosen until the user picks one,
    // also when it is none of the four.
    category->setCurrentIndex(category->findData(subject.category));
    // A category outside the four, say "Seni", gives index -1: the box shows "Seni" as
    // placeholder, and saving falls back to the subject's own value. Without the explicit -1 the
    // box would stand on the first entry, which addItem selects by itself.
    if (category->currentIndex() < 0)
        category->setPlaceholderText(subject.category);
    f.content->addWidget(form_fields::labelled(QStringLiteral("Kategori / Kelompok"), category));
    auto *description =
        form_fields::multiLineEdit(QStringLiteral("Capaian dan kompetensi dasar mata pelajaran..."), 2, f.dialog);
    description->setObjectName(QStringLiteral("subjectDescriptionField"));
    description->setPlainText(subject.description.value_or(QString()));
    f.content->addWidget(form_fields::labelled(QStringLiteral("Deskripsi Standar (Opsional)"), description));
    auto *active = new QCheckBox(QStringLiteral("Aktif Digunakan di Kurikulum"), f.dialog);
    active->setObjectName(QStringLiteral("subjectActiveField"));
    active->setChecked(subject.isActive);
    f.content->addWidget(active);
    QLabel *failure = section_parts::failureLine(f.dialog, f.content, QStringLiteral("subjectError"));

    auto *cancel = new QPushButton(QStringLiteral("Batal"), f.dialog);
    cancel->setObjectName(QStringLiteral("subjectCancelButton"));
    auto *save = new QPushButton(QStringLiteral("Simpan Mapel"), f.dialog);
    save->setObjectName(QStringLiteral("subjectSaveButton"));
    save->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    theme::setRole(save, theme::Role::violet);
    // Enter in a one-line field presses the default button, so it saves like a click.
    save->setDefault(true);
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(save);
    QDialog *dialog = f.dialog;
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // A local pointer lets the handler below copy the provider's address instead of capturing this
    // section.
    AcademicProvider *academic = &m_academic;
    // Capturing by value copies the whole subject, though it is a reference here; the caller's
    // object is gone by the time of the click.
    connect(save, &QPushButton::clicked, dialog, [=] {
        // A name of blanks only counts as empty: the click does nothing and the dialog stays open
        // with its input.
        const QString trimmedName = name->text().trimmed();
        if (trimmedName.isEmpty())
            return;
        // Starts from a blank record, so a field not set below reaches the provider with its
        // default value. A new field in SubjectModel that must survive editing needs its line
        // here.
        SubjectModel edited;
        edited.id = subject.id;
        edited.serverId = subject.serverId;
        edited.schoolId = subject.schoolId;
        edited.code = code->text().trimmed();
        edited.name = trimmedName;
        edited.category = category->currentIndex() >= 0 ? category->currentData().toString() : subject.category;
        // Blank text leaves the optional description unset rather than storing an empty string.
        const QString text = description->toPlainText().trimmed();
        if (!text.isEmpty())
            edited.description = text;
        edited.isActive = active->isChecked();
        // Editing keeps the subject's place in the list.
        edited.orderIndex = subject.orderIndex;
        section_parts::awaitDialogChange(dialog, save, failure, academic->saveSubjectOutcome(edited),
                                         QStringLiteral("menyimpan mata pelajaran"));
    });
    dialog->open();
}

void SubjectsSection::confirmDeleteSubject(const SubjectModel &subject)
{
    // The id is dereferenced below, so the method checks it itself and doesn't rely on
    // runRowAction.
    if (!subject.id)
        return;
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Hapus Mata Pelajaran");
    // The deletion is local only: a subject the server keeps comes back with
    // the next reload, so the text says so instead of promising a removal.
    options.message = QStringLiteral("Apakah Anda yakin ingin menghapus ") + subject.name
                      + QStringLiteral(" dari kurikulum sekolah? ")
                      + (subject.serverId
                             ? QStringLiteral("Mata pelajaran ini hanya dihapus dari komputer ini: selama masih tercatat "
                                              "di server, ia akan muncul kembali saat data akademik disegarkan. Jadwal "
                                              "dan penugasan guru di server tidak ikut terhapus.")
                             : QStringLiteral("Mata pelajaran ini belum tercatat di server, jadi akan hilang dari daftar."));
    options.confirmLabel = QStringLiteral("Hapus Mapel");
    options.destructive = true;
    const qint64 id = *subject.id;
    AcademicProvider *academic = &m_academic;
    // The lambda captures nothing on purpose: captures live in the lambda object, which is
    // destroyed at the end of this statement, while the coroutine goes on after its first
    // co_await. Parameters are copied into the coroutine's frame and last as long as it does.
    detach([](QPointer<SubjectsSection> self, AcademicProvider *academic, ConfirmationDialog::Options options,
              qint64 id) -> QCoro::Task<> {
        const bool confirmed = co_await ConfirmationDialog::ask(self, options);
        if (!confirmed)
            co_return;
        // Once confirmed, the deletion goes ahead even if the section has been closed meanwhile;
        // it needs only the provider, which must still exist.
        const Outcome outcome = co_await academic->deleteSubjectOutcome(id);
        // The section may be gone after the wait, so the pointer is tested before it serves as the
        // snackbar's parent. Success shows no message.
        if (self && !outcome)
            showSnackbar(self, outcome.failureText(QStringLiteral("menghapus mata pelajaran")), SnackbarKind::Failure);
    }(QPointer<SubjectsSection>(this), academic, options, id),
           "[SubjectsSection] deleteSubject");
}

void SubjectsSection::showCatalogModal()
{
    auto *dialog = new MasterCatalogDialog(m_academic, this);
    dialog->open();
}

// Asks for the teachers at each opening, so the dialog gets the list of that moment; with no
// callback set it gets an empty one.
void SubjectsSection::showAssignTeacherModal(const SubjectModel &subject)
{
    auto *dialog = new SubjectTeacherDialog(m_academic, subject, m_teachers ? m_teachers() : QList<EmployeeModel>(),
                                            this);
    dialog->open();
}

void SubjectsSection::showSubjectDistributionModal()
{
    auto *dialog = new SubjectDistributionDialog(m_academic.subjects(), this);
    QPointer<SubjectsSection> self(this);
    // The request comes after the overview has closed, so the teacher dialog opens on the section
    // and the two are not stacked.
    connect(dialog, &SubjectDistributionDialog::assignRequested, this, [self](const SubjectModel &subject) {
        if (self)
            self->showAssignTeacherModal(subject);
    });
    dialog->open();
}

} // namespace velto
