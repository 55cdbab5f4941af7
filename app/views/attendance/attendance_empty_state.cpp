/*
 * Builds a centred info icon, tinted grey, above a muted line of text.
 */
#include "views/attendance/attendance_empty_state.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

QWidget *attendanceEmptyState(const QString &objectName, const QString &text, QWidget *parent)
{
    // Both labels are children of this widget and are deleted with it. The parent owns the widget
    // in turn; with a null parent the caller does.
    auto *empty = new QWidget(parent);
    empty->setObjectName(objectName);
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 14, 0, 14);
    auto *icon = new QLabel(empty);
    icon->setPixmap(
        icons::tinted(icons::standard(QStyle::SP_FileDialogInfoView), theme::palette().grey).pixmap(36, 36));
    icon->setAlignment(Qt::AlignCenter);
    auto *line = new QLabel(text, empty);
    line->setAlignment(Qt::AlignCenter);
    theme::setTone(line, theme::Tone::muted);
    column->addWidget(icon);
    column->addWidget(line);
    return empty;
}

} // namespace velto
