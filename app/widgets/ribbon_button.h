#pragma once

// Ribbon commands: a button with a 24-pixel icon above its label, and a
// group of such buttons with a small grey caption underneath.

#include <QToolButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace velto {

class RibbonButton : public QToolButton
{
    Q_OBJECT
public:
    // Without an action the button is grey and does not react.
    RibbonButton(const QIcon &icon, const QString &label, std::function<void()> action = {},
                 QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }

private:
    void applyIcon();
    QIcon m_sourceIcon;
    std::function<void()> m_action;
};

class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &caption, QWidget *parent = nullptr);

    RibbonButton *addButton(const QIcon &icon, const QString &label, std::function<void()> action = {});
    void addButton(RibbonButton *button);
    QString caption() const;
    QList<RibbonButton *> buttons() const;
    // The thin vertical line placed between separated groups.
    static QWidget *divider(QWidget *parent = nullptr);

private:
    QHBoxLayout *m_row = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace velto
