#pragma once

// The File menu ("Menu Berkas (Backstage)"): a 480-wide panel over a dim
// barrier that covers the main window. A click on the barrier or Escape
// closes it without action; each entry closes it first, then reports.
// The keyboard stays inside while it is open: it opens on its first entry,
// Tab, Shift+Tab and the arrows cycle through the entries.

#include <QStyle>
#include <QWidget>

class QPushButton;

namespace velto {

class FileMenuOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit FileMenuOverlay(QWidget *window);
    // Closes without action.
    void dismiss();

Q_SIGNALS:
    void syncChosen();
    void settingsChosen();
    void logoutChosen();
    void closed();
    // Closed without action (Escape or a click beside the panel).
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *entry(const QString &title, const QString &subtitle, QStyle::StandardPixmap icon, bool danger);
    void choose(void (FileMenuOverlay::*signal)());

    QWidget *m_panel = nullptr;
    QPushButton *m_sync = nullptr;
    QPushButton *m_settings = nullptr;
    QPushButton *m_logout = nullptr;
};

} // namespace velto
