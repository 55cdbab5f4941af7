#include "widgets/icons.h"

#include "widgets/theme.h"

#include <QApplication>
#include <QHash>
#include <QPainter>

namespace velto::icons {

QIcon standard(QStyle::StandardPixmap which)
{
    // The style loads and scales its icons anew on every call; screens built
    // per visit ask for the same few again and again.
    static QHash<int, QIcon> kept;
    const auto found = kept.constFind(int(which));
    if (found != kept.constEnd())
        return *found;
    const QIcon icon = QApplication::style()->standardIcon(which);
    kept.insert(int(which), icon);
    return icon;
}

namespace {
// Dark parts take the colour, light parts stay light, so inner strokes
// (an arrow inside a disc) remain visible.
QPixmap silhouette(const QPixmap &source, const QColor &color)
{
    QImage img = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            const qreal light = std::clamp((qGray(px) / 255.0 - 0.55) / 0.4, 0.0, 1.0);
            auto mix = [light](int c) { return int(c + (255 - c) * light); };
            line[x] = qRgba(mix(color.red()), mix(color.green()), mix(color.blue()), a);
        }
    }
    QPixmap out = QPixmap::fromImage(img);
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}
} // namespace

QIcon tinted(const QIcon &icon, const QColor &color, const QColor &disabledColor)
{
    if (icon.isNull())
        return icon;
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
        out.addPixmap(silhouette(pm, color), QIcon::Normal);
        out.addPixmap(silhouette(pm, color), QIcon::Active);
        out.addPixmap(silhouette(pm, off), QIcon::Disabled);
    }
    kept.insert(key, out);
    return out;
}

} // namespace velto::icons
