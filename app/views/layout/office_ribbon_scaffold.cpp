/*
 * Builds the main window's shell as one column: title bar, tab row, command bar, page and status
 * bar. The constructor creates the parts, fills them through refresh() and then connects the data
 * holders, whose change signals update the texts and the enabled state of commands. Tab changes go
 * through selectTab(), which stores the new tab before the command bar and the page are built from
 * it. Command bars are kept per tab and reused, while pages are built anew on each change. The
 * File tab is the exception: it opens a menu and is never the selected tab.
 */
#include "views/layout/office_ribbon_scaffold.h"

#include "core/network/server_reach.h"
#include "core/support/async.h"
#include "core/support/error_text.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/billing_provider.h"
#include "providers/letter_provider.h"
#include "widgets/elided_label.h"
#include "widgets/labels.h"
#include "views/layout/file_menu_overlay.h"
#include "views/layout/page_tab_accessible.h"
#include "views/layout/ribbon_tabs.h"
#include "views/layout/shell_icons.h"
#include "views/layout/status_bar_texts.h"
#include "views/layout/sync_result.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/ribbon_button.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QButtonGroup>
#include <QCoroTask>
#include <QFrame>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

QFrame *verticalLine(QWidget *parent, theme::Role role, int height)
{
    auto *line = new QFrame(parent);
    line->setFixedSize(1, height);
    theme::setRole(line, role);
    return line;
}

QToolButton *titleBarButton(QWidget *parent, shell_icons::Glyph icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    QIcon i = shell_icons::icon(icon, Qt::white, 18);
    // Supplies the disabled look explicitly as translucent white, so the icon still suits the
    // coloured bar instead of getting the style's own greyed version.
    i.addPixmap(shell_icons::icon(icon, QColor(255, 255, 255, 100), 18).pixmap(18, 18), QIcon::Disabled);
    button->setIcon(i);
    // Keeps these shortcuts out of the Tab order, and a click on one does not take the focus from
    // the page.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    theme::setRole(button, theme::Role::onPrimary);
    return button;
}

// Runs detached, so failures have to be caught and shown here. The parameters are copied into the
// coroutine, and the window is a QPointer because it may be destroyed while the logout is awaited;
// in that case the error is only logged. Success shows nothing here.
QCoro::Task<> signOut(QPointer<QWidget> window, AppProvider *app)
{
    try {
        co_await app->logout();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[OfficeRibbonScaffold] logout failed:" << e.what();
        if (window)
            showSnackbar(window, QStringLiteral("Gagal keluar: ") + errorText(e), SnackbarKind::Failure);
    }
}

} // namespace

OfficeRibbonScaffold::OfficeRibbonScaffold(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_app(scope.get<AppProvider>()), m_letters(scope.get<LetterProvider>()),
      m_billing(scope.get<BillingProvider>()), m_tabLabels(ribbon_tabs::labels())
{
    setObjectName(QStringLiteral("officeRibbonScaffold"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, theme::palette().background);
    setPalette(p);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildQuickAccessAndTitleBar());
    column->addWidget(_buildRibbonTabBar());
    m_actionBarHost = new QWidget(this);
    m_actionBarHost->setObjectName(QStringLiteral("ribbonActionBar"));
    m_actionBarHost->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(m_actionBarHost, theme::Role::toolbar);
    m_actionBarLayout = new QHBoxLayout(m_actionBarHost);
    m_actionBarLayout->setContentsMargins(8, 4, 8, 4);
    column->addWidget(m_actionBarHost);
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_contentLayout, 1);
    column->addWidget(_buildStatusBar());

    // These calls need the hosts and layouts made above, and refresh() writes to labels and
    // buttons from all the builders, so it has to come after them. The first tab is built
    // directly, because selectTab() returns early for the tab that is already selected.
    _buildRibbonActionBar();
    _buildTabContent();
    refresh();
    _installTabKeys();

    // App and letter changes refresh the whole shell. Billing and server waiting touch one part
    // each, so they run only that part's refresh.
    connect(&m_app, &AppProvider::changed, this, &OfficeRibbonScaffold::refresh);
    connect(&m_letters, &LetterProvider::changed, this, &OfficeRibbonScaffold::refresh);
    connect(&m_billing, &BillingProvider::changed, this, &OfficeRibbonScaffold::refreshBillingChip);
    connect(&ServerReach::instance(), &ServerReach::waitingChanged, this, &OfficeRibbonScaffold::refreshStatusBar);
}

OfficeRibbonScaffold::~OfficeRibbonScaffold() = default;

RibbonContext OfficeRibbonScaffold::ribbonContext()
{
    // Commands keep this callback and may call it late. The QPointer turns a call after the
    // shell's destruction into a no-op, where a captured this would dangle.
    QPointer<OfficeRibbonScaffold> self(this);
    return RibbonContext{&m_scope, QPointer<QWidget>(this), [self](RibbonTab tab) {
                             if (self)
                                 self->selectTab(tab);
                         }};
}

// ---------------------------------------------------------------------------
// Title bar

QWidget *OfficeRibbonScaffold::_buildQuickAccessAndTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ribbonTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(bar, theme::Role::titleBar);
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(4);

    m_quickSync = titleBarButton(bar, shell_icons::Glyph::sync, QStringLiteral("Sinkronisasi Cepat"));
    m_quickSync->setObjectName(QStringLiteral("ribbonQuickSyncButton"));
    m_quickPrint = titleBarButton(bar, shell_icons::Glyph::print, QStringLiteral("Cetak Cepat"));
    m_quickPrint->setObjectName(QStringLiteral("ribbonQuickPrintButton"));
    m_quickNewLetter = titleBarButton(bar, shell_icons::Glyph::newDocument, QStringLiteral("Buat Surat Baru"));
    m_quickNewLetter->setObjectName(QStringLiteral("ribbonQuickNewLetterButton"));
    connect(m_quickSync, &QToolButton::clicked, this, [this] {
        detach(syncAndShow(this, &m_app, SyncShowing::failures()), "[OfficeRibbonScaffold] quick sync");
    });
    // Neither of these two buttons prints or creates anything itself; each just selects a tab.
    connect(m_quickPrint, &QToolButton::clicked, this, [this] { selectTab(RibbonTab::Envelope); });
    connect(m_quickNewLetter, &QToolButton::clicked, this, [this] { selectTab(RibbonTab::Letters); });
    row->addWidget(m_quickSync);
    row->addWidget(m_quickPrint);
    row->addWidget(m_quickNewLetter);
    row->addSpacing(6);
    row->addWidget(_buildQuickAccessBillingAlert());
    row->addSpacing(8);
    row->addWidget(verticalLine(bar, theme::Role::lineOnPrimary, 20));
    row->addSpacing(8);

    m_title = new ElidedLabel(bar);
    m_title->setObjectName(QStringLiteral("ribbonWindowTitle"));
    theme::setTone(m_title, theme::Tone::onPrimary);
    // The stretch gives the title all the spare width and pushes the user chip to the right edge.
    // In a narrow window the title is what gives way.
    row->addWidget(m_title, 1);

    auto *user = new QWidget(bar);
    auto *userRow = new QHBoxLayout(user);
    userRow->setContentsMargins(10, 2, 10, 2);
    userRow->setSpacing(6);
    user->setObjectName(QStringLiteral("ribbonUserChip"));
    user->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(user, theme::Role::userChip);
    auto *personIcon = new QLabel(user);
    personIcon->setPixmap(shell_icons::icon(shell_icons::Glyph::person, Qt::white, 16).pixmap(16, 16));
    m_user = new QLabel(user);
    m_user->setObjectName(QStringLiteral("ribbonUserName"));
    // The name is data, so it is shown literally and any markup in it is not interpreted.
    m_user->setTextFormat(Qt::PlainText);
    theme::setTone(m_user, theme::Tone::onPrimary);
    theme::setStrong(m_user);
    userRow->addWidget(personIcon);
    userRow->addWidget(m_user);
    row->addWidget(user);
    return bar;
}

QWidget *OfficeRibbonScaffold::_buildQuickAccessBillingAlert()
{
    // Made empty with the shell as parent; adding it to the title row moves it under the bar. Its
    // text, icon and colour come from refreshBillingChip().
    m_billingChip = new Chip(QString(), this);
    m_billingChip->setObjectName(QStringLiteral("billingChip"));
    m_billingChip->setFilled(true);
    m_billingChip->setCursor(Qt::PointingHandCursor);
    connect(m_billingChip, &Chip::clicked, this, [this] { selectTab(RibbonTab::Billing); });
    return m_billingChip;
}

void OfficeRibbonScaffold::refreshTitleBar()
{
    // Keeps a second sync from being started here while one runs. The button comes back on the
    // next refresh that finds isSyncing() false.
    m_quickSync->setEnabled(!m_app.isSyncing());
    const QString schoolTitle = m_app.school() ? m_app.school()->name : QStringLiteral("Velto Desktop");
    m_title->setFullText(QStringLiteral("Velto Desktop - ") + schoolTitle
                         + QStringLiteral(" [Tata Kelola Administrasi & Persuratan Sekolah]"));
    m_user->setText(m_app.userName() ? *m_app.userName() : QStringLiteral("Petugas TU"));
}

void OfficeRibbonScaffold::refreshBillingChip()
{
    // Picks the chip's look in order of urgency. The alert status is tested first, so "danger" and
    // "warning" win even while the subscription is loading. The loading text needs both no
    // subscription and a running load; with no subscription and no load the chip shows 0 days.
    const auto &pal = theme::palette();
    const auto &sub = m_billing.subscription();
    const int days = sub ? sub->daysRemaining : 0;
    const QString status = m_billing.alertStatus();
    QString text;
    shell_icons::Glyph icon;
    QColor color;
    bool glow = false;
    if (status == QLatin1String("danger")) {
        text = QStringLiteral("🚨 Kedaluwarsa!");
        icon = shell_icons::Glyph::alarm;
        color = pal.error;
        glow = true;
    } else if (status == QLatin1String("warning")) {
        text = QStringLiteral("⚠️ Sisa %1 Hari!").arg(days);
        icon = shell_icons::Glyph::warning;
        color = pal.amber;
        glow = true;
    } else if (!sub && m_billing.isLoading()) {
        // Not yet read is not zero days.
        text = QStringLiteral("Tagihan: Memuat...");
        icon = shell_icons::Glyph::receipt;
        color = pal.violet;
    } else {
        text = QStringLiteral("Tagihan: %1 Hari").arg(days);
        icon = shell_icons::Glyph::receipt;
        color = pal.violet;
    }
    const QString package = sub ? sub->packageName : QStringLiteral("Paket Premium");
    // Joins everything the chip and its tooltip show into one string to compare with the last one.
    // Days and package are listed separately because the expired text contains neither, so a
    // tooltip change would otherwise go unnoticed. Anything new that is displayed has to be added
    // here too.
    const QString look = text + u'|' + QString::number(int(icon)) + u'|' + color.name(QColor::HexArgb) + u'|'
                       + QString::number(glow) + u'|' + package + u'|' + QString::number(days);
    // refresh() comes through here on every app and letter change, mostly with nothing new for the
    // chip, so an equal look skips all the setters.
    if (look == m_billingChipLook)
        return;
    m_billingChipLook = look;
    m_billingChip->setText(text);
    m_billingChip->setIcon(shell_icons::icon(icon, Qt::white, 16));
    m_billingChip->setColor(color);
    m_billingChip->setGlow(glow);
    m_billingChip->setToolTip(QStringLiteral("Status Langganan: %1 (Tersisa %2 Hari)\nKlik untuk melihat detail Tagihan.")
                                  .arg(package)
                                  .arg(days));
    // A change such as "Tagihan: 9 Hari" to "Tagihan: 10 Hari" alters the width the chip wants, so
    // the row is told to lay itself out again.
    m_billingChip->updateGeometry();
}

// ---------------------------------------------------------------------------
// Tab row

QWidget *OfficeRibbonScaffold::_buildRibbonTabBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ribbonTabBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(bar, theme::Role::tabBar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(0);
    // The chosen tab is checked, which a screen reader hears as the selected
    // page tab; one group keeps a second click on it from unchecking it.
    page_tabs::markRow(bar);
    auto *screens = new QButtonGroup(bar);
    screens->setExclusive(true);
    for (int i = 0; i < m_tabLabels.size(); ++i) {
        auto *tab = new QToolButton(bar);
        // Index 0 is FILE. It stays out of the group and cannot be checked, so opening the menu
        // leaves the current tab marked.
        if (i > 0) {
            tab->setCheckable(true);
            screens->addButton(tab);
            page_tabs::markTab(tab);
        }
        // "&" would turn into a shortcut mark.
        tab->setText(QString(m_tabLabels.at(i)).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // A Tab stop; the arrows move along the row (see eventFilter).
        tab->setFocusPolicy(Qt::TabFocus);
        // Uses the plain label, since the doubled "&" is only meant for the button's drawn text.
        tab->setAccessibleName(m_tabLabels.at(i));
        tab->installEventFilter(this);
        tab->setObjectName(QStringLiteral("ribbonTab%1").arg(i));
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFixedHeight(34);
        // A tab may shrink to its compact label, never below it (see fitTabRow).
        const QFont compact = labels::font(tab->font(), labels::Size::compactTab, labels::Weight::bold);
        tab->setMinimumWidth(QFontMetrics(compact).horizontalAdvance(tab->text()) + (i == 0 ? 16 : 8));
        tab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QFont full = tab->font();
        full.setBold(true);
        // Adds up the row's width in the full bold style, which fitTabRow() compares with the
        // window. A label 60 pixels wide counts as 60 + 12 + 2 = 74, and FILE at 40 as 40 + 24 + 2
        // = 66. The sum only grows, so the row must be built just once.
        m_fullTabRowWidth += QFontMetrics(full).horizontalAdvance(tab->text()) + (i == 0 ? 24 : 12) + 2;
        // A screen reader's action on a checkable button toggles it without
        // a click: the tab opens on being checked, however that came.
        if (tab->isCheckable())
            connect(tab, &QToolButton::toggled, this, [this, i](bool on) {
                // When another tab is checked, the group unchecks the old one, which also emits
                // toggled. Only the newly checked tab may select.
                if (on)
                    selectTab(ribbon_tabs::fromIndex(i));
            });
        else
            connect(tab, &QToolButton::clicked, this, [this, i] { selectTab(ribbon_tabs::fromIndex(i)); });
        row->addWidget(tab);
        // A button's position in this list equals its tab index. Focus handling, the arrow keys
        // and refreshTabRow() all rely on that.
        m_tabButtons.append(tab);
    }
    row->addStretch();
    return bar;
}

void OfficeRibbonScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitTabRow();
}

void OfficeRibbonScaffold::fitTabRow()
{
    // The 8 is the row's right margin. With a full width of 1000, the tabs turn compact as soon as
    // the shell is narrower than 1008.
    const bool compact = width() < m_fullTabRowWidth + 8;
    for (QToolButton *tab : std::as_const(m_tabButtons))
        theme::setStyleFlag(tab, "compact", compact);
}

void OfficeRibbonScaffold::refreshTabRow()
{
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        QToolButton *tab = m_tabButtons.at(i);
        theme::setRole(tab, i == 0 ? theme::Role::fileTab : theme::Role::ribbonTab);
        const bool selected = i != 0 && i == tabIndex(m_selectedTab);
        theme::setSelected(tab, selected);
        // Needed when the change came from a shortcut, a title bar button or a command and not
        // from the tab itself. The group unchecks the previous tab. The toggled signal leads back
        // into selectTab(), which stops at once because m_selectedTab already holds this tab.
        if (selected)
            tab->setChecked(true);
    }
}

void OfficeRibbonScaffold::_installTabKeys()
{
    // Ctrl+Tab / Ctrl+Shift+Tab walk the tabs after FILE; Alt+1 … Alt+9 and
    // Alt+0 pick them by their place in the row.
    const auto step = [this](int by) {
        // FILE is left out, so the walk counts from 0 at the first real tab. Adding screens keeps
        // the left side of % from going negative. With 10 screens, going back from the first gives
        // (0 - 1 + 10) % 10 = 9, which is tab index 10, the last; going forward from there gives
        // 20 % 10 = 0, the first again.
        const int screens = kTabCount - 1;
        const int current = tabIndex(m_selectedTab) - 1;
        _selectTabByKey(ribbon_tabs::fromIndex(1 + (current + by + screens) % screens));
    };
    auto *next = new QShortcut(QKeySequence::NextChild, this);
    connect(next, &QShortcut::activated, this, [step] { step(1); });
    auto *previous = new QShortcut(this);
    // X11 offers Ctrl+Shift+Tab as Ctrl+Shift+Tab or Ctrl+Backtab, never as
    // the platform's Ctrl+Shift+Backtab.
    QList<QKeySequence> back = QKeySequence::keyBindings(QKeySequence::PreviousChild);
    // The platform's own list may already contain one of these, so each is added only if it is
    // absent.
    for (const QKeySequence &also : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_Backtab)})
        if (!back.contains(also))
            back << also;
    previous->setKeys(back);
    connect(previous, &QShortcut::activated, this, [step] { step(-1); });
    for (int i = 1; i < kTabCount; ++i) {
        // The digit key codes are consecutive, so i = 3 gives Key_3, and i = 10 falls to Key_0. An
        // index above 10 would claim Alt+0 a second time, so this scheme has room for ten tabs.
        const Qt::Key digit = i < 10 ? Qt::Key(Qt::Key_0 + i) : Qt::Key_0;
        auto *pick = new QShortcut(QKeySequence(Qt::ALT | digit), this);
        connect(pick, &QShortcut::activated, this, [this, i] { _selectTabByKey(ribbon_tabs::fromIndex(i)); });
    }
}

void OfficeRibbonScaffold::_selectTabByKey(RibbonTab tab)
{
    // Selecting comes first, because replacing the page can move the focus. The button is then
    // looked up from m_selectedTab and not from the argument, so it matches the tab that is really
    // open.
    selectTab(tab);
    // The keyboard stays on the tab row, one Tab away from the commands.
    if (QToolButton *button = m_tabButtons.value(tabIndex(m_selectedTab)))
        button->setFocus(Qt::ShortcutFocusReason);
}

bool OfficeRibbonScaffold::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // For a watched object that is not a tool button the cast gives null, which is not in the
        // list, so at becomes -1 and the event passes on. Keys with a modifier pass on as well,
        // which leaves combinations such as Alt+digit to the shortcuts.
        const int at = m_tabButtons.indexOf(qobject_cast<QToolButton *>(watched));
        const auto *key = static_cast<QKeyEvent *>(event);
        if (at >= 0 && key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right: {
                const int by = key->key() == Qt::Key_Left ? -1 : 1;
                // Wraps at both ends, FILE included: Left from index 0 gives kTabCount - 1, and
                // Right from the last tab gives 0.
                const int to = (at + by + kTabCount) % kTabCount;
                // FILE opens a menu: the arrows only pass over it.
                if (to == tabIndex(RibbonTab::File))
                    m_tabButtons.at(to)->setFocus(Qt::TabFocusReason);
                else
                    _selectTabByKey(ribbon_tabs::fromIndex(to));
                // Consumes the key, so the button does not also apply its own arrow handling and
                // move the focus a second time.
                return true;
            }
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // click() takes the same path as the mouse: FILE opens its menu, and an unchecked
                // tab becomes checked and so selects itself. On the tab already open nothing
                // changes.
                m_tabButtons.at(at)->click();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OfficeRibbonScaffold::selectTab(RibbonTab tab)
{
    // Handled before m_selectedTab is touched, so the page behind the menu stays as it is.
    if (tab == RibbonTab::File) {
        _showFileMenuModal();
        return;
    }
    // Spares the open page from being rebuilt, which would lose its state, and ends the loop that
    // setChecked() in refreshTabRow() would otherwise start.
    if (tab == m_selectedTab)
        return;
    // Has to be set before the two builders run, since both read the tab from this member.
    m_selectedTab = tab;
    _buildRibbonActionBar();
    _buildTabContent();
    // The title bar, the billing chip and the status bar show no tab; their
    // holders' changes refresh them.
    refreshTabRow();
    // The command bar asked for the enabled states before the new page existed, so they are asked
    // for again now that it is in place.
    refreshCommands();
}

// ---------------------------------------------------------------------------
// Action bar

RibbonButton *OfficeRibbonScaffold::_buildRibbonButton(const RibbonCommand &command)
{
    // Created without a parent; the group or row it is added to takes it in. No action is set
    // here, so the button does nothing until refreshCommands() gives it one.
    auto *button = new RibbonButton(icons::standard(command.icon), command.label);
    button->setObjectName(QStringLiteral("ribbonCommand"));
    button->setAccessibleName(command.label);
    return button;
}

void OfficeRibbonScaffold::_buildRibbonActionBar()
{
    // A command may select another tab from inside its own click: the old
    // buttons are hidden, never deleted under its feet.
    if (m_actionBar) {
        m_actionBarLayout->removeWidget(m_actionBar);
        m_actionBar->hide();
    }
    // On a tab's first visit this creates an empty entry, which is filled at the end through the
    // same reference. Nothing in between should add to m_actionBars.
    ActionBar &kept = m_actionBars[m_selectedTab];
    if (kept.bar) {
        // Later visits reuse the buttons and the commands made on the first one. Only the enabled
        // state is worked out again, so anything else that varies has to be read by the command
        // when it runs.
        m_commands = kept.commands;
        m_actionBar = kept.bar;
        m_actionBarLayout->addWidget(kept.bar);
        kept.bar->show();
        refreshCommands();
        return;
    }
    m_commands.clear();

    auto *bar = new QWidget(m_actionBarHost);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const RibbonContext context = ribbonContext();
    const auto groups = ribbonCommandGroups(m_selectedTab, context);
    for (const RibbonCommandGroup &group : groups) {
        if (group.dividerBefore)
            row->addWidget(RibbonGroup::divider(bar));
        auto *g = new RibbonGroup(group.caption, bar);
        for (const RibbonCommand &command : group.commands) {
            RibbonButton *button = _buildRibbonButton(command);
            g->addButton(button);
            m_commands.append({button, command});
        }
        row->addWidget(g);
    }
    row->addStretch(1);
    // Added after the stretch, so this command sits at the right edge on every tab.
    const RibbonCommand refreshCmd = refreshCommand(context);
    RibbonButton *refreshButton = _buildRibbonButton(refreshCmd);
    row->addWidget(refreshButton);
    m_commands.append({refreshButton, refreshCmd});

    m_actionBar = bar;
    // The copy is taken before refreshCommands(), which is fine because that changes the buttons
    // and not the stored slots.
    kept = ActionBar{bar, m_commands};
    m_actionBarLayout->addWidget(bar);
    bar->show();
    refreshCommands();
}

void OfficeRibbonScaffold::refreshCommands()
{
    // A command is switched off by taking its action away. An enabled button that already has an
    // action is left alone; an enabled one without gets it set, and a disabled one is cleared each
    // time. A command's action is therefore not replaced while it stays enabled.
    for (CommandSlot &slot : m_commands) {
        const bool enabled = slot.command.isEnabled();
        if (enabled != slot.button->hasAction() || !enabled)
            slot.button->setAction(enabled ? slot.command.action : std::function<void()>());
    }
}

// ---------------------------------------------------------------------------
// Tab content

void OfficeRibbonScaffold::_buildTabContent()
{
    // The switch may have been started from inside the old page, so the page is hidden at once but
    // deleted only when control is back in the event loop. Unlike a command bar, it is not kept
    // for the next visit.
    if (m_tabContent) {
        m_contentLayout->removeWidget(m_tabContent);
        m_tabContent->hide();
        m_tabContent->deleteLater();
    }
    QPointer<OfficeRibbonScaffold> self(this);
    TabContext context{&m_scope, [self](RibbonTab tab) {
                           if (self)
                               self->selectTab(tab);
                       },
                       this};
    QWidget *content = ribbon_tabs::build(m_selectedTab, context);
    m_tabContent = content;
    m_contentLayout->addWidget(content, 1);
    // Shows the page right away instead of leaving it to the layout's later pass.
    content->show();
}

// ---------------------------------------------------------------------------
// Status bar

QWidget *OfficeRibbonScaffold::_buildStatusBar()
{
    const auto &pal = theme::palette();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ribbonStatusBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(bar, theme::Role::statusBar);
    bar->setFixedHeight(28);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(10);
    // Shared set-up for the text labels. The name given here is replaced right after each call, so
    // the "ribbon…Label" names are the ones a lookup finds.
    auto label = [bar](const QString &name) {
        auto *l = new QLabel(bar);
        l->setObjectName(name);
        l->setTextFormat(Qt::PlainText);
        labels::setSize(l, labels::Size::statusLine);
        return l;
    };
    m_onlineIcon = new QLabel(bar);
    m_onlineText = label(QStringLiteral("statusOnline"));
    m_onlineText->setObjectName(QStringLiteral("ribbonOnlineLabel"));
    m_totalLetters = label(QStringLiteral("statusTotalLetters"));
    m_totalLetters->setObjectName(QStringLiteral("ribbonTotalLettersLabel"));
    m_pendingBadge = new Pill(QString(), pal.amber, bar);
    m_pendingBadge->setObjectName(QStringLiteral("statusPendingBadge"));
    m_offlineNumbers = label(QStringLiteral("statusOfflineNumbers"));
    m_offlineNumbers->setObjectName(QStringLiteral("ribbonOfflineNumbersLabel"));
    m_lastSync = label(QStringLiteral("statusLastSync"));
    m_lastSync->setObjectName(QStringLiteral("ribbonLastSyncLabel"));
    const theme::Role divider = theme::Role::divider;
    row->addWidget(m_onlineIcon);
    row->addWidget(m_onlineText);
    row->addWidget(verticalLine(bar, divider, 14));
    row->addWidget(m_totalLetters);
    // Kept in a member because it is shown and hidden together with the badge.
    m_pendingSeparator = verticalLine(bar, divider, 14);
    row->addWidget(m_pendingSeparator);
    row->addWidget(m_pendingBadge);
    row->addWidget(verticalLine(bar, divider, 14));
    row->addWidget(m_offlineNumbers);
    row->addStretch(1);
    row->addWidget(m_lastSync);
    return bar;
}

void OfficeRibbonScaffold::refreshStatusBar()
{
    const auto &pal = theme::palette();
    const bool online = m_app.isOnline();
    // A request the server has long left unanswered: not "Online" while it waits.
    const bool waiting = online && ServerReach::instance().awaitingAnswer();
    // Three states: 0 offline, 1 online, 2 online but waiting for an answer. State 2 keeps the
    // connected icon but draws it in the offline colour, orange. Only the icon is cached by this
    // number, so it is redrawn on a change of state alone, while the texts are set on each call.
    const int look = online ? (waiting ? 2 : 1) : 0;
    if (m_onlineShown != look) {
        m_onlineShown = look;
        const QColor color = online && !waiting ? pal.success : pal.orange;
        m_onlineIcon->setPixmap(
            shell_icons::icon(online ? shell_icons::Glyph::wifi : shell_icons::Glyph::wifiOff, color, 14).pixmap(14, 14));
    }
    m_onlineText->setText(waiting ? status_bar::awaitingServerText() : status_bar::onlineText(online));
    theme::setTone(m_onlineText, online && !waiting ? theme::Tone::success : theme::Tone::orange);
    theme::setStrong(m_onlineText);
    m_totalLetters->setText(status_bar::totalLettersText(m_letters.totalLetters()));
    const int pending = m_app.pendingCount();
    // With nothing pending the badge and its divider both go, otherwise two dividers would stand
    // side by side.
    m_pendingBadge->setVisible(pending > 0);
    m_pendingSeparator->setVisible(pending > 0);
    m_pendingBadge->setText(status_bar::pendingBadgeText(pending));
    m_offlineNumbers->setText(status_bar::offlineNumbersText(m_app.offlineNumbersAvailable()));
    m_lastSync->setText(status_bar::lastSyncText(m_app.lastSyncedAtText()));
}

// ---------------------------------------------------------------------------

void OfficeRibbonScaffold::refresh()
{
    // Updates what is displayed without rebuilding the command bar or the page, so a data change
    // does not disturb what the user is doing there.
    refreshTitleBar();
    refreshBillingChip();
    refreshTabRow();
    refreshCommands();
    refreshStatusBar();
}

void OfficeRibbonScaffold::_showFileMenuModal()
{
    // Allows one menu at a time. The menu deletes itself after closing, so this member has to turn
    // null on its own before the menu can be opened again.
    if (m_fileMenu)
        return;
    m_fileMenu = new FileMenuOverlay(this);
    // Closed without a choice, the keyboard goes back to where it opened the menu.
    connect(m_fileMenu, &FileMenuOverlay::dismissed, this, [this] {
        // Tied to dismissed() and not to closed(), which also follows a choice and would pull the
        // focus back from the tab just chosen.
        if (QToolButton *file = m_tabButtons.value(tabIndex(RibbonTab::File)))
            file->setFocus(Qt::TabFocusReason);
    });
    // The keyboard leaves the closed menu for the tab it chose.
    connect(m_fileMenu, &FileMenuOverlay::syncChosen, this, [this] { _selectTabByKey(RibbonTab::Sync); });
    connect(m_fileMenu, &FileMenuOverlay::settingsChosen, this, [this] { _selectTabByKey(RibbonTab::Settings); });
    connect(m_fileMenu, &FileMenuOverlay::logoutChosen, this, [this] {
        // The handler returns at once and the logout carries on by itself. By then the menu is
        // hidden and about to be deleted, so the shell is passed as the place for an error
        // message.
        detach(signOut(QPointer<QWidget>(this), &m_app), "[OfficeRibbonScaffold] logout");
    });
}

} // namespace velto
