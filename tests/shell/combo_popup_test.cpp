// Every drop-down of every tab, and of every dialog a ribbon command opens,
// opened as a clerk opens it: each option shows whole (or the list scrolls
// and its last option can be brought fully into view), and a list short
// enough to fit does not scroll at all.

#include "signed_in_fixture.h"

#include "support/ribbon_lookup.h"
#include "views/layout/ribbon_tabs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>

#include <set>

namespace velto::test {
namespace {

QString nameOf(const QComboBox *box)
{
    return !box->accessibleName().isEmpty() ? box->accessibleName() : box->objectName();
}

// The part of the popup the options show in: the view's viewport, less the
// scroll arrows the popup lays over its ends.
QRect optionArea(QAbstractItemView *view, QWidget *popup)
{
    QRect area(view->viewport()->mapTo(popup, QPoint(0, 0)), view->viewport()->size());
    area &= popup->rect();
    for (QWidget *w : popup->findChildren<QWidget *>()) {
        if (!w->isVisible() || qstrcmp(w->metaObject()->className(), "QComboBoxPrivateScroller") != 0)
            continue;
        const QRect arrow(w->mapTo(popup, QPoint(0, 0)), w->size());
        if (arrow.center().y() < area.center().y())
            area.setTop(qMax(area.top(), arrow.bottom() + 1));
        else
            area.setBottom(qMin(area.bottom(), arrow.top() - 1));
    }
    return area;
}

// Empty when every option of `box` shows its full height; otherwise what is cut.
QString popupFault(QComboBox *box)
{
    if (box->count() == 0)
        return {};
    box->showPopup();
    QAbstractItemView *view = box->view();
    QWidget *popup = view->window();
    if (!waitUntil([&] { return popup->isVisible(); }, 2000))
        return QStringLiteral("%1: the list does not open").arg(nameOf(box));
    spin(10);
    QString fault;
    const int rows = view->model()->rowCount(view->rootIndex());
    auto *list = qobject_cast<QListView *>(view);
    int shown = 0;
    for (int r = 0; r < rows && fault.isEmpty(); ++r) {
        if (list && list->isRowHidden(r))
            continue;
        ++shown;
        const QModelIndex index = view->model()->index(r, box->modelColumn(), view->rootIndex());
        view->scrollTo(index);
        const QRect area = optionArea(view, popup);
        const QRect item = view->visualRect(index).translated(view->viewport()->mapTo(popup, QPoint(0, 0)));
        // Height is what counts: a long option may be elided sideways.
        if (item.top() < area.top() || item.bottom() > area.bottom())
            fault = QStringLiteral("%1: option '%2' shows %3 of its %4 px")
                        .arg(nameOf(box), box->itemText(r))
                        .arg(qMax(0, area.intersected(item).height()))
                        .arg(item.height());
    }
    if (const QByteArray dir = qgetenv("VELTO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        view->scrollToTop();
        static int n = 0;
        popup->grab().save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("combo_popup_%1.png").arg(++n)));
    }
    if (fault.isEmpty() && shown <= box->maxVisibleItems() && view->verticalScrollBar()->maximum() > 0)
        fault = QStringLiteral("%1: scrolls although its %2 options fit").arg(nameOf(box)).arg(shown);
    box->hidePopup();
    waitUntil([&] { return !popup->isVisible(); }, 2000);
    return fault;
}

// The faults of every shown drop-down below `root`, with every page of its
// stacked pages shown in turn.
QStringList comboFaults(QWidget *root, std::set<QComboBox *> &seen)
{
    QStringList faults;
    const auto check = [&] {
        for (QComboBox *box : root->findChildren<QComboBox *>()) {
            if (!box->isVisible() || !box->isEnabled() || hiddenByHand(box, root->window()) || seen.count(box))
                continue;
            seen.insert(box);
            const QString fault = popupFault(box);
            if (!fault.isEmpty())
                faults << fault;
        }
    };
    check();
    for (QStackedWidget *pages : root->findChildren<QStackedWidget *>()) {
        if (!pages->isVisible())
            continue;
        const int was = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            spin(5);
            check();
        }
        pages->setCurrentIndex(was);
    }
    return faults;
}

QList<QDialog *> shownDialogs()
{
    QList<QDialog *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            out << d;
    return out;
}

class ComboPopupTest : public SignedInFixture
{
};

TEST_F(ComboPopupTest, EveryDropDownOfEveryTabAndItsDialogsShowsItsOptionsWhole)
{
    const RibbonTab tabs[] = {RibbonTab::Home,     RibbonTab::Students, RibbonTab::Staff,    RibbonTab::Academic,
                              RibbonTab::Letters,  RibbonTab::Agenda,   RibbonTab::Envelope, RibbonTab::Settings,
                              RibbonTab::Billing,  RibbonTab::Sync};
    size_t opened = 0;
    for (RibbonTab tab : tabs) {
        // Per tab: a deleted screen's boxes may leave their addresses to new ones.
        std::set<QComboBox *> seen;
        const QString label = ribbon_tabs::labels().at(tabIndex(tab));
        mainWindow()->selectTab(tab);
        flushDeletes();
        spin(150);
        QStringList faults = comboFaults(router.get(), seen);
        // A command may move to another tab and replace the bar: each is
        // looked up again, on its own tab.
        for (const QString &commandLabel : ribbonCommandLabels(router.get())) {
            if (mainWindow()->selectedTab() != tab) {
                mainWindow()->selectTab(tab);
                flushDeletes();
                spin(100);
            }
            RibbonButton *command = ribbonCommand(router.get(), commandLabel);
            if (!command || !command->hasAction())
                continue;
            const QList<QDialog *> before = shownDialogs();
            command->click();
            spin(250);
            for (QDialog *dialog : shownDialogs()) {
                if (before.contains(dialog))
                    continue;
                for (const QString &fault : comboFaults(dialog, seen))
                    faults << dialog->objectName() + QStringLiteral(": ") + fault;
                dialog->reject();
            }
            spin(50);
            flushDeletes();
        }
        opened += seen.size();
        EXPECT_TRUE(faults.isEmpty()) << label.toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_GT(opened, 5u) << "drop-downs were opened";
}

} // namespace
} // namespace velto::test
