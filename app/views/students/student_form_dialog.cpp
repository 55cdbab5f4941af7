/*
 * Runs the three-step form that adds or edits a student. The constructor picks the starting
 * values, builds all three pages at once and opens the first. Text inputs are registered in
 * m_fields by key, while gender, class, religion, residence and transport live in members that
 * change when the user picks an entry. Saving checks the name, gathers both sources into one
 * StudentModel and hands it to a coroutine, which closes the dialog on success and leaves it open
 * on failure. The coroutines hold the dialog through QPointer because it can be gone before the
 * provider answers.
 */
#include "views/students/student_form_dialog.h"

#include "core/support/async.h"
#include "core/support/clock.h"
#include "providers/student_provider.h"
#include "widgets/date_picker.h"
#include "widgets/dialogs.h"
#include "widgets/labels.h"
#include "widgets/icons.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The visible text is also the stored value for these three lists. Rewording an entry therefore
// leaves older records with a text outside the list, which choice() then shows as an extra item.
// The first entry of each list is also the default the constructor sets for a blank value, so the
// two places must agree.
const QStringList kReligions = {QStringLiteral("Islam"),  QStringLiteral("Kristen"), QStringLiteral("Katolik"),
                                QStringLiteral("Hindu"),  QStringLiteral("Buddha"),  QStringLiteral("Konghucu")};
const QStringList kResidences = {QStringLiteral("Bersama Orang Tua"), QStringLiteral("Bersama Wali"),
                                 QStringLiteral("Kost"), QStringLiteral("Asrama / Pesantren"),
                                 QStringLiteral("Panti Asuhan")};
const QStringList kTransports = {QStringLiteral("Sepeda Motor"), QStringLiteral("Jalan Kaki"), QStringLiteral("Sepeda"),
                                 QStringLiteral("Angkutan Umum"), QStringLiteral("Mobil / Antar Jemput")};

// Separates "nothing entered" from a value for the optional fields: three spaces give nullopt, and
// " abc " gives "abc".
std::optional<QString> noneWhenBlank(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The one number that stands for a class in m_classId and in the class menu lookup. The server id
// wins, the local id is the fallback, and a class with neither gives 0.
qint64 classValue(const ClassModel &c)
{
    return c.serverId.value_or(c.id.value_or(0));
}

// The class a value names: by its server id (else local id), or by its local id.
const ClassModel *classFor(const QList<ClassModel> &classes, qint64 value)
{
    // The first match in list order wins. A class with local id 3 and server id 12 is found by 12
    // and by 3, so a record that still holds the local id finds its class too. The returned
    // pointer points into the caller's list and is valid only while that list is unchanged.
    for (const ClassModel &c : classes) {
        if (classValue(c) == value || c.id == value)
            return &c;
    }
    return nullptr;
}

// Class and gender are taken by value, so the request keeps the ones that held when it was
// started, even if the user picks others while it waits.
QCoro::Task<> fillNis(QPointer<StudentFormDialog> dialog, QPointer<QLineEdit> input, StudentProvider *students,
                      std::optional<qint64> classId, QString gender)
{
    // The dialog may be closed and destroyed during this wait, so both pointers are tested
    // afterwards. The answer replaces whatever the input holds at that moment.
    const QString nis = co_await students->generateNextNis(classId, gender);
    if (dialog && input)
        input->setText(nis);
}

// The record is a copy owned by the coroutine, so typing during the save doesn't alter what is
// written. The plain button pointer relies on the dialog: the button is its child, and it is
// touched only after the dialog was found alive.
QCoro::Task<> saveAndClose(QPointer<StudentFormDialog> dialog, StudentProvider *students, StudentModel student,
                           QPushButton *saveButton)
{
    const Outcome saved = co_await students->saveStudentOutcome(student);
    // This test has to come before any use of the dialog or the button, since both go away
    // together.
    if (!dialog)
        co_return;
    if (saved) {
        dialog->accept();
        co_return;
    }
    // The form stays with everything typed in it.
    saveButton->setEnabled(true);
    showSnackbar(dialog, saved.failureText(QStringLiteral("menyimpan data siswa")) + QStringLiteral(" Data pada formulir tidak hilang."),
                 SnackbarKind::Failure);
}

} // namespace

// The order inside matters: the starting values come first because buildStep() reads them, then
// the tabs, pages and buttons, and setStep(0) last because it touches all of these.
StudentFormDialog::StudentFormDialog(StudentProvider &students, QList<ClassModel> classes,
                                     std::optional<StudentModel> student, QWidget *parent)
    : QDialog(parent), m_students(students), m_classes(std::move(classes)), m_student(std::move(student))
{
    const bool editing = m_student.has_value();
    setObjectName(QStringLiteral("studentFormDialog"));
    setWindowTitle(editing ? QStringLiteral("Edit Data Siswa") : QStringLiteral("Tambah Siswa Baru"));
    setAccessibleName(windowTitle());
    setFixedWidth(740);
    setModal(true);

    // For a new student this is a default StudentModel, so the lines below can read the same
    // fields in both cases and fall back to a default where a value is missing or empty.
    const StudentModel s = m_student.value_or(StudentModel());
    m_gender = editing && !s.gender.isEmpty() ? s.gender : QStringLiteral("L");
    m_classId = editing ? s.classId : std::nullopt;
    m_className = editing ? s.className : QString();
    m_religion = s.religion && !s.religion->isEmpty() ? *s.religion : QStringLiteral("Islam");
    m_residence = s.residenceType && !s.residenceType->isEmpty() ? *s.residenceType : QStringLiteral("Bersama Orang Tua");
    m_transport = s.transportation && !s.transportation->isEmpty() ? *s.transportation : QStringLiteral("Sepeda Motor");
    // Reached for a new student and for an edited one without a class id. With no classes loaded,
    // id and name stay as they are.
    if (!m_classId && !m_classes.isEmpty()) {
        // A student whose class id went missing keeps the class of its name,
        // and its stored class name when no class has that name.
        const ClassModel *byName = nullptr;
        // When two classes share the name, the first one is kept, because byName is set only once.
        for (const ClassModel &c : m_classes)
            if (!m_className.isEmpty() && c.name == m_className && !byName)
                byName = &c;
        // Only the id has to be filled in here, as the name already matches.
        if (byName) {
            m_classId = classValue(*byName);
        } else if (m_className.isEmpty()) {
            // With neither id nor name known, the first class is preselected, and both members are
            // set together so they describe the same class.
            m_classId = classValue(m_classes.first());
            m_className = m_classes.first().name;
        }
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 16, 20, 14);
    root->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(icons::tinted(icons::standard(QStyle::SP_FileDialogInfoView), theme::palette().primary).pixmap(36, 36));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("studentFormTitle"));
    title->setTextFormat(Qt::PlainText);
    theme::setRole(title, theme::Role::dialogTitle);
    labels::setSize(title, labels::Size::titleLarge, labels::Weight::bold);
    auto *subtitle = new QLabel(QStringLiteral("Lengkapi formulir biodata peserta didik secara komprehensif"), this);
    subtitle->setTextFormat(Qt::PlainText);
    theme::setTone(subtitle, theme::Tone::secondary);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    head->addWidget(dialogCloseButton(this, this, QStringLiteral("studentFormCloseButton")), 0, Qt::AlignTop);
    root->addLayout(head);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    tabs->addWidget(_buildDialogStepTab(0, icons::standard(QStyle::SP_FileDialogInfoView), QStringLiteral("1. Data Pokok & Kelas")), 1);
    tabs->addWidget(_buildDialogStepTab(1, icons::standard(QStyle::SP_DirHomeIcon), QStringLiteral("2. Orang Tua & Kontak")), 1);
    tabs->addWidget(_buildDialogStepTab(2, icons::standard(QStyle::SP_DriveHDIcon), QStringLiteral("3. Ekonomi & Sekolah Asal")), 1);
    root->addLayout(tabs);

    m_pages = new QStackedWidget(this);
    // Every page is built now, not when it is first opened. That puts all text inputs into
    // m_fields, so buildStudent() can read fields of steps the user never visited, and save() can
    // jump to the name field from any step.
    for (int i = 0; i < 3; ++i) {
        auto *scroll = new QScrollArea(m_pages);
        scroll->setObjectName(QStringLiteral("studentFormStep%1").arg(i));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the page, which buildStep() creates without a parent.
        scroll->setWidget(buildStep(i));
        m_pages->addWidget(scroll);
    }
    m_pages->setMinimumHeight(360);
    root->addWidget(m_pages, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    theme::setRole(line, theme::Role::line);
    root->addWidget(line);

    auto *buttons = new QHBoxLayout;
    m_back = new QPushButton(icons::standard(QStyle::SP_ArrowBack), QStringLiteral("Sebelumnya"), this);
    m_back->setObjectName(QStringLiteral("studentFormBackButton"));
    theme::setRole(m_back, theme::Role::outlined);
    // The lambda reads m_step at the time of the click, so one connection serves all steps;
    // setStep() keeps the result within range.
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(m_step - 1); });
    m_forward = new QPushButton(icons::standard(QStyle::SP_ArrowForward), QStringLiteral("Selanjutnya"), this);
    m_forward->setObjectName(QStringLiteral("studentFormNextButton"));
    theme::setRole(m_forward, theme::Role::outlined);
    connect(m_forward, &QPushButton::clicked, this, [this] { setStep(m_step + 1); });
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("studentFormCancelButton"));
    theme::setRole(cancel, theme::Role::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(icons::standard(QStyle::SP_DialogApplyButton),
                             editing ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah Siswa"), this);
    m_save->setObjectName(QStringLiteral("studentFormSaveButton"));
    theme::setRole(m_save, theme::Role::primary);
    connect(m_save, &QPushButton::clicked, this, &StudentFormDialog::save);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    root->addLayout(buttons);

    setStep(0);
}

QPushButton *StudentFormDialog::_buildDialogStepTab(int index, const QIcon &icon, const QString &label)
{
    // A button reads a single ampersand as the mark of a shortcut letter and would not draw it.
    // Doubling it turns "1. Data Pokok & Kelas" into "1. Data Pokok && Kelas", which is drawn with
    // one ampersand. The accessible name keeps the plain label.
    auto *tab = new QPushButton(icon, QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    tab->setObjectName(QStringLiteral("studentFormStepTab%1").arg(index));
    tab->setAccessibleName(label);
    theme::setRole(tab, theme::Role::segment);
    theme::setTone(tab, theme::Tone::primary);
    connect(tab, &QPushButton::clicked, this, [this, index] { setStep(index); });
    // setStep() compares the position in this list with the step number, so the tabs must be built
    // in the order 0, 1, 2.
    m_stepTabs << tab;
    return tab;
}

// The single place where the step changes: tabs, Back, Next and the failed name check all come
// through here, which keeps page, tab marks and buttons in agreement.
void StudentFormDialog::setStep(int step)
{
    // Out-of-range values are pulled to the nearest step: -1 becomes 0 and 3 becomes 2.
    m_step = qBound(0, step, 2);
    for (int i = 0; i < m_stepTabs.size(); ++i)
        theme::setSelected(m_stepTabs[i], i == m_step);
    m_pages->setCurrentIndex(m_step);
    m_back->setVisible(m_step > 0);
    m_forward->setVisible(m_step < 2);
    // Enter goes on to the next step; only the last step's Enter saves.
    m_forward->setDefault(m_step < 2);
    m_save->setDefault(m_step == 2);
}

// Creates the field and registers it under its key, which is how field(), save(), requestNis() and
// pickBirthDate() find it later. Keys must be unique across all three steps, since a second insert
// under the same key would replace the first pointer.
RecordTextField *StudentFormDialog::text(const QString &key, const QString &initial, const QString &hint, int maxLines,
                                         QWidget *suffix)
{
    auto *f = record_form::_buildTextField(initial, hint, maxLines, suffix);
    f->setObjectName(QStringLiteral("field_") + key);
    f->input()->setObjectName(QStringLiteral("input_") + key);
    m_fields.insert(key, f);
    return f;
}

// The caller connects the box to its member after this returns. An empty current value would
// select no match and leave the box as it was, which is why the constructor fills in a default
// beforehand.
QComboBox *StudentFormDialog::choice(const QString &key, const QStringList &values, const QString &current)
{
    auto *box = new QComboBox;
    box->setObjectName(QStringLiteral("choice_") + key);
    box->addItems(values);
    // A stored value outside the list is shown as it is and kept.
    if (!current.isEmpty() && !values.contains(current))
        box->addItem(current);
    box->setCurrentText(current);
    return box;
}

// Fills a two-column grid from a running counter: the row is cell / 2 and the column is cell % 2.
// The caller's counter is advanced, so the order of calls decides the layout.
void StudentFormDialog::place(QGridLayout *grid, int &cell, const QString &caption, QWidget *field, bool fullWidth)
{
    QWidget *column = record_form::captioned(caption, field);
    if (fullWidth) {
        // A wide field needs a row of its own, so a half-filled row is left behind. With cell at 3
        // it moves to 4, lands in row 2 across both columns, and the next field starts at 6, in
        // row 3.
        if (cell % 2)
            ++cell;
        grid->addWidget(column, cell / 2, 0, 1, 2);
        cell += 2;
    } else {
        grid->addWidget(column, cell / 2, cell % 2);
        ++cell;
    }
}

// Builds one page, prefilled from the record being edited or blank for a new one. Must run once
// per step, because text() registers the inputs and step 0 also sets m_classChoice.
QWidget *StudentFormDialog::buildStep(int step)
{
    const StudentModel s = m_student.value_or(StudentModel());
    // Turns a missing optional into an empty string, so that the input shows its hint.
    const auto v = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(2, 4, 8, 4);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int cell = 0;
    if (step == 0) {
        place(grid, cell, QStringLiteral("Nama Lengkap Siswa *"),
              text(QStringLiteral("name"), s.name, QStringLiteral("Contoh: Ahmad Fauzi Ramadhan")), true);
        place(grid, cell, QStringLiteral("Email Siswa / Akun Login"),
              text(QStringLiteral("email"), v(s.email), QStringLiteral("ahmad.fauzi@siswa.sch.id")));
        auto *autoNis = new QPushButton(QStringLiteral("Auto NIS"));
        autoNis->setObjectName(QStringLiteral("autoNisButton"));
        autoNis->setAccessibleName(QStringLiteral("Auto NIS"));
        theme::setRole(autoNis, theme::Role::outlined);
        connect(autoNis, &QPushButton::clicked, this, &StudentFormDialog::requestNis);
        place(grid, cell, QStringLiteral("NIS (Nomor Induk Siswa)"),
              text(QStringLiteral("nis"), s.nis, QStringLiteral("NIS Sekolah"), 1, autoNis));
        place(grid, cell, QStringLiteral("NISN (10 Digit Kemdikbud)"),
              text(QStringLiteral("nisn"), s.nisn, QStringLiteral("Contoh: 0081234567")));
        place(grid, cell, QStringLiteral("NIK (16 Digit KTP/KK)"),
              text(QStringLiteral("nik"), v(s.nik), QStringLiteral("Contoh: 3201234567890001")));

        // Built by hand instead of through choice(), because the text shown differs from the code
        // stored as item data.
        auto *gender = new QComboBox;
        gender->setObjectName(QStringLiteral("choice_gender"));
        gender->addItem(QStringLiteral("Laki-laki"), QStringLiteral("L"));
        gender->addItem(QStringLiteral("Perempuan"), QStringLiteral("P"));
        // A stored code other than L or P gets an item of its own, so that opening and saving the
        // form keeps it. With the two fixed entries the added one has index 2, which is count() -
        // 1.
        const int g = gender->findData(m_gender);
        if (g < 0)
            gender->addItem(m_gender, m_gender);
        gender->setCurrentIndex(g >= 0 ? g : gender->count() - 1);
        // activated is sent for picks by the user and not for setCurrentIndex() in code, so
        // opening the form does not ask for a new number.
        connect(gender, &QComboBox::activated, this, [this, gender](int i) {
            const QString value = gender->itemData(i).toString();
            if (value.isEmpty())
                return;
            // Must be set before requestNis(), which passes m_gender on.
            m_gender = value;
            // An eight-character number came from the server's rule: renumber for the new gender.
            if (m_fields.value(QStringLiteral("nis"))->text().trimmed().size() == 8)
                requestNis();
        });
        place(grid, cell, QStringLiteral("Jenis Kelamin *"), record_form::_buildDropdownContainer(gender));

        m_classChoice = new QComboBox;
        m_classChoice->setObjectName(QStringLiteral("choice_class"));
        m_classChoice->setPlaceholderText(QStringLiteral("Pilih Kelas"));
        for (const ClassModel &c : m_classes)
            addClassMenuItem(m_classChoice, c);
        // Runs after the items are added, since it searches their data for the class in m_classId.
        showClassChoice();
        connect(m_classChoice, &QComboBox::activated, this, &StudentFormDialog::chooseClass);
        place(grid, cell, QStringLiteral("Rombel / Kelas Masuk *"), record_form::_buildDropdownContainer(m_classChoice));

        auto *religion = choice(QStringLiteral("religion"), kReligions, m_religion);
        connect(religion, &QComboBox::activated, this, [this, religion](int i) {
            if (!religion->itemText(i).isEmpty())
                m_religion = religion->itemText(i);
        });
        place(grid, cell, QStringLiteral("Agama"), record_form::_buildDropdownContainer(religion));
        place(grid, cell, QStringLiteral("Tempat Lahir"),
              text(QStringLiteral("birthPlace"), v(s.birthPlace), QStringLiteral("Contoh: Bandung")));
        auto *calendar = new QToolButton;
        calendar->setObjectName(QStringLiteral("birthDateButton"));
        calendar->setIcon(icons::standard(QStyle::SP_FileDialogDetailedView));
        calendar->setAccessibleName(QStringLiteral("Pilih tanggal lahir"));
        calendar->setToolTip(QStringLiteral("Pilih tanggal lahir"));
        connect(calendar, &QToolButton::clicked, this, &StudentFormDialog::pickBirthDate);
        place(grid, cell, QStringLiteral("Tanggal Lahir"),
              text(QStringLiteral("birthDate"), v(s.birthDate), QStringLiteral("YYYY-MM-DD"), 1, calendar));
        place(grid, cell, QStringLiteral("Nomor HP / WhatsApp"),
              text(QStringLiteral("phone"), v(s.phone), QStringLiteral("0812-3456-7890...")));
    } else if (step == 1) {
        const QString father = s.fatherName && !s.fatherName->isEmpty() ? *s.fatherName : v(s.parentName);
        place(grid, cell, QStringLiteral("Nama Ayah Kandung"),
              text(QStringLiteral("fatherName"), father, QStringLiteral("Nama lengkap ayah")));
        place(grid, cell, QStringLiteral("NIK Ayah"), text(QStringLiteral("fatherNik"), {}, QStringLiteral("16 digit NIK ayah")));
        place(grid, cell, QStringLiteral("Pekerjaan Ayah"),
              text(QStringLiteral("fatherJob"), {}, QStringLiteral("PNS / Wiraswasta / Petani / dll")));
        place(grid, cell, QStringLiteral("Nama Ibu Kandung"),
              text(QStringLiteral("motherName"), v(s.motherName), QStringLiteral("Nama lengkap ibu")));
        place(grid, cell, QStringLiteral("NIK Ibu"), text(QStringLiteral("motherNik"), {}, QStringLiteral("16 digit NIK ibu")));
        place(grid, cell, QStringLiteral("Pekerjaan Ibu"),
              text(QStringLiteral("motherJob"), {}, QStringLiteral("Ibu Rumah Tangga / Karyawan / dll")));
        place(grid, cell, QStringLiteral("Nama Wali (Jika Ada)"),
              text(QStringLiteral("guardianName"), v(s.guardianName), QStringLiteral("Nama wali murid")));
        place(grid, cell, QStringLiteral("No. HP / WhatsApp Ortu *"),
              text(QStringLiteral("parentPhone"), v(s.parentPhone), QStringLiteral("0813-2222-3333...")));
        place(grid, cell, QStringLiteral("Alamat Lengkap Domisili"),
              text(QStringLiteral("address"), v(s.address), QStringLiteral("Jalan, Dusun, RT/RW"), 2), true);
        place(grid, cell, QStringLiteral("Kelurahan / Desa"),
              text(QStringLiteral("village"), {}, QStringLiteral("Nama Desa / Kelurahan")));
        place(grid, cell, QStringLiteral("Kecamatan & Kota/Kabupaten"),
              text(QStringLiteral("district"), {}, QStringLiteral("Kecamatan, Kota/Kabupaten")));
    } else {
        auto *residence = choice(QStringLiteral("residence"), kResidences, m_residence);
        connect(residence, &QComboBox::activated, this, [this, residence](int i) {
            if (!residence->itemText(i).isEmpty())
                m_residence = residence->itemText(i);
        });
        place(grid, cell, QStringLiteral("Status Tempat Tinggal"), record_form::_buildDropdownContainer(residence));
        auto *transport = choice(QStringLiteral("transport"), kTransports, m_transport);
        connect(transport, &QComboBox::activated, this, [this, transport](int i) {
            if (!transport->itemText(i).isEmpty())
                m_transport = transport->itemText(i);
        });
        place(grid, cell, QStringLiteral("Moda Transportasi"), record_form::_buildDropdownContainer(transport));
        place(grid, cell, QStringLiteral("Nomor KIP / PIP / PKH (Opsional)"),
              text(QStringLiteral("kip"), v(s.kipNumber), QStringLiteral("Nomor kartu bantuan siswa")));
        place(grid, cell, QStringLiteral("Sekolah Asal (SMP / MTs)"),
              text(QStringLiteral("previousSchool"), v(s.previousSchool), QStringLiteral("Contoh: SMP Negeri 1 Bandung")));
        place(grid, cell, QStringLiteral("Nomor Ijazah Sebelumnya"),
              text(QStringLiteral("diplomaNumber"), {}, QStringLiteral("Nomor ijazah SMP/MTs")));
        place(grid, cell, QStringLiteral("Tahun Lulus"), text(QStringLiteral("graduationYear"), {}, QStringLiteral("Contoh: 2026")));
        place(grid, cell, QStringLiteral("Catatan Kebutuhan Khusus / Prestasi Siswa"),
              text(QStringLiteral("notes"), {},
                   QStringLiteral("Catatan medis alergi, atau riwayat prestasi lomba yang pernah diraih"), 2),
              true);
    }
    // Gives all spare height to the empty row after the last one, so the fields stay together at
    // the top of a tall page.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

// Goes from m_classId to the class and then to its menu value, so a stored local id selects the
// right item: with local id 3 and server id 12, the item with data 12 is shown. When no class
// matches, index -1 shows the placeholder and m_classId is left untouched.
void StudentFormDialog::showClassChoice()
{
    const ClassModel *shown = m_classId ? classFor(m_classes, *m_classId) : nullptr;
    const int index = shown ? m_classChoice->findData(QVariant::fromValue<qint64>(classValue(*shown))) : -1;
    m_classChoice->setCurrentIndex(index);
}

// Sets id and name from the same ClassModel, so that the saved record cannot pair one class's id
// with another's name. A menu value that matches no class falls back to the first one.
void StudentFormDialog::chooseClass(int index)
{
    if (index < 0 || m_classes.isEmpty())
        return;
    const qint64 value = m_classChoice->itemData(index).toLongLong();
    const ClassModel *chosen = classFor(m_classes, value);
    if (!chosen)
        chosen = &m_classes.first();
    m_classId = classValue(*chosen);
    m_className = chosen->name;
}

QDate StudentFormDialog::earliestBirthDate()
{
    return QDate(1990, 1, 1);
}

QDate StudentFormDialog::latestBirthDate()
{
    return Clock::today();
}

// 5475 days is 15 times 365, and leap days make it a little less than 15 calendar years: from
// 2025-07-01 it goes back to 2010-07-05.
QDate StudentFormDialog::initialPickerDate()
{
    return Clock::now().addDays(-5475).date();
}

void StudentFormDialog::pickBirthDate()
{
    date_picker::Options options;
    options.title = QStringLiteral("Pilih Tanggal Lahir");
    options.dialogName = QStringLiteral("birthDatePicker");
    options.calendarName = QStringLiteral("birthDateCalendar");
    options.calendarAccessibleName = QStringLiteral("Kalender tanggal lahir");
    options.first = earliestBirthDate();
    options.last = latestBirthDate();
    options.initial = initialPickerDate();
    // The dialog is the context of this callback, so it doesn't run once the dialog is destroyed.
    // Closing the picker without a date gives nullopt and leaves the field as it was.
    QCoro::connect(date_picker::pick(this, options), this, [this](const std::optional<QDate> &date) {
        // Written in the form the field's hint asks for: 5 March 2010 becomes "2010-03-05".
        if (date)
            m_fields.value(QStringLiteral("birthDate"))->setText(date->toString(QStringLiteral("yyyy-MM-dd")));
    });
}

// Starts the request and returns at once; fillNis() writes the number later. It needs the "nis"
// field to be registered, which holds once step 0 is built.
void StudentFormDialog::requestNis()
{
    QLineEdit *input = m_fields.value(QStringLiteral("nis"))->lineEdit();
    detach(fillNis(QPointer<StudentFormDialog>(this), QPointer<QLineEdit>(input), &m_students, m_classId, m_gender),
           "[StudentFormDialog] generateNextNis");
}

// Returns the text untrimmed, and an empty string for a key that was not registered. A mistyped
// key thus reads as a blank field without any error.
QString StudentFormDialog::field(const QString &key) const
{
    const RecordTextField *f = m_fields.value(key);
    return f ? f->text() : QString();
}

// Fills a fresh StudentModel rather than a copy of the loaded one. Anything not assigned here has
// the model's default, so a field added to the model must be carried over or read from the form to
// survive an edit.
StudentModel StudentFormDialog::buildStudent() const
{
    const StudentModel before = m_student.value_or(StudentModel());
    StudentModel s;
    // The ids tie the result to the existing record; for a new student they come from a default
    // model.
    s.id = before.id;
    s.serverId = before.serverId;
    s.schoolId = before.schoolId;
    // A new student starts as active and not an alumnus, while an edit keeps both flags, so
    // correcting an alumnus's address does not change the status.
    s.isActive = m_student ? before.isActive : true;
    s.isAlumni = m_student ? before.isAlumni : false;
    s.name = field(QStringLiteral("name")).trimmed();
    s.email = noneWhenBlank(field(QStringLiteral("email")));
    s.nis = field(QStringLiteral("nis")).trimmed();
    s.nisn = field(QStringLiteral("nisn")).trimmed();
    s.nik = noneWhenBlank(field(QStringLiteral("nik")));
    s.gender = m_gender;
    s.classId = m_classId;
    s.className = m_className;
    s.religion = m_religion;
    // Fields without noneWhenBlank() store an empty string when left blank, not nullopt.
    s.birthPlace = field(QStringLiteral("birthPlace")).trimmed();
    s.birthDate = field(QStringLiteral("birthDate")).trimmed();
    s.phone = field(QStringLiteral("phone")).trimmed();
    const QString father = field(QStringLiteral("fatherName")).trimmed();
    const QString mother = field(QStringLiteral("motherName")).trimmed();
    s.fatherName = father;
    s.motherName = mother;
    // One parent name is derived from the two inputs: the father's when given, otherwise the
    // mother's.
    s.parentName = father.isEmpty() ? mother : father;
    s.guardianName = field(QStringLiteral("guardianName")).trimmed();
    s.parentPhone = field(QStringLiteral("parentPhone")).trimmed();
    s.address = field(QStringLiteral("address")).trimmed();
    s.residenceType = m_residence;
    s.transportation = m_transport;
    s.kipNumber = noneWhenBlank(field(QStringLiteral("kip")));
    s.previousSchool = noneWhenBlank(field(QStringLiteral("previousSchool")));
    s.syncStatus = QStringLiteral("synced");
    s.updatedAt = std::nullopt;
    return s;
}

void StudentFormDialog::save()
{
    // Spaces alone count as no name, matching the trim in buildStudent().
    if (field(QStringLiteral("name")).trimmed().isEmpty()) {
        showSnackbar(this, QStringLiteral("Nama lengkap siswa wajib diisi"), SnackbarKind::Failure);
        // The step is changed before the focus is set, because the name input may be on a hidden
        // page and could not take the keyboard there.
        setStep(0);
        m_fields.value(QStringLiteral("name"))->input()->setFocus();
        return;
    }
    // Stops a second click from starting another save while the first is running. saveAndClose()
    // enables the button again only on failure, as success closes the dialog.
    m_save->setEnabled(false);
    detach(saveAndClose(QPointer<StudentFormDialog>(this), &m_students, buildStudent(), m_save),
           "[StudentFormDialog] saveStudent");
}

} // namespace velto
