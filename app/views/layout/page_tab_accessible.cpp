/*
 * Gives marked widgets the page tab roles in Qt's accessibility tree. Marking sets a property on
 * the widget and registers one factory for the whole program; when Qt later needs an accessible
 * interface for an object, the factory reads the property and picks the wrapper. Qt caches the
 * interface it gets, so a widget has to be marked before its interface is first asked for.
 */
#include "views/layout/page_tab_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>

namespace velto::page_tabs {

namespace {

constexpr const char *kRowMark = "_velto_pageTabList";
constexpr const char *kTabMark = "_velto_pageTab";

class PageTab : public QAccessibleWidget
{
public:
    explicit PageTab(QAbstractButton *tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}

    QAbstractButton *tab() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the button wins; otherwise "&Home" is read as "Home", without
        // its mnemonic mark.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return tab()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = tab()->isCheckable();
        s.selected = tab()->isChecked();
        s.checkable = false;
        s.checked = false;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            tab()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Null leaves the object to Qt's other factories, so unmarked widgets keep their usual
    // interface.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(kTabMark).toBool())
        if (auto *tab = qobject_cast<QAbstractButton *>(object))
            return new PageTab(tab);
    if (object->property(kRowMark).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::PageTabList);
    return nullptr;
}

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void markRow(QWidget *row)
{
    install();
    row->setProperty(kRowMark, true);
}

void markTab(QAbstractButton *tab)
{
    install();
    tab->setProperty(kTabMark, true);
    // Mark a tab once: a second call would connect again and report each toggle twice. The flag in
    // `changed` names which state changed, not its new value; that is read from state().
    QObject::connect(tab, &QAbstractButton::toggled, tab, [tab] {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(tab, changed);
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace velto::page_tabs
