#include "views/academic/tab_akademik_view.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "providers/app_scope.h"
#include "providers/employee_provider.h"
#include "views/academic/academic_sections.h"
#include "views/academic/classes_section.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr AcademicSection kClasses = AcademicSection::Classes;
constexpr AcademicSection kSchedules = AcademicSection::Schedules;
constexpr AcademicSection kSubjects = AcademicSection::Subjects;
constexpr AcademicSection kPromotion = AcademicSection::Promotion;

// A section's scrolling page. The section is built inside it afterwards:
// moving a finished tree under a new parent re-styles every widget in it.
QScrollArea *scrolling(QWidget *parent, QVBoxLayout *&layout)
{
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    theme::setRole(area, theme::Role::clear);
    auto *page = new QWidget(area->viewport());
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 20);
    area->setWidget(page);
    theme::setPageGround(page);
    return area;
}

} // namespace

const QStringList &TabAkademikView::dayNames()
{
    static const QStringList names{QStringLiteral("Senin"), QStringLiteral("Selasa"), QStringLiteral("Rabu"),
                                   QStringLiteral("Kamis"), QStringLiteral("Jumat"),  QStringLiteral("Sabtu")};
    return names;
}

TabAkademikView::TabAkademikView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_academic(scope.get<AcademicProvider>())
{
    setObjectName(QStringLiteral("tabAkademikView"));
    theme::setPageGround(this);
    const auto &pal = theme::palette();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: the four pills, a gap, the refresh button.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("academicTopBar"));
    theme::setRole(bar, theme::Role::toolbar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(8);
    struct SectionPill
    {
        AcademicSection section;
        QStyle::StandardPixmap icon;
        const char *name;
    };
    const SectionPill pills[] = {
        {kClasses, QStyle::SP_DirHomeIcon, "classesPill"},
        {kSchedules, QStyle::SP_FileDialogDetailedView, "schedulesPill"},
        {kSubjects, QStyle::SP_FileDialogContentsView, "subjectsPill"},
        {kPromotion, QStyle::SP_ArrowUp, "promotionPill"},
    };
    for (const SectionPill &entry : pills) {
        auto *pill = new QPushButton(bar);
        pill->setObjectName(QString::fromLatin1(entry.name));
        const QIcon icon = icons::standard(entry.icon);
        m_pillIcons.insert(entry.section, {icons::tinted(icon, pal.grey), icons::tinted(icon, pal.onPrimary)});
        pill->setIcon(icon);
        theme::setRole(pill, theme::Role::navPill);
        pill->setCursor(Qt::PointingHandCursor);
        const AcademicSection section = entry.section;
        connect(pill, &QPushButton::clicked, this, [this, section] { m_academic.setActiveSection(section); });
        row->addWidget(pill);
        m_pills.insert(section, pill);
    }
    row->addStretch();
    auto *reload = new QToolButton(bar);
    reload->setObjectName(QStringLiteral("refreshAcademicButton"));
    reload->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), pal.primary));
    reload->setToolTip(QStringLiteral("Segarkan Data Akademik"));
    reload->setAccessibleName(QStringLiteral("Segarkan Data Akademik"));
    theme::setRole(reload, theme::Role::icon);
    row->addWidget(reload);
    connect(reload, &QToolButton::clicked, this,
            [this] { detach(m_academic.loadAllAcademicData(), "[TabAkademikView] Segarkan Data Akademik"); });
    column->addWidget(bar);

    // Body: the busy page, then one page per section, each built once.
    m_body = new StateArea(this);
    m_body->setObjectName(QStringLiteral("academicBody"));
    m_body->setBusyRing(pal.primary, 40, 4);
    m_body->busyPage()->setObjectName(QStringLiteral("academicBusyPage"));
    // A section is built when it is first shown: most visits show one.
    m_sectionBuilders = {
        {kClasses, [&scope](QWidget *page) -> QWidget * { return new ClassesSection(scope, page); }},
        {kSchedules, [&scope](QWidget *page) { return academic_sections::schedules(scope, page); }},
        {kSubjects, [&scope](QWidget *page) { return academic_sections::subjects(scope, page); }},
        {kPromotion, [&scope](QWidget *page) { return academic_sections::promotion(scope, page); }},
    };
    column->addWidget(m_body, 1);

    connect(&m_academic, &AcademicProvider::changed, this, &TabAkademikView::refresh);
    // The visit's loads start before the first frame (a frame waits behind
    // every queued call), so that frame shows the busy page: the section
    // is built when the load ends, not before it to be hidden at once.
    startVisitLoads();
    refresh();
}

void TabAkademikView::startVisitLoads()
{
    detach(m_academic.loadAllAcademicData(), "[TabAkademikView] loadAllAcademicData");
    // The staff tab's current page is the teacher list of the tab's dialogs.
    detach(m_scope.get<EmployeeProvider>().fetchEmployees(), "[TabAkademikView] fetchEmployees");
    detach(m_academic.loadPromotionContext(), "[TabAkademikView] loadPromotionContext");
}

QScrollArea *TabAkademikView::sectionArea(AcademicSection section)
{
    if (QScrollArea *area = m_sections.value(section))
        return area;
    // A build that makes the holder report a change comes back here.
    if (m_buildingSection)
        return nullptr;
    m_buildingSection = true;
    QVBoxLayout *layout = nullptr;
    QScrollArea *area = scrolling(m_body, layout);
    QWidget *built = m_sectionBuilders.value(section)(area->widget());
    area->setObjectName(built->objectName() + QStringLiteral("Scroll"));
    layout->addWidget(built);
    m_buildingSection = false;
    m_body->addContent(area);
    m_built.append(section);
    m_sections.insert(section, area);
    return area;
}

void TabAkademikView::refresh()
{
    const std::optional<AcademicSection> active = m_academic.activeSection();
    m_pills.value(kClasses)->setText(QStringLiteral("Rombel && Kelas (%1)").arg(m_academic.classes().size()));
    m_pills.value(kSchedules)->setText(QStringLiteral("Jadwal Pelajaran"));
    m_pills.value(kSubjects)->setText(QStringLiteral("Kurikulum && Mapel (%1)").arg(m_academic.subjects().size()));
    m_pills.value(kPromotion)->setText(QStringLiteral("Kenaikan && Kelulusan Siswa"));
    for (auto it = m_pills.begin(); it != m_pills.end(); ++it) {
        const bool selected = it.key() == active;
        theme::setSelected(it.value(), selected);
        // Only the promotion pill is violet when chosen.
        theme::setTone(it.value(), selected && it.key() == kPromotion ? theme::Tone::violet : theme::Tone::none);
        // Tinted from the plain icon, once per visit: tinting the shown icon
        // again lightened it at every refresh, until it faded out.
        const std::pair<QIcon, QIcon> &icon = m_pillIcons[it.key()];
        const QIcon &wanted = selected ? icon.second : icon.first;
        if (it.value()->icon().cacheKey() != wanted.cacheKey())
            it.value()->setIcon(wanted);
        it.value()->setAccessibleDescription(selected ? QStringLiteral("Bagian terpilih") : QString());
    }

    const bool loading = m_academic.isLoading();
    if (loading) {
        m_body->showState(true, false);
    } else {
        const AcademicSection shown = active.value_or(kClasses);
        if (sectionArea(shown))
            m_body->showState(false, false, int(m_built.indexOf(shown)));
        // After a load every section starts again from its top.
        if (m_wasLoading) {
            for (QScrollArea *area : std::as_const(m_sections))
                area->verticalScrollBar()->setValue(0);
        }
    }
    m_wasLoading = loading;
}

} // namespace velto
