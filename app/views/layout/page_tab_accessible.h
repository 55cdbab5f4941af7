#pragma once

// A row of checkable buttons that works as tabs, told to a screen reader as
// what it is: a page tab list whose tabs are page tabs, the open one
// selected (not check boxes that are checked).

class QAbstractButton;
class QWidget;

namespace velto::page_tabs {

// `row` holds the tabs; each tab is selected while it is checked, and a
// screen reader's press opens it as a click does.
void markRow(QWidget *row);
void markTab(QAbstractButton *tab);

} // namespace velto::page_tabs
