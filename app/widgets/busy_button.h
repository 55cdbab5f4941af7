#pragma once

// A push button that shows a small turning ring in place of its icon (and,
// optionally, another label) while its work runs. It is disabled meanwhile.

#include <QIcon>
#include <QPushButton>

class QTimer;

namespace velto {

class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, const QIcon &icon = {}, QWidget *parent = nullptr);

    // `busyText` replaces the label while busy (empty: keep the label).
    void setBusyText(const QString &busyText) { m_busyText = busyText; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The button is enabled when this holds and it is not busy.
    void setAllowed(bool allowed);
    // The label and icon shown when not busy.
    void setIdle(const QString &text, const QIcon &icon);

private:
    void applyState();
    void nextFrame();

    QString m_text;
    QIcon m_icon;
    QString m_busyText;
    bool m_busy = false;
    bool m_allowed = true;
    int m_angle = 0;
    QTimer *m_timer = nullptr;
};

// The ring alone, for tool buttons.
QIcon busyRingIcon(int angle, const QColor &color, int size = 16);

} // namespace velto
