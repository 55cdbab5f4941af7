#include "views/layout/ribbon_tabs.h"

#include <QWidget>

#include <map>

namespace velto::ribbon_tabs {

namespace {

QWidget *emptyPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("emptyTabPage"));
    page->setProperty("tabIndex", index);
    return page;
}

// Index → screen. Tabs 1 to 10 are filled in as their screens land:
//   1 TabBerandaView(onNavigateToTab)   2 TabSiswaView (sub-view 0)
//   3 TabKepegawaianView (sub-view 0)   4 TabAkademikView
//   5 TabPersuratanView                 6 TabAgendaView
//   7 TabAmplopView                     8 TabPengaturanView
//   9 TabTagihanView                   10 TabSinkronisasiView
const std::map<int, TabBuilder> &builders()
{
    static const std::map<int, TabBuilder> table{};
    return table;
}

} // namespace

const QStringList &labels()
{
    static const QStringList list{
        QStringLiteral("FILE"),          QStringLiteral("BERANDA"),          QStringLiteral("PESERTA DIDIK"),
        QStringLiteral("KEPEGAWAIAN"),   QStringLiteral("AKADEMIK & KELAS"), QStringLiteral("PERSURATAN"),
        QStringLiteral("BUKU AGENDA"),   QStringLiteral("LABEL & AMPLOP"),   QStringLiteral("PENGATURAN"),
        QStringLiteral("TAGIHAN"),       QStringLiteral("SINKRONISASI"),
    };
    return list;
}

int screenIndex(int index)
{
    return index >= 2 && index <= 10 ? index : kHomeTab;
}

QWidget *build(int index, const TabContext &context)
{
    const int screen = screenIndex(index);
    const auto &table = builders();
    const auto it = table.find(screen);
    QWidget *page = it != table.end() && it->second ? it->second(context) : nullptr;
    return page ? page : emptyPage(screen);
}

} // namespace velto::ribbon_tabs
