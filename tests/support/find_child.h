#pragma once

// Reaches a widget of a screen by its object name, the way a test sees a
// screen from outside. A missing widget fails the test with its name.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>

namespace velto::test {

template<typename T>
T *child(const QObject *parent, const char *name)
{
    if (!parent)
        throw std::runtime_error(std::string("no screen to look for ") + name + " in");
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no widget named ") + name);
    return found;
}

template<typename T, typename P>
T *child(const std::unique_ptr<P> &parent, const char *name)
{
    return child<T>(parent.get(), name);
}

template<typename T, typename P>
T *child(const QPointer<P> &parent, const char *name)
{
    return child<T>(parent.data(), name);
}

// The page the ribbon shows now: the tab page (each carries its "tabIndex")
// that is not on its way out.
inline QWidget *currentTab(const QObject *window)
{
    if (window) {
        for (QWidget *page : window->findChildren<QWidget *>()) {
            if (page->property("tabIndex").isValid() && !page->isHidden())
                return page;
        }
    }
    throw std::runtime_error("no tab page shown");
}

template<typename P>
QWidget *currentTab(const std::unique_ptr<P> &window)
{
    return currentTab(window.get());
}

} // namespace velto::test
