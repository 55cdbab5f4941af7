#pragma once

// The icon and grey line an attendance list shows when it has no rows.

#include <QString>

class QWidget;

namespace velto {

QWidget *attendanceEmptyState(const QString &objectName, const QString &text, QWidget *parent);

} // namespace velto
