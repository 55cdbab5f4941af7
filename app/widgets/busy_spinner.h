#pragma once

// A circular progress indicator: a rotating arc in one colour.

#include <QColor>
#include <QWidget>

class QTimer;

namespace velto {

class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int diameter, qreal stroke, QColor color, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    int m_angle = 0;
    QTimer *m_timer = nullptr;
};

} // namespace velto
