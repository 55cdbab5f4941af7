/*
 * Supplies icons along two paths and keeps the results, so repeated requests are cheap. Style
 * icons go from standard() through tinted(), which recolours several sizes with silhouette();
 * tintedPixmap() chains the two for one size. Line glyphs go through paintGlyph(), which either
 * strokes directly with strokeGlyph() or copies a picture stroked earlier. The stores are static
 * and have no lock, so calls belong on the GUI thread, where pixmaps and the style are used
 * anyway.
 */
#include "widgets/icons.h"

#include "widgets/theme.h"

#include <QApplication>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <vector>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace velto::icons {

QIcon standard(QStyle::StandardPixmap which)
{
    // The style loads and scales its icons anew on every call; screens built
    // per visit ask for the same few again and again.
    static QHash<int, QIcon> kept;
    const auto found = kept.constFind(int(which));
    if (found != kept.constEnd())
        return *found;
    // The style belongs to the application object, so this cannot run before a QApplication
    // exists.
    const QIcon icon = QApplication::style()->standardIcon(which);
    kept.insert(int(which), icon);
    return icon;
}

namespace {
// Dark parts take the colour, light parts stay light, so inner strokes
// (an arrow inside a disc) remain visible.
QPixmap silhouette(const QPixmap &source, const QColor &color)
{
    // This format is not premultiplied: a half-transparent white pixel still reads as white below,
    // instead of as mid grey.
    QImage img = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            // Grey up to 140 gives 0 and takes the colour whole; from 243 it gives 1 and turns
            // white. A grey of 191 lands about half way, where a colour channel of 0 becomes 126.
            const qreal light = std::clamp((qGray(px) / 255.0 - 0.55) / 0.4, 0.0, 1.0);
            auto mix = [light](int c) { return int(c + (255 - c) * light); };
            // The pixel's own alpha is kept, so soft edges survive; an alpha in `color` has no
            // effect.
            line[x] = qRgba(mix(color.red()), mix(color.green()), mix(color.blue()), a);
        }
    }
    QPixmap out = QPixmap::fromImage(img);
    // Keeps the logical size on dense screens: 32 pixels at ratio 2 still count as 16.
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}
} // namespace

QIcon tinted(const QIcon &icon, const QColor &color, const QColor &disabledColor)
{
    if (icon.isNull())
        return icon;
    // Resolved before the key is built, so a changed palette grey leads to a new entry, not to a
    // stale one.
    const QColor off = disabledColor.isValid() ? disabledColor : theme::palette().grey;
    // Recolouring walks every pixel of five sizes: done once per icon and colours.
    static QHash<QString, QIcon> kept;
    const QString key = QString::number(icon.cacheKey()) + QLatin1Char(' ') + color.name(QColor::HexArgb)
                        + QLatin1Char(' ') + off.name(QColor::HexArgb);
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    QIcon out;
    for (int size : {16, 20, 24, 32, 48}) {
        const QPixmap pm = icon.pixmap(size, size);
        if (pm.isNull())
            continue;
        // Active gets the same picture as Normal, so hovering does not change the colour. Disabled
        // is given outright, or the style would derive its own greyed version.
        out.addPixmap(silhouette(pm, color), QIcon::Normal);
        out.addPixmap(silhouette(pm, color), QIcon::Active);
        out.addPixmap(silhouette(pm, off), QIcon::Disabled);
    }
    kept.insert(key, out);
    return out;
}

QPixmap tintedPixmap(QStyle::StandardPixmap which, const QColor &color, int size)
{
    // Never destroyed: pixmaps must not outlive the application object.
    static auto &kept = *new QHash<QString, QPixmap>;
    const QString key = QString::number(int(which)) + QLatin1Char(' ') + color.name(QColor::HexArgb)
                        + QLatin1Char(' ') + QString::number(size);
    auto found = kept.constFind(key);
    if (found == kept.constEnd())
        found = kept.insert(key, tinted(standard(which), color).pixmap(size, size));
    return *found;
}

namespace {

void strokeGlyph(QPainter *painter, const QRectF &box, Glyph glyph, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // A quarter is cut from each side, so a 32 x 32 box leaves 16 x 16 for the glyph. Many details
    // below are fixed lengths that do not scale with the box.
    const QRectF g = box.adjusted(box.width() * 0.25, box.height() * 0.25, -box.width() * 0.25, -box.height() * 0.25);
    const QPointF c = g.center();
    switch (glyph) {
    case Glyph::Person: {
        const qreal r = g.width() * 0.22;
        painter->drawEllipse(QPointF(c.x(), g.top() + r), r, r);
        QPainterPath body;
        body.moveTo(g.left(), g.bottom());
        // Both control points lie at mid height, so the curve rises three quarters of the way
        // there: 6 units above the bottom in a 16-unit glyph, which stays clear of the head.
        body.cubicTo(g.left(), c.y(), g.right(), c.y(), g.right(), g.bottom());
        painter->drawPath(body);
        break;
    }
    case Glyph::Detail:
        painter->drawEllipse(g);
        painter->drawLine(QPointF(c.x(), c.y() - 1), QPointF(c.x(), g.bottom() - 2.5));
        painter->drawPoint(QPointF(c.x(), g.top() + 3));
        break;
    case Glyph::View: // an eye
        painter->drawEllipse(g.adjusted(0, g.height() * 0.2, 0, -g.height() * 0.2));
        // Fills the pupil only, as the outline is already drawn; restore() at the end puts the
        // caller's brush back.
        painter->setBrush(colour);
        painter->drawEllipse(c, 2.2, 2.2);
        break;
    case Glyph::Edit: { // a pencil
        QPainterPath pencil;
        pencil.moveTo(g.left(), g.bottom());
        pencil.lineTo(g.left() + 2, g.bottom() - 5);
        pencil.lineTo(g.right() - 3, g.top());
        pencil.lineTo(g.right(), g.top() + 3);
        pencil.lineTo(g.left() + 5, g.bottom() - 2);
        pencil.closeSubpath();
        painter->drawPath(pencil);
        break;
    }
    case Glyph::Delete: // a bin
        painter->drawRect(QRectF(g.left() + 1.5, g.top() + 3, g.width() - 3, g.height() - 3));
        painter->drawLine(QPointF(g.left(), g.top() + 2), QPointF(g.right(), g.top() + 2));
        painter->drawLine(QPointF(c.x() - 2, g.top()), QPointF(c.x() + 2, g.top()));
        break;
    case Glyph::Remove:
        painter->drawLine(g.topLeft(), g.bottomRight());
        painter->drawLine(g.topRight(), g.bottomLeft());
        break;
    case Glyph::Settings:
        painter->drawEllipse(c, g.width() * 0.22, g.width() * 0.22);
        painter->drawEllipse(g);
        break;
    case Glyph::Link: // two chain links
        // Each link is 60% of the width, so the two overlap by a fifth in the middle.
        painter->drawRoundedRect(QRectF(g.left(), c.y() - 3, g.width() * 0.6, 6), 3, 3);
        painter->drawRoundedRect(QRectF(g.left() + g.width() * 0.4, c.y() - 3, g.width() * 0.6, 6), 3, 3);
        break;
    case Glyph::Key:
        painter->drawEllipse(QRectF(g.left(), c.y() - 3.5, 7, 7));
        painter->drawLine(QPointF(g.left() + 7, c.y()), QPointF(g.right(), c.y()));
        painter->drawLine(QPointF(g.right() - 2, c.y()), QPointF(g.right() - 2, c.y() + 3));
        break;
    case Glyph::Printer:
        painter->drawRect(g.adjusted(0, 4, 0, -2));
        painter->drawRect(QRectF(g.left() + 3, g.top(), g.width() - 6, 4));
        painter->drawRect(QRectF(g.left() + 3, g.bottom() - 4, g.width() - 6, 5));
        break;
    case Glyph::Envelope:
        painter->drawRect(g.adjusted(0, 1, 0, -1));
        painter->drawLine(g.topLeft() + QPointF(0, 1), QPointF(c.x(), c.y() + 1));
        painter->drawLine(g.topRight() + QPointF(0, 1), QPointF(c.x(), c.y() + 1));
        break;
    }
    painter->restore();
}

} // namespace

void paintGlyph(QPainter *painter, const QRectF &box, Glyph glyph, const QColor &colour)
{
    // A register paints the same few glyphs on every row: each is stroked
    // once into a picture and copied after. Only where the box falls on
    // whole device pixels, so the copy is the stroke to the pixel.
    const QTransform &t = painter->deviceTransform();
    const QRectF onDevice = t.mapRect(box);
    // A scaled or rotated painter, a box at y = 4.5, and an empty or very large box all fail this
    // and are stroked directly.
    const bool whole = t.type() <= QTransform::TxTranslate && onDevice == onDevice.toRect().toRectF()
                       && !onDevice.isEmpty() && onDevice.width() <= 256 && onDevice.height() <= 256;
    if (!whole) {
        strokeGlyph(painter, box, glyph, colour);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    struct Key
    {
        int glyph, w, h;
        QRgb colour;
        qreal ratio;
        bool operator==(const Key &o) const
        {
            return glyph == o.glyph && w == o.w && h == o.h && colour == o.colour && ratio == o.ratio;
        }
    };
    struct Kept
    {
        Key key;
        QPixmap picture;
    };
    static std::vector<Kept> kept;
    // With at most a translation and whole device edges, width and height are whole numbers, so
    // the casts lose nothing. The position is left out: one picture serves every row.
    const Key key{int(glyph), int(box.width()), int(box.height()), colour.rgba(), ratio};
    auto found = std::find_if(kept.begin(), kept.end(), [&key](const Kept &k) { return k.key == key; });
    if (found == kept.end()) {
        // Bounds the store: at 64 pictures it starts over, and those still in use are stroked
        // again when next asked for.
        if (kept.size() >= 64)
            kept.clear();
        // Sized in device pixels, while strokeGlyph() goes on working in logical units through the
        // ratio set next.
        QPixmap picture(QSize(key.w, key.h) * ratio);
        picture.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so it must be cleared before the strokes go on.
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        strokeGlyph(&p, QRectF(0, 0, key.w, key.h), glyph, colour);
        // The painter must let go of the pixmap before it is copied into the store.
        p.end();
        kept.push_back({key, picture});
        // push_back may move the elements, so the iterator is taken afresh.
        found = kept.end() - 1;
    }
    painter->drawPixmap(box.topLeft(), found->picture);
}

} // namespace velto::icons
