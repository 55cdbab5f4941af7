#pragma once

// A white panel with rounded corners, a soft shadow and an optional title
// row. Content goes into contentLayout(); the header's right side takes
// badges or buttons through addHeaderWidget().

#include "widgets/theme.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velto {

class Card : public QFrame
{
    Q_OBJECT
public:
    explicit Card(const QString &title = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void addHeaderWidget(QWidget *widget);
    QVBoxLayout *contentLayout() const { return m_content; }
    // Border and tint in an accent tone of the theme (violet while alerts
    // are on); none for the plain card.
    void setAccent(theme::Tone tone);
    theme::Tone accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *titleLabel();

    QLabel *m_title = nullptr;
    QHBoxLayout *m_header = nullptr;
    QVBoxLayout *m_content = nullptr;
    theme::Tone m_accent = theme::Tone::none;
};

} // namespace velto
