#pragma once

// The ribbon's command groups per tab, as a table: each command has its
// label, icon, enabled rule and action. The main window builds its action
// bar from these and re-reads the enabled rules whenever a holder changes.

#include "views/layout/ribbon_tabs.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <functional>

namespace velto {

class AppScope;

// What a command may reach while it runs.
struct RibbonContext {
    AppScope *scope = nullptr;
    // The main window: a command that waits shows its message only while
    // this is still alive.
    QPointer<QWidget> window;
    std::function<void(RibbonTab)> selectTab;
};

struct RibbonCommand {
    QString label;
    QStyle::StandardPixmap icon = QStyle::SP_FileIcon;
    // Empty: always enabled. Read at every refresh of the window.
    std::function<bool()> enabled;
    std::function<void()> action;

    bool isEnabled() const { return !enabled || enabled(); }
};

struct RibbonCommandGroup {
    QString caption;
    QList<RibbonCommand> commands;
    bool dividerBefore = false; // a vertical line between it and the group before
};

// The groups of the given tab (any index outside 1..9 gets the
// synchronisation group).
QList<RibbonCommandGroup> ribbonCommandGroups(RibbonTab tab, const RibbonContext &context);

// "Segarkan", at the right end of every tab's action bar.
RibbonCommand refreshCommand(const RibbonContext &context);

} // namespace velto
