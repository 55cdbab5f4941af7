// Start-up and tab switching of the application shell, on the engine fakes.
//   cold start: a new process, from main() on a fresh profile until the
//               sign-in screen is painted, beside a new process that paints a
//               bare Qt Widgets window of the same size
//   repaint:    the sign-in screen and one field in its card repainted, with
//               the card's painted shadow and with a drop-shadow effect
//   tab switch: one change of tab in the main window, old screen deleted, window painted

#include "app_main.h"
#include "core/database/local_database.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "support/await.h"
#include "support/fake_addons.h"
#include "support/fake_binding.h"
#include "velto_desktop_app.h"
#include "views/auth/login_view.h"
#include "views/auth/root_auth_router.h"
#include "views/layout/office_ribbon_scaffold.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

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

const QSize kWindowSize(1280, 820);

// Child process: our start-up on a fresh profile until the sign-in screen is
// painted. Prints the milliseconds since main() began.
int coldStartChild(QElapsedTimer &sinceMain, int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir profile;
    qputenv("APPDATA", profile.path().toUtf8());
    qputenv("USERPROFILE", profile.path().toUtf8());
    qputenv("HOME", profile.path().toUtf8());
    auto binding = std::make_unique<test::FakeBinding>();
    auto connectivity = std::make_unique<test::FakeConnectivity>(*binding);
    auto window = std::make_unique<test::FakeWindowControl>(*binding);
    auto screens = std::make_unique<test::FakeScreenInfo>(*binding);
    screens->setDisplays({{QStringLiteral("1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}});

    test::await(velto::main());
    auto *root = qobject_cast<VeltoDesktopApp *>(binding->rootWidget());
    if (!root || !waitFor([&] { return root->router()->currentScreen() == RootAuthRouter::Screen::login; }))
        return 1;
    root->resize(kWindowSize);
    benchmark::DoNotOptimize(root->grab());
    std::printf("%.3f\n", double(sinceMain.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    std::_Exit(0); // the figure is out; skip the teardown
}

// Child process: the plainest Qt Widgets window with a sign-in form, painted.
int bareWindowChild(QElapsedTimer &sinceMain, int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Masuk")));
    layout->addWidget(new QLineEdit);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    layout->addWidget(new QPushButton(QStringLiteral("Login")));
    layout->addStretch();
    window.resize(kWindowSize);
    benchmark::DoNotOptimize(window.grab());
    std::printf("%.3f\n", double(sinceMain.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs this program as a child of the given kind; its printed milliseconds.
double runChild(const char *kind)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold-child=%1").arg(QLatin1String(kind))});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\n').last().toDouble(&ok);
    return ok ? ms : -1;
}

void BM_ColdStartToSignIn(benchmark::State &state)
{
    bench::RatioTimer timer;
    for (auto _ : state) {
        const double ours = runChild("velto");
        const double bare = runChild("bare");
        if (ours < 0 || bare < 0) {
            state.SkipWithError("a child process failed");
            break;
        }
        timer.addOurs(ours);
        timer.addReference(bare);
        state.SetIterationTime(ours / 1000);
    }
    timer.report(state, "cold start to the painted sign-in screen", 1.5);
}
// Enough pairs that neither median rests on a few runs of the machine's slow state.
BENCHMARK(BM_ColdStartToSignIn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

// Repainting the sign-in screen in place: the whole window, and one field
// inside the card (what a caret blink or a hover costs), with the card's
// painted shadow beside the same screen with the drop-shadow effect it had.
void BM_SignInRepaint(benchmark::State &state)
{
    QTemporaryDir profile;
    qputenv("APPDATA", profile.path().toUtf8());
    qputenv("HOME", profile.path().toUtf8());
    LocalDatabase::resetForTests();
    test::FakeBinding binding;
    test::FakeConnectivity connectivity(binding);
    AppScope scope;
    LoginView view(scope.get<AppProvider>());
    view.resize(kWindowSize);
    view.show();
    QCoreApplication::processEvents();
    auto *card = view.findChild<QWidget *>(QStringLiteral("loginCard"));
    auto *field = view.findChild<QWidget *>(QStringLiteral("identifierField"));
    if (!card || !field) {
        state.SkipWithError("no sign-in card");
        return;
    }
    // The whole window rendered anew; a field repainted in place on screen.
    const auto timeWindow = [&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(view.grab());
        return double(clock.nsecsElapsed()) / 1e6 / 5;
    };
    const auto timeField = [&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i)
            field->repaint();
        return double(clock.nsecsElapsed()) / 1e6 / 20;
    };
    bench::RatioTimer window;
    bench::RatioTimer caret;
    for (auto _ : state) {
        card->setGraphicsEffect(nullptr);
        window.addOurs(timeWindow());
        caret.addOurs(timeField());
        auto *effect = new QGraphicsDropShadowEffect;
        effect->setBlurRadius(28);
        effect->setOffset(0, 6);
        effect->setColor(QColor(0, 0, 0, 38));
        card->setGraphicsEffect(effect);
        window.addReference(timeWindow());
        caret.addReference(timeField());
    }
    card->setGraphicsEffect(nullptr);
    window.report(state, "sign-in window repaint, painted shadow vs drop-shadow effect", 1.0);
    caret.report(state, "one field repaint in the card, painted shadow vs effect", 1.0);
}
BENCHMARK(BM_SignInRepaint)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold-child=velto") == 0)
            return coldStartChild(sinceMain, 1, argv);
        if (std::strcmp(argv[i], "--cold-child=bare") == 0)
            return bareWindowChild(sinceMain, 1, argv);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
