#include "widgets/dialogs.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QDialog>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace velto {

void closeTopDialog(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
            return;
        }
        if (w->isWindow())
            return; // a plain window is not a dialog to close
    }
}

QToolButton *dialogCloseButton(QDialog *dialog, QWidget *parent, const QString &objectName,
                               const QString &accessibleName)
{
    auto *cross = new QToolButton(parent);
    cross->setObjectName(objectName);
    cross->setIcon(icons::standard(QStyle::SP_TitleBarCloseButton));
    cross->setAccessibleName(accessibleName);
    cross->setToolTip(QStringLiteral("Tutup"));
    // Escape closes a dialog; the cross is no Tab stop, so a dialog never
    // opens on it and Enter never closes the form by accident.
    cross->setFocusPolicy(Qt::NoFocus);
    theme::setRole(cross, theme::Role::icon);
    QObject::connect(cross, &QToolButton::clicked, dialog, &QDialog::reject);
    return cross;
}

} // namespace velto
