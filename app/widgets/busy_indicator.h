#pragma once

// The one busy indicator of the program: a turning ring. It stands alone
// (the splash), lies over a button while its work runs, or takes the place
// of a BusyButton's icon.

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QWidget>

class QTimer;

namespace velto {

class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(int diameter, qreal stroke, QColor color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setColor(const QColor &color);

    // Shows the ring centred over its parent (a button) or hides it.
    void setRunningCentred(bool running);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    int m_angle = 0;
    QTimer *m_timer = nullptr;
};

// A push button whose icon turns into the busy ring (and whose label may
// change) while its work runs. It is disabled meanwhile; after a second its
// busy label also counts the seconds waited, so a long wait is seen to last.
class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, const QIcon &icon = {}, QWidget *parent = nullptr);

    // The label while busy; an empty text shows the ring alone, centred.
    // Without a call the label stays.
    void setBusyText(const QString &busyText);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The button is enabled when this holds and it is not busy.
    void setAllowed(bool allowed);
    // The label and icon shown when not busy.
    void setIdle(const QString &text, const QIcon &icon);
    void setRingColor(const QColor &color);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyState();
    void placeRing();
    BusyIndicator *ring();

    QString m_text;
    QIcon m_icon;
    QString m_busyText;
    bool m_hasBusyText = false;
    bool m_busy = false;
    bool m_allowed = true;
    BusyIndicator *m_ring = nullptr;
    QColor m_ringColor;
    QTimer *m_clock = nullptr;
    int m_secondsBusy = 0;
};

} // namespace velto
