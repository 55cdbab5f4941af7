/*
 * Paints a checkable button as a track with a sliding knob and an optional label, coloured from
 * theme::palette(). The checked state lives in QAbstractButton and paintEvent only reads it; Enter
 * goes through click(), like a press of the mouse. sizeHint and paintEvent use the same offsets
 * and must change together.
 */
#include "widgets/switch.h"

#include "widgets/theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace velto {

Switch::Switch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize Switch::sizeHint() const
{
    // The track starts at x = 2, hence the 4 extra pixels; a label 60 wide gives 44 + 8 + 60 =
    // 112.
    int w = kTrackW + 4;
    if (!text().isEmpty())
        w += 8 + fontMetrics().horizontalAdvance(text());
    return {w, std::max(kTrackH + 4, fontMetrics().height() + 4)};
}

bool Switch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void Switch::keyPressEvent(QKeyEvent *event)
{
    // Enter toggles as well, like the space bar.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabled())
            click();
        // Accepted so the key does not travel on to a dialog's default button.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Switch::paintEvent(QPaintEvent *)
{
    const theme::Palette &pal = theme::palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, (height() - kTrackH) / 2.0, kTrackW, kTrackH);
    const bool on = isChecked();
    QColor trackColor = on ? pal.primary : pal.outlineVariant;
    if (!isEnabled())
        trackColor = on ? theme::tone(pal.primary, 80) : pal.outlineVariant.lighter(105);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, kTrackH / 2.0, kTrackH / 2.0);

    const qreal d = kTrackH - 6;
    // The knob is 16 across with a gap of 3, so its left edge lies at 42 - 3 - 16 = 23 when on and
    // at 5 when off.
    const qreal x = on ? track.right() - 3 - d : track.left() + 3;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(theme::tone(pal.primary, 70), 2));
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), kTrackH / 2.0 + 1.5, kTrackH / 2.0 + 1.5);
    }
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? pal.onSurface : pal.grey);
        p.drawText(QRectF(track.right() + 8, 0, width() - track.right() - 8, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace velto
