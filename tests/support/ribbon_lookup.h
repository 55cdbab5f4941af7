#pragma once

// The ribbon as a test sees it: its tab buttons, and the command buttons and
// group captions of the bar now shown (a replaced bar is hidden on its way out).

#include "views/layout/ribbon_tabs.h"
#include "widgets/ribbon_button.h"

#include <QStringList>
#include <QToolButton>

#include <memory>
#include <stdexcept>

namespace velto::test {

inline QToolButton *ribbonTab(const QWidget *window, RibbonTab tab)
{
    const QString name = QStringLiteral("ribbonTab%1").arg(tabIndex(tab));
    auto *button = window ? window->findChild<QToolButton *>(name) : nullptr;
    if (!button)
        throw std::runtime_error("no ribbon tab button " + name.toStdString());
    return button;
}

// A replaced bar is hidden by hand before it goes; a window not yet shown
// leaves everything merely not shown.
inline bool hiddenByHand(const QWidget *widget, const QWidget *window)
{
    for (; widget && widget != window; widget = widget->parentWidget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    }
    return false;
}

inline QList<RibbonButton *> ribbonCommands(const QWidget *window)
{
    QList<RibbonButton *> shown;
    for (RibbonButton *button : window->findChildren<RibbonButton *>(QStringLiteral("ribbonCommand"))) {
        if (!hiddenByHand(button, window))
            shown.append(button);
    }
    return shown;
}

// The shown command with this label, or nullptr.
inline RibbonButton *ribbonCommand(const QWidget *window, const QString &label)
{
    for (RibbonButton *button : ribbonCommands(window)) {
        if (button->accessibleName() == label)
            return button;
    }
    return nullptr;
}

inline QStringList ribbonCommandLabels(const QWidget *window)
{
    QStringList labels;
    for (RibbonButton *button : ribbonCommands(window))
        labels.append(button->accessibleName());
    return labels;
}

inline QStringList ribbonGroupCaptions(const QWidget *window)
{
    QStringList captions;
    for (RibbonGroup *group : window->findChildren<RibbonGroup *>()) {
        if (!hiddenByHand(group, window))
            captions.append(group->caption());
    }
    return captions;
}

template<typename P>
QToolButton *ribbonTab(const std::unique_ptr<P> &window, RibbonTab tab)
{
    return ribbonTab(window.get(), tab);
}
template<typename P>
RibbonButton *ribbonCommand(const std::unique_ptr<P> &window, const QString &label)
{
    return ribbonCommand(window.get(), label);
}
template<typename P>
QStringList ribbonCommandLabels(const std::unique_ptr<P> &window)
{
    return ribbonCommandLabels(window.get());
}
template<typename P>
QStringList ribbonGroupCaptions(const std::unique_ptr<P> &window)
{
    return ribbonGroupCaptions(window.get());
}

} // namespace velto::test
