/*
 * Shows a modal form for adding or editing one employee and saves it through the employee
 * provider. open() creates and sizes the dialog, buildUi() fills the inputs from the given record
 * or from defaults, and buildRecord() turns them back into a record. save() checks the name, then
 * hands a finished record to a free coroutine that reports back only while the dialog exists. An
 * employee given at construction means editing, and its values without an input are carried over
 * on save.
 */
#include "views/staff/employee_form_dialog.h"

#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/outcome.h"
#include "providers/employee_provider.h"
#include "widgets/date_picker.h"
#include "widgets/busy_indicator.h"
#include "widgets/dialogs.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// The format for dates put into the form, by shownDate() and by the picker. Since buildRecord()
// takes the fields' text, a date stored as ISO leaves the form in this format.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The order counts: itemForType() returns fixed positions 0 to 4 in this list, and the first entry
// is the default for a new employee. Moving or inserting an entry means changing those numbers
// too.
const QStringList &employmentTypes()
{
    static const QStringList list{QStringLiteral("PNS / Tetap Yayasan"), QStringLiteral("Honorer / GTT"),
                                  QStringLiteral("PPPK"), QStringLiteral("Kontrak"), QStringLiteral("PTT")};
    return list;
}

date_picker::Options pickerOptions(const EmployeeFormDialog::PickerRange &range)
{
    date_picker::Options options;
    options.title = QStringLiteral("Pilih Tanggal");
    options.calendarName = QStringLiteral("datePickerCalendar");
    options.first = range.first;
    options.last = range.last;
    options.initial = range.initial;
    options.grid = true;
    return options;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    theme::setRole(label, theme::Role::cardTitle);
    theme::setTone(label, theme::Tone::violet);
    return label;
}

QString textOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// Takes everything by value because save() has returned by the time the provider answers; a
// reference to its temporary record or callback would dangle. The save itself doesn't depend on
// the dialog: if that is closed meanwhile, the write goes on and only the report is dropped. The
// provider must outlive the call.
QCoro::Task<> runSave(QPointer<EmployeeFormDialog> dialog, EmployeeProvider *employees, EmployeeModel record,
                      std::function<void(const Outcome &)> done)
{
    const Outcome saved = co_await employees->saveEmployeeOutcome(record);
    if (dialog)
        done(saved);
}

// The item of the list a stored type belongs to ("PNS" is shown as "PNS /
// Tetap Yayasan", "Honorer" as "Honorer / GTT"); -1 when it fits none.
int itemForType(const QString &type)
{
    // Exact entries are settled first; the looser tests below work on trimmed lower-case text, so
    // " pns" gives 0 and "Honorer" gives 1.
    const int exact = int(employmentTypes().indexOf(type));
    if (exact >= 0)
        return exact;
    const QString t = type.trimmed().toLower();
    // A blank type is displayed as the first entry instead of being added to the list as an empty
    // item.
    if (t.isEmpty())
        return 0;
    // The first matching test wins, so their order decides mixed texts: "PPPK Kontrak" gives 2
    // here and never reaches the test for "kontrak", which would give 3.
    if (t.contains(QLatin1String("pppk")))
        return 2;
    // The English words are compared whole, while the Indonesian ones may stand anywhere in the
    // text.
    if (t.contains(QLatin1String("pns")) || t.contains(QLatin1String("tetap")) || t == QLatin1String("permanent"))
        return 0;
    if (t.contains(QLatin1String("honor")) || t.contains(QLatin1String("gtt")) || t == QLatin1String("temporary"))
        return 1;
    if (t.contains(QLatin1String("kontrak")) || t == QLatin1String("contract"))
        return 3;
    if (t.contains(QLatin1String("ptt")))
        return 4;
    return -1;
}

// A stored ISO date ("1985-02-03", as the server sends it) shows in the
// form's own "dd/MM/yyyy"; any other text shows as stored.
QString shownDate(const std::optional<QString> &stored)
{
    const QString text = stored.value_or(QString()).trimmed();
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    // An ISO date takes exactly ten characters, so a valid one means that at(10) exists unless the
    // size is 10, which is tested first. "1985-02-03T00:00:00" becomes "03/02/1985", while
    // "1985-02-031" has a digit in that place and is shown unchanged.
    if (iso.isValid() && (text.size() == 10 || text.at(10) == u'T' || text.at(10) == u' '))
        return iso.toString(kDateFormat);
    return text;
}

} // namespace

// The calendar opens on the current day and offers 1960 to 2040. The range is worked out at each
// click, so a form left open past midnight still opens on the right day.
EmployeeFormDialog::PickerRange EmployeeFormDialog::joinDateRange()
{
    return {Clock::today(), QDate(1960, 1, 1), QDate(2040, 1, 1)};
}

EmployeeFormDialog::PickerRange EmployeeFormDialog::birthDateRange()
{
    return {QDate(1985, 1, 1), QDate(1940, 1, 1), QDate(2020, 1, 1)};
}

EmployeeFormDialog::EmployeeFormDialog(EmployeeProvider &employees, std::optional<EmployeeModel> employee,
                                       QWidget *parent)
    : QDialog(parent), m_employees(employees), m_employee(std::move(employee))
{
    setObjectName(QStringLiteral("employeeFormDialog"));
    // Must be set before buildUi(), which selects the status item from it. It holds the type as
    // stored, which may differ from the text of the item shown.
    m_employmentType = m_employee ? m_employee->employmentType : employmentTypes().first();
    buildUi();
}

// Returns at once, without waiting for the user. The dialog deletes itself when closed, so a
// caller must not delete it or keep the bare pointer beyond that.
EmployeeFormDialog *EmployeeFormDialog::open(QWidget *context, EmployeeProvider &employees,
                                             std::optional<EmployeeModel> employee)
{
    auto *dialog = new EmployeeFormDialog(employees, std::move(employee), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(context ? Qt::WindowModal : Qt::ApplicationModal);
    // As tall as its inputs, within what the window allows (at most 780):
    // a short form has no empty band above its buttons.
    const int room = context ? context->window()->height() - 40 : 780;
    // For a window 700 high, room is 660: inputs needing 560 get 560, and inputs needing 900 get
    // 660 and scroll. A window of 400 gives room 360, which is raised to 420, and one of 1000 is
    // held at 780.
    dialog->resize(650, std::min(dialog->fittingHeight(), qBound(420, room, 780)));
    // Named with its class because the static open() above hides QDialog's own.
    dialog->QDialog::open();
    return dialog;
}

// Builds the header, the scrolling inputs and the buttons, once per dialog. Adding and editing
// share all of it; they differ only in the titles and in the few values that test editing.
void EmployeeFormDialog::buildUi()
{
    const bool editing = m_employee.has_value();
    const QString title = editing ? QStringLiteral("Edit Data Pegawai / Guru") : QStringLiteral("Tambah Pegawai / Guru Baru");
    setWindowTitle(title);
    setAccessibleName(title);
    setFixedWidth(650);
    setMaximumHeight(780);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 12, 12);
    auto *icon = new QLabel(header);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogNewFolder).pixmap(28, 28));
    headerRow->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("employeeFormTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    theme::setRole(titleLabel, theme::Role::dialogTitle);
    auto *subtitle = new QLabel(QStringLiteral("Formulir lengkap biodata dan penugasan pendidik / tenaga kependidikan"), header);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    theme::setTone(subtitle, theme::Tone::secondary);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(
        dialogCloseButton(this, header, QStringLiteral("employeeFormClose"), QStringLiteral("Tutup formulir")), 0,
        Qt::AlignTop);
    root->addWidget(header);

    // Inputs, scrolling between header and buttons.
    auto *scroll = new QScrollArea(this);
    // Kept together with m_body for fittingHeight(), which swaps the height of one for that of the
    // other.
    m_scroll = scroll;
    // Lets the body follow the width of the scroll area, so that the two columns share it and no
    // horizontal scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    m_body = body;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(20, 4, 20, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Makes a named input without placing it; place() then puts it under its caption. They are
    // separate because the pointer also goes into a member.
    const auto field = [&](const QString &name, const QString &text, const QString &hint, int lines = 1,
                           QWidget *suffix = nullptr) {
        RecordTextField *f = record_form::_buildTextField(text, hint, lines, suffix, body);
        f->setObjectName(name);
        return f;
    };
    const auto place = [&](const QString &caption, QWidget *input, int r, int c, int span = 1) {
        grid->addWidget(record_form::captioned(caption, input, body), r, c, 1, span);
    };
    const auto calendarButton = [&](const QString &name, const QString &label) {
        auto *b = new QToolButton(body);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        b->setToolTip(label);
        b->setAccessibleName(label);
        theme::setRole(b, theme::Role::icon);
        return b;
    };
    // A blank record stands in when adding, so the fields below read e in both cases. It has to be
    // a named local: e refers to it until the function ends.
    const EmployeeModel none;
    const EmployeeModel &e = m_employee ? *m_employee : none;

    // The row counter moves on with the last cell of each row: the left cell passes row, the right
    // cell or a full-width one passes row++.
    grid->addWidget(sectionTitle(QStringLiteral("1. DATA POKOK & IDENTITAS"), body), row++, 0, 1, 2);
    m_name = field(QStringLiteral("employeeNameField"), e.name, QStringLiteral("Contoh: Dra. Hj. Siti Aminah, M.Pd."));
    place(QStringLiteral("Nama Lengkap & Gelar *"), m_name, row++, 0, 2);
    m_nip = field(QStringLiteral("employeeNipField"), e.nip, QStringLiteral("198203..."));
    m_gender = new QComboBox(body);
    m_gender->setObjectName(QStringLiteral("employeeGenderChoice"));
    m_gender->addItem(QStringLiteral("Laki-laki"), QStringLiteral("L"));
    m_gender->addItem(QStringLiteral("Perempuan"), QStringLiteral("P"));
    // Anything but "P" selects the first item, and buildRecord() then saves that item's code, "L".
    m_gender->setCurrentIndex(editing && e.gender == QLatin1String("P") ? 1 : 0);
    place(QStringLiteral("NIP / NUPTK"), m_nip, row, 0);
    place(QStringLiteral("Jenis Kelamin"), record_form::_buildDropdownContainer(m_gender, body), row++, 1);
    m_phone = field(QStringLiteral("employeePhoneField"), textOf(e.phone), QStringLiteral("0812-3456-7890"));
    m_email = field(QStringLiteral("employeeEmailField"), textOf(e.email), QStringLiteral("nama@sekolah.sch.id"));
    place(QStringLiteral("No. WhatsApp / HP"), m_phone, row, 0);
    place(QStringLiteral("Email Pegawai"), m_email, row++, 1);

    grid->addWidget(sectionTitle(QStringLiteral("2. KEPEGAWAIAN & PENUGASAN"), body), row++, 0, 1, 2);
    // Only a new employee gets the suggested position; an existing one shows what is stored, even
    // if that is empty.
    m_position = field(QStringLiteral("employeePositionField"), editing ? e.position : QStringLiteral("Guru Mapel"),
                       QStringLiteral("Contoh: Guru Mapel / Kepala Sekolah"));
    m_subject = field(QStringLiteral("employeeSubjectField"), textOf(e.subject), QStringLiteral("Contoh: Matematika / PAI"));
    place(QStringLiteral("Jabatan / Posisi *"), m_position, row, 0);
    place(QStringLiteral("Mata Pelajaran (Jika Guru)"), m_subject, row++, 1);
    m_status = new QComboBox(body);
    m_status->setObjectName(QStringLiteral("employeeStatusChoice"));
    m_status->addItems(employmentTypes());
    // A stored type outside the list shows as the item of its group ("PNS"
    // as "PNS / Tetap Yayasan") and is kept as it is until an item is
    // picked; a type of no group shows as itself.
    int typeItem = itemForType(m_employmentType);
    // The five listed types have positions 0 to 4, so the added one lands at 5, the last. It
    // exists in this dialog's box only; the shared list is not changed.
    if (typeItem < 0) {
        m_status->addItem(m_employmentType);
        typeItem = m_status->count() - 1;
    }
    m_status->setCurrentIndex(typeItem);
    // activated fires for a user's pick only, so the setCurrentIndex() above leaves
    // m_employmentType alone. A stored "Honorer" shows as "Honorer / GTT" and is saved as
    // "Honorer" until the user picks an item, even the one already shown.
    connect(m_status, &QComboBox::activated, this, [this](int i) { m_employmentType = m_status->itemText(i); });
    auto *joinPicker = calendarButton(QStringLiteral("employeeJoinDatePicker"), QStringLiteral("Pilih tanggal bergabung"));
    // A new member joins today; a stored member without a join date keeps
    // none, or saving an edit would record today as if it were known.
    const QString joinDate = editing ? shownDate(e.joinDate) : Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
    m_joinDate = field(QStringLiteral("employeeJoinDateField"), joinDate, QStringLiteral("19/09/2026"), 1, joinPicker);
    connect(joinPicker, &QToolButton::clicked, this, [this] { pickDate(m_joinDate, joinDateRange()); });
    place(QStringLiteral("Status Kepegawaian"), record_form::_buildDropdownContainer(m_status, body), row, 0);
    place(QStringLiteral("Tanggal Bergabung"), m_joinDate, row++, 1);

    grid->addWidget(sectionTitle(QStringLiteral("3. TEMPAT, TANGGAL LAHIR & ALAMAT"), body), row++, 0, 1, 2);
    m_birthPlace = field(QStringLiteral("employeeBirthPlaceField"), textOf(e.birthPlace), QStringLiteral("Contoh: Bandung"));
    auto *birthPicker = calendarButton(QStringLiteral("employeeBirthDatePicker"), QStringLiteral("Pilih tanggal lahir"));
    m_birthDate = field(QStringLiteral("employeeBirthDateField"), shownDate(e.birthDate), QStringLiteral("Pilih Tanggal Lahir"),
                        1, birthPicker);
    connect(birthPicker, &QToolButton::clicked, this, [this] { pickDate(m_birthDate, birthDateRange()); });
    place(QStringLiteral("Tempat Lahir"), m_birthPlace, row, 0);
    place(QStringLiteral("Tanggal Lahir"), m_birthDate, row++, 1);
    m_address = field(QStringLiteral("employeeAddressField"), textOf(e.address),
                      QStringLiteral("Contoh: Jl. Merdeka No. 10, RT 02/RW 05, Sukamaju"), 3);
    place(QStringLiteral("Alamat Tempat Tinggal"), m_address, row++, 0, 2);
    // Done after the grid is filled, as Qt wants the widget's layout in place before it goes into
    // the scroll area, which then owns it.
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    // Message of a failed save, and the buttons.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("employeeFormError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    theme::setRole(m_error, theme::Role::errorBox);
    // Hidden until a check or a save fails, and hidden widgets take no room in a layout, so
    // fittingHeight() doesn't count it.
    m_error->hide();
    auto *errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(20, 0, 20, 0);
    errorRow->addWidget(m_error);
    root->addLayout(errorRow);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 16);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("employeeCancelButton"));
    theme::setRole(cancel, theme::Role::text);
    auto *save = new BusyButton(editing ? QStringLiteral("Perbarui Pegawai") : QStringLiteral("Simpan Pegawai"), {}, this);
    save->setBusyText(QStringLiteral("Menyimpan..."));
    m_save = save;
    m_save->setObjectName(QStringLiteral("employeeSaveButton"));
    theme::setRole(m_save, theme::Role::violet);
    // Push buttons in a QDialog are auto-default, so Enter in a text field could click one. With
    // this off for both, Enter neither cancels nor saves a half-filled form.
    cancel->setAutoDefault(false);
    m_save->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &EmployeeFormDialog::save);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    root->addLayout(buttons);
    m_name->setFocus();
}

// Valid only after buildUi(), which sets the layout, m_scroll and m_body. With hints of 500 for
// the dialog, 300 for the scroll area and 620 for the body, and no frame, it gives 500 - 300 + 620
// + 0 + 2 = 822, which open() then cuts to the room there is.
int EmployeeFormDialog::fittingHeight() const
{
    // The layout measures the scrolling area at Qt's bounded size; the
    // inputs' own height counts instead.
    return layout()->sizeHint().height() - m_scroll->sizeHint().height() + m_body->sizeHint().height()
         + 2 * m_scroll->frameWidth() + 2;
}

void EmployeeFormDialog::pickDate(RecordTextField *field, const PickerRange &range)
{
    // The picker answers later, so the field is held by a guarded pointer. No date, or an invalid
    // one, leaves the text as it was.
    const auto fill = [target = QPointer<RecordTextField>(field)](const std::optional<QDate> &date) {
        if (target && date && date->isValid())
            target->setText(date->toString(kDateFormat));
    };
    // Tied to the dialog: if it is destroyed while the picker is open, fill is not called.
    QCoro::connect(date_picker::pick(this, pickerOptions(range)), this, fill);
}

// Starts from a blank record, not from a copy of the old one, so a value without an input survives
// an edit only if it is copied here. A field added to the model without an input needs a line in
// the first branch, or each edit would reset it.
EmployeeModel EmployeeFormDialog::buildRecord() const
{
    EmployeeModel r;
    if (m_employee) {
        r.id = m_employee->id;
        r.serverId = m_employee->serverId;
        r.schoolId = m_employee->schoolId;
        r.nik = m_employee->nik;
        r.isUserLinked = m_employee->isUserLinked;
        r.isActive = m_employee->isActive;
    } else {
        r.isUserLinked = true;
        r.isActive = true;
    }
    r.name = m_name->text().trimmed();
    r.nip = m_nip->text().trimmed();
    r.gender = m_gender->currentData().toString();
    r.employmentType = m_employmentType;
    r.position = m_position->text().trimmed();
    // An emptied position falls back to the one suggested for new employees instead of being
    // refused; save() insists on the name alone.
    if (r.position.isEmpty())
        r.position = QStringLiteral("Guru Mapel");
    // For the optional values an empty input gives an empty string, not an absent value, even
    // where the stored record had none.
    r.subject = m_subject->text().trimmed();
    r.joinDate = m_joinDate->text().trimmed();
    r.birthPlace = m_birthPlace->text().trimmed();
    r.birthDate = m_birthDate->text().trimmed();
    r.address = m_address->text().trimmed();
    r.email = m_email->text().trimmed();
    r.phone = m_phone->text().trimmed();
    // An existing account name is kept even if the NIP changes: "guru01" stays "guru01". Without
    // one the NIP becomes the account name, and if that is empty too, the value stays as the blank
    // record has it.
    if (m_employee && m_employee->userAccount && !m_employee->userAccount->isEmpty())
        r.userAccount = m_employee->userAccount;
    else if (!r.nip.isEmpty())
        r.userAccount = r.nip;
    r.syncStatus = QStringLiteral("synced");
    r.updatedAt.reset();
    return r;
}

// Runs on the save button's click. A save in progress or a blank name ends it early; otherwise it
// locks the form against a second save, starts runSave() and returns before the outcome is known.
void EmployeeFormDialog::save()
{
    if (m_saving)
        return;
    if (m_name->text().trimmed().isEmpty()) {
        const QString rule = QStringLiteral("Nama lengkap pegawai wajib diisi");
        showSnackbar(this, rule, SnackbarKind::Failure);
        // The message strip lies under the form; the form says it too.
        m_error->setText(rule);
        m_error->show();
        m_name->setFocus();
        return;
    }
    // Set before the coroutine starts, because it may run, and even finish, within the call below.
    // The callback clears both flags again.
    m_saving = true;
    m_save->setBusy(true);
    m_error->hide();
    QPointer<EmployeeFormDialog> self(this);
    // The pending-sync message has to outlast this dialog, so it goes to the parent, which is
    // guarded as it may be gone by then.
    QPointer<QWidget> screen = parentWidget();
    // The record is built here, before the wait, so anything typed while the save runs is not part
    // of it.
    detach(runSave(self, &m_employees, buildRecord(),
                   [self, screen](const Outcome &saved) {
                       // Needs no check of self, since runSave() calls this only while the dialog
                       // exists. The lock is released for success and failure alike, so that a
                       // failed save can be tried again.
                       self->m_saving = false;
                       self->m_save->setBusy(false);
                       if (saved) {
                           // Stored here but not yet on the server: say so.
                           if (saved.waitsForServer() && screen)
                               showSnackbar(screen, saved.message, SnackbarKind::Warning, 8000);
                           self->accept();
                           return;
                       }
                       // Everything typed stays for another try.
                       const QString reason = saved.failureText(QStringLiteral("menyimpan data pegawai"));
                       // The dialog stays open with its inputs untouched; the box adds the advice
                       // to the reason, while the snackbar carries the reason alone.
                       self->m_error->setText(reason + QStringLiteral(" Data pada formulir tidak hilang; silakan "
                                                                      "perbaiki lalu simpan lagi."));
                       self->m_error->show();
                       showSnackbar(self, reason, SnackbarKind::Failure);
                   }),
           "[EmployeeFormDialog] save");
}

} // namespace velto
