#pragma once

// Shown instead of the application when start-up cannot go on (the local
// database or the window could not be set up), so the user sees why.

#include <QWidget>

class QLabel;

namespace velto {

class StartupErrorView : public QWidget
{
    Q_OBJECT
public:
    StartupErrorView(const QString &title, const QString &details, QWidget *parent = nullptr);
    QString title() const;
    QString details() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_details = nullptr;
};

} // namespace velto
