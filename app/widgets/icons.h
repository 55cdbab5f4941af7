#pragma once

// Icons come from the style's standard set, recoloured to one flat colour so
// they match the brand blue, grey or white of where they sit.

#include <QColor>
#include <QIcon>
#include <QStyle>

namespace velto::icons {

// The style's standard icon.
QIcon standard(QStyle::StandardPixmap which);
// `icon` as a silhouette in `color` (disabled: in `disabledColor`).
QIcon tinted(const QIcon &icon, const QColor &color, const QColor &disabledColor = QColor());

} // namespace velto::icons
