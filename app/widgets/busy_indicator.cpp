/*
 * Draws a turning ring and builds a button around it. The ring's timer runs only between its show
 * and hide events, so visibility alone drives the animation. The button's setters store their
 * values and go through applyState(), which sets the label and icon first and then places the ring
 * over them. A second timer in the button counts the seconds waited.
 */
#include "widgets/busy_indicator.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

namespace velto {

BusyIndicator::BusyIndicator(int diameter, qreal stroke, QColor color, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_color(std::move(color)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busyIndicator"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A full turn takes 45 steps of 8 degrees, about 720 ms.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

QSize BusyIndicator::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void BusyIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BusyIndicator::setRunningCentred(bool running)
{
    // The position is computed only here, so it does not follow a later resize of the parent.
    if (running && parentWidget())
        move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
    setVisible(running);
    if (running)
        raise();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Half the pen lies outside the arc's path; with a stroke of 2 the inset is 2, which keeps the
    // outer edge one pixel inside the widget.
    const qreal inset = m_stroke / 2 + 1;
    p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent *)
{
    m_timer->start();
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

BusyButton::BusyButton(const QString &text, const QIcon &icon, QWidget *parent)
    : QPushButton(text, parent), m_text(text), m_icon(icon)
{
    setIcon(icon);
    setAccessibleName(QString(text).remove(QLatin1Char('&')));
    m_ringColor = palette().color(QPalette::Disabled, QPalette::ButtonText);
}

BusyIndicator *BusyButton::ring()
{
    // Made at the first busy state: most buttons never show it, and a
    // screen built per visit would pay for every hidden one.
    if (!m_ring) {
        m_ring = new BusyIndicator(14, 2, m_ringColor, this);
        m_ring->hide();
    }
    return m_ring;
}

void BusyButton::setBusyText(const QString &busyText)
{
    m_busyText = busyText;
    m_hasBusyText = true;
    if (m_busy)
        applyState();
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // Each wait counts from zero, and this must precede applyState(), which would otherwise show
    // the last wait's seconds.
    m_secondsBusy = 0;
    if (busy && m_hasBusyText && !m_busyText.isEmpty()) {
        if (!m_clock) {
            m_clock = new QTimer(this);
            m_clock->setInterval(1000);
            connect(m_clock, &QTimer::timeout, this, [this] {
                ++m_secondsBusy;
                applyState();
            });
        }
        m_clock->start();
    } else if (m_clock) {
        m_clock->stop();
    }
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

void BusyButton::setRingColor(const QColor &color)
{
    m_ringColor = color;
    // Before the ring exists the stored colour is enough, since ring() passes it on.
    if (m_ring)
        m_ring->setColor(color);
}

void BusyButton::applyState()
{
    // The name a screen reader hears does not follow the busy label.
    setAccessibleName(QString(m_text).remove(QLatin1Char('&')));
    setEnabled(m_allowed && !m_busy);
    QString busyLabel = m_busyText;
    // The count is added to a copy, so m_busyText stays unchanged: "Kirim" reads "Kirim 3 dtk"
    // after three ticks.
    if (m_secondsBusy > 0 && !busyLabel.isEmpty())
        busyLabel += QStringLiteral(" %1 dtk").arg(m_secondsBusy);
    setText(m_busy && m_hasBusyText ? busyLabel : m_text);
    if (m_busy && !text().isEmpty()) {
        // An empty icon of the ring's size keeps the label where it was.
        QPixmap room(iconSize());
        room.fill(Qt::transparent);
        setIcon(QIcon(room));
    } else {
        setIcon(m_busy ? QIcon() : m_icon);
    }
    // A button that was never busy leaves here, so that ring() does not create a ring for it.
    if (!m_busy && !m_ring)
        return;
    ring();
    // Needs the text and icon set above, because the position depends on the label's width.
    placeRing();
    m_ring->setVisible(m_busy);
}

void BusyButton::placeRing()
{
    if (!m_ring)
        return;
    const QSize ring = m_ring->size();
    if (text().isEmpty()) {
        m_ring->move((width() - ring.width()) / 2, (height() - ring.height()) / 2);
        return;
    }
    // The style centres icon and label together; the ring sits where the icon is.
    const int content = iconSize().width() + 4 + fontMetrics().horizontalAdvance(text());
    // With a width of 100, a 16-pixel icon and a 40-pixel label, content is 60 and x is 20 + 1 =
    // 21. The minimum of 2 keeps the ring inside a button too narrow for its label.
    const int x = std::max(2, (width() - content) / 2 + (iconSize().width() - ring.width()) / 2);
    m_ring->move(x, (height() - ring.height()) / 2);
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

} // namespace velto
