#pragma once

// Tab 6, "BUKU AGENDA": the letter register, 50 letters a page, with search,
// a kind filter, a pager and three quick actions per letter (reprint, its
// envelope, local delete). Every list state lives in LetterProvider; the
// screen only shows it and calls its operations.

#include "models/letter_model.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace velto {

class AppProvider;
class AppScope;
class AgendaTableModel;
class LetterProvider;
class StateArea;
enum class AgendaAction;

class TabAgendaView : public QWidget
{
    Q_OBJECT
public:
    explicit TabAgendaView(AppScope &scope, QWidget *parent = nullptr);

    // What the row's quick actions do; public so keyboard users reach them
    // through the buttons under the toolbar as well.
    void runAction(AgendaAction action, int row);

private:
    void buildUi();
    void refresh();
    void refreshClearSearch();
    void applySearch();
    void updateColumnWidths();
    void resizeEvent(QResizeEvent *event) override;
    bool actionEnabled(AgendaAction action, int row) const;

    AppProvider &m_app;
    LetterProvider &m_letters;
    AgendaTableModel *m_model = nullptr;
    QLineEdit *searchController = nullptr;
    QComboBox *m_kind = nullptr;
    QToolButton *m_reload = nullptr;
    QAction *m_clearSearch = nullptr;
    StateArea *m_area = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_footer = nullptr;
    QPushButton *m_first = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_pageBadge = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_last = nullptr;
};

} // namespace velto
