/*
 * Swaps a button's icon for a ring redrawn by a timer: each setter stores its value and calls
 * applyState(), which derives enabled state, label, icon and timer from the fields.
 */
#include "widgets/busy_button.h"

#include <QPainter>
#include <QTimer>

namespace velto {

QIcon busyRingIcon(int angle, const QColor &color, int size)
{
    QPixmap pm(size * 2, size * 2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, size / 5.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal m = size / 2.0;
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes a
    // growing angle turn clockwise. At size 16 the ring spans 8 to 24 of a 32-pixel pixmap,
    // leaving room for the pen.
    p.drawArc(QRectF(m, m, size, size), -angle * 16, 270 * 16);
    p.end();
    return QIcon(pm);
}

BusyButton::BusyButton(const QString &text, const QIcon &icon, QWidget *parent)
    : QPushButton(text, parent), m_text(text), m_icon(icon)
{
    setIcon(icon);
    m_timer = new QTimer(this);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, &BusyButton::nextFrame);
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    applyState();
}

void BusyButton::setAllowed(bool allowed)
{
    m_allowed = allowed;
    applyState();
}

void BusyButton::setIdle(const QString &text, const QIcon &icon)
{
    m_text = text;
    m_icon = icon;
    applyState();
}

void BusyButton::applyState()
{
    setEnabled(m_allowed && !m_busy);
    setText(m_busy && !m_busyText.isEmpty() ? m_busyText : m_text);
    if (m_busy) {
        // Draws a frame at once instead of waiting 60 ms for the first tick.
        nextFrame();
        m_timer->start();
    } else {
        m_timer->stop();
        setIcon(m_icon);
    }
}

void BusyButton::nextFrame()
{
    m_angle = (m_angle + 30) % 360;
    setIcon(busyRingIcon(m_angle, palette().color(QPalette::Disabled, QPalette::ButtonText)));
}

} // namespace velto
