/*
 * Works out one size for both size queries: a content box from character count, icon and
 * placeholder, which the style then grows by its frame. It stays in m_hint until a style or font
 * change empties it.
 */
#include "widgets/length_combo.h"

#include <QEvent>
#include <QStyleOptionComboBox>
#include <QtMath>

namespace velto {

LengthCombo::LengthCombo(int characters, QWidget *parent) : QComboBox(parent)
{
    setMinimumContentsLength(characters);
}

QSize LengthCombo::sizeHint() const
{
    // Kept once measured, as Qt keeps its own: the box's style answers
    // differently with the focus on it.
    if (m_hint.isValid())
        return m_hint;
    const QFontMetrics &fm = fontMetrics();
    const QSize icon = iconSize();
    // Eight characters of 9 pixels and a 16 pixel icon give a width of 8 * 9 + 16 + 4 = 92.
    QSize hint(minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X')) + icon.width() + 4,
               qMax(qMax(qCeil(QFontMetricsF(fm).height()), 14) + 2, icon.height() + 2));
    if (!placeholderText().isEmpty())
        hint.setWidth(qMax(hint.width(), fm.boundingRect(placeholderText()).width()));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, hint, this);
    return m_hint;
}

QSize LengthCombo::minimumSizeHint() const
{
    return sizeHint();
}

void LengthCombo::changeEvent(QEvent *event)
{
    // Emptied before the base class runs, so a size asked for during its handling is measured
    // afresh.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_hint = QSize();
    QComboBox::changeEvent(event);
}

} // namespace velto
