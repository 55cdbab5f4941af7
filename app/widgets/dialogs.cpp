#include "widgets/dialogs.h"

#include <QDialog>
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

} // namespace velto
