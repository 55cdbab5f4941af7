#pragma once

// The main window's tabs: labels by index and the screen each index shows.
// A screen is built when its tab is selected and deleted when it is left.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velto {

class AppScope;

struct TabContext {
    AppScope *scope = nullptr;
    // Selects a tab by index (the home tab's navigation).
    std::function<void(int)> navigateToTab;
};

using TabBuilder = std::function<QWidget *(const TabContext &context)>;

namespace ribbon_tabs {

inline constexpr int kHomeTab = 1;
inline constexpr int kTabCount = 11;

// "FILE", "BERANDA", … "SINKRONISASI", in index order.
const QStringList &labels();

// The screen of a tab; an index without a tab of its own shows the home
// tab. A tab whose screen is not part of the program yet is an empty page.
QWidget *build(int index, const TabContext &context);

// The index whose screen build() would make (home for unknown indices).
int screenIndex(int index);

} // namespace ribbon_tabs
} // namespace velto
