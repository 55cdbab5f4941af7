/*
 * Implements two dialogs that share one row delegate: one lists, adds and removes the teacher
 * assignments of a subject, the other lists subjects with their teachers and hands the picked one
 * on through assignRequested. In the first, loading, assigning and deleting run as detached
 * coroutines that check after the wait whether the dialog still exists. redraw derives the
 * widgets' state from m_loading, m_submitting, the model and the teacher picker. A successful
 * assignment and a finished deletion, failed or not, end in startLoad, so the list shows the
 * server's answer and not a local edit. The delegate tells the two kinds of row apart by whether
 * the model gives a badge.
 */
#include "views/academic/subject_teacher_dialogs.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/card.h"
#include "widgets/form_fields.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

// Turns blank fields into display text, so the model and the delegate need no cases for them.
// startLoad compares the name with the same "Guru" to spot a missing one, so the two literals must
// change together.
SubjectTeacherRow SubjectTeacherRow::of(const SubjectTeacherAssignment &assignment)
{
    SubjectTeacherRow row;
    row.id = assignment.id;
    row.teacherName = assignment.teacherName.isEmpty() ? QStringLiteral("Guru") : assignment.teacherName;
    row.nip = assignment.teacherNip.isEmpty() ? QStringLiteral("-") : assignment.teacherNip;
    row.className = assignment.className.isEmpty() ? QStringLiteral("Semua Rombel") : assignment.className;
    return row;
}

// --- assignment list ---------------------------------------------------------

QVariant SubjectTeacherListModel::data(const QModelIndex &index, int role) const
{
    // A row outside the list gives null and so an invalid QVariant.
    const SubjectTeacherRow *row = recordAt(index.row());
    if (!row)
        return {};
    // With both fields blank this reads "NIP: - • Rombel: Semua Rombel".
    const QString detail = QStringLiteral("NIP: ") + row->nip + QStringLiteral(" \u2022 Rombel: ") + row->className;
    switch (role) {
    case Qt::DisplayRole:
        return row->teacherName;
    case DetailRole:
        return detail;
    case Qt::AccessibleTextRole:
        return row->teacherName + QStringLiteral(", ") + detail;
    case Qt::ToolTipRole:
        return QStringLiteral("Hapus Penugasan");
    // The delegate also asks this model for BadgeRole and takes the invalid answer as the sign of
    // an assignment row. A role added here must therefore not share its number.
    default:
        return {};
    }
}

// --- row delegate ------------------------------------------------------------

namespace {
// Used for the real button and for buttonRect, so the space that the text leaves free and the
// button itself stay in the same place.
const RowActions::Look kRowLook{28, 6, Qt::AlignRight | Qt::AlignVCenter, QPoint(10, 0), RowActions::Ground::Container};
} // namespace

SubjectTeacherRowDelegate::SubjectTeacherRowDelegate(const RowAction &action, QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions({action}, kRowLook, this))
{
    // There is just one action, so its number is dropped and only the row is passed on.
    connect(m_actions, &RowActions::triggered, this,
            [this](int, const QModelIndex &index) { Q_EMIT buttonClicked(index.row()); });
}

// Expects the card's rectangle, already shrunk from the row as in paint, and not the whole row.
QRect SubjectTeacherRowDelegate::buttonRect(const QRect &row)
{
    return RowActions::place(kRowLook, 1, row, 0);
}

// Two lines of text plus 22 pixels for the margins: a font height of 16 gives 54.
QSize SubjectTeacherRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(200, option.fontMetrics.height() * 2 + 22);
}

void SubjectTeacherRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // editorEvent and helpEvent shrink the row by the same four numbers. Change all three
    // together, or the clickable area moves away from the drawn button.
    const QRect card = option.rect.adjusted(2, 3, -2, -3);
    painter->setPen(QPen(pal.outlineVariant, 1));
    painter->setBrush(Qt::white);
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the antialiased border
    // stays sharp.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    // Leading mark: a badge of the subject's code, else a person.
    const QRect mark(card.left() + 10, card.center().y() - 16, 32, 32);
    // A valid badge means a row of the subject distribution; an assignment row has none and gets
    // the person mark and no teacher column.
    const QVariant badge = index.data(SubjectDistributionModel::BadgeRole);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.violetContainer);
    painter->drawRoundedRect(QRectF(mark), 8, 8);
    if (badge.isValid()) {
        const QFont f = labels::font(option.font, labels::Size::fine, labels::Weight::bold);
        painter->setFont(f);
        painter->setPen(pal.violet);
        painter->drawText(mark, Qt::AlignCenter, badge.toString());
    } else {
        icons::paintGlyph(painter, QRectF(mark), icons::Glyph::Person, pal.violet);
    }

    const QRect button = buttonRect(card);
    const QStringList teachers = index.data(SubjectDistributionModel::TeachersRole).toStringList();
    const bool distribution = badge.isValid();
    // A distribution row keeps the right part for the teachers, so its text ends at 45 percent of
    // the card: 270 pixels into a card 600 wide. An assignment row runs up to 8 pixels before the
    // button.
    const int textRight = distribution ? card.left() + card.width() * 45 / 100 : button.left() - 8;
    const QRect text(mark.right() + 10, card.top(), textRight - mark.right() - 10, card.height());
    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics fm(bold);
    // Starts one line height above the middle, so the two lines sit around it: with the middle at
    // 30 and a height of 16 they start at 14 and 32.
    const int top = text.center().y() - fm.height();
    painter->setFont(bold);
    painter->setPen(pal.onSurface);
    painter->drawText(QRect(text.left(), top, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->setFont(option.font);
    painter->setPen(pal.onSurfaceVariant);
    // The bold font's height places this line too, but the text is cut with the plain font's
    // metrics, because that is the font it is drawn in. The role number must mean the detail text
    // in both models.
    painter->drawText(QRect(text.left(), top + fm.height() + 2, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data(SubjectTeacherListModel::DetailRole).toString(),
                                                    Qt::ElideRight, text.width()));

    if (distribution) {
        // Teachers between the name and the button.
        const QRect area(textRight + 8, card.top(), button.left() - textRight - 16, card.height());
        // The model gives this name only when the subject's teacher list is empty, so it does not
        // compete with the chips.
        const QString lone = index.data(SubjectDistributionModel::TeacherNameRole).toString();
        if (teachers.isEmpty()) {
            // A lone name is plain grey text; no teacher at all is in italics.
            QFont f = option.font;
            f.setItalic(lone.isEmpty());
            painter->setFont(f);
            painter->setPen(pal.grey);
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                              lone.isEmpty() ? index.data(Qt::WhatsThisRole).toString()
                                             : QFontMetrics(f).elidedText(lone, Qt::ElideRight, area.width()));
        } else {
            const QFont f = labels::font(option.font, labels::Size::caption);
            int x = area.left();
            for (const QString &name : teachers) {
                const QSize s = row_actions::chipSize(name, f);
                // Stops at the first chip that would pass the right edge, but draws the first one
                // even if it is too wide, so the column is not left blank. From 300 to 500 with
                // chips of 90, they start at 300 and 394; the next would start at 488 and is
                // dropped.
                if (x + s.width() > area.right() && x > area.left())
                    break;
                row_actions::paintChip(painter, QPoint(x, area.center().y() - s.height() / 2), name, pal.violet, f);
                x += s.width() + 4;
            }
        }
    }

    // Restored before the button is painted, so it does not inherit the font, pen and brush set
    // above.
    painter->restore();
    m_actions->paint(painter, card, index);
}

bool SubjectTeacherRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The button sees the event first; what it does not take goes on to the usual item handling.
    if (m_actions->mouse(event, option.rect.adjusted(2, 3, -2, -3), index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SubjectTeacherRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Over the button its own help is shown; elsewhere the base class falls back to the row's
    // ToolTipRole.
    if (m_actions->help(event, view, option.rect.adjusted(2, 3, -2, -3), index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- subject-teacher dialog --------------------------------------------------

SubjectTeacherDialog::SubjectTeacherDialog(AcademicProvider &academic, SubjectModel subject,
                                           QList<EmployeeModel> teachers, QWidget *parent)
    : QDialog(parent), m_academic(academic), m_subject(std::move(subject)), m_classes(academic.classes())
{
    const section_parts::DialogFrame f = section_parts::dialogFrame(
        this, QStringLiteral("subjectTeacherDialog"), QStringLiteral("Penugasan Guru: ") + m_subject.name, QString(), 540);
    QVBoxLayout *root = f.content;
    auto *picked = new Card(QStringLiteral("MATA PELAJARAN TERPILIH"), this);
    picked->setMinimumWidth(540);
    auto *pickedRow = new QHBoxLayout;
    auto *name = labels::plain(m_subject.name, picked);
    theme::setStrong(name);
    auto *code = labels::plain(m_subject.code, picked);
    code->setFont(labels::mono());
    auto *category = labels::plain(m_subject.category, picked);
    theme::setRole(category, theme::Role::badge);
    theme::setTone(category, theme::Tone::primary);
    pickedRow->addWidget(name, 1);
    pickedRow->addWidget(code);
    pickedRow->addWidget(category);
    picked->contentLayout()->addLayout(pickedRow);
    root->addWidget(picked);

    auto *currentRow = new QHBoxLayout;
    auto *current = labels::plain(QStringLiteral("Guru Pengampu Saat Ini:"), this);
    theme::setStrong(current);
    // Left blank; the redraw at the end of the constructor, by way of startLoad, writes the count.
    m_count = labels::plain(QString(), this);
    m_count->setObjectName(QStringLiteral("assignmentCount"));
    currentRow->addWidget(current, 1);
    currentRow->addWidget(m_count);
    root->addLayout(currentRow);

    m_state = new StateArea(this);
    m_state->setBusyRing(theme::palette().violet, 24, 3);
    m_state->busyPage()->setObjectName(QStringLiteral("assignmentLoading"));
    QLabel *none = m_state->setEmptyText(QStringLiteral("Belum ada guru yang ditugaskan mengampu mata pelajaran ini."));
    none->setObjectName(QStringLiteral("assignmentEmpty"));
    none->setWordWrap(true);
    theme::setRole(none, theme::Role::box);
    m_model = new SubjectTeacherListModel(this);
    m_list = new QListView(m_state);
    m_list->setObjectName(QStringLiteral("assignmentList"));
    m_list->setAccessibleName(QStringLiteral("Guru Pengampu Saat Ini"));
    m_list->setModel(m_model);
    auto *delegate = new SubjectTeacherRowDelegate({icons::Glyph::Delete, QStringLiteral("Hapus Penugasan"), true}, m_list);
    m_list->setItemDelegate(delegate);
    delegate->rowActions()->attach(m_list);
    m_list->setSpacing(3);
    // A row acts through its button alone, so there is nothing to select.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    connect(delegate, &SubjectTeacherRowDelegate::buttonClicked, this, &SubjectTeacherDialog::removeAssignment);
    m_state->addContent(m_list);
    m_state->setMaximumHeight(180);
    root->addWidget(m_state);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    theme::setRole(divider, theme::Role::line);
    root->addWidget(divider);
    auto *add = labels::plain(QStringLiteral("Tambahkan Guru Pengampu:"), this);
    theme::setStrong(add);
    root->addWidget(add);
    auto *pickers = new QHBoxLayout;
    m_teacher = new QComboBox(this);
    m_teacher->setObjectName(QStringLiteral("assignTeacherPicker"));
    m_teacher->setPlaceholderText(QStringLiteral("-- Pilih Guru Pengajar --"));
    m_teacher->setMinimumContentsLength(14);
    m_teacher->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The server knows a teacher only by its own id: staff not yet on the
    // server cannot be assigned.
    for (const EmployeeModel &e : teachers)
        if (e.serverId) {
            m_teacher->addItem(e.name, *e.serverId);
            // Kept by server id so that startLoad can name a teacher whose assignment comes back
            // with the id only.
            m_teacherNames.insert(*e.serverId, e.name);
        }
    // Adding the first item to an empty combo selects it. Back at -1 the placeholder shows, and
    // the clerk has to make a choice before assigning.
    m_teacher->setCurrentIndex(-1);
    // Connected only after the filling and the reset above: each index change calls redraw, which
    // uses m_assign, and that button is created further down.
    connect(m_teacher, &QComboBox::currentIndexChanged, this, &SubjectTeacherDialog::redraw);
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("assignClassPicker"));
    // This entry has no data; assign knows it by its position, so it must stay first.
    m_class->addItem(QStringLiteral("-- Semua Rombel / Umum --"));
    for (const ClassModel &c : m_classes)
        m_class->addItem(c.name, c.serverId.value_or(c.id.value_or(0)));
    pickers->addWidget(form_fields::labelled(QStringLiteral("Pilih Guru *"), m_teacher), 1);
    pickers->addWidget(form_fields::labelled(QStringLiteral("Pilih Rombel (Opsional)"), m_class), 1);
    root->addLayout(pickers);
    m_assign = new BusyButton(QStringLiteral("Tugaskan Guru Ini"), style()->standardIcon(QStyle::SP_DialogApplyButton), this);
    m_assign->setObjectName(QStringLiteral("assignTeacherButton"));
    m_assign->setBusyText(QString());
    theme::setRole(m_assign, theme::Role::violet);
    connect(m_assign, &QPushButton::clicked, this, &SubjectTeacherDialog::assign);
    root->addWidget(m_assign);
    m_error = section_parts::failureLine(this, root, QStringLiteral("assignError"));

    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("subjectTeacherCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    f.buttons->addWidget(close);

    // Comes last because redraw and the load touch the count, the list area, the assign button,
    // the teacher picker and the error line, which must all exist by now.
    startLoad();
}

void SubjectTeacherDialog::startLoad()
{
    m_loading = true;
    redraw();
    // Each load takes the next number, and an answer with an older number is dropped. If load 1 is
    // still out when an assignment starts load 2, answer 1 finds 1 != 2 and cannot overwrite the
    // newer list or end its busy state.
    const quint64 generation = ++m_loadGeneration;
    QPointer<SubjectTeacherDialog> self(this);
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would be gone with the temporary lambda after the first suspension. The provider is
    // a plain pointer and has to outlive the request.
    detach([](QPointer<SubjectTeacherDialog> self, AcademicProvider *academic, qint64 subjectId,
              quint64 generation) -> QCoro::Task<> {
        const AcademicProvider::Assignments loaded = co_await academic->subjectTeacherAssignments(subjectId);
        // The pointer is tested first, as the dialog may have been closed and destroyed during the
        // wait.
        if (!self || generation != self->m_loadGeneration)
            co_return;
        QList<SubjectTeacherRow> rows;
        for (const SubjectTeacherAssignment &item : loaded.items) {
            SubjectTeacherRow row = SubjectTeacherRow::of(item);
            // An answer with the teacher's id alone: the name from the staff list.
            const std::optional<qint64> teacherId = item.teacherId;
            // Only the placeholder name is replaced, and only if the staff list given to the
            // dialog has this server id; otherwise "Guru" stays.
            if (row.teacherName == QLatin1String("Guru") && teacherId && self->m_teacherNames.contains(*teacherId))
                row.teacherName = self->m_teacherNames.value(*teacherId);
            rows.append(row);
        }
        // The records go in before redraw, which takes the count and the empty state from the
        // model.
        self->m_model->setRecords(rows);
        self->m_loading = false;
        self->redraw();
        // An empty list because the server could not say: tell why.
        if (!loaded.outcome && self->m_error->isHidden()) {
            // Reached only while the error line is hidden. A failed deletion also ends in a
            // reload, and its message must not be replaced by one about loading.
            self->m_error->setText(loaded.outcome.failureText(QStringLiteral("memuat guru pengampu")));
            self->m_error->show();
        }
    }(self, &m_academic, m_subject.id.value_or(0), generation),
           "[SubjectTeacherDialog] loadSubjectTeacherAssignments");
}

// To be called after a change to m_loading, m_submitting or the model; a change of the teacher
// picker calls it through its signal. It only reads state, so an extra call does no harm.
void SubjectTeacherDialog::redraw()
{
    m_count->setText(QStringLiteral("%1 Penugasan").arg(m_model->rowCount()));
    // The busy state is passed along with the empty one, because during the first load the model
    // has no rows either.
    m_state->showState(m_loading, m_model->rowCount() == 0);
    m_assign->setBusy(m_submitting);
    // A teacher is required and no request may be running; the class is optional and not checked.
    m_assign->setAllowed(m_teacher->currentIndex() >= 0 && !m_submitting);
}

void SubjectTeacherDialog::assign()
{
    // The same conditions as for the button, checked again so that a second call during a request
    // sends nothing.
    if (m_submitting || m_teacher->currentIndex() < 0)
        return;
    // Both picks are read before the request starts, so changing the combos during the wait does
    // not alter what is sent.
    const qint64 teacherId = m_teacher->currentData().toLongLong();
    // Entry 0 becomes nullopt, an assignment not bound to a class; any later entry gives the id
    // stored with it.
    const std::optional<qint64> classId =
        m_class->currentIndex() > 0 ? std::optional<qint64>(m_class->currentData().toLongLong()) : std::nullopt;
    m_submitting = true;
    // An old message goes away now; this also lets the reload after a success report its own
    // failure, as it writes only to a hidden line.
    m_error->hide();
    redraw();
    QPointer<SubjectTeacherDialog> self(this);
    detach([](QPointer<SubjectTeacherDialog> self, AcademicProvider *academic, std::optional<qint64> classId,
              qint64 subjectId, qint64 teacherId) -> QCoro::Task<> {
        const Outcome outcome = co_await academic->assignSubjectTeacherOutcome(classId, subjectId, teacherId);
        if (!self)
            co_return;
        // Cleared before the pickers are reset, because setting the teacher index calls redraw,
        // which would otherwise still show the button as busy.
        self->m_submitting = false;
        if (!outcome) {
            // The picks stay so the clerk can try again.
            self->redraw();
            self->m_error->setText(outcome.failureText(QStringLiteral("menugaskan guru")));
            self->m_error->show();
            co_return;
        }
        // Without a teacher the assign button is off again, so a second click cannot send the same
        // assignment twice.
        self->m_teacher->setCurrentIndex(-1);
        self->m_class->setCurrentIndex(0);
        self->startLoad();
    }(self, &m_academic, classId, m_subject.id.value_or(0), teacherId),
           "[SubjectTeacherDialog] assignSubjectTeacher");
}

void SubjectTeacherDialog::removeAssignment(int row)
{
    const SubjectTeacherRow *r = m_model->recordAt(row);
    // A row without an id cannot be named to the server, so the click is ignored.
    if (!r || !r->id)
        return;
    QPointer<SubjectTeacherDialog> self(this);
    m_error->hide();
    // The id is passed by value: the row pointer leads into the model, whose records a reload may
    // replace during the wait.
    detach([](QPointer<SubjectTeacherDialog> self, AcademicProvider *academic, qint64 id) -> QCoro::Task<> {
        const Outcome outcome = co_await academic->deleteSubjectTeacherAssignmentOutcome(id);
        if (!self)
            co_return;
        if (!outcome) {
            self->m_error->setText(outcome.failureText(QStringLiteral("menghapus penugasan")));
            self->m_error->show();
        }
        // Reloaded after a failure too, so the list follows what the server holds in either case.
        // The error text set above stays visible.
        self->startLoad();
    }(self, &m_academic, *r->id),
           "[SubjectTeacherDialog] deleteSubjectTeacherAssignment");
}

// --- distribution overview ---------------------------------------------------

SubjectDistributionModel::SubjectDistributionModel(QList<SubjectModel> subjects, QObject *parent)
    : QAbstractListModel(parent), m_subjects(std::move(subjects))
{
}

// The pointer leads into the model's own list, so a caller that may outlast the model must copy
// the subject.
const SubjectModel *SubjectDistributionModel::subjectAt(int row) const
{
    return row >= 0 && row < m_subjects.size() ? &m_subjects.at(row) : nullptr;
}

int SubjectDistributionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has rows, an item has no children.
    return parent.isValid() ? 0 : int(m_subjects.size());
}

QVariant SubjectDistributionModel::data(const QModelIndex &index, int role) const
{
    const SubjectModel *s = subjectAt(index.row());
    if (!s)
        return {};
    const QString teacherName = s->teacherName.value_or(QString());
    switch (role) {
    case Qt::DisplayRole:
        return s->name;
    case DetailRole:
        return s->category;
    case BadgeRole:
        // Valid for each subject, which is what makes the delegate draw the distribution layout.
        // "MATH-10" becomes "MAT" and an empty code "MP".
        return s->code.isEmpty() ? QStringLiteral("MP") : s->code.left(3);
    case TeachersRole:
        return s->teachers;
    case TeacherNameRole:
        // The single name counts only when the teacher list is empty, so the list wins if a
        // subject has both.
        return s->teachers.isEmpty() ? teacherName : QString();
    case Qt::WhatsThisRole:
        // The same text for each subject; the delegate asks for it only when there are neither
        // list names nor a single one.
        return QStringLiteral("Belum ada guru");
    case Qt::AccessibleTextRole: {
        // Follows the same order as the painted row: the list, else the single name, else the text
        // for no teacher.
        const QStringList names = s->teachers.isEmpty() && !teacherName.isEmpty() ? QStringList{teacherName} : s->teachers;
        return s->name + QStringLiteral(", ")
               + (names.isEmpty() ? QStringLiteral("Belum ada guru") : names.join(QStringLiteral(", ")));
    }
    case Qt::ToolTipRole:
        return QStringLiteral("Atur Penugasan");
    default:
        return {};
    }
}

SubjectDistributionDialog::SubjectDistributionDialog(QList<SubjectModel> subjects, QWidget *parent)
    : QDialog(parent)
{
    // Used for the dialog's heading and for the list's accessible name, so the two stay the same.
    const QString title = QStringLiteral("Distribusi Guru Mata Pelajaran");
    const section_parts::DialogFrame f = section_parts::dialogFrame(
        this, QStringLiteral("subjectDistributionDialog"), title,
        QStringLiteral("Pemetaan guru pengajar untuk setiap mata pelajaran dan rombel."), 700);
    m_model = new SubjectDistributionModel(std::move(subjects), this);
    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("distributionList"));
    list->setAccessibleName(title);
    list->setModel(m_model);
    auto *delegate = new SubjectTeacherRowDelegate({icons::Glyph::Settings, QStringLiteral("Atur Penugasan")}, list);
    list->setItemDelegate(delegate);
    delegate->rowActions()->attach(list);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFixedSize(700, 340);
    f.content->addWidget(list);
    // Shared by the row button and the double-click, so both ways in behave alike.
    const auto open = [this](int row) {
        const SubjectModel *s = m_model->subjectAt(row);
        if (!s)
            return;
        // Copied before the dialog closes, because the pointer leads into a model that the dialog
        // owns.
        const SubjectModel subject = *s;
        // Closes first and signals after, so a receiver that opens the next dialog does not stack
        // it on this one.
        accept();
        Q_EMIT assignRequested(subject);
    };
    connect(delegate, &SubjectTeacherRowDelegate::buttonClicked, this, open);
    connect(list, &QListView::doubleClicked, this, [open](const QModelIndex &index) { open(index.row()); });

    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("distributionCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    f.buttons->addWidget(close);
}

} // namespace velto
