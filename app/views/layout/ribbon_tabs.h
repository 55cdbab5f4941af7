#pragma once

// The main window's tabs: labels by index and the screen each index shows.
// A screen is built when its tab is selected and deleted when it is left.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velto {

class AppScope;

// The eleven tabs in the order of the tab row; FILE opens the File menu.
enum class RibbonTab : int {
    File = 0,
    Home,
    Students,
    Staff,
    Academic,
    Letters,
    Agenda,
    Envelope,
    Settings,
    Billing,
    Sync,
};

inline constexpr int kTabCount = 11;

constexpr int tabIndex(RibbonTab tab) { return static_cast<int>(tab); }

struct TabContext {
    AppScope *scope = nullptr;
    // Selects a tab (the home tab's navigation).
    std::function<void(RibbonTab)> navigateToTab;
    // The screen is built inside its parent: a tree built alone and moved
    // in afterwards is styled twice.
    QWidget *parent = nullptr;
};

using TabBuilder = std::function<QWidget *(const TabContext &context)>;

namespace ribbon_tabs {

// "FILE", "BERANDA", … "SINKRONISASI", in tab order.
const QStringList &labels();

// The tab at a position of the tab row; positions outside it give Home.
RibbonTab fromIndex(int index);

// The screen of a tab; FILE has no screen of its own and shows the home
// tab. A tab whose screen is not part of the program yet is an empty page.
QWidget *build(RibbonTab tab, const TabContext &context);

// The tab whose screen build() would make (Home for FILE).
RibbonTab screenOf(RibbonTab tab);

} // namespace ribbon_tabs
} // namespace velto
