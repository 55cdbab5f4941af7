#pragma once

// A label that keeps what it measured. QLabel lays its text out again for
// every size it is asked (three times for its minimum, once for each width a
// layout tries), and screens are built anew on each visit with the same
// texts: the answers are kept for the whole program, by everything they
// depend on (text, font, format, wrapping, margins, size limits), so a label
// like one measured before costs no text layout.

#include <QLabel>

#include <memory>

namespace velto {

class MeasuredLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MeasuredLabel(QWidget *parent = nullptr);
    explicit MeasuredLabel(const QString &text, QWidget *parent = nullptr);
    ~MeasuredLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    struct Measures;
    struct Key;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The measures of what the label shows now; null for a label without
    // text (a picture), which QLabel measures itself.
    Measures *measures() const;

    mutable std::unique_ptr<Key> m_key;
    mutable std::shared_ptr<Measures> m_measures;
};

} // namespace velto
