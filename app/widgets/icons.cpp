#include "widgets/icons.h"

#include "widgets/theme.h"

#include <QApplication>
#include <QPainter>

namespace velto::icons {

QIcon standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

namespace {
QPixmap silhouette(const QPixmap &source, const QColor &color)
{
    QPixmap out(source.size());
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, source);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}
} // namespace

QIcon tinted(const QIcon &icon, const QColor &color, const QColor &disabledColor)
{
    if (icon.isNull())
        return icon;
    const QColor off = disabledColor.isValid() ? disabledColor : theme::palette().grey;
    QIcon out;
    for (int size : {16, 20, 24, 32, 48}) {
        const QPixmap pm = icon.pixmap(size, size);
        if (pm.isNull())
            continue;
        out.addPixmap(silhouette(pm, color), QIcon::Normal);
        out.addPixmap(silhouette(pm, color), QIcon::Active);
        out.addPixmap(silhouette(pm, off), QIcon::Disabled);
    }
    return out;
}

} // namespace velto::icons
