#pragma once

// Small rounded widgets: Chip (tappable, optionally selectable, with icon
// and glow) and Pill (a coloured label that only shows).

#include <QAbstractButton>
#include <QColor>
#include "widgets/measured_label.h"

#include <QLabel>

class QPainter;

namespace velto {

class Chip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Chip(const QString &text = {}, QWidget *parent = nullptr);

    // The accent: text, border and, when selected, the fill.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // A soft halo of the accent colour (alerts).
    void setGlow(bool on);
    bool hasGlow() const { return m_glow; }
    // Filled style with white text, e.g. on the blue title bar.
    void setFilled(bool filled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLook(QPainter &painter, bool on, bool hover) const;

    QColor m_color;
    bool m_glow = false;
    bool m_filled = false;
};

class Pill : public MeasuredLabel
{
    Q_OBJECT
public:
    // A background derived from `color` when `background` is invalid.
    explicit Pill(const QString &text = {}, const QColor &color = QColor(), QWidget *parent = nullptr);
    void setColors(const QColor &foreground, const QColor &background = QColor());
    QColor foreground() const { return m_fg; }
    QColor background() const { return m_bg; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fg;
    QColor m_bg;
};

// Paints what a Pill of `color` shows, its left edge centred on `leftCentre`
// (for table cells, where a widget per cell would be rebuilt on each change).
void paintPill(QPainter *painter, QPoint leftCentre, const QString &text, const QColor &color, const QFont &baseFont);

} // namespace velto
