#pragma once

// A soft shadow under a panel, painted by a sibling widget from a small
// blurred image cached per look. A drop-shadow graphics effect renders the
// whole panel off screen and blurs it again on every repaint of any child
// (a caret blink, a hover); this one only follows the panel's geometry.
// The panel's face is taken as opaque but for its rounded corners (the
// look's cornerRadius): nothing of the shadow is drawn under the rest.

#include <QColor>

class QPainter;
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace velto {

struct ShadowLook
{
    int blurRadius = 6;
    QPoint offset{0, 1};
    QColor color{0, 0, 0, 40};
    int cornerRadius = 8; // the panel's own rounding
};

class PaintedShadow : public QWidget
{
    Q_OBJECT
public:
    // Puts a shadow under `panel`; it follows the panel's parent, geometry,
    // visibility and stacking, and goes with the panel.
    static PaintedShadow *attach(QWidget *panel, const ShadowLook &look);
    // Draws the look's picture on a worker for a panel that will soon be
    // shown; one not finished by then is drawn when the shadow is made.
    static void prepare(const ShadowLook &look);

    QWidget *panel() const { return m_panel; }

    // The shadow of a panel whose shadow rectangle is `target`, drawn from
    // its pieces; a shown shadow paints the same.
    static void drawPieces(QPainter &painter, const ShadowLook &look, const QRect &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PaintedShadow(QWidget *panel, const ShadowLook &look);
    void follow();
    // The shadow's rectangle in the parent's coordinates, before clipping.
    QRect fullRect() const;

    static void drawPieces(QPainter &painter, const QPixmap &tile, const ShadowLook &look, const QRect &target);

    QPointer<QWidget> m_panel;
    ShadowLook m_look;
    QPixmap m_tile;
    QString m_key; // the start of its kept pictures' keys
};

} // namespace velto
