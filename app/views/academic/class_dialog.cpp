/*
 * Builds a modal form for one class, filled from a given ClassModel or with defaults when there is
 * none, and sends the result to the AcademicProvider. The chosen grade, year and teacher live in
 * m_gradeId, m_yearId and m_teacherId; the combo boxes just show them. A pick by the user writes
 * the id, while a refill rebuilds the list and looks the id up again. The status works the same
 * way through m_status and showStatus. Saving reads name and capacity from their fields, starts an
 * update or a create, and passes the running task to awaitDialogChange with the save button and
 * the error line.
 */
#include "views/academic/class_dialog.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

// Packs an id as combo box item data. An empty id becomes an invalid QVariant, not 0, so idIn can
// turn it back into an empty id.
QVariant valueOf(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant();
}

std::optional<qint64> idIn(const QVariant &value)
{
    // Without this test toLongLong would read missing item data as 0, and an entry without an id
    // would look like a choice of id 0.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// Shows the choice holding `id`, else the first one; the chosen value stays.
void showChoice(QComboBox *box, const std::optional<qint64> &id)
{
    // Falls back to the first entry when `id` is empty or no entry carries it. With the ids 7, 8,
    // 9 in the box, 9 gives index 2 and 15 gives index 0.
    int at = 0;
    if (id) {
        for (int i = 0; i < box->count(); ++i) {
            // The isValid test keeps an entry without data from matching an id of 0.
            if (box->itemData(i).isValid() && box->itemData(i).toLongLong() == *id) {
                at = i;
                break;
            }
        }
    }
    // Setting the index from code does not emit activated, so the handlers that store a picked id
    // stay quiet. An empty box gets -1, which means no current entry.
    box->setCurrentIndex(box->count() > 0 ? at : -1);
}

QList<GradeLevel> gradeChoicesOf(const AcademicProvider &academic)
{
    if (!academic.gradeLevels().isEmpty())
        return academic.gradeLevels();
    // The dialog offers the junior and senior levels while the holder has none.
    QList<GradeLevel> levels;
    // Each level uses the grade number as both id and order, so 7 becomes the id 7, the name
    // "Kelas 7" and the order 7.
    for (qint64 grade = 7; grade <= 12; ++grade)
        levels.append(GradeLevel{grade, QStringLiteral("Kelas %1").arg(grade), grade});
    return levels;
}

} // namespace

// `academic` is kept by reference and has to outlive the dialog. `classItem` and `teachers` are
// moved into members, so the body must read m_class and m_teachers instead of the parameters.
ClassDialog::ClassDialog(AcademicProvider &academic, std::optional<ClassModel> classItem,
                         QList<EmployeeModel> teachers, QWidget *parent)
    : QDialog(parent)
    , m_academic(academic)
    , m_class(std::move(classItem))
    , m_teachers(std::move(teachers))
{
    setObjectName(QStringLiteral("classDialog"));
    const bool editing = m_class.has_value();
    setWindowTitle(editing ? QStringLiteral("Edit Rombel / Kelas") : QStringLiteral("Tambah Rombel / Kelas"));
    setAccessibleName(windowTitle());
    setModal(true);
    // The dialog deletes itself once it is closed, so it has to be created with new, and a caller
    // must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    m_status = editing ? m_class->status : QStringLiteral("active");
    if (editing) {
        m_gradeId = m_class->gradeLevelId;
        m_yearId = m_class->academicYearId;
        m_teacherId = m_class->homeroomTeacherId;
    }
    // For an edited class that has no grade id, the grade is looked up by its name among the
    // holder's levels. A new class, or a name that is not found, starts at the first level.
    if (!m_gradeId && !academic.gradeLevels().isEmpty()) {
        const QList<GradeLevel> &levels = academic.gradeLevels();
        auto match = std::find_if(levels.begin(), levels.end(), [this](const GradeLevel &level) {
            return m_class && (level.name == m_class->gradeLevel || (level.id && level.id == m_class->gradeLevelId));
        });
        m_gradeId = match != levels.end() ? match->id : levels.first().id;
    }
    // A new class, or an edited one without a year, starts in the active year. The year's own id
    // comes first and its serverId stands in when that is empty; refillYears accepts either.
    if (!m_yearId) {
        if (const std::optional<AcademicYearModel> active = academic.activeYear())
            m_yearId = active->id ? active->id : active->serverId;
    }

    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    theme::setRole(title, theme::Role::dialogTitle);
    auto *subtitle = form_fields::helperLabel(QStringLiteral("Tambahkan rombongan belajar baru untuk tahun ajaran aktif."), this);
    subtitle->setWordWrap(true);
    outer->addWidget(title);
    outer->addWidget(subtitle);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme::setRole(scroll, theme::Role::clear);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    // The form has a fixed width and the horizontal scroll bar is off, so the scroll area needs at
    // least this much room or the right edge would be cut off. Its minimum of 500 leaves 20 pixels
    // over for the vertical bar.
    content->setFixedWidth(480);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(0, 8, 0, 8);
    form->setSpacing(12);

    m_name = form_fields::lineEdit(QStringLiteral("Contoh: 7A, 8B, atau 9C"), {}, content);
    m_name->setObjectName(QStringLiteral("classNameField"));
    m_name->setText(editing ? m_class->name : QString());
    form->addWidget(form_fields::labelled(QStringLiteral("Nama Rombel / Kelas *"), m_name, {}, content));

    m_grade = new QComboBox(content);
    m_grade->setObjectName(QStringLiteral("classGradeField"));
    m_year = new QComboBox(content);
    m_year->setObjectName(QStringLiteral("classYearField"));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(form_fields::labelled(QStringLiteral("Tingkat Kelas *"), m_grade, {}, content), 1);
    pair->addWidget(form_fields::labelled(QStringLiteral("Tahun Ajaran *"), m_year, {}, content), 1);
    form->addLayout(pair);

    m_teacher = new QComboBox(content);
    m_teacher->setObjectName(QStringLiteral("classTeacherField"));
    form->addWidget(form_fields::labelled(QStringLiteral("Wali Kelas"), m_teacher, {}, content));

    m_capacity = form_fields::lineEdit(QStringLiteral("32"), {}, content);
    m_capacity->setObjectName(QStringLiteral("classCapacityField"));
    m_capacity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_capacity->setText(QString::number(editing ? m_class->capacity : 32));
    form->addWidget(form_fields::labelled(QStringLiteral("Kapasitas Maksimal"), m_capacity, {}, content));

    // The doubled ampersand shows as one; a single one would mark the next character as the
    // button's shortcut.
    m_active = new QPushButton(QStringLiteral("Aktif (Menerima KBM && Absensi)"), content);
    m_active->setObjectName(QStringLiteral("classStatusActive"));
    m_inactive = new QPushButton(QStringLiteral("Nonaktif"), content);
    m_inactive->setObjectName(QStringLiteral("classStatusInactive"));
    for (QPushButton *option : {m_active, m_inactive}) {
        theme::setRole(option, theme::Role::option);
        option->setCheckable(true);
        // Qt does not keep the pair exclusive here; showStatus sets both buttons from m_status. A
        // click on the button that is already chosen would uncheck it, and the showStatus call in
        // its handler checks it again.
        option->setAutoExclusive(false);
    }
    connect(m_active, &QPushButton::clicked, this, [this] {
        m_status = QStringLiteral("active");
        showStatus();
    });
    connect(m_inactive, &QPushButton::clicked, this, [this] {
        m_status = QStringLiteral("inactive");
        showStatus();
    });
    auto *options = new QWidget(content);
    auto *optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(0, 0, 0, 0);
    optionRow->addWidget(m_active, 1);
    optionRow->addWidget(m_inactive, 1);
    auto *statusBlock = form_fields::labelled(QStringLiteral("Status Rombel"), options, {}, content);
    m_active->setAccessibleDescription(QStringLiteral("Status Rombel"));
    m_inactive->setAccessibleDescription(QStringLiteral("Status Rombel"));
    form->addWidget(statusBlock);
    form->addStretch();
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    scroll->setMinimumWidth(500);
    outer->addWidget(scroll, 1);
    m_error = section_parts::failureLine(this, outer, QStringLiteral("classError"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("classCancelButton"));
    theme::setRole(cancel, theme::Role::text);
    auto *saveButton = new QPushButton(icons::standard(QStyle::SP_DialogApplyButton),
                                       editing ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Simpan Rombel"), this);
    saveButton->setObjectName(QStringLiteral("classSaveButton"));
    theme::setRole(saveButton, theme::Role::primary);
    // Makes Enter in a text field press this button.
    saveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    m_save = saveButton;
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ClassDialog::save);

    // activated comes from the user's picks and not from setCurrentIndex, so refilling a box
    // cannot overwrite the stored id. An entry without data stores an empty id.
    connect(m_grade, &QComboBox::activated, this, [this](int i) { m_gradeId = idIn(m_grade->itemData(i)); });
    connect(m_year, &QComboBox::activated, this, [this](int i) { m_yearId = idIn(m_year->itemData(i)); });
    connect(m_teacher, &QComboBox::activated, this, [this](int i) { m_teacherId = idIn(m_teacher->itemData(i)); });
    // The grade and year choices follow the holder while the dialog is open.
    connect(&m_academic, &AcademicProvider::changed, this, [this] {
        // The teachers are not refilled here, because they come from the list handed to the
        // constructor and not from the holder.
        refillGrades();
        refillYears();
    });

    // The first fill comes last because it needs the boxes to exist and the starting ids and
    // status to be set.
    refillGrades();
    refillYears();
    refillTeachers();
    showStatus();
    resize(560, 500);
}

int ClassDialog::capacityFrom(const QString &text)
{
    // Text that is empty, has other characters in it or does not fit an int leaves `ok` false. So
    // " 40 " gives 40, while "", "30a" and "12.5" give 32.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 32;
}

void ClassDialog::refillGrades()
{
    // Clearing and filling the box changes its current index several times; the blocker holds back
    // those signals until the method returns.
    const QSignalBlocker block(m_grade);
    m_grade->clear();
    for (const GradeLevel &level : gradeChoicesOf(m_academic)) {
        // The number in front is the level's order, or its id when it has no order. A level with
        // id 3, order 9 and name "Kelas 9" reads "9 - Kelas 9", and its item data is still the id
        // 3.
        const QString order = level.order ? QString::number(*level.order) : level.id ? QString::number(*level.id) : QString();
        const QString name = !level.name.isEmpty() ? level.name
                                                   : QStringLiteral("Kelas ") + (level.id ? QString::number(*level.id) : QString());
        m_grade->addItem(order + QStringLiteral(" - ") + name, valueOf(level.id));
    }
    showChoice(m_grade, m_gradeId);
}

void ClassDialog::refillYears()
{
    const QSignalBlocker block(m_year);
    m_year->clear();
    const QList<AcademicYearModel> &years = m_academic.academicYears();
    if (years.isEmpty()) {
        m_year->addItem(QStringLiteral("2026/2027 (Aktif)"));
        m_year->setCurrentIndex(0);
        return;
    }
    int at = -1;
    for (const AcademicYearModel &year : years) {
        const std::optional<qint64> value = year.id ? year.id : year.serverId;
        m_year->addItem(year.name + (year.isCurrent ? QStringLiteral(" (Aktif)") : QString()), valueOf(value));
        // The stored id may be either kind, so both are compared and the first match wins. The
        // test of m_yearId is needed because two empty optionals compare equal: without it, a year
        // lacking one of its ids would match an empty choice.
        if (at < 0 && m_yearId && (year.id == m_yearId || year.serverId == m_yearId))
            at = m_year->count() - 1;
    }
    m_year->setCurrentIndex(at >= 0 ? at : 0);
}

void ClassDialog::refillTeachers()
{
    const QSignalBlocker block(m_teacher);
    m_teacher->clear();
    // This first entry has no data, so picking it stores an empty id, which means no homeroom
    // teacher.
    m_teacher->addItem(QStringLiteral("-- Belum Ditentukan --"));
    // Requests name a teacher by the server's id; one not yet on the server cannot be chosen.
    int offered = 0;
    for (const EmployeeModel &teacher : m_teachers) {
        if (!teacher.serverId)
            continue;
        QString label = teacher.name;
        if (!teacher.nip.isEmpty())
            label += QStringLiteral(" (NIP: ") + teacher.nip + QLatin1Char(')');
        // The item data is the server id, so m_teacherId has to hold a server id for showChoice to
        // find its entry.
        m_teacher->addItem(label, *teacher.serverId);
        ++offered;
    }
    m_teacher->setPlaceholderText(offered == 0 ? QStringLiteral("Belum ada data guru") : QStringLiteral("-- Belum Ditentukan --"));
    m_teacher->setToolTip(offered == 0 ? QStringLiteral("Belum ada data guru") : QString());
    showChoice(m_teacher, m_teacherId);
}

void ClassDialog::showStatus()
{
    // A status that is neither of the two words leaves both buttons unchecked and stays in
    // m_status until one of them is clicked.
    const bool active = m_status == QLatin1String("active");
    const bool inactive = m_status == QLatin1String("inactive");
    m_active->setChecked(active);
    m_inactive->setChecked(inactive);
    // Only the chosen box is tinted.
    theme::setTone(m_active, active ? theme::Tone::success : theme::Tone::none);
    theme::setTone(m_inactive, inactive ? theme::Tone::error : theme::Tone::none);
    theme::setSelected(m_active, active);
    theme::setSelected(m_inactive, inactive);
}

void ClassDialog::save()
{
    // The name is trimmed before the test, so one made of spaces counts as empty and nothing is
    // sent. The dialog then stays open.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    const int capacity = capacityFrom(m_capacity->text());
    AcademicProvider &academic = m_academic;
    const std::optional<ClassModel> item = m_class;
    const std::optional<qint64> grade = m_gradeId;
    const std::optional<qint64> year = m_yearId;
    const std::optional<qint64> teacher = m_teacherId;
    const QString status = m_status;
    // The server id names the class to update when there is one; otherwise the local id does, and
    // 0 when both are empty. Capacity comes before the class id in the argument list, and both are
    // integers, so swapping them would still compile.
    QCoro::Task<Outcome> change = item ? academic.updateClassOutcome(year, capacity,
                                                                     item->serverId ? *item->serverId
                                                                                    : item->id.value_or(0),
                                                                     name, grade, teacher, status)
                                       : academic.createClassOutcome(year, capacity, name, grade, teacher, status);
    // The task can be moved but not copied, so ownership passes to the helper here and `change`
    // must not be used afterwards.
    section_parts::awaitDialogChange(this, m_save, m_error, std::move(change), QStringLiteral("menyimpan rombel"));
}

} // namespace velto
