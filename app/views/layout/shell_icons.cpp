/*
 * Draws line icons with QPainter and hands them out as cached QIcons. A request to icon() looks
 * first among the finished icons, then in the batch a worker may have drawn for prepare(), and
 * last draws the icon on the spot. Both routes use drawImages() and keyOf(), so a prepared icon is
 * found only when glyph, colour and size all match. Images become pixmaps in icon() alone, because
 * QPixmap belongs to the GUI thread. The tables have no lock, so prepare() and icon() must both be
 * called from that thread.
 */
#include "views/layout/shell_icons.h"

#include <QFuture>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

namespace velto::shell_icons {

namespace {

// Every glyph is drawn on a 24 x 24 grid.
void draw(QPainter &p, Glyph glyph, const QColor &color)
{
    // The width counts in grid units and grows with the painter's scale: at size 48 the line is 4
    // units wide. The round cap also turns each drawPoint() below into a round dot.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::sync: {
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // These arcs run from 30 to 180 and from 210 to 360 degrees, which leaves two gaps of 30
        // degrees beside the arrow heads.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(16, 3.5), QPointF(19.5, 6.5), QPointF(15.5, 8.5)}));
        p.drawPolyline(QPolygonF({QPointF(8, 20.5), QPointF(4.5, 17.5), QPointF(8.5, 15.5)}));
        break;
    }
    case Glyph::print:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case Glyph::newDocument:
        p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(6, 3), QPointF(6, 21), QPointF(18, 21), QPointF(18, 7),
                                  QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)}));
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawLine(QPointF(9, 14), QPointF(15, 14));
        break;
    case Glyph::receipt:
        p.drawPolyline(QPolygonF({QPointF(5, 3), QPointF(19, 3), QPointF(19, 21), QPointF(16.5, 19), QPointF(14, 21),
                                  QPointF(12, 19), QPointF(10, 21), QPointF(7.5, 19), QPointF(5, 21), QPointF(5, 3)}));
        p.drawLine(QPointF(8, 8), QPointF(16, 8));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case Glyph::warning:
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20), QPointF(2, 20)}));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
        break;
    case Glyph::alarm: {
        QPainterPath bell;
        bell.moveTo(6, 17);
        bell.lineTo(6, 11);
        bell.cubicTo(6, 4, 18, 4, 18, 11);
        bell.lineTo(18, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(4, 17), QPointF(20, 17));
        p.drawArc(QRectF(10, 17, 4, 4), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 2), QPointF(12, 4));
        break;
    }
    case Glyph::person:
        p.drawEllipse(QRectF(8, 3, 8, 8));
        // The rectangle reaches down to y 27, past the grid, but only its upper half is drawn, so
        // the arc ends at y 20.
        p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
        break;
    case Glyph::wifi:
    case Glyph::wifiOff:
        p.drawArc(QRectF(2, 6, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 10, 12, 12), 45 * 16, 90 * 16);
        // drawEllipse() fills with the current brush, so the pen's colour gives a solid dot here
        // instead of a ring.
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 19), 1.5, 1.5);
        if (glyph == Glyph::wifiOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case Glyph::cloud: {
        QPainterPath c;
        c.moveTo(7, 18);
        c.cubicTo(2, 18, 2, 11, 7, 11);
        c.cubicTo(8, 5, 16, 5, 17, 10);
        c.cubicTo(22, 10, 22, 18, 17, 18);
        c.closeSubpath();
        p.drawPath(c);
        break;
    }
    case Glyph::laptop:
        p.drawRoundedRect(QRectF(5, 5, 14, 10), 1.5, 1.5);
        p.drawLine(QPointF(2, 19), QPointF(22, 19));
        p.drawLine(QPointF(4, 15), QPointF(2, 19));
        p.drawLine(QPointF(20, 15), QPointF(22, 19));
        break;
    case Glyph::search:
        p.drawEllipse(QRectF(4, 4, 12, 12));
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Glyph::lock:
        p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        p.drawArc(QRectF(8, 3, 8, 12), 0, 180 * 16);
        // The half arc ends at y 9, the middle of its rectangle; these two lines carry it down to
        // the body at y 10.
        p.drawLine(QPointF(8, 9), QPointF(8, 10));
        p.drawLine(QPointF(16, 9), QPointF(16, 10));
        break;
    case Glyph::school:
        p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 9), QPointF(2, 9)}));
        p.drawLine(QPointF(4, 21), QPointF(20, 21));
        for (qreal x : {6.0, 10.0, 14.0, 18.0})
            p.drawLine(QPointF(x, 11), QPointF(x, 19));
        break;
    case Glyph::server:
        // Two stacked units, each with a light at its left.
        for (qreal top : {4.0, 13.0}) {
            p.drawRoundedRect(QRectF(3, top, 18, 7), 1.5, 1.5);
            p.drawPoint(QPointF(7, top + 3.5));
            p.drawLine(QPointF(11, top + 3.5), QPointF(17, top + 3.5));
        }
        break;
    }
}

QString keyOf(Glyph glyph, const QColor &color, int size)
{
    // The slashes keep the numbers apart, and rgba() includes the alpha, so colours that differ
    // only in opacity get separate keys.
    return QStringLiteral("%1/%2/%3").arg(int(glyph)).arg(color.rgba()).arg(size);
}

// The scales an icon is drawn at: a sharp copy for a high-density screen
// only when one is attached.
QList<qreal> scales()
{
    // The application reports the highest ratio of its screens. A ratio of 1.25 already asks for
    // the 2.0 copy.
    const qreal densest = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return densest > 1.0 ? QList<qreal>{1.0, 2.0} : QList<qreal>{1.0};
}

// Painting into an image needs no GUI thread.
QList<QImage> drawImages(Glyph glyph, QColor color, int size, QList<qreal> atScales)
{
    QList<QImage> images;
    for (const qreal scale : atScales) {
        // At size 24 and scale 2.0 the image has 48 x 48 pixels. With the device pixel ratio set,
        // the painter still counts 24 x 24 units, so the same size / 24 factor fits every copy.
        QImage image(QSize(size, size) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p, glyph, color);
        // The painter has to let go of the image before the image is moved away.
        p.end();
        images.append(std::move(image));
    }
    return images;
}

using Batch = QHash<QString, QList<QImage>>;

// Icons drawn on a worker and not taken yet, by key; the icons of one
// prepare() share one future. Used from the GUI thread only.
QHash<QString, QFuture<Batch>> &pending()
{
    static auto &futures = *new QHash<QString, QFuture<Batch>>;
    return futures;
}

} // namespace

void prepare(const QList<Drawing> &drawings)
{
    QList<Drawing> wanted;
    for (const Drawing &d : drawings)
        if (!pending().contains(keyOf(d.glyph, d.color, d.size)))
            wanted.append(d);
    if (wanted.isEmpty())
        return;
    // One task for all: each task of the pool may start a thread of its own.
    const QList<qreal> atScales = scales();
    // The lambda holds its own copies of the list and the scales, so the caller's list may go away
    // and the worker never asks the application object.
    const QFuture<Batch> batch = QtConcurrent::run([wanted, atScales] {
        Batch images;
        for (const Drawing &d : wanted)
            images.insert(keyOf(d.glyph, d.color, d.size), drawImages(d.glyph, d.color, d.size, atScales));
        return images;
    });
    // Each key gets its own entry with a copy of the same future: three drawings make three
    // entries but one task.
    for (const Drawing &d : wanted)
        pending().insert(keyOf(d.glyph, d.color, d.size), batch);
}

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    // Screens are rebuilt with the same few icons.
    // Never destroyed: pixmaps must not outlive the application object.
    static auto &drawn = *new QHash<QString, QIcon>;
    const QString key = keyOf(glyph, color, size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    // One the worker has finished is taken; one it is still drawing is drawn
    // here too rather than waited for.
    QList<QImage> images;
    if (auto prepared = pending().find(key); prepared != pending().end()) {
        // result() would block the GUI thread until the whole batch is done, hence the check
        // before it.
        if (prepared->isFinished())
            images = prepared->result().value(key);
        // The entry goes whether or not it was ready, as the key is served from the finished icons
        // from now on. Dropping the future neither stops the task nor waits for it, and the other
        // keys of the batch keep their copies.
        pending().erase(prepared);
    }
    if (images.isEmpty())
        images = drawImages(glyph, color, size, scales());
    QIcon out;
    // Each pixmap keeps the device pixel ratio of its image, by which QIcon picks the copy that
    // suits a screen.
    for (QImage &image : images)
        out.addPixmap(QPixmap::fromImage(std::move(image)));
    drawn.insert(key, out);
    return out;
}

} // namespace velto::shell_icons
