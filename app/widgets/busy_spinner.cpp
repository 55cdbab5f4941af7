/*
 * Turns a 270-degree arc by moving an angle on each timer tick and repainting; the show and hide
 * events start and stop the timer, so a hidden spinner does no work.
 */
#include "widgets/busy_spinner.h"

#include <QPainter>
#include <QTimer>

namespace velto {

BusySpinner::BusySpinner(int diameter, qreal stroke, QColor color, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_color(std::move(color)),
      m_timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

QSize BusySpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Half the pen falls outside the outline: a stroke of 4 is inset by 3.
    const qreal inset = m_stroke / 2 + 1;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Sixteenths of a degree, counter-clockwise when positive, so the minus sign turns the arc
    // clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent *)
{
    m_timer->start();
}

void BusySpinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

} // namespace velto
