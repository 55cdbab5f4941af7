/*
 * Turns named text sizes into point sizes and builds labels and buttons with their text format,
 * size, tone and role already set. Sizes pass through one table, which is resolved against a base
 * font's points, so proportional sizes follow the base while fixed ones ignore it. The label
 * builders all start from the plain one, which keeps data from being read as markup.
 */
#include "widgets/labels.h"

#include "widgets/measured_label.h"
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace velto::labels {

namespace {

// A size is `factor` times the base's points plus `points`.
struct Measure
{
    qreal factor;
    qreal points = 0;
};

Measure measureOf(Size size)
{
    switch (size) {
    case Size::fine:
        return {0.8};
    case Size::caption:
        return {0.85};
    case Size::small:
        return {0.9};
    case Size::statusLine:
        return {0.92};
    case Size::body:
        return {1.0};
    case Size::cardHeading:
        return {1.05};
    case Size::lead:
        return {1.1};
    case Size::section:
        return {1.15};
    case Size::dialogTitle:
        return {1.2};
    case Size::title:
        return {1.25};
    case Size::titleLarge:
        return {1.3};
    case Size::headline:
        return {1.35};
    case Size::notice:
        return {1.4};
    case Size::display:
        return {1.5};
    case Size::displayLarge:
        return {1.6};
    case Size::figure:
        return {1.9};
    case Size::figureLarge:
        return {2.0};
    case Size::glyph:
        return {2.2};
    case Size::chip:
        return {0, 8};
    case Size::compactTab:
        return {0, 8.5};
    case Size::tableHeader:
        return {1.0, -1};
    case Size::cardName:
        return {1.0, 1.5};
    case Size::cardBadge:
        return {0, 12};
    case Size::pageTitle:
        return {1.0, 3};
    }
    // Reached only by a value outside the enum; it then counts as body text.
    return {1.0};
}

// The base needs a size in points: Qt reports -1 for a font set in pixels. With a 10 pt base,
// title gives 12.5, tableHeader 9 and chip 8.
qreal pointsOf(const QFont &base, Size size)
{
    const Measure m = measureOf(size);
    if (m.factor == 0)
        return m.points;
    if (m.points == 0)
        return base.pointSizeF() * m.factor;
    return base.pointSizeF() * m.factor + m.points;
}

} // namespace

QFont font(QFont base, Size size, Weight weight)
{
    base.setPointSizeF(pointsOf(base, size));
    if (weight != Weight::keep)
        base.setBold(weight == Weight::bold);
    return base;
}

void setSize(QWidget *widget, Size size, Weight weight)
{
    // Works from the widget's current font, so a second call compounds: title twice on 10 pt gives
    // 12.5, then 15.625.
    widget->setFont(font(widget->font(), size, weight));
}

QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new MeasuredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    QLabel *label = plain(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *sized(const QString &text, Size size, Weight weight, theme::Tone tone, QWidget *parent)
{
    QLabel *label = plain(text, parent);
    setSize(label, size, weight);
    if (tone != theme::Tone::none)
        theme::setTone(label, tone);
    return label;
}

QLabel *strong(const QString &text, QWidget *parent, theme::Tone tone)
{
    QLabel *label = plain(text, parent);
    theme::setTone(label, tone);
    theme::setStrong(label);
    return label;
}

QLabel *fieldError(QWidget *parent)
{
    QLabel *label = wrapped(QString(), parent);
    theme::setRole(label, theme::Role::fieldError);
    // An explicit hide survives the parent being shown, so the caller has to show the label as
    // well as set its text.
    label->hide();
    return label;
}

QFont mono()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QFont mono(const QFont &base, Size size)
{
    // Only the size comes from the base; family and weight stay the system's.
    QFont font = mono();
    font.setPointSizeF(pointsOf(base, size));
    return font;
}

QPushButton *button(const QString &text, const QString &objectName, theme::Role role, QWidget *parent)
{
    // Doubles a copy, "R&D" becoming "R&&D", because the accessible name below needs the text
    // unescaped.
    auto *b = new QPushButton(QString(text).replace(u'&', QLatin1String("&&")), parent);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    if (role != theme::Role::none)
        theme::setRole(b, role);
    return b;
}

} // namespace velto::labels
