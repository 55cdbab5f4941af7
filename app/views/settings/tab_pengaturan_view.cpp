#include "views/settings/tab_pengaturan_view.h"

#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/settings_provider.h"
#include "views/settings/tab_pengaturan_identity_view.h"
#include "views/settings/tab_pengaturan_integration_view.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace velto {


// The settings holder first: its first lookup starts loading the stored values.
TabPengaturanView::TabPengaturanView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_settings(scope.get<SettingsProvider>()), m_app(scope.get<AppProvider>())
{
    setObjectName(QStringLiteral("TabPengaturanView"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("settingsSubTabBar"));
    header->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(header, theme::Role::toolbar);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    m_buttons[0] = _buildSubTabButton(QStyle::SP_DirHomeIcon, 0, QStringLiteral("Identitas & Profil Sekolah"));
    m_buttons[1] = _buildSubTabButton(QStyle::SP_DialogApplyButton, 1, QStringLiteral("Integrasi API & Gateway Server"));
    row->addWidget(m_buttons[0]);
    row->addWidget(m_buttons[1]);
    row->addStretch(1);
    column->addWidget(header);

    m_stack = new QStackedWidget(this);
    m_identity = new SchoolIdentityView(m_app, m_settings, m_stack);
    m_identity->setObjectName(QStringLiteral("settingsIdentityView"));
    // The first page of a stack is shown as it goes in, which lays it out
    // at a size it never has; it is laid out once, when the tab is shown.
    m_identity->layout()->setEnabled(false);
    m_stack->addWidget(m_identity);
    m_identity->layout()->setEnabled(true);
    column->addWidget(m_stack, 1);

    refreshSubTabButtons();
}

QPushButton *TabPengaturanView::_buildSubTabButton(QStyle::StandardPixmap icon, int index, const QString &label)
{
    // "&" is a mnemonic marker on buttons; show it as typed.
    auto *button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    button->setObjectName(QStringLiteral("settingsSubTab%1").arg(index));
    button->setProperty("iconKind", int(icon));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    connect(button, &QPushButton::clicked, this, [this, index] { selectSubTab(index); });
    return button;
}

void TabPengaturanView::selectSubTab(int index)
{
    m_selectedSubTab = index;
    // The integration page is built when its button is first chosen.
    if (index != 0 && !m_integration) {
        m_integration = new ApiIntegrationView(m_app, m_settings, m_stack);
        m_integration->setObjectName(QStringLiteral("settingsIntegrationView"));
        m_stack->addWidget(m_integration);
    }
    m_stack->setCurrentIndex(index != 0 ? 1 : 0);
    refreshSubTabButtons();
}

void TabPengaturanView::refreshSubTabButtons()
{
    const auto &pal = theme::palette();
    for (int i = 0; i < 2; ++i) {
        const bool active = (m_selectedSubTab != 0 ? 1 : 0) == i;
        const QColor fg = active ? pal.onPrimary : pal.onSurfaceVariant;
        m_buttons[i]->setIcon(icons::tinted(icons::standard(QStyle::StandardPixmap(m_buttons[i]->property("iconKind").toInt())), fg));
        theme::setRole(m_buttons[i], theme::Role::tab);
        theme::setSelected(m_buttons[i], active);
    }
}

} // namespace velto
