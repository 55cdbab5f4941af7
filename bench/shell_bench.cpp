// Start-up and tab switching of the application shell, on the engine fakes.
//   cold start: velto::main() on a fresh profile until the sign-in screen is painted
//   tab switch: one change of tab in the main window, old screen deleted, window painted

#include "app_main.h"
#include "core/database/local_database.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "velto_desktop_app.h"
#include "views/auth/root_auth_router.h"
#include "views/layout/office_ribbon_scaffold.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

using namespace velto;

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

void BM_ColdStartToSignIn(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir profile;
        qputenv("APPDATA", profile.path().toUtf8());
        qputenv("USERPROFILE", profile.path().toUtf8());
        qputenv("HOME", profile.path().toUtf8());
        LocalDatabase::resetForTests();
        auto binding = std::make_unique<test::FakeBinding>();
        auto connectivity = std::make_unique<test::FakeConnectivity>(*binding);
        auto window = std::make_unique<test::FakeWindowControl>(*binding);
        auto screens = std::make_unique<test::FakeScreenInfo>(*binding);
        screens->setDisplays({{QStringLiteral("1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}});
        state.ResumeTiming();

        test::await(velto::main());
        auto *root = qobject_cast<VeltoDesktopApp *>(binding->rootWidget());
        if (!root || !waitFor([&] { return root->router()->currentScreen() == RootAuthRouter::Screen::login; })) {
            state.SkipWithError("sign-in screen not reached");
            break;
        }
        root->resize(1280, 820);
        benchmark::DoNotOptimize(root->grab());

        state.PauseTiming();
        shutdownApplication();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screens.reset();
        window.reset();
        connectivity.reset();
        binding.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToSignIn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_TabSwitch(benchmark::State &state)
{
    QTemporaryDir profile;
    qputenv("APPDATA", profile.path().toUtf8());
    qputenv("HOME", profile.path().toUtf8());
    LocalDatabase::resetForTests();
    test::FakeBinding binding;
    test::FakeConnectivity connectivity(binding);
    AppScope scope;
    OfficeRibbonScaffold window(scope);
    window.resize(1280, 820);
    window.show();
    waitFor([&] { return scope.get<AppProvider>().authState() != AppAuthState::checking; });
    RibbonTab tab = RibbonTab::Agenda;
    for (auto _ : state) {
        window.selectTab(tab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(window.grab());
        tab = tab == RibbonTab::Agenda ? RibbonTab::Sync : RibbonTab::Agenda;
    }
}
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
