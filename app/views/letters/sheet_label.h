#pragma once

// A text of the letter sheet. Besides its kept measures, it keeps its text
// as painted on the white sheet: each visit paints the same letter again,
// and a selectable label lays its text out anew for every paint. The kept
// picture is drawn until the clerk selects in the label.

#include "widgets/measured_label.h"

#include <optional>

namespace velto {

class SheetLabel : public MeasuredLabel
{
    Q_OBJECT
public:
    explicit SheetLabel(QWidget *parent = nullptr);

    // What the painted text depends on (public for its hash).
    struct PaintKey;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<PaintKey> paintKey() const;
    bool m_painting = false;
    bool m_keepQueued = false;
};

} // namespace velto
