#pragma once

// Layout faults a user would see: a widget cut by its parent, two widgets of
// one layout lying on each other, or a label or button smaller than its text.

#include <QStringList>

class QWidget;

namespace velto::test {

// Readable descriptions of every fault below `root` (empty: none). Widgets
// scrolled inside a viewport, placed by hand (overlays, rings) or hidden are
// left out.
QStringList layoutProblems(QWidget *root);

// Pages (scroll areas that size their content to the view) whose content is
// wider than the view, so the user has to scroll sideways to read it.
QStringList sidewaysPages(QWidget *root);

} // namespace velto::test
