/*
 * Collects the fields of a timetable lesson and sends them to the provider as a create or an
 * update. The constructor copies the provider's lists, settles the initial choices and fills the
 * pickers from them; after that the picker handlers write the user's choices into members, which
 * save() reads together with the text fields. save() runs a detached coroutine that first settles
 * the subject-teacher assignment and then sends the lesson. The dialog may be closed while that
 * waits, so the coroutine works on copies and checks a QPointer before it touches a widget. A
 * failure leaves the dialog open with its reason shown.
 */
#include "views/academic/lesson_dialog.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "views/academic/tab_akademik_view.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/snackbar_host.h"
#include "widgets/form_fields.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

// A subject is offered under its local id, else its server id.
qint64 subjectOffered(const SubjectModel &s)
{
    // A subject with local id 12 and server id 90 is offered as 12, one with just server id 90 as
    // 90, and one with neither as 0. save() looks for the picked number under both ids.
    return s.id.value_or(s.serverId.value_or(0));
}

QString subjectTeacher(const SubjectModel &s)
{
    // The named teacher comes first, then the head of the teacher list, then a fixed text, so that
    // the picker entry has a teacher part even for an unassigned subject.
    if (s.teacherName && !s.teacherName->isEmpty())
        return *s.teacherName;
    if (!s.teachers.isEmpty())
        return s.teachers.first();
    return QStringLiteral("Belum Ditugaskan");
}

// Shows the held value when an entry has it, else the first entry.
void showHeld(QComboBox *combo, const std::optional<qint64> &held, const std::function<bool(int, qint64)> &matches)
{
    // Setting the index in code would emit currentIndexChanged; the blocker keeps this initial
    // display from looking like a change to a listener.
    const QSignalBlocker block(combo);
    // -1 is Qt's "nothing selected", the valid index for an empty combo.
    int shown = combo->count() > 0 ? 0 : -1;
    // `matches` is called just when a value is held, which is why a caller without one may pass an
    // empty function. The first matching entry wins.
    if (held) {
        for (int i = 0; i < combo->count(); ++i) {
            if (matches(i, *held)) {
                shown = i;
                break;
            }
        }
    }
    combo->setCurrentIndex(shown);
}

// The assignment of a subject that fits the class best: one for that class,
// else one for every class, else any.
std::optional<qint64> pickAssignment(const QList<SubjectTeacherAssignment> &assignments,
                                     const std::optional<ClassModel> &schoolClass)
{
    // Example: assignment 5 is for class 2, 6 has no class and 7 is for class 3. Class 3 gets 7 at
    // once, class 4 gets the general 6, and without 6 in the list class 4 would get 5, the first
    // one seen.
    std::optional<qint64> general;
    std::optional<qint64> any;
    for (const SubjectTeacherAssignment &a : assignments) {
        const std::optional<qint64> id = a.id;
        // The id is what the lesson sends, so an entry without one is of no use here.
        if (!id)
            continue;
        if (!any)
            any = id;
        const std::optional<qint64> classId = a.classId;
        if (!classId) {
            if (!general)
                general = id;
            continue;
        }
        // classId is known to be set at this point, so a class that lacks a server id or a local
        // id cannot match through two empty values. Either kind of id may be the one the
        // assignment holds.
        if (schoolClass && (schoolClass->serverId == classId || schoolClass->id == classId))
            return id;
    }
    // Stays empty when no entry had an id; save() then reports that the subject has no teacher.
    return general ? general : any;
}

} // namespace

// The lists are copied into members, so entry i of a picker stays entry i of its list even if the
// provider reloads while the dialog is open. Each initial value is taken from the edited lesson
// first, then from the board's filter where there is one, then from the lists.
LessonDialog::LessonDialog(AcademicProvider &academic, std::optional<ScheduleModel> editItem,
                           const timetable_board::Filter &board, QWidget *parent)
    : QDialog(parent),
      m_academic(academic),
      m_edit(std::move(editItem)),
      m_categories(academic.scheduleCategories()),
      m_classes(academic.classes()),
      m_subjects(academic.subjects())
{
    // Initial values.
    if (m_edit && m_edit->scheduleCategoryId)
        m_categoryId = m_edit->scheduleCategoryId;
    else if (board.categoryId)
        m_categoryId = board.categoryId;
    else if (!m_categories.isEmpty()) {
        // Falls back to the first category when none is active. With categories A (inactive), B
        // (active), C (active) a new lesson starts on B.
        const ScheduleCategoryModel *first = &m_categories.first();
        for (const ScheduleCategoryModel &c : m_categories)
            if (c.isActive) {
                first = &c;
                break;
            }
        m_categoryId = first->id;
    }
    m_day = m_edit ? m_edit->dayOfWeek : board.day;
    if (m_edit && m_edit->classId)
        m_classId = m_edit->classId;
    else if (board.classId)
        m_classId = board.classId;
    else if (!m_classes.isEmpty())
        m_classId = m_classes.first().id;
    // For an edited lesson this holds the id of an assignment, not of a subject, until the user
    // picks one. It must not be used to find the lesson's subject; m_subjectPicked tells the two
    // meanings apart.
    if (m_edit && m_edit->subjectTeacherId)
        m_subjectId = m_edit->subjectTeacherId;
    else if (!m_subjects.isEmpty())
        m_subjectId = m_subjects.first().id;
    m_semester = m_edit ? m_edit->semester : 1;

    const QString title = m_edit ? QStringLiteral("Ubah Jadwal Pelajaran") : QStringLiteral("Tambah Jadwal Pelajaran");
    const section_parts::DialogFrame f = section_parts::dialogFrame(
        this, QStringLiteral("lessonDialog"), title,
        QStringLiteral("Atur alokasi mata pelajaran, guru, kelas, dan waktu pembelajaran."), 480);

    // The body scrolls when it is taller than the dialog.
    auto *scroll = new QScrollArea(this);
    // Lets the page follow the width of the scroll area; otherwise it would keep its own size and
    // the fields would not stretch.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *fields = new QVBoxLayout(page);
    fields->setContentsMargins(0, 0, 6, 0);
    fields->setSpacing(10);
    // The page has its layout by now. QScrollArea needs that order: a layout added after
    // setWidget() leaves the page invisible.
    scroll->setWidget(page);
    f.content->addWidget(scroll);

    m_category = new QComboBox(page);
    m_category->setObjectName(QStringLiteral("lessonCategoryPicker"));
    for (const ScheduleCategoryModel &c : m_categories)
        m_category->addItem(c.name, timetable_board::offeredId(c));
    // The held id may come from a lesson, the board or the list, so both the server id and the
    // local id are compared.
    showHeld(m_category, m_categoryId, [this](int i, qint64 id) {
        const ScheduleCategoryModel &c = m_categories.at(i);
        return c.serverId == id || c.id == id;
    });
    // `activated` fires on a user's choice and not on setCurrentIndex(), so showing the initial
    // entry leaves m_categoryId as it was.
    connect(m_category, &QComboBox::activated, this,
            [this](int i) { m_categoryId = m_category->itemData(i).toLongLong(); });
    fields->addWidget(form_fields::labelled(QStringLiteral("Kategori Jadwal *"), m_category));

    auto *row = new QHBoxLayout;
    m_dayPicker = new QComboBox(page);
    m_dayPicker->setObjectName(QStringLiteral("lessonDayPicker"));
    // Days are counted from 1 while the names are a list from 0: day 1 takes name 0 and day 6
    // takes name 5.
    for (int d = 1; d <= 6; ++d)
        m_dayPicker->addItem(TabAkademikView::dayNames().at(d - 1), d);
    // findData() gives -1 for a day outside 1 to 6; the picker is then blank and m_day keeps its
    // value until the user picks.
    m_dayPicker->setCurrentIndex(m_dayPicker->findData(m_day));
    connect(m_dayPicker, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            m_day = m_dayPicker->itemData(i).toInt();
    });
    m_class = new QComboBox(page);
    m_class->setObjectName(QStringLiteral("lessonClassPicker"));
    // Entries are added in the order of m_classes, which the lookup below relies on when it turns
    // a picker index into a class.
    for (const ClassModel &c : m_classes) {
        const ClassMenuItem item = classMenuItem(c);
        m_class->addItem(item.text + QStringLiteral(" (") + c.gradeLevel + QStringLiteral(")"), item.value);
    }
    showHeld(m_class, m_classId, [this](int i, qint64 id) {
        const ClassModel &c = m_classes.at(i);
        return c.serverId == id || c.id == id;
    });
    connect(m_class, &QComboBox::activated, this, [this](int i) { m_classId = m_class->itemData(i).toLongLong(); });
    row->addWidget(form_fields::labelled(QStringLiteral("Hari *"), m_dayPicker), 1);
    row->addWidget(form_fields::labelled(QStringLiteral("Rombel / Kelas *"), m_class), 2);
    fields->addLayout(row);

    m_subject = new QComboBox(page);
    m_subject->setObjectName(QStringLiteral("lessonSubjectPicker"));
    for (const SubjectModel &s : m_subjects)
        m_subject->addItem(s.name + QStringLiteral(" - ") + subjectTeacher(s), subjectOffered(s));
    // A lesson holds the id of a subject-teacher assignment, which is no
    // subject's id: the lesson's subject is the one of its name.
    const QString lessonSubject = m_edit ? m_edit->subjectName.value_or(QString()).trimmed() : QString();
    // Matched by name, trimmed and without regard to case, so "matematika " finds "Matematika".
    // The 0 is there just to count as a held value; the function ignores it.
    if (!lessonSubject.isEmpty()) {
        showHeld(m_subject, 0, [this, lessonSubject](int i, qint64) {
            return m_subjects.at(i).name.trimmed().compare(lessonSubject, Qt::CaseInsensitive) == 0;
        });
    } else if (!m_edit) {
        showHeld(m_subject, m_subjectId, [this](int i, qint64 id) {
            const SubjectModel &s = m_subjects.at(i);
            return s.id == id || s.serverId == id;
        });
    } else {
        // An edited lesson without a subject name gives nothing to match, so the first entry is
        // displayed.
        showHeld(m_subject, std::nullopt, {});
    }
    // `activated` also fires when the shown entry is chosen again. That counts as a pick too, so
    // save() then looks up an assignment afresh instead of keeping the lesson's own.
    connect(m_subject, &QComboBox::activated, this, [this](int i) {
        m_subjectId = m_subject->itemData(i).toLongLong();
        m_subjectPicked = true;
    });
    // "&&": a caption with a buddy reads a lone "&" as a mnemonic.
    m_subject->setAccessibleName(QStringLiteral("Mata Pelajaran & Guru *"));
    fields->addWidget(form_fields::labelled(QStringLiteral("Mata Pelajaran && Guru *"), m_subject));

    auto *times = new QHBoxLayout;
    const QFont mono = labels::mono();
    m_start = form_fields::lineEdit(QStringLiteral("08:00"), {}, page);
    m_start->setObjectName(QStringLiteral("lessonStartField"));
    m_start->setFont(mono);
    m_start->setText(m_edit ? m_edit->startTime : QStringLiteral("08:00"));
    m_end = form_fields::lineEdit(QStringLiteral("08:30"), {}, page);
    m_end->setObjectName(QStringLiteral("lessonEndField"));
    m_end->setFont(mono);
    m_end->setText(m_edit ? m_edit->endTime : QStringLiteral("08:30"));
    times->addWidget(form_fields::labelled(QStringLiteral("Jam Mulai *"), m_start), 1);
    times->addWidget(form_fields::labelled(QStringLiteral("Jam Selesai *"), m_end), 1);
    fields->addLayout(times);

    m_semesterPicker = new QComboBox(page);
    m_semesterPicker->setObjectName(QStringLiteral("lessonSemesterPicker"));
    m_semesterPicker->addItem(QStringLiteral("Semester 1 (Ganjil)"), 1);
    m_semesterPicker->addItem(QStringLiteral("Semester 2 (Genap)"), 2);
    // A semester that is neither 1 nor 2 makes findData() return -1, which qMax turns into the
    // first entry.
    m_semesterPicker->setCurrentIndex(qMax(0, m_semesterPicker->findData(m_semester)));
    connect(m_semesterPicker, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            m_semester = m_semesterPicker->itemData(i).toInt();
    });
    fields->addWidget(form_fields::labelled(QStringLiteral("Semester"), m_semesterPicker));

    m_notes = form_fields::lineEdit(QStringLiteral("Contoh: Ruang Lab Komputer / Lapangan Olahraga"), {}, page);
    m_notes->setObjectName(QStringLiteral("lessonNotesField"));
    m_notes->setText(m_edit ? m_edit->notes.value_or(QString()) : QString());
    fields->addWidget(form_fields::labelled(QStringLiteral("Catatan (Opsional)"), m_notes));

    // Placed below the scroll area rather than inside it, so a failure stays in view wherever the
    // form is scrolled.
    m_error = labels::plain(QString(), this);
    m_error->setObjectName(QStringLiteral("lessonError"));
    m_error->setWordWrap(true);
    theme::setRole(m_error, theme::Role::fieldError);
    m_error->hide();
    f.content->addWidget(m_error);

    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("lessonCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new BusyButton(m_edit ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Simpan Jadwal"), {}, this);
    m_save->setObjectName(QStringLiteral("lessonSaveButton"));
    theme::setRole(m_save, theme::Role::violet);
    connect(m_save, &QPushButton::clicked, this, &LessonDialog::save);
    f.buttons->addWidget(cancel);
    f.buttons->addWidget(m_save);
    resize(560, 620);
}

void LessonDialog::save()
{
    // Without a class or subject there is nothing to send, for instance when the school's lists
    // are empty. The busy check keeps a second click from sending the lesson twice.
    if (!m_classId || !m_subjectId || m_save->isBusy())
        return;
    // subjectTeacherId is left out here because it may need a request first; the coroutine fills
    // it in before sending.
    AcademicProvider::LessonInput lesson;
    lesson.classId = *m_classId;
    lesson.dayOfWeek = m_day;
    lesson.startTime = m_start->text().trimmed();
    lesson.endTime = m_end->text().trimmed();
    lesson.notes = m_notes->text().trimmed();
    lesson.scheduleCategoryId = m_categoryId;
    lesson.semester = m_semester;
    // The server id goes first here, the reverse of subjectOffered(): a lesson with server id 90
    // and local id 12 is updated as 90. No value means a new lesson.
    const std::optional<qint64> lessonId =
        m_edit ? std::optional<qint64>(m_edit->serverId.value_or(m_edit->id.value_or(0))) : std::nullopt;

    // Subject and class are resolved to copies now, while the dialog surely exists; the coroutine
    // may run on after it is gone.
    std::optional<SubjectModel> subject;
    for (const SubjectModel &s : m_subjects)
        if (s.id == m_subjectId || s.serverId == m_subjectId)
            subject = s;
    std::optional<ClassModel> schoolClass;
    for (const ClassModel &c : m_classes)
        if (c.serverId == m_classId || c.id == m_classId)
            schoolClass = c;
    // A lesson edited without picking a subject keeps its own assignment.
    const bool keepOwn = m_edit && !m_subjectPicked && m_edit->subjectTeacherId;

    m_error->hide();
    m_save->setBusy(true);
    QPointer<LessonDialog> self(this);
    // Held apart from the dialog so that a failure can still be shown on the parent after the
    // dialog has been deleted.
    QPointer<QWidget> host(parentWidget());
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine's frame,
    // whereas captures would die with the lambda object at the end of this statement, before the
    // first co_await resumes. The provider goes in as a plain pointer and must outlive the
    // request.
    detach([](QPointer<LessonDialog> self, QPointer<QWidget> host, AcademicProvider *academic,
              AcademicProvider::LessonInput lesson, std::optional<qint64> lessonId, std::optional<SubjectModel> subject,
              std::optional<ClassModel> schoolClass, std::optional<qint64> ownAssignment) -> QCoro::Task<> {
        const QString action = QStringLiteral("menyimpan jadwal");
        std::optional<qint64> assignment = ownAssignment;
        Outcome outcome = Outcome::ok();
        // Skipped when the lesson keeps its own assignment, so changing just the time or notes
        // cannot move it to another teacher and costs no extra request.
        if (!assignment && subject && subject->id) {
            const AcademicProvider::Assignments loaded = co_await academic->subjectTeacherAssignments(*subject->id);
            assignment = pickAssignment(loaded.items, schoolClass);
            outcome = loaded.outcome;
        }
        // `outcome` still being ok means the list was read but held nothing usable. A failed read
        // keeps its own reason instead of being reported as a missing teacher.
        if (!assignment && outcome) {
            // The text must go on beginning with "Mata": that word is tested below to decide
            // whether the message is displayed unchanged.
            outcome = Outcome::invalid(QStringLiteral("Mata pelajaran ini belum memiliki guru pengampu di server. "
                                                      "Tugaskan guru pengampu terlebih dahulu di bagian Mata Pelajaran."));
        }
        // Without an assignment nothing is sent, and `outcome` already carries the reason.
        if (assignment) {
            lesson.subjectTeacherId = *assignment;
            if (lessonId)
                outcome = co_await academic->updateScheduleOutcome(*lessonId, lesson);
            else
                outcome = co_await academic->createScheduleOutcome(lesson);
        }
        // Checked after the last co_await and before the first use of a widget; a lesson saved
        // after closing ends silently.
        if (!self) {
            // Closed meanwhile: the reason still reaches the clerk.
            if (!outcome)
                showSnackbar(host, outcome.failureText(action), SnackbarKind::Failure);
            co_return;
        }
        // Cleared on success and failure alike, since save() refuses to run while the button is
        // busy and a retry would be blocked.
        self->m_save->setBusy(false);
        if (outcome) {
            self->accept();
            co_return;
        }
        // A missing teacher is a rule of the school's data, said as it stands.
        self->m_error->setText(outcome.kind == OutcomeKind::invalid && !assignment && outcome.message.startsWith(QLatin1String("Mata"))
                                   ? outcome.message
                                   : outcome.failureText(action));
        self->m_error->show();
    }(self, host, &m_academic, lesson, lessonId, subject, schoolClass,
                  keepOwn ? m_edit->subjectTeacherId : std::nullopt),
           "[LessonDialog] save");
}

} // namespace velto
