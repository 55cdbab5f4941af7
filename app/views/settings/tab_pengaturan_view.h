#pragma once

// The settings tab: a header with two sub-view buttons over the school
// identity view (0) and the API-integration view (1, built when first chosen).

#include <QStyle>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace velto {

class AppProvider;
class AppScope;
class ApiIntegrationView;
class SchoolIdentityView;
class SettingsProvider;

class TabPengaturanView : public QWidget
{
    Q_OBJECT
public:
    explicit TabPengaturanView(AppScope &scope, QWidget *parent = nullptr);

private:
    void selectSubTab(int index);
    QPushButton *_buildSubTabButton(QStyle::StandardPixmap icon, int index, const QString &label);
    void refreshSubTabButtons();

    SettingsProvider &m_settings;
    AppProvider &m_app;
    int m_selectedSubTab = 0;
    QPushButton *m_buttons[2] = {nullptr, nullptr};
    QStackedWidget *m_stack = nullptr;
    SchoolIdentityView *m_identity = nullptr;
    ApiIntegrationView *m_integration = nullptr;
};

} // namespace velto
