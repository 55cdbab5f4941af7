/*
 * Two modal dialogs that edit a school year and a semester, both on the same pattern. The
 * constructor sets up the frame, the fields and the buttons through the shared helpers; `built()`
 * turns the fields into a model, or into nothing when the required text is blank; `save()` hands
 * that model to the provider and the outcome to `awaitDialogChange`. The save button and the error
 * line are not kept as members but found again by object name, so the prefix given to `addButtons`
 * and the names used in `save()` must agree.
 */
#include "views/home/year_dialogs.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// An empty or blank field becomes no value rather than an empty string, so clearing a date in the
// dialog removes it from the model.
std::optional<QString> trimmedOrNone(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Title row with an icon; returns the column the fields go into.
QVBoxLayout *dialogFrame(QDialog *dialog, const QString &title, QStyle::StandardPixmap icon)
{
    dialog->setWindowTitle(title);
    dialog->setAccessibleName(title);
    dialog->setModal(true);
    // The dialog deletes itself once closed, by saving or cancelling alike. It must therefore be
    // created with `new`, and no pointer to it may be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(20, 18, 20, 16);
    outer->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *mark = new QLabel(dialog);
    mark->setPixmap(icons::tinted(icons::standard(icon), theme::palette().primary).pixmap(22, 22));
    head->addWidget(mark);
    auto *caption = new QLabel(title, dialog);
    theme::setRole(caption, theme::Role::dialogTitle);
    // The stretch gives the caption the rest of the row, which keeps the icon at the left edge.
    head->addWidget(caption, 1);
    outer->addLayout(head);
    return outer;
}

// "Batal" and the save button at the bottom right.
QPushButton *addButtons(QDialog *dialog, QVBoxLayout *outer, const QString &saveText, const QString &prefix)
{
    auto *row = new QHBoxLayout;
    // Takes the free width in front of the buttons and so pushes them to the right.
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(prefix + QStringLiteral("CancelButton"));
    theme::setRole(cancel, theme::Role::text);
    auto *save = new QPushButton(icons::standard(QStyle::SP_DialogApplyButton), saveText, dialog);
    // With the prefix "year" this becomes "yearSaveButton", the name `SchoolYearDialog::save()`
    // looks for.
    save->setObjectName(prefix + QStringLiteral("SaveButton"));
    theme::setRole(save, theme::Role::primary);
    // Makes Enter in a text field press this button, not "Batal".
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    // Spare height goes between the fields and the error line, which keeps that line next to the
    // buttons.
    outer->addStretch(1);
    // Why a save failed; the dialog stays open with what was typed.
    section_parts::failureLine(dialog, outer, prefix + QStringLiteral("Error"));
    outer->addLayout(row);
    // Rejecting closes the dialog and thereby deletes it; what was typed is dropped without
    // reaching the provider.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return save;
}

// The counterpart of `trimmedOrNone`: a missing date shows as an empty field, where the
// placeholder displays the expected form, and an untouched empty field is read back as missing.
QLineEdit *dateField(const QString &name, const std::optional<QString> &value, QWidget *parent)
{
    auto *field = form_fields::lineEdit(QStringLiteral("YYYY-MM-DD"), {}, parent);
    field->setObjectName(name);
    field->setText(value.value_or(QString()));
    return field;
}

} // namespace

// Without `editYear` the dialog adds a year, with it the dialog edits that one.
SchoolYearDialog::SchoolYearDialog(AcademicProvider &academic, std::optional<AcademicYearModel> editYear, QWidget *parent)
    : QDialog(parent)
    , m_academic(academic)
    , m_year(std::move(editYear))
{
    setObjectName(QStringLiteral("schoolYearDialog"));
    // Asks the member, since the parameter has been moved from and no longer holds a usable year.
    const bool editing = m_year.has_value();
    QVBoxLayout *outer = dialogFrame(this, editing ? QStringLiteral("Edit Tahun Ajaran") : QStringLiteral("Tambah Tahun Ajaran Baru"),
                                     QStyle::SP_FileDialogInfoView);

    m_name = form_fields::lineEdit(QStringLiteral("Contoh: 2026-2027"), {}, this);
    m_name->setObjectName(QStringLiteral("yearNameField"));
    m_name->setText(editing ? m_year->name : QString());
    outer->addWidget(form_fields::labelled(QStringLiteral("Nama Tahun Ajaran *"), m_name, {}, this));
    m_start = dateField(QStringLiteral("yearStartField"), editing ? m_year->startDate : std::nullopt, this);
    m_end = dateField(QStringLiteral("yearEndField"), editing ? m_year->endDate : std::nullopt, this);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(form_fields::labelled(QStringLiteral("Tanggal Mulai"), m_start, {}, this), 1);
    dates->addWidget(form_fields::labelled(QStringLiteral("Tanggal Selesai"), m_end, {}, this), 1);
    outer->addLayout(dates);
    m_active = new QCheckBox(QStringLiteral("Tetapkan Sebagai Tahun Ajaran Aktif"), this);
    m_active->setObjectName(QStringLiteral("yearActiveField"));
    // The first year of the school starts out as the active one.
    m_active->setChecked(editing ? m_year->isCurrent : academic.academicYears().isEmpty());
    outer->addWidget(m_active);

    QPushButton *save = addButtons(this, outer, editing ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah Tahun"),
                                   QStringLiteral("year"));
    connect(save, &QPushButton::clicked, this, &SchoolYearDialog::save);
    // Width is set by hand and height follows the content, so this has to come after the last
    // widget is added.
    resize(480, sizeHint().height());
}

// Starts from a fresh model. The name is the one required field; both dates may stay empty.
std::optional<AcademicYearModel> SchoolYearDialog::built() const
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    AcademicYearModel year;
    // The ids are carried over for an edit, which is how the result still refers to the same
    // record. A new year keeps the model's defaults.
    if (m_year) {
        year.id = m_year->id;
        year.serverId = m_year->serverId;
        year.schoolId = m_year->schoolId;
    }
    year.name = name;
    year.semester = QStringLiteral("Ganjil");
    year.isCurrent = m_active->isChecked();
    year.startDate = trimmedOrNone(m_start);
    year.endDate = trimmedOrNone(m_end);
    return year;
}

void SchoolYearDialog::save()
{
    // With a blank name the click does nothing: the provider is not called and the dialog stays
    // open.
    const std::optional<AcademicYearModel> year = built();
    if (!year)
        return;
    // Both lookups go by name and give null if the prefix in the constructor changes without these
    // strings.
    section_parts::awaitDialogChange(this, findChild<QPushButton *>(QStringLiteral("yearSaveButton")),
                                     findChild<QLabel *>(QStringLiteral("yearError")),
                                     m_academic.saveAcademicYearOutcome(*year),
                                     QStringLiteral("menyimpan tahun ajaran"));
}

// `m_semester` is read from `m_period`, as the parameter has already been moved from. Members are
// initialised in the order of their declaration, so `m_period` has to be declared before
// `m_semester`.
SemesterDialog::SemesterDialog(AcademicProvider &academic, AcademicYearPeriodModel period, qint64 yearId, QWidget *parent)
    : QDialog(parent)
    , m_academic(academic)
    , m_period(std::move(period))
    , m_yearId(yearId)
    , m_semester(m_period.semester)
{
    setObjectName(QStringLiteral("semesterDialog"));
    QVBoxLayout *outer = dialogFrame(this, QStringLiteral("Edit Periode Semester"), QStyle::SP_FileDialogInfoView);

    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("semesterChoiceField"));
    // The number travels as item data, so the entries could be reordered or reworded without
    // changing what is stored; the index mapping below would need to follow.
    m_choice->addItem(QStringLiteral("Semester 1 (Ganjil)"), 1);
    m_choice->addItem(QStringLiteral("Semester 2 (Genap)"), 2);
    // Another stored number stays until the user picks one of the two.
    m_choice->setCurrentIndex(m_semester == 1 ? 0 : m_semester == 2 ? 1 : -1);
    // For a stored 3 nothing is selected and the box reads "Semester 3". `m_semester` keeps the 3,
    // and saving without a pick writes it back.
    if (m_choice->currentIndex() < 0)
        m_choice->setPlaceholderText(QStringLiteral("Semester ") + QString::number(m_semester));
    outer->addWidget(form_fields::labelled(QStringLiteral("Pilih Semester"), m_choice, {}, this));
    m_label = form_fields::lineEdit(QString(), {}, this);
    m_label->setObjectName(QStringLiteral("semesterLabelField"));
    m_label->setText(m_period.periodName);
    outer->addWidget(form_fields::labelled(QStringLiteral("Nama Label Periode"), m_label, {}, this));
    // `activated` fires for a choice by the user, not for `setCurrentIndex`, so opening the dialog
    // leaves the stored label alone. Each pick replaces the label, even one typed by hand or a
    // repeat of the same entry: choosing the second gives "Semester 2".
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        m_semester = m_choice->itemData(index).toInt();
        m_label->setText(QStringLiteral("Semester ") + QString::number(m_semester));
    });
    m_start = dateField(QStringLiteral("semesterStartField"), m_period.startDate, this);
    m_end = dateField(QStringLiteral("semesterEndField"), m_period.endDate, this);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(form_fields::labelled(QStringLiteral("Mulai"), m_start, {}, this), 1);
    dates->addWidget(form_fields::labelled(QStringLiteral("Selesai"), m_end, {}, this), 1);
    outer->addLayout(dates);
    m_active = new QCheckBox(QStringLiteral("Tetapkan Sebagai Semester Aktif"), this);
    m_active->setObjectName(QStringLiteral("semesterActiveField"));
    m_active->setChecked(m_period.isActive);
    outer->addWidget(m_active);

    QPushButton *save = addButtons(this, outer, QStringLiteral("Simpan Semester"), QStringLiteral("semester"));
    connect(save, &QPushButton::clicked, this, &SemesterDialog::save);
    resize(480, sizeHint().height());
}

// The semester comes from `m_semester` and not from the box, which may have no selection. The
// label is required; blank dates become missing values.
std::optional<AcademicYearPeriodModel> SemesterDialog::built() const
{
    const QString label = m_label->text().trimmed();
    if (label.isEmpty())
        return std::nullopt;
    AcademicYearPeriodModel period;
    period.id = m_period.id;
    period.serverId = m_period.serverId;
    // The caller's year decides, not the one noted in the period, so the period is stored under
    // the year it was opened from.
    period.academicYearId = m_yearId;
    period.schoolId = m_period.schoolId;
    period.periodName = label;
    period.semester = m_semester;
    period.startDate = trimmedOrNone(m_start);
    period.endDate = trimmedOrNone(m_end);
    period.isActive = m_active->isChecked();
    return period;
}

void SemesterDialog::save()
{
    // As for the year, a blank label ends the save quietly and leaves the dialog open for
    // correction.
    const std::optional<AcademicYearPeriodModel> period = built();
    if (!period)
        return;
    // The year id passed beside the period is the same one `built()` put into it, so the two can't
    // disagree.
    section_parts::awaitDialogChange(this, findChild<QPushButton *>(QStringLiteral("semesterSaveButton")),
                                     findChild<QLabel *>(QStringLiteral("semesterError")),
                                     m_academic.savePeriodOutcome(m_yearId, *period),
                                     QStringLiteral("menyimpan semester"));
}

} // namespace velto
