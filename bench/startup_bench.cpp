// Start-up as a user starts the program: the real bundle (build/bundle/
// velto_desktop) as a new process on a fresh profile under an X server, from
// exec until the sign-in screen's first frame is on the display, beside the
// plainest Qt Widgets sign-in window (bare_signin_window) started the same
// way; the two alternate, one pair per iteration.
//
// Both programs print one line on stderr once their first frame is flushed
// (ours when VELTO_DEBUG_READY_MARK is set). Without a DISPLAY the bench
// starts its own Xvfb for the run.
//   build/bench/startup_bench [--velto=PATH] [--bare=PATH]

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QString g_velto;
QString g_bare;
QString g_display;

// Our own X server for the run when there is none; -displayfd picks a free
// display, so runs side by side never share one.
std::unique_ptr<QProcess> startXvfb()
{
    auto server = std::make_unique<QProcess>();
    server->setProcessChannelMode(QProcess::SeparateChannels);
    server->setStandardErrorFile(QProcess::nullDevice());
    server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server->waitForStarted(10000))
        return nullptr;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains('\n') && clock.elapsed() < 10000 && server->waitForReadyRead(10000))
        out += server->readAllStandardOutput();
    const QString number = QString::fromLatin1(out).trimmed();
    if (number.isEmpty())
        return nullptr;
    g_display = QLatin1Char(':') + number;
    return server;
}

// Milliseconds from start() until the program's ready line, or -1.
double timeToReadyLine(const QString &program)
{
    QTemporaryDir profile;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char *name : {"HOME", "APPDATA", "USERPROFILE", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), profile.path());
    env.insert(QStringLiteral("VELTO_DEBUG_READY_MARK"), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QFileInfo(program).absolutePath());
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    double ms = -1;
    QByteArray err;
    while (clock.elapsed() < 30000 && child.waitForReadyRead(int(30000 - clock.elapsed()))) {
        err += child.readAllStandardError();
        if (err.contains("[ready]")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    child.kill();
    child.waitForFinished(10000);
    if (ms < 0)
        std::fprintf(stderr, "no ready line from %s:\n%s\n", qPrintable(program), err.right(2000).constData());
    return ms;
}

void BM_StartAsUser(benchmark::State &state)
{
    // The first start of each fills the system's caches (fonts, libraries).
    if (timeToReadyLine(g_velto) < 0 || timeToReadyLine(g_bare) < 0) {
        state.SkipWithError("a program did not report its first frame");
        return;
    }
    velto::bench::RatioTimer timer;
    std::vector<double> ours, bare;
    for (auto _ : state) {
        const double a = timeToReadyLine(g_velto);
        const double b = timeToReadyLine(g_bare);
        if (a < 0 || b < 0) {
            state.SkipWithError("a program did not report its first frame");
            return;
        }
        timer.addOurs(a);
        timer.addReference(b);
        ours.push_back(a);
        bare.push_back(b);
        state.SetIterationTime(a / 1000);
    }
    const auto span = [](const std::vector<double> &v) {
        return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    const auto [oLow, oHigh] = span(ours);
    const auto [bLow, bHigh] = span(bare);
    std::printf("START velto_desktop %.1f ms [%.1f-%.1f], bare window %.1f ms [%.1f-%.1f] (%zu pairs)\n",
                velto::bench::RatioTimer::median(ours), oLow, oHigh, velto::bench::RatioTimer::median(bare), bLow,
                bHigh, ours.size());
    timer.report(state, "start as a user, exec to painted sign-in", 1.5);
}
BENCHMARK(BM_StartAsUser)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir here(QCoreApplication::applicationDirPath());
    g_velto = here.absoluteFilePath(QStringLiteral("../bundle/velto_desktop"));
    g_bare = here.absoluteFilePath(QStringLiteral("bare_signin_window"));
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--velto=", 8) == 0)
            g_velto = QString::fromLocal8Bit(argv[i] + 8);
        else if (std::strncmp(argv[i], "--bare=", 7) == 0)
            g_bare = QString::fromLocal8Bit(argv[i] + 7);
    }
    std::unique_ptr<QProcess> server;
    g_display = qEnvironmentVariable("DISPLAY");
    if (g_display.isEmpty()) {
        server = startXvfb();
        if (!server) {
            std::fputs("no DISPLAY and Xvfb did not start\n", stderr);
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (server) {
        server->terminate();
        server->waitForFinished(5000);
    }
    return 0;
}
