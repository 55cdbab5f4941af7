#pragma once

// A drop-down as wide as a number of characters plus room for an icon,
// whatever its entries: the sizes Qt gives under
// AdjustToMinimumContentsLengthWithIcon. Choosing that policy on a
// QComboBox builds its popup list at once; this one leaves the list to its
// first opening.

#include <QComboBox>

namespace velto {

class LengthCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit LengthCombo(int characters, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable QSize m_hint;
};

} // namespace velto
