/*
 * Lets the user choose students and layout, then hands them to the print service as a print job or
 * a PDF. Every control changes a little dialog state and ends in refresh, which derives all texts,
 * list rows and button states again, so new state needs no update code of its own. A class change
 * goes through a coroutine whose result counts only if the dialog still lives and no later choice
 * was made. The list model keeps no ticks itself: it reads the dialog's set through a pointer and
 * reports clicks by signal. Output copies what it needs, closes the dialog and reports to the
 * opener.
 */
#include "views/students/qr_card_dialog.h"

#include "core/support/async.h"
#include "providers/student_provider.h"
#include "services/direct_print_service.h"
#include "widgets/dialogs.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace velto {

namespace {

// Selection is keyed by this number; a student without an id yields 0.
qint64 idOf(const StudentModel &s)
{
    return s.id.value_or(0);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The parameters are taken by value because the coroutine outlives the call that started it: its
// frame keeps the copies across co_await, where references to the caller's locals would dangle.
// The opener may be destroyed while the job runs, hence the QPointer, which is tested only after
// the wait. Success is silent here.
QCoro::Task<> printCards(QPointer<QWidget> opener, QString className, int columns, QString paper, SchoolModel school,
                         QList<StudentModel> students)
{
    auto task = DirectPrintService::instance().printStudentQrCodes(className, columns, paper, school, students);
    const Outcome outcome = co_await printOutcome(std::move(task));
    if (opener && !outcome.success)
        showSnackbar(opener, outcome.message, SnackbarKind::Failure);
}

// Works like printCards but reports success too, with the outcome's message appended to the text.
QCoro::Task<> saveCards(QPointer<QWidget> opener, QString className, int columns, QString paper, SchoolModel school,
                        QList<StudentModel> students)
{
    auto task = DirectPrintService::instance().saveStudentQrCodesPdf(className, columns, paper, school, students);
    const Outcome outcome = co_await saveOutcome(std::move(task));
    if (!opener)
        co_return;
    if (outcome.success)
        showSnackbar(opener, QStringLiteral("PDF berhasil disimpan: ") + outcome.message, SnackbarKind::Success);
    else
        showSnackbar(opener, outcome.message, SnackbarKind::Failure);
}

// The dialog may be closed during the load, and then the result is dropped without calling done.
// The provider is a plain pointer with no such guard, so it has to outlive the load.
QCoro::Task<> loadClass(QPointer<QrCardDialog> dialog, StudentProvider *students, QString className,
                        std::function<void(QList<StudentModel>)> done)
{
    QList<StudentModel> loaded = co_await students->getAllStudentsForPrint(className);
    if (dialog)
        done(std::move(loaded));
}

} // namespace

// --- list model ----------------------------------------------------------------

void QrStudentListModel::setRows(QList<StudentModel> shown, const QSet<qint64> *selected)
{
    // Rows and selection pointer change together between begin and end, since the reset makes
    // attached views discard their old indexes. The set is borrowed, not copied, so it must stay
    // alive as long as the model reads it.
    beginResetModel();
    m_rows = std::move(shown);
    m_selected = selected;
    endResetModel();
}

int QrStudentListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QrStudentListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const StudentModel &s = m_rows.at(index.row());
    // The tick is looked up at each call, so it follows the dialog's set without being stored per
    // row. Before the first setRows the pointer is null and nothing counts as ticked.
    const bool on = m_selected && m_selected->contains(idOf(s));
    switch (role) {
    case Qt::DisplayRole:
        // The line break gives each row two lines. A student Ani with NIS 101, no NISN and class
        // 7A reads "Ani", then "NIS: 101 | NISN: - | Rombel: 7A".
        return s.name + QLatin1Char('\n') + QStringLiteral("NIS: ") + orDash(s.nis) + QStringLiteral(" | NISN: ")
               + orDash(s.nisn) + QStringLiteral(" | Rombel: ") + orDash(s.className);
    // Screen readers get a shorter text on one line instead of the two-line display text.
    case Qt::AccessibleTextRole:
        return s.name + QStringLiteral(", NIS ") + orDash(s.nis);
    case Qt::CheckStateRole:
        return on ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole: {
        QFont f;
        f.setBold(on);
        return f;
    }
    default:
        return {};
    }
}

bool QrStudentListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Nothing is stored here. The new state goes out through toggled, the dialog edits its set and
    // calls refresh, and the resulting model reset redraws the row. That reset replaces m_rows
    // while the signal is still being delivered, so no reference to a row may be used after the
    // emit.
    if (role != Qt::CheckStateRole || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    Q_EMIT toggled(idOf(m_rows.at(index.row())), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags QrStudentListModel::flags(const QModelIndex &index) const
{
    // Without the checkable flag the view would draw the box but ignore clicks on it, and setData
    // would not be reached.
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

// --- dialog --------------------------------------------------------------------

QrCardDialog::QrCardDialog(StudentProvider &students, SchoolModel school, QStringList classOptions,
                           QString chosenClass, QList<StudentModel> loaded, QWidget *opener, QWidget *parent)
    : QDialog(parent), m_students(students), m_school(std::move(school)), m_chosenClass(std::move(chosenClass)),
      m_loaded(std::move(loaded)), m_opener(opener)
{
    // The constructor builds the dialog from top to bottom: heading, the three choices, the mode
    // buttons, the two-page panel and the footer. The students passed in are shown at once, so no
    // load is started here.
    setObjectName(QStringLiteral("qrCardDialog"));
    setWindowTitle(QStringLiteral("Cetak Kartu QR Code Peserta Didik"));
    setAccessibleName(windowTitle());
    resize(780, 640);
    setModal(true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 14);
    root->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = labels::wrapped(QStringLiteral("\u25A6"), this);
    labels::setSize(icon, labels::Size::glyph);
    theme::setTone(icon, theme::Tone::violet);
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = labels::wrapped(windowTitle(), this);
    labels::setSize(title, labels::Size::titleLarge, labels::Weight::bold);
    titles->addWidget(title);
    auto *subtitle = labels::wrapped(QStringLiteral("Cetak kartu identitas QR Code mini (NIS siswa) dengan tata letak grid presisi"), this);
    theme::setTone(subtitle, theme::Tone::secondary);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    head->addWidget(dialogCloseButton(this, this, QStringLiteral("qrCloseButton")), 0, Qt::AlignTop);
    root->addLayout(head);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(12);
    m_class = new QComboBox;
    m_class->setObjectName(QStringLiteral("qrClassChoice"));
    m_class->addItems(classOptions);
    m_class->setCurrentText(m_chosenClass);
    // The activated signal fires only on a user's choice, so the setCurrentText above does not
    // trigger a load of students that are already there.
    connect(m_class, &QComboBox::activated, this, [this](int i) { chooseClass(m_class->itemText(i)); });
    choices->addWidget(record_form::captioned(QStringLiteral("Filter Rombel / Kelas"),
                                              record_form::_buildDropdownContainer(m_class)),
                       1);
    auto *paper = new QComboBox;
    paper->setObjectName(QStringLiteral("qrPaperChoice"));
    // The item data, not the visible text, is what ends up in m_paper and goes to cardsPerSheet
    // and the print service, so the wording can change freely. The first entry has to match the
    // member's initial "A4", because nothing syncs the box with it.
    paper->addItem(QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("A4"));
    paper->addItem(QStringLiteral("F4 / Folio (215 x 330 mm)"), QStringLiteral("F4"));
    connect(paper, &QComboBox::activated, this, [this, paper](int i) {
        m_paper = paper->itemData(i).toString();
        refresh();
    });
    choices->addWidget(record_form::captioned(QStringLiteral("Ukuran Kertas"), record_form::_buildDropdownContainer(paper)), 1);
    auto *columns = new QComboBox;
    columns->setObjectName(QStringLiteral("qrColumnsChoice"));
    // The first entry likewise matches the initial m_columns of 3; putting 2 first would show one
    // value while the other was in use.
    columns->addItem(QStringLiteral("3 QR Code / Baris"), 3);
    columns->addItem(QStringLiteral("2 QR Code / Baris"), 2);
    connect(columns, &QComboBox::activated, this, [this, columns](int i) {
        m_columns = columns->itemData(i).toInt();
        refresh();
    });
    choices->addWidget(record_form::captioned(QStringLiteral("Kolom per Baris"),
                                              record_form::_buildDropdownContainer(columns)),
                       1);
    root->addLayout(choices);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_wholeClass = new QPushButton(this);
    m_wholeClass->setObjectName(QStringLiteral("qrWholeClassButton"));
    m_customButton = new QPushButton(this);
    m_customButton->setObjectName(QStringLiteral("qrCustomButton"));
    // Both buttons look alike here; refresh marks exactly one as selected, according to m_custom.
    for (QPushButton *b : {m_wholeClass, m_customButton}) {
        theme::setRole(b, theme::Role::segment);
        theme::setTone(b, theme::Tone::primary);
        segments->addWidget(b, 1);
    }
    connect(m_wholeClass, &QPushButton::clicked, this, [this] { setCustom(false); });
    connect(m_customButton, &QPushButton::clicked, this, [this] { setCustom(true); });
    root->addLayout(segments);

    // Page order matters: refresh picks page 0 for the whole class and page 1 for the custom
    // selection by number.
    m_panel = new QStackedWidget(this);
    auto *info = new QFrame(m_panel);
    theme::setRole(info, theme::Role::box);
    auto *infoColumn = new QVBoxLayout(info);
    m_format = labels::wrapped(QString(), info);
    m_format->setObjectName(QStringLiteral("qrFormatLabel"));
    theme::setStrong(m_format);
    infoColumn->addWidget(m_format);
    for (const QString &line :
         {QStringLiteral("\u2022 Area cetak dirancang seukuran lebih kecil dari ID Card standar (Mini Badge Card 62 x 65 mm)."),
          QStringLiteral("\u2022 Dilengkapi garis putus-putus pembatas untuk memudahkan pemotongan (cutting guide)."),
          QStringLiteral("\u2022 Setiap kartu memuat Nama Sekolah, QR Code (berisi NIS siswa), Nama Lengkap, NIS, NISN, dan Rombel."),
          QStringLiteral("\u2022 Output dapat langsung dikirim ke printer fisik atau disimpan sebagai file PDF.")})
        infoColumn->addWidget(labels::wrapped(line, info));
    infoColumn->addStretch(1);
    m_estimate = labels::wrapped(QString(), info);
    m_estimate->setObjectName(QStringLiteral("qrEstimateLabel"));
    theme::setStrong(m_estimate);
    m_average = labels::wrapped(QString(), info);
    m_average->setObjectName(QStringLiteral("qrAverageLabel"));
    infoColumn->addWidget(m_estimate);
    infoColumn->addWidget(m_average);
    m_panel->addWidget(info);

    auto *custom = new QWidget(m_panel);
    auto *customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(custom);
    m_search->setObjectName(QStringLiteral("qrSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama siswa, NIS, atau NISN..."));
    m_search->setAccessibleName(QStringLiteral("Cari siswa"));
    m_search->setClearButtonEnabled(true);
    theme::setRole(m_search, theme::Role::field);
    connect(m_search, &QLineEdit::textChanged, this, &QrCardDialog::refresh);
    searchRow->addWidget(m_search, 1);
    auto *all = new QPushButton(QStringLiteral("Pilih Semua"), custom);
    all->setObjectName(QStringLiteral("qrSelectAllButton"));
    theme::setRole(all, theme::Role::outlined);
    connect(all, &QPushButton::clicked, this, &QrCardDialog::selectAll);
    auto *none = new QPushButton(QStringLiteral("Hapus Pilihan"), custom);
    none->setObjectName(QStringLiteral("qrClearSelectionButton"));
    theme::setRole(none, theme::Role::danger);
    // Clears every tick, including those of rows hidden by the search. The count then drops to 0
    // and refresh disables both output buttons.
    connect(none, &QPushButton::clicked, this, [this] {
        m_selected.clear();
        refresh();
    });
    searchRow->addWidget(all);
    searchRow->addWidget(none);
    customColumn->addLayout(searchRow);
    m_listModel = new QrStudentListModel(this);
    // The set must be edited before refresh, which recounts from it and resets the list. Only the
    // clicked id changes, so ticks on rows filtered out by the search stay.
    connect(m_listModel, &QrStudentListModel::toggled, this, [this](qint64 id, bool on) {
        if (on)
            m_selected.insert(id);
        else
            m_selected.remove(id);
        refresh();
    });
    m_list = new QListView(custom);
    m_list->setObjectName(QStringLiteral("qrStudentList"));
    m_list->setAccessibleName(QStringLiteral("Daftar siswa"));
    m_list->setModel(m_listModel);
    m_list->setSpacing(2);
    customColumn->addWidget(m_list, 1);
    m_noMatch = labels::wrapped(QStringLiteral("Tidak ada siswa yang cocok."), custom);
    m_noMatch->setObjectName(QStringLiteral("qrNoMatchLabel"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    customColumn->addWidget(m_noMatch);
    m_panel->addWidget(custom);
    root->addWidget(m_panel, 1);

    auto *footer = new QHBoxLayout;
    m_total = labels::wrapped(QString(), this);
    m_total->setObjectName(QStringLiteral("qrTotalLabel"));
    theme::setStrong(m_total);
    footer->addWidget(m_total, 1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("qrCancelButton"));
    theme::setRole(cancel, theme::Role::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(QStringLiteral("Simpan PDF"), this);
    m_save->setObjectName(QStringLiteral("qrSavePdfButton"));
    theme::setRole(m_save, theme::Role::outlined);
    // Both output buttons share one path, and the flag alone decides between file and printer.
    connect(m_save, &QPushButton::clicked, this, [this] { output(true); });
    m_print = new QPushButton(QStringLiteral("Cetak / Print"), this);
    m_print->setObjectName(QStringLiteral("qrPrintButton"));
    theme::setRole(m_print, theme::Role::violet);
    connect(m_print, &QPushButton::clicked, this, [this] { output(false); });
    footer->addWidget(cancel);
    footer->addWidget(m_save);
    footer->addWidget(m_print);
    root->addLayout(footer);
    // Has to come last: refresh uses the labels, buttons, search field, list and model created
    // above without null checks.
    refresh();
}

// The paper name is compared without regard to case, and anything other than F4 counts as A4; any
// column number other than 2 counts as 3. The results are whole rows: A4 has 4 rows, giving 8 or
// 12 cards, and F4 has 5, giving 10 or 15.
int QrCardDialog::cardsPerSheet(const QString &paper, int columns)
{
    const bool f4 = paper.toUpper() == QLatin1String("F4");
    if (columns == 2)
        return f4 ? 10 : 8;
    return f4 ? 15 : 12;
}

int QrCardDialog::sheetsFor(int count, const QString &paper, int columns)
{
    const int perSheet = cardsPerSheet(paper, columns);
    // Integer division rounded up, as a part-filled sheet still uses paper. With 12 cards a sheet,
    // 24 students give 35 / 12 = 2 sheets and 25 give 36 / 12 = 3. A count of zero or less gives
    // 0.
    return count <= 0 ? 0 : (count + perSheet - 1) / perSheet;
}

// The single source for what gets printed, used for both the count in refresh and the job in
// output, so the two agree. In whole-class mode the ticks are ignored; in custom mode the loop
// walks m_loaded, because a QSet has no order and the cards should keep the order of the class.
QList<StudentModel> QrCardDialog::printList() const
{
    if (!m_custom)
        return m_loaded;
    QList<StudentModel> list;
    for (const StudentModel &s : m_loaded)
        if (m_selected.contains(idOf(s)))
            list << s;
    return list;
}

void QrCardDialog::chooseClass(const QString &className)
{
    // The class and its students change together, once the load is back.
    const quint64 generation = ++m_loadGeneration;
    QPointer<QrCardDialog> self(this);
    // The call returns at once and the dialog stays usable, so several loads can overlap. The
    // guarded pointer is passed both to the coroutine and to the callback, as either may run after
    // the dialog is gone.
    detach(loadClass(self, &m_students, className,
                     [self, generation, className](QList<StudentModel> loaded) {
                         // Only the latest choice may land. If 7A is chosen as load 1 and 7B as
                         // load 2, and 7A comes back last, 1 no longer equals 2 and its students
                         // are dropped.
                         if (!self || generation != self->m_loadGeneration)
                             return;
                         self->m_chosenClass = className;
                         self->m_loaded = std::move(loaded);
                         // Old ticks belong to students of the previous class. In custom mode all
                         // the new students start ticked; otherwise the set stays empty and
                         // setCustom fills it when the user switches over.
                         self->m_selected.clear();
                         if (self->m_custom)
                             for (const StudentModel &s : self->m_loaded)
                                 self->m_selected.insert(idOf(s));
                         self->refresh();
                     }),
           "[QrCardDialog] getAllStudentsForPrint");
}

void QrCardDialog::setCustom(bool custom)
{
    // Entering custom mode with nothing ticked ticks everyone, so the user starts from the full
    // class and removes names. An existing selection is kept: with 5 of 30 ticked, going to the
    // whole class and back still gives 5.
    m_custom = custom;
    if (custom && m_selected.isEmpty())
        for (const StudentModel &s : m_loaded)
            m_selected.insert(idOf(s));
    refresh();
}

void QrCardDialog::selectAll()
{
    // Takes all loaded students, not just the rows that match the search.
    for (const StudentModel &s : m_loaded)
        m_selected.insert(idOf(s));
    refresh();
}

void QrCardDialog::refresh()
{
    // This count depends on the mode, while the button texts show both figures. With 30 loaded and
    // 5 ticked, the buttons read 30 and 5, and the count is 30 for the whole class or 5 in custom
    // mode.
    const int count = int(printList().size());
    m_wholeClass->setText(QStringLiteral("Cetak Tiap Kelas (%1 Siswa)").arg(m_loaded.size()));
    m_customButton->setText(QStringLiteral("Pilih Siswa Tertentu / Custom (%1 Terpilih)").arg(m_selected.size()));
    m_wholeClass->setAccessibleName(m_wholeClass->text());
    m_customButton->setAccessibleName(m_customButton->text());
    theme::setSelected(m_wholeClass, !m_custom);
    theme::setSelected(m_customButton, m_custom);
    m_panel->setCurrentIndex(m_custom ? 1 : 0);
    m_format->setText(QStringLiteral("Format Cetak: %1 Peserta Didik Akan Dicetak").arg(count));
    m_estimate->setText(QStringLiteral("Estimasi Kertas: %1 Lembar (%2, %3 Kolom)")
                            .arg(sheetsFor(count, m_paper, m_columns))
                            .arg(m_paper.toUpper())
                            .arg(m_columns));
    m_average->setText(QStringLiteral("Rata-rata %1 Kartu / Lembar").arg(cardsPerSheet(m_paper, m_columns)));

    // The search narrows only the visible rows; printList does not look at it, so a ticked student
    // who is filtered out is still printed. Case and outer spaces are ignored, and an empty search
    // shows everyone.
    const QString needle = m_search->text().trimmed().toLower();
    QList<StudentModel> shown;
    for (const StudentModel &s : m_loaded) {
        if (needle.isEmpty() || s.name.toLower().contains(needle) || s.nis.toLower().contains(needle)
            || s.nisn.toLower().contains(needle))
            shown << s;
    }
    // The label and the list take turns, so an empty result shows a message instead of a blank
    // list.
    m_noMatch->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
    // The model receives the address of the member set, which stays the same for the dialog's life
    // even though its contents change.
    m_listModel->setRows(shown, &m_selected);

    m_total->setText(QStringLiteral("Total: %1 Siswa terpilih").arg(count));
    m_save->setEnabled(count > 0);
    m_print->setEnabled(count > 0);
}

void QrCardDialog::output(bool save)
{
    const QList<StudentModel> students = printList();
    if (students.isEmpty())
        return;
    // Everything the job needs is copied before accept closes the dialog, since the job runs on
    // after that and must not depend on the dialog still existing. Messages go to the opener for
    // the same reason.
    QPointer<QWidget> opener = m_opener;
    const QString className = m_chosenClass;
    const int columns = m_columns;
    const QString paper = m_paper;
    const SchoolModel school = m_school;
    accept();
    if (save) {
        showSnackbar(opener, QStringLiteral("Sedang membuat file PDF..."));
        detach(saveCards(opener, className, columns, paper, school, students), "[QrCardDialog] save");
    } else {
        detach(printCards(opener, className, columns, paper, school, students), "[QrCardDialog] print");
    }
}

} // namespace velto
