// Paints the two built-in letterhead emblems, our own neutral drawings:
// assets/images/logo_sekolah.png (a school badge: book, star and rays) and
// assets/images/logo_kabupaten.png (a regional-government shield). The PNGs
// are committed; run this only to change them:
//     velto_make_emblems <assets/images folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

// Side of both square images in pixels. Most shapes use fixed coordinates chosen for 512, so
// changing this alone would not scale the drawings.
constexpr int kSize = 512;
const QColor kNavy(13, 71, 161);
const QColor kGold(230, 172, 30);
const QColor kGoldDark(160, 112, 10);
const QColor kGreen(46, 125, 50);
const QColor kSky(66, 133, 214);
const QColor kRed(183, 28, 28);

// Walks round the centre, switching between the outer and inner radius at each vertex. Since y
// grows downwards, -π/2 points straight up. With five points the step is 36 degrees: vertex 0 is
// the top tip, vertex 1 an inner corner at -54 degrees.
QPainterPath star(QPointF centre, double outer, double inner, int points = 5)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// A new QImage holds undefined pixels, so the fill is needed; it also leaves everything outside
// the emblem transparent in the PNG.
QImage canvas()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Painted from back to front, each shape covering what lies beneath it, so the order of the blocks
// is part of the picture.
QImage schoolBadge()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kSize / 2.0, kSize / 2.0);
    // Rings: navy, gold, white field.
    p.setPen(Qt::NoPen);
    // The rings are stacked discs: radii 250, 222 and 208 leave a navy band 28 wide and a gold one
    // 14 wide.
    p.setBrush(kNavy);
    p.drawEllipse(c, 250, 250);
    p.setBrush(kGold);
    p.drawEllipse(c, 222, 222);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 208, 208);
    // Sixteen small stars around the navy ring.
    p.setBrush(Qt::white);
    // Radius 236 is the middle of the navy band, and stars of radius 10 reach from 226 to 246,
    // inside its edges at 222 and 250.
    for (int i = 0; i < 16; ++i) {
        const double a = -M_PI / 2 + i * 2 * M_PI / 16;
        p.drawPath(star(QPointF(c.x() + 236 * std::cos(a), c.y() + 236 * std::sin(a)), 10, 4));
    }
    // Rays of knowledge behind the star.
    p.setBrush(QColor(255, 224, 130));
    // Nine wedges fan over the upper half, 20 degrees apart, from 190 to 350 degrees. Each is 9
    // degrees wide; the fifth, i = 4, points straight up at 270.
    for (int i = 0; i < 9; ++i) {
        const double a = M_PI + (i + 0.5) * M_PI / 9;
        const double w = M_PI / 40;
        QPainterPath ray;
        ray.moveTo(c.x(), 250);
        ray.lineTo(c.x() + 190 * std::cos(a - w), 250 + 190 * std::sin(a - w));
        ray.lineTo(c.x() + 190 * std::cos(a + w), 250 + 190 * std::sin(a + w));
        ray.closeSubpath();
        p.drawPath(ray);
    }
    // The star above the book.
    p.setBrush(kGold);
    p.setPen(QPen(kGoldDark, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(star(QPointF(c.x(), 170), 62, 25));
    // An open book: two pages bending from the spine.
    p.setPen(QPen(kNavy, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The sign mirrors every horizontal offset about the spine, so both pages share one set of
    // coordinates.
    for (int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(c.x(), 300);
        page.cubicTo(c.x() + side * 50, 270, c.x() + side * 110, 270, c.x() + side * 150, 285);
        page.lineTo(c.x() + side * 150, 395);
        page.cubicTo(c.x() + side * 110, 380, c.x() + side * 50, 380, c.x(), 410);
        page.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(page);
        // Lines of text on the page.
        QPen line(kSky, 6, Qt::SolidLine, Qt::RoundCap);
        // Saved so that the second page is outlined with the navy pen again, not with the pen of
        // the text lines.
        p.save();
        p.setPen(line);
        for (int k = 0; k < 4; ++k) {
            const double y = 312 + k * 20;
            p.drawLine(QPointF(c.x() + side * 28, y + 4), QPointF(c.x() + side * 125, y - 2));
        }
        p.restore();
    }
    // A ribbon under the book.
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // The lower edge is the upper one moved down by 24 and drawn in by 10 at each end: 428 becomes
    // 452 and 150 becomes 140.
    QPainterPath ribbon;
    ribbon.moveTo(c.x() - 150, 428);
    ribbon.quadTo(c.x(), 470, c.x() + 150, 428);
    ribbon.lineTo(c.x() + 140, 452);
    ribbon.quadTo(c.x(), 494, c.x() - 140, 452);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
    // The painter would otherwise be destroyed only after the return value is formed, while still
    // active on the image.
    p.end();
    return image;
}

// The inset moves the left, right, top and bottom bounds inwards, which nests the outlines. Inset
// 0 gives 56, 456, 40 and 488; inset 24 gives 80, 432, 64 and 464. The sides still turn into the
// curve at 250 for every inset.
QPainterPath shieldOutline(double inset)
{
    const double l = 56 + inset, r = kSize - 56 - inset, t = 40 + inset, b = kSize - 24 - inset;
    const double mid = kSize / 2.0;
    QPainterPath path;
    path.moveTo(l, t + 30);
    path.quadTo(mid, t - 20, r, t + 30);
    path.lineTo(r, 250);
    path.cubicTo(r, 360, mid + 90, b - 40, mid, b);
    path.cubicTo(mid - 90, b - 40, l, 360, l, 250);
    path.closeSubpath();
    return path;
}

QImage regencyShield()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = kSize / 2.0;
    // Gold rim, then the field clipped to the inner outline.
    p.setPen(Qt::NoPen);
    p.setBrush(kGoldDark);
    p.drawPath(shieldOutline(0));
    p.setBrush(kGold);
    p.drawPath(shieldOutline(8));
    const QPainterPath field = shieldOutline(24);
    // The landscape runs across the whole image width and relies on the clip for its shield shape;
    // the saved state allows the clip to be lifted afterwards.
    p.save();
    p.setClipPath(field);
    // Sky, mountains, water and land.
    p.fillRect(QRectF(0, 0, kSize, 300), kSky);
    p.setBrush(QColor(255, 214, 79));
    p.drawEllipse(QPointF(mid, 250), 54, 54); // the rising sun
    p.setBrush(QColor(56, 142, 60));
    // The hills cover the lower part of the sun. They also fill the strip between the sky, which
    // ends at 300, and the land, which starts at 330: within the shield their ridge is never lower
    // than 300.
    QPainterPath hills;
    hills.moveTo(0, 330);
    hills.lineTo(140, 220);
    hills.lineTo(210, 280);
    hills.lineTo(300, 190);
    hills.lineTo(420, 300);
    hills.lineTo(kSize, 260);
    hills.lineTo(kSize, 360);
    hills.lineTo(0, 360);
    hills.closeSubpath();
    p.drawPath(hills);
    p.fillRect(QRectF(0, 330, kSize, 200), kGreen);
    p.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 2; ++k) {
        QPainterPath wave;
        const double y = 362 + k * 34;
        wave.moveTo(60, y);
        // The control point alternates 16 above and 16 below the line, giving crests and troughs.
        // The ends run from 123 to 453 in steps of 66.
        for (int i = 0; i < 6; ++i)
            wave.quadTo(90 + i * 66, y + (i % 2 ? 16 : -16), 123 + i * 66, y);
        p.drawPath(wave);
    }
    // Lifts the clip before the outline is drawn; otherwise only the inner half of the 5-wide line
    // would show.
    p.restore();
    // A thin gold line around the field and a star at the top.
    p.setPen(QPen(kGoldDark, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(field);
    p.setPen(QPen(kGoldDark, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGold);
    p.drawPath(star(QPointF(mid, 128), 56, 22));
    // Rice stalks on both sides of the star.
    p.setPen(QPen(kGold, 6, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1}) {
        for (int i = 0; i < 6; ++i) {
            // Each grain lies 16 further out and 26 lower than the last, from 86 to 166 off the
            // middle. Moving the origin there first lets the ellipse turn about its own centre,
            // and restoring keeps the turns from adding up.
            const QPointF grain(mid + side * (86 + i * 16), 94 + i * 26);
            p.save();
            p.translate(grain);
            p.rotate(side * (30 + i * 8));
            p.setBrush(kGold);
            p.setPen(QPen(kGoldDark, 2));
            p.drawEllipse(QPointF(0, 0), 7, 15);
            p.restore();
        }
    }
    p.end();
    return image;
}

} // namespace

// Returns 2 for a wrong argument count, 1 when the folder cannot be created or a picture cannot be
// saved, and 0 otherwise. A failed first save skips the second emblem.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velto_make_emblems <assets/images folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return 1;
    const bool ok = schoolBadge().save(folder.filePath(QStringLiteral("logo_sekolah.png")))
                    && regencyShield().save(folder.filePath(QStringLiteral("logo_kabupaten.png")));
    return ok ? 0 : 1;
}
