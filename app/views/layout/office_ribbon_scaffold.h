#pragma once

#include <map>
#include <optional>

// The main window of a signed-in user: title bar with quick buttons, the
// subscription chip and the user; the tab row; the action bar with the
// selected tab's command groups; the tab's screen; the status bar.
// Holder changes refresh the widgets in place; only a change of tab builds
// a new action bar and a new tab screen.

#include "views/layout/ribbon_commands.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace velto {

class AppProvider;
class AppScope;
class BillingProvider;
class Chip;
class ElidedLabel;
class FileMenuOverlay;
class LetterProvider;
class Pill;
class RibbonButton;

class OfficeRibbonScaffold : public QWidget
{
    Q_OBJECT
public:
    explicit OfficeRibbonScaffold(AppScope &scope, QWidget *parent = nullptr);
    ~OfficeRibbonScaffold() override;

    RibbonTab selectedTab() const { return m_selectedTab; }
    const QStringList &tabLabels() const { return m_tabLabels; }
    // FILE opens the File menu and keeps the selection.
    void selectTab(RibbonTab tab);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showFileMenuModal();
    QWidget *_buildQuickAccessAndTitleBar();
    QWidget *_buildQuickAccessBillingAlert();
    QWidget *_buildRibbonTabBar();
    QWidget *_buildStatusBar();
    void _buildRibbonActionBar();
    void _buildTabContent();
    RibbonButton *_buildRibbonButton(const RibbonCommand &command);
    void _installTabKeys();
    void _selectTabByKey(RibbonTab tab);

    void refresh();
    void refreshTitleBar();
    void refreshBillingChip();
    void refreshTabRow();
    // Tighter tab labels when the full row does not fit the window.
    void fitTabRow();
    int m_fullTabRowWidth = 0;
    void refreshCommands();
    void refreshStatusBar();
    RibbonContext ribbonContext();

    AppScope &m_scope;
    AppProvider &m_app;
    LetterProvider &m_letters;
    BillingProvider &m_billing;
    RibbonTab m_selectedTab = RibbonTab::Home;
    QStringList m_tabLabels;

    QToolButton *m_quickSync = nullptr;
    QToolButton *m_quickPrint = nullptr;
    QToolButton *m_quickNewLetter = nullptr;
    Chip *m_billingChip = nullptr;
    // What the chip and the online mark show now: setting a picture again
    // repaints it and lays its bar out anew, so it is set only on a change.
    QString m_billingChipLook;
    // 0 offline, 1 online, 2 online but a request long unanswered.
    std::optional<int> m_onlineShown;
    ElidedLabel *m_title = nullptr;
    QLabel *m_user = nullptr;
    QList<QToolButton *> m_tabButtons;
    QWidget *m_actionBarHost = nullptr;
    QHBoxLayout *m_actionBarLayout = nullptr;
    QPointer<QWidget> m_actionBar;
    struct CommandSlot {
        RibbonButton *button;
        RibbonCommand command;
    };
    QList<CommandSlot> m_commands;
    // Each tab's action bar is built at its first visit and kept: its
    // commands do not change between visits, only whether they are enabled.
    struct ActionBar {
        QPointer<QWidget> bar;
        QList<CommandSlot> commands;
    };
    std::map<RibbonTab, ActionBar> m_actionBars;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QWidget> m_tabContent;
    QLabel *m_onlineIcon = nullptr;
    QLabel *m_onlineText = nullptr;
    QLabel *m_totalLetters = nullptr;
    Pill *m_pendingBadge = nullptr;
    QWidget *m_pendingSeparator = nullptr;
    QLabel *m_offlineNumbers = nullptr;
    QLabel *m_lastSync = nullptr;
    QPointer<FileMenuOverlay> m_fileMenu;
};

} // namespace velto
