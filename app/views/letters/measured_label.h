#pragma once

// A plain-text label whose sizes are measured once for a text, a font and a
// width, and kept for every label of the letters tab: each visit lays the
// same letter out again, and measuring wrapped text shapes it every time (a
// selectable label even lays its text out twice per question). Its text as
// painted is kept too, until the clerk selects in it.

#include <QLabel>

#include <optional>

namespace velto {

class MeasuredLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // What the painted text depends on (public for its hash).
    struct PaintKey;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<PaintKey> paintKey() const;
    bool m_painting = false;
    bool m_keepQueued = false;
    enum class Question { sizeHint, minimumSizeHint, heightForWidth };
    QSize kept(Question question, int width) const;
};

} // namespace velto
