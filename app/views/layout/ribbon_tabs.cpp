/*
 * Maps each tab to its label and to the screen built for it. build() first turns the tab into the
 * one whose screen it shows, then looks up a builder in a fixed table and falls back to an empty
 * page, so a caller gets a widget for any tab value. Labels, enum values and row positions share
 * one numbering and must be changed together.
 */
#include "views/layout/ribbon_tabs.h"

#include "views/academic/tab_akademik_view.h"
#include "views/documents/tab_agenda_view.h"
#include "views/home/tab_beranda_view.h"
#include "views/documents/tab_amplop_view.h"
#include "views/settings/tab_pengaturan_view.h"
#include "views/sync/tab_sinkronisasi_view.h"
#include "views/billing/tab_tagihan_view.h"
#include "views/letters/tab_persuratan_view.h"
#include "views/students/tab_siswa_view.h"
#include "views/staff/tab_kepegawaian_view.h"

#include <QWidget>

#include <map>

namespace velto::ribbon_tabs {

namespace {

// Carries the same tabIndex property as a real screen, so code that reads it need not tell the two
// apart; the object name marks the page as empty.
QWidget *emptyPage(RibbonTab tab, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyTabPage"));
    page->setProperty("tabIndex", tabIndex(tab));
    return page;
}

// Tab → screen, filled in as the screens land:
//   Home TabBerandaView(onNavigateToTab)  Students TabSiswaView (sub-view 0)
//   Staff TabKepegawaianView (sub-view 0) Academic TabAkademikView
//   Letters TabPersuratanView             Agenda TabAgendaView
//   Envelope TabAmplopView                Settings TabPengaturanView
//   Billing TabTagihanView                Sync TabSinkronisasiView
const std::map<RibbonTab, TabBuilder> &builders()
{
    // Built once, at the first call. FILE has no entry because build() replaces it with Home
    // before the lookup.
    static const std::map<RibbonTab, TabBuilder> table{
        {RibbonTab::Home,
         [](const TabContext &c) -> QWidget * {
             // The home screen navigates by plain number, which fromIndex() turns into a tab. The
             // selector is copied into the lambda since the context is only a reference and the
             // screen outlives this call.
             return new TabBerandaView(*c.scope, [navigate = c.navigateToTab](int index) {
                 if (navigate)
                     navigate(fromIndex(index));
             }, c.parent);
         }},
        {RibbonTab::Students, [](const TabContext &c) -> QWidget * { return new TabSiswaView(*c.scope, c.parent); }},
        {RibbonTab::Staff, [](const TabContext &c) -> QWidget * { return new TabKepegawaianView(*c.scope, c.parent); }},
        {RibbonTab::Academic, [](const TabContext &c) -> QWidget * { return new TabAkademikView(*c.scope, c.parent); }},
        {RibbonTab::Letters, [](const TabContext &c) -> QWidget * { return new TabPersuratanView(*c.scope, c.parent); }},
        {RibbonTab::Agenda, [](const TabContext &c) -> QWidget * { return new TabAgendaView(*c.scope, c.parent); }},
        {RibbonTab::Envelope, [](const TabContext &c) -> QWidget * { return new TabAmplopView(*c.scope, c.parent); }},
        {RibbonTab::Settings, [](const TabContext &c) -> QWidget * { return new TabPengaturanView(*c.scope, c.parent); }},
        {RibbonTab::Billing, [](const TabContext &c) -> QWidget * { return new TabTagihanView(*c.scope, c.parent); }},
        {RibbonTab::Sync, [](const TabContext &c) -> QWidget * { return new TabSinkronisasiView(*c.scope, c.parent); }},
    };
    return table;
}

} // namespace

const QStringList &labels()
{
    // The order must follow RibbonTab, and the count must equal kTabCount: position 6 is "BUKU
    // AGENDA" because Agenda is 6.
    static const QStringList list{
        QStringLiteral("FILE"),          QStringLiteral("BERANDA"),          QStringLiteral("PESERTA DIDIK"),
        QStringLiteral("KEPEGAWAIAN"),   QStringLiteral("AKADEMIK & KELAS"), QStringLiteral("PERSURATAN"),
        QStringLiteral("BUKU AGENDA"),   QStringLiteral("LABEL & AMPLOP"),   QStringLiteral("PENGATURAN"),
        QStringLiteral("TAGIHAN"),       QStringLiteral("SINKRONISASI"),
    };
    return list;
}

RibbonTab fromIndex(int index)
{
    // The range is checked before the cast: 10 gives Sync, while -1 and 11 give Home.
    return index >= 0 && index < kTabCount ? static_cast<RibbonTab>(index) : RibbonTab::Home;
}

RibbonTab screenOf(RibbonTab tab)
{
    return tab == RibbonTab::File ? RibbonTab::Home : tab;
}

QWidget *build(RibbonTab tab, const TabContext &context)
{
    const RibbonTab screen = screenOf(tab);
    const auto &table = builders();
    const auto it = table.find(screen);
    // Null covers a tab missing from the table, an empty builder and a builder that returns
    // nothing.
    QWidget *page = it != table.end() && it->second ? it->second(context) : nullptr;
    if (!page)
        return emptyPage(screen, context.parent);
    // Holds the index of the screen shown, not of the tab asked for: building FILE stores 1.
    page->setProperty("tabIndex", tabIndex(screen));
    return page;
}

} // namespace velto::ribbon_tabs
