#pragma once

// A sliding on/off toggle with an optional label to its right. Checkable;
// Space toggles it when focused, a click anywhere on it toggles it.

#include <QAbstractButton>

namespace velto {

class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(const QString &label = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    static constexpr int kTrackW = 40;
    static constexpr int kTrackH = 22;
};

} // namespace velto
