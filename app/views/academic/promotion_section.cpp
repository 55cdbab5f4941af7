/*
 * Lets the user pick a source class and a target year, decide per student, and run the promotion
 * for the whole class. The pickers write the public optional ids, which then steer the calls to
 * the provider and the choices offered. The provider's changed signal leads back to refresh, which
 * redraws pickers, worklist and button from those ids and the provider's lists. Execution runs as
 * a coroutine that asks first and must cope with the widget going away while it waits.
 */
#include "views/academic/promotion_section.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "views/academic/academic_section_parts.h"
#include "views/academic/promotion_worklist_model.h"
#include "widgets/labels.h"
#include "widgets/card.h"
#include "widgets/combo_items.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The server id wins over the local one: a class with server id 40 and local id 7 is listed under
// 40, one with only the local id under 7, and one with neither under 0.
qint64 pickerId(const ClassModel &c)
{
    return c.serverId.value_or(c.id.value_or(0));
}

qint64 yearPickerId(const AcademicYearModel &y)
{
    return y.serverId.value_or(y.id.value_or(0));
}

// Accepts either id, so a class chosen under local id 7 is still found after it gains server id 40
// and pickerId starts to return 40. An empty optional never equals a plain number, so a missing id
// cannot match by accident.
bool matches(const ClassModel &c, qint64 id)
{
    return pickerId(c) == id || c.id == id || c.serverId == id;
}

// Fills a picker with (label, value) pairs when they differ from what it
// shows, and selects `value` (none or an unknown value shows the hint).
void fillPicker(QComboBox *combo, const QList<combo_items::Entry> &items, std::optional<qint64> value)
{
    // Keeps the combo's index signals quiet until this function returns, so a redraw from the
    // provider does not look like a choice to a listener.
    const QSignalBlocker block(combo);
    combo_items::replace(combo, items);
    combo->setCurrentIndex(value ? combo->findData(*value) : -1);
}

// A negative index means nothing is picked and becomes an empty optional, so callers can tell it
// from a real id.
std::optional<qint64> pickedValue(QComboBox *combo, int index)
{
    if (index < 0)
        return std::nullopt;
    return combo->itemData(index).toLongLong();
}

} // namespace

PromotionSection::PromotionSection(AcademicProvider &academic, QWidget *parent)
    : QWidget(parent), m_academic(academic)
{
    setObjectName(QStringLiteral("promotionSection"));
    // The widgets must exist before the first refresh, which uses the pickers, the model and the
    // table without null checks.
    buildUi();
    connect(&m_academic, &AcademicProvider::changed, this, &PromotionSection::refresh);
    refresh();
}

void PromotionSection::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(14);

    auto *refreshButton = section_parts::refreshButton(QStringLiteral("Segarkan Konteks Promosi"),
                                                       QStringLiteral("promotionRefreshButton"), this);
    // The context and the students are separate requests, so both are started here. The students
    // need a source class and are left out until one is chosen.
    connect(refreshButton, &QToolButton::clicked, this, [this] {
        reloadContext();
        if (promotionSourceClassId)
            detach(m_academic.fetchStudentsInSourceClass(*promotionSourceClassId, promotionDefaultTargetClassId),
                   "[PromotionSection] fetchStudentsInSourceClass");
    });
    root->addLayout(section_parts::header(
        QStringLiteral("Kenaikan Kelas & Kelulusan Siswa"),
        QStringLiteral("Proses promosi massal siswa antar tingkat kelas, penetapan tinggal kelas, atau kelulusan alumni."),
        {refreshButton}, this));

    // Settings card with the four pickers.
    auto *settings = new Card(QStringLiteral("PENGATURAN ROMBEL ASAL & ROMBEL TUJUAN"), this);
    settings->setObjectName(QStringLiteral("promotionSettingsCard"));
    auto *pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    // Builds one labelled picker. The equal stretch of 1 shares the row's width evenly between the
    // pickers.
    const auto picker = [this, pickers](const QString &label, const QString &name, const QString &hint) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setPlaceholderText(hint);
        combo->setMinimumContentsLength(12);
        // Takes the width hint from the 12 characters set above and not from the longest entry, so
        // a long class name does not widen the row.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        pickers->addWidget(form_fields::labelled(label, combo), 1);
        return combo;
    };
    m_sourceYear = picker(QStringLiteral("Tahun Ajaran Asal"), QStringLiteral("promotionSourceYear"), QString());
    m_sourceClass = picker(QStringLiteral("Pilih Kelas Asal *"), QStringLiteral("promotionSourceClass"),
                           QStringLiteral("-- Pilih Kelas Asal --"));
    m_targetYear = picker(QStringLiteral("Tahun Ajaran Baru (Tujuan) *"), QStringLiteral("promotionTargetYear"),
                          QStringLiteral("-- Pilih Tahun Baru --"));
    m_defaultTarget = picker(QStringLiteral("Rombel Tujuan Default"), QStringLiteral("promotionDefaultTarget"),
                             QStringLiteral("-- Set Massal Target --"));
    settings->contentLayout()->addLayout(pickers);
    root->addWidget(settings);

    // The handlers use activated, which fires on a user's choice and not when refresh sets the
    // index.
    connect(m_sourceYear, &QComboBox::activated, this, [this](int i) {
        promotionSourceYearId = pickedValue(m_sourceYear, i);
        // The chosen class belongs to the year just left. Clearing it also brings the placeholder
        // back through refresh until a class of the new year is picked.
        promotionSourceClassId.reset();
        reloadContext();
        refresh();
    });
    connect(m_sourceClass, &QComboBox::activated, this, [this](int i) {
        // Set before the fetch, which takes the new id together with the current default target.
        promotionSourceClassId = pickedValue(m_sourceClass, i);
        if (promotionSourceClassId)
            detach(m_academic.fetchStudentsInSourceClass(*promotionSourceClassId, promotionDefaultTargetClassId),
                   "[PromotionSection] fetchStudentsInSourceClass");
        refresh();
    });
    connect(m_targetYear, &QComboBox::activated, this, [this](int i) {
        promotionTargetYearId = pickedValue(m_targetYear, i);
        reloadContext();
        refresh();
    });
    connect(m_defaultTarget, &QComboBox::activated, this, [this](int i) {
        promotionDefaultTargetClassId = pickedValue(m_defaultTarget, i);
        // Picking a default target also sends the Promote decision for the list, so it does more
        // than preset a class. Nothing is sent when no class is picked.
        if (promotionDefaultTargetClassId)
            m_academic.setAllPromotionAction(PromotionAction::Promote, promotionDefaultTargetClassId);
        refresh();
    });

    // Two state areas are nested. This outer one switches between the placeholder and the worklist
    // card, and m_listState inside the card switches between loading, no students and the table.
    m_body = new StateArea(this, StateArea::Height::shownPage);
    m_body->setObjectName(QStringLiteral("promotionBody"));

    // Placeholder until a source class is chosen.
    auto *placeholder = new Card(QString(), m_body);
    placeholder->setObjectName(QStringLiteral("promotionPlaceholder"));
    auto *phTitle = labels::plain(QStringLiteral("Tentukan Kelas Asal & Tahun Baru"), placeholder);
    theme::setRole(phTitle, theme::Role::cardTitle);
    phTitle->setAlignment(Qt::AlignCenter);
    auto *phText = labels::plain(
        QStringLiteral("Pilih kelas asal dan tahun ajaran tujuan pada form di atas untuk memulai penetapan kenaikan "
                       "kelas atau kelulusan."),
        placeholder);
    phText->setWordWrap(true);
    phText->setAlignment(Qt::AlignCenter);
    theme::setTone(phText, theme::Tone::secondary);
    placeholder->contentLayout()->addSpacing(24);
    placeholder->contentLayout()->addWidget(phTitle);
    placeholder->contentLayout()->addWidget(phText);
    placeholder->contentLayout()->addSpacing(24);
    m_body->setEmptyPage(placeholder);

    // The worklist card.
    auto *worklist = new Card(QString(), m_body);
    worklist->setObjectName(QStringLiteral("promotionWorklistCard"));
    auto *head = new QHBoxLayout;
    m_worklistTitle = labels::plain(QString(), worklist);
    m_worklistTitle->setObjectName(QStringLiteral("promotionWorklistTitle"));
    theme::setRole(m_worklistTitle, theme::Role::cardTitle);
    m_worklistTitle->setWordWrap(true);
    m_count = labels::plain(QString(), worklist);
    m_count->setObjectName(QStringLiteral("promotionCount"));
    theme::setRole(m_count, theme::Role::badge);
    theme::setTone(m_count, theme::Tone::primary);
    auto *allPromote = new QPushButton(QStringLiteral("Semua Naik Kelas"), worklist);
    allPromote->setObjectName(QStringLiteral("promotionAllPromote"));
    theme::setRole(allPromote, theme::Role::outlined);
    auto *allGraduate = new QPushButton(QStringLiteral("Semua Lulus (Alumni)"), worklist);
    allGraduate->setObjectName(QStringLiteral("promotionAllGraduate"));
    theme::setRole(allGraduate, theme::Role::outlined);
    connect(allPromote, &QPushButton::clicked, this, [this] {
        // Passes the default target as it stands at the time of the click, which may be empty. The
        // rows then ask for a class of their own.
        m_academic.setAllPromotionAction(PromotionAction::Promote, promotionDefaultTargetClassId);
    });
    // Graduates go to no class, so the target is passed as empty.
    connect(allGraduate, &QPushButton::clicked, this,
            [this] { m_academic.setAllPromotionAction(PromotionAction::Graduate, std::nullopt); });
    head->addWidget(m_worklistTitle, 1);
    head->addWidget(m_count);
    head->addSpacing(8);
    head->addWidget(allPromote);
    head->addWidget(allGraduate);
    worklist->contentLayout()->addLayout(head);

    m_listState = new StateArea(worklist, StateArea::Height::shownPage);
    m_listState->setBusyRing(theme::palette().violet, 22, 3, QStringLiteral("Memuat siswa kelas..."));
    m_listState->busyPage()->setObjectName(QStringLiteral("promotionLoading"));
    QLabel *empty = m_listState->setEmptyText(QStringLiteral("Tidak ada siswa di rombel ini."));
    empty->setObjectName(QStringLiteral("promotionEmpty"));
    empty->setMinimumHeight(80);
    theme::setTone(empty, theme::Tone::secondary);

    // A callback and not a copied list: the model and the delegate ask again at each use and so
    // follow the target year chosen last. It captures this, which owns both of them through the
    // parent chain.
    const TargetClasses targets = [this] { return targetClassChoices(); };
    m_model = new PromotionWorklistModel(m_academic, targets, this);
    m_table = new QTableView(m_listState);
    m_table->setObjectName(QStringLiteral("promotionWorklist"));
    m_table->setAccessibleName(QStringLiteral("Daftar Siswa untuk Promosi"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new PromotionWorklistDelegate(targets, m_table));
    // Lets a plain click open the editor, so a cell behaves like the picker it is drawn as. Which
    // cells may open one is decided by the model's flags.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    // The table is given its full height in refresh, so it needs no scroll bars of its own.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights must stay fixed because refresh computes the table height as the row count times
    // the default section size.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for two lines of text, since the name cell shows the gender below the name. A font
    // height of 16 gives rows of 50.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 2 + 18);
    QHeaderView *h = m_table->horizontalHeader();
    // The mode for the whole header comes first, as it would overwrite a mode set for a single
    // column. The call for the No column also needs the model to be set already, because the
    // sections come from it.
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(PromotionWorklistModel::No, QHeaderView::Fixed);
    h->resizeSection(PromotionWorklistModel::No, 48);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listState->addContent(m_table);
    // The list keeps its own height; the tab's scroll area takes the rest.
    m_listState->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    worklist->contentLayout()->addWidget(m_listState);

    auto *footer = new QHBoxLayout;
    auto *note = labels::plain(
        QStringLiteral("Pastikan rombel tujuan dan status kelulusan sudah sesuai sebelum memproses kenaikan kelas."),
        worklist);
    note->setWordWrap(true);
    theme::setTone(note, theme::Tone::secondary);
    m_execute = new QPushButton(QStringLiteral("Eksekusi Kenaikan Kelas Massal"), worklist);
    m_execute->setObjectName(QStringLiteral("promotionExecuteButton"));
    theme::setRole(m_execute, theme::Role::violet);
    connect(m_execute, &QPushButton::clicked, this, &PromotionSection::confirmExecutePromotion);
    footer->addWidget(note, 1);
    footer->addWidget(m_execute);
    worklist->contentLayout()->addLayout(footer);
    m_body->addContent(worklist);

    m_body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(m_body);
    // Takes the spare height, so the settings and the worklist stay together at the top.
    root->addStretch(1);
}

namespace {

// Whether a class belongs to the year a picker holds (the year's local or server id).
bool inYear(const AcademicProvider &academic, const ClassModel &c, const std::optional<qint64> &yearId)
{
    // A missing year on either side counts as a match, so nothing is hidden for lack of data. Past
    // this line both ids hold a value, which matters below: two empty optionals would compare as
    // equal.
    if (!yearId || !c.academicYearId)
        return true;
    if (c.academicYearId == yearId)
        return true;
    // The class and the picker may name the same year by different ids. With a year of local id 3
    // and server id 90, a picker holding 90 still accepts a class that stores 3.
    for (const AcademicYearModel &y : academic.academicYears())
        if (y.id == yearId || y.serverId == yearId)
            return c.academicYearId == y.id || c.academicYearId == y.serverId;
    // The picker's year is not in the provider's list, so its other id cannot be found and the
    // direct comparison above stands.
    return false;
}

// The context's list narrowed to the chosen year, so the class picker never
// offers another year's classes (a list kept from an earlier visit); the
// local classes of the year when the list has none of it.
QList<ClassModel> choicesOf(const AcademicProvider &academic, const QList<ClassModel> &context,
                            const std::optional<qint64> &yearId)
{
    QList<ClassModel> out;
    for (const ClassModel &c : context)
        if (inYear(academic, c, yearId))
            out.append(c);
    // One match is enough to use the context list alone; the two sources are never mixed.
    if (!out.isEmpty())
        return out;
    // Stricter than the first pass: when a year is chosen, a class without a year is left out
    // here, although inYear alone would accept it. Without a chosen year the whole local list is
    // offered.
    for (const ClassModel &c : academic.classes())
        if (!yearId || (c.academicYearId && inYear(academic, c, yearId)))
            out.append(c);
    return out;
}

} // namespace

QList<ClassModel> PromotionSection::sourceClassChoices() const
{
    return choicesOf(m_academic, m_academic.sourceClasses(), promotionSourceYearId);
}

QList<ClassModel> PromotionSection::targetClassChoices() const
{
    return choicesOf(m_academic, m_academic.targetClasses(), promotionTargetYearId);
}

// Looks among the offered classes first and then in the full local list, so the title can still
// name a class that the picker does not offer. An empty result makes refresh use the title without
// a name.
QString PromotionSection::sourceClassName() const
{
    if (!promotionSourceClassId)
        return {};
    for (const ClassModel &c : sourceClassChoices())
        if (matches(c, *promotionSourceClassId))
            return c.name;
    for (const ClassModel &c : m_academic.classes())
        if (matches(c, *promotionSourceClassId))
            return c.name;
    return {};
}

// Either year may still be empty here and is passed on as such. The result is not awaited; the
// view follows through the provider's changed signal.
void PromotionSection::reloadContext()
{
    detach(m_academic.loadPromotionContext(promotionSourceYearId, promotionTargetYearId),
           "[PromotionSection] loadPromotionContext");
}

// The order matters: the default years are settled first, because the class choices are filtered
// by them, and the model is refreshed before the table height is set.
void PromotionSection::refresh()
{
    const QList<AcademicYearModel> &years = m_academic.academicYears();
    if (!years.isEmpty()) {
        // The active year fills only an empty choice, so a year the user picked survives later
        // changed signals. Both sides start from the same year, and the user moves the target on
        // from there.
        if (const std::optional<AcademicYearModel> active = m_academic.activeYear()) {
            if (!promotionSourceYearId)
                promotionSourceYearId = yearPickerId(*active);
            if (!promotionTargetYearId)
                promotionTargetYearId = yearPickerId(*active);
        }
    }

    QList<combo_items::Entry> sourceYears;
    QList<combo_items::Entry> targetYears;
    for (const AcademicYearModel &y : years) {
        // Both pickers carry the same ids and differ only in the suffix that marks the current
        // year.
        sourceYears.append({y.isCurrent ? y.name + QStringLiteral(" (Aktif Saat Ini)") : y.name, yearPickerId(y)});
        targetYears.append({y.isCurrent ? y.name + QStringLiteral(" (Aktif)") : y.name, yearPickerId(y)});
    }
    fillPicker(m_sourceYear, sourceYears, promotionSourceYearId);
    fillPicker(m_targetYear, targetYears, promotionTargetYearId);

    QList<combo_items::Entry> sources;
    // A class named 7A with 32 students reads "7A (32 Siswa)"; with a count of zero the bare name
    // is shown.
    for (const ClassModel &c : sourceClassChoices()) {
        const QString label = c.totalStudents > 0
                                  ? QStringLiteral("%1 (%2 Siswa)").arg(c.name).arg(c.totalStudents)
                                  : c.name;
        sources.append({label, pickerId(c)});
    }
    fillPicker(m_sourceClass, sources, promotionSourceClassId);
    QList<combo_items::Entry> targets;
    for (const ClassModel &c : targetClassChoices())
        targets.append({c.name, pickerId(c)});
    fillPicker(m_defaultTarget, targets, promotionDefaultTargetClassId);

    m_model->refresh();
    // The first argument is the busy state and the second the empty one. The outer area is never
    // busy, since loading is shown by the inner area.
    m_body->showState(false, !promotionSourceClassId);
    const QString name = sourceClassName();
    m_worklistTitle->setText(name.isEmpty() ? QStringLiteral("Daftar Siswa untuk Promosi")
                                            : QStringLiteral("Daftar Siswa untuk Promosi: ") + name);
    const int count = int(m_academic.promotionStudents().size());
    m_count->setText(QStringLiteral("%1 Siswa").arg(count));
    m_listState->showState(m_academic.isPromotionLoading(), count == 0);
    // The table grows with its rows; the tab scrolls.
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // The full height in pixels: with a header of 30, rows of 50 and 3 students it is 30 + 150 + 4
    // = 184.
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + rowHeight * count + 4);
    // Blocked while loading so that a list about to be replaced cannot be executed. The source
    // class is not tested here but again before the call in confirmExecutePromotion.
    m_execute->setEnabled(!m_academic.isPromotionLoading() && count > 0 && promotionTargetYearId.has_value());
}

void PromotionSection::confirmExecutePromotion()
{
    const int count = int(m_academic.promotionStudents().size());
    ConfirmationDialog::Options options;
    options.title = QStringLiteral("Konfirmasi Kenaikan Kelas Massal");
    options.message = QStringLiteral("Apakah Anda yakin ingin memproses %1 siswa pada rombel ini ke tahun ajaran tujuan?")
                          .arg(count);
    options.confirmLabel = QStringLiteral("Ya, Eksekusi Sekarang");
    options.cancelLabel = QStringLiteral("Batal");
    // The ids are copied at the click, so the run uses the choice the question was asked about
    // even if the fields change while the dialog is open.
    const std::optional<qint64> sourceClass = promotionSourceClassId;
    const std::optional<qint64> targetYear = promotionTargetYearId;
    // Becomes null when the section is destroyed, for example when the tab is left while the
    // dialog or the request is pending.
    QPointer<PromotionSection> self(this);
    AcademicProvider *academic = &m_academic;
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // its parameters into its own frame. Captures would live in the temporary lambda object, which
    // is gone once this statement ends, while the coroutine may still be waiting.
    detach([](QPointer<PromotionSection> self, AcademicProvider *academic, ConfirmationDialog::Options options,
              std::optional<qint64> sourceClass, std::optional<qint64> targetYear) -> QCoro::Task<> {
        const bool confirmed = co_await ConfirmationDialog::ask(self, options);
        // Past this point the widget is alive and both ids hold a value, which the dereferences in
        // the next call rely on.
        if (!confirmed || !self || !sourceClass || !targetYear)
            co_return;
        const Outcome outcome = co_await academic->executePromotionOutcome(*sourceClass, *targetYear);
        // The widget is tested again because it may have gone during the request. The promotion
        // has run by then, and only the message is dropped.
        if (!self)
            co_return;
        // The reason follows the fixed failure text; an offline road says where the change waits.
        const QString failed = QStringLiteral("Gagal memproses kenaikan kelas.");
        // The server's own message is preferred on success. On failure its first letter is raised
        // so it reads as a new sentence: "koneksi terputus" becomes "Gagal memproses kenaikan
        // kelas. Koneksi terputus". Both left and mid cope with an empty message.
        showResultSnackbar(self,
                           outcome ? (outcome.message.isEmpty() ? QStringLiteral("Kenaikan kelas massal berhasil diproses!")
                                                                : outcome.message)
                                   : failed + QLatin1Char(' ') + outcome.message.left(1).toUpper() + outcome.message.mid(1),
                           outcome.success);
    }(self, academic, options, sourceClass, targetYear),
           "[PromotionSection] executePromotion");
}

} // namespace velto
