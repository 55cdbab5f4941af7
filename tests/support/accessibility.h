#pragma once

// What a screen reader finds in a widget tree: the controls (fields, buttons,
// tables, dialogs …) with their role and accessible name.

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace velto::test {

struct AccessibleControl
{
    QAccessible::Role role;
    QString name;
    QObject *object = nullptr;
};

inline bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Dialog:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// The visible controls below `root`, as the accessibility tree shows them.
inline QList<AccessibleControl> accessibleControls(QWidget *root)
{
    QList<AccessibleControl> out;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || !node->isValid() || depth > 64 || node->state().invisible)
            return;
        if (isControlRole(node->role()))
            out.append({node->role(), node->text(QAccessible::Name), node->object()});
        // Cells of a table are data, not controls.
        if (node->role() == QAccessible::Table || node->role() == QAccessible::List)
            return;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return out;
}

// "role 'objectName'" of each visible control without a name.
inline QStringList unnamedControls(QWidget *root)
{
    QStringList out;
    for (const AccessibleControl &c : accessibleControls(root)) {
        if (c.name.trimmed().isEmpty())
            out << QStringLiteral("role %1 '%2' (%3)")
                       .arg(int(c.role))
                       .arg(c.object ? c.object->objectName() : QString(),
                            c.object ? QString::fromLatin1(c.object->metaObject()->className()) : QString());
    }
    return out;
}

inline bool hasControl(QWidget *root, QAccessible::Role role, const QString &name)
{
    for (const AccessibleControl &c : accessibleControls(root))
        if (c.role == role && c.name == name)
            return true;
    return false;
}

} // namespace velto::test
