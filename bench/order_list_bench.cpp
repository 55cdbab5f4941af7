// Refreshing the billing tab's order list after a change of its holder:
//   cell widgets: a QTableWidget whose rows are rebuilt with a widget per
//                 cell (labels, pills, a tool button), as the tab once did
//   model:        BillingOrdersModel under a QTableView with its delegate
// Both lists sit in a scrolling page of 1280 x 800 and are painted after
// each refresh. The ratio of the two is printed at the end of the run.

#include "core/support/number_format.h"
#include "views/billing/billing_orders_model.h"
#include "views/billing/tab_tagihan_figures.h"
#include "widgets/chip.h"
#include "widgets/form_fields.h"
#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace velto;

QList<BillingOrderModel> orders(int rows, int round)
{
    // The round shifts status and amount, so every row really changes on a refresh: row 0 goes
    // from paid and 2,500,000 in round 0 to pending and 2,501,000 in round 1. Ids and order
    // numbers stay put, as in a list whose orders are updated.
    static const QStringList statuses{"paid", "pending", "failed", "expired"};
    QList<BillingOrderModel> list;
    list.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        BillingOrderModel o;
        o.id = i + 1;
        o.orderNumber = QStringLiteral("ORD-2026-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        o.packageName = QStringLiteral("Paket Premium");
        o.duration = QStringLiteral("12 Bulan");
        o.createdAt = QStringLiteral("2026-09-10 08:32");
        o.totalAmount = 2500000 + (i + round) % 7 * 1000;
        o.paymentMethod = QStringLiteral("transfer");
        o.paymentStatus = statuses.at((i + round) % statuses.size());
        list << o;
    }
    return list;
}

struct Page
{
    // Owns the whole page: the scroll area owns content once setWidget has taken it, and content
    // owns the views added to its layout. Nothing else needs deleting.
    std::unique_ptr<QScrollArea> scroll;
    QWidget *content = nullptr;

    Page()
        : scroll(std::make_unique<QScrollArea>())
    {
        scroll->resize(1280, 800);
        scroll->setWidgetResizable(true);
        content = new QWidget;
        // The layout installs itself on content, and add() relies on finding it there.
        new QVBoxLayout(content);
        scroll->setWidget(content);
    }
    void add(QAbstractItemView *view)
    {
        // Adding the view to the layout also makes it a child of content, so the page deletes it.
        content->layout()->addWidget(view);
        scroll->show();
    }
    void paint()
    {
        // Lets pending layout and update events run first, so that the repaint shows the finished
        // state.
        QCoreApplication::processEvents();
        // processEvents alone does not carry out a deleteLater made outside an event loop. Sending
        // these events here puts the cost of destroying replaced cell widgets into the refresh
        // that caused it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // repaint() paints at once, where update() would just queue it and leave the painting
        // outside the measured time.
        scroll->repaint();
    }
};

void fitHeight(QTableView *table, int rows)
{
    // Tall enough for all rows at the 48 pixels both benchmarks set as row height, so the outer
    // page scrolls and not the table. 500 rows need 24,014 pixels plus the header.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + 48 * rows + 14);
}

// The rebuild the tab did before it had a model.
void refreshCellWidgets(QTableWidget *table, const QList<BillingOrderModel> &list)
{
    const auto &pal = theme::palette();
    // Rows that remain keep their old items and widgets until the calls below replace them, and
    // the table then disposes of the old ones.
    table->setRowCount(int(list.size()));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setBold(true);
    for (int row = 0; row < list.size(); ++row) {
        const BillingOrderModel &order = list.at(row);
        auto *number = new QTableWidgetItem(order.orderNumber);
        number->setFont(mono);
        table->setItem(row, 0, number);
        auto *package = new QWidget;
        auto *pc = new QVBoxLayout(package);
        pc->setContentsMargins(6, 2, 6, 2);
        pc->setSpacing(0);
        pc->addWidget(labels::plain(order.packageName));
        pc->addWidget(form_fields::helperLabel(order.duration));
        table->setCellWidget(row, 1, package);
        table->setItem(row, 2, new QTableWidgetItem(order.createdAt));
        table->setItem(row, 3, new QTableWidgetItem(number_format::money(order.totalAmount)));
        // The pill sits in a host widget with a stretch behind it; put straight into the cell it
        // would be pulled to the cell's full width.
        auto pillCell = [](Pill *pill) {
            auto *cell = new QWidget;
            auto *l = new QHBoxLayout(cell);
            l->setContentsMargins(6, 0, 6, 0);
            l->addWidget(pill);
            l->addStretch(1);
            return cell;
        };
        table->setCellWidget(row, 4, pillCell(new Pill(order.paymentMethod.toUpper(), pal.primary)));
        const auto status = billing_figures::orderStatus(order);
        table->setCellWidget(row, 5, pillCell(new Pill(status.label, billing_figures::toneColor(status.tone))));
        auto *open = new QToolButton;
        open->setIcon(icons::tinted(icons::standard(QStyle::SP_ArrowRight), pal.violet));
        open->setAutoRaise(true);
        table->setCellWidget(row, 6, open);
    }
}

std::map<std::pair<int, int>, double> g_msPerRefresh; // (rows, 0 = cell widgets / 1 = model) -> ms

void BM_CellWidgets(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Page page;
    auto *table = new QTableWidget(0, 7);
    table->verticalHeader()->setDefaultSectionSize(48);
    page.add(table);
    // The first fill and paint happen before the loop, so the rounds measure a refresh of a list
    // that is already shown.
    refreshCellWidgets(table, orders(rows, 0));
    fitHeight(table, rows);
    page.paint();
    int round = 1;
    double total = 0;
    for (auto _ : state) {
        const auto list = orders(rows, round++);
        // Started after the orders are made, so the total covers the refresh and the painting. The
        // time the library reports for the loop also includes making the list.
        QElapsedTimer t;
        t.start();
        refreshCellWidgets(table, list);
        page.paint();
        total += t.nsecsElapsed() / 1e6;
    }
    g_msPerRefresh[{rows, 0}] = total / double(state.iterations());
}

void BM_Model(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Page page;
    auto *table = new QTableView;
    auto *model = new BillingOrdersModel(table);
    table->setModel(model);
    // A view does not take ownership of its delegate or model; giving both the table as parent
    // ties their lifetime to it.
    table->setItemDelegate(new BillingOrdersDelegate(table));
    table->verticalHeader()->setDefaultSectionSize(48);
    page.add(table);
    model->setOrders(orders(rows, 0));
    fitHeight(table, rows);
    page.paint();
    int round = 1;
    double total = 0;
    for (auto _ : state) {
        const auto list = orders(rows, round++);
        QElapsedTimer t;
        t.start();
        model->setOrders(list);
        page.paint();
        total += t.nsecsElapsed() / 1e6;
    }
    // A mean over this benchmark's own rounds, so 30 rounds here compare fairly with the 3 of the
    // slower cell widgets.
    g_msPerRefresh[{rows, 1}] = total / double(state.iterations());
}

BENCHMARK(BM_CellWidgets)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Model)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which loads the platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    theme::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // These sizes have to match the Arg values above, since they are the keys the results are
    // stored under.
    for (int rows : {500, 2000}) {
        const auto widgets = g_msPerRefresh.find({rows, 0});
        const auto model = g_msPerRefresh.find({rows, 1});
        // A filter on the command line can leave out one of the two benchmarks; without both there
        // is no ratio to print.
        if (widgets == g_msPerRefresh.end() || model == g_msPerRefresh.end())
            continue;
        std::printf("%d rows: cell widgets %.1f ms, model %.2f ms per refresh, ratio %.0fx\n", rows, widgets->second,
                    model->second, widgets->second / model->second);
    }
    return 0;
}
