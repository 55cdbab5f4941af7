#pragma once

// The body of a register tab: a busy ring while a page loads, an icon and a
// message when no row matches, otherwise the register's table.

#include <QStackedWidget>

class QLabel;
class QTableView;

namespace velto {

class BusyIndicator;

class RegisterArea : public QStackedWidget
{
    Q_OBJECT
public:
    RegisterArea(const QColor &spinnerColor, const QPixmap &emptyIcon, const QString &emptyText,
                 QWidget *parent = nullptr);

    QWidget *spinner() const;
    QLabel *emptyLabel() const { return m_emptyLabel; }
    // The area takes `table` as the page shown when there are rows.
    void setTable(QTableView *table);
    // Busy wins over empty; the table shows when neither holds.
    void showState(bool busy, bool empty);

private:
    BusyIndicator *m_spinner = nullptr;
    QLabel *m_emptyLabel = nullptr;
};

} // namespace velto
