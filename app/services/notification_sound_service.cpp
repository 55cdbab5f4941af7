/*
 * Raises a desktop alert with a bell by starting external programs. Both entry points go through
 * raise(), which picks the Windows or the Linux path and hands back a shared ExitBox; the
 * launcher's callback fills that box when the notifier process ends. notify() waits on the box for
 * a limited time and turns the result into an Outcome, while notifyAndRing() drops the box and
 * ends at once. The test hooks and the set of script names in use are file-wide state shared by
 * all calls.
 */
#include "services/notification_sound_service.h"

#include "core/support/clock.h"

#include "core/support/async.h"
#include "core/support/error_text.h"
#include "platform/process_launcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <stdexcept>

namespace velto {

namespace {

// Replaced as a whole by setTestHooks(); a default-constructed value means the real platform and
// program folder.
NotificationSoundService::TestHooks g_hooks;
// Script names handed out and not yet cleaned up; two calls in one
// millisecond must not share (and delete) one file.
QSet<QString> g_scriptsInUse;

NotificationSoundService::Platform currentPlatform()
{
    // The hook comes before the compile-time choice, so both branches are built everywhere and a
    // test on Linux can drive the Windows path.
    if (g_hooks.platform)
        return *g_hooks.platform;
#ifdef Q_OS_WIN
    return NotificationSoundService::Platform::Windows;
#else
    return NotificationSoundService::Platform::Linux;
#endif
}

qint64 nowMs()
{
    return Clock::currentMSecsSinceEpoch();
}

QString programDir()
{
    return g_hooks.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : g_hooks.programDir;
}

QString windowsPath(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Reserves a name as well as choosing it: the path goes into g_scriptsInUse before the file
// exists. If velto_notify_1000.ps1 is taken, the next tries are velto_notify_1000_1.ps1, then _2.
// The caller must take the name out of the set again, on failure too.
QString uniqueScriptPath()
{
    const QDir temp(QDir::tempPath());
    const QString stem = QStringLiteral("velto_notify_") + QString::number(nowMs());
    QString path = temp.filePath(stem + QStringLiteral(".ps1"));
    // Both checks are needed: the set knows names whose file is not written yet, the disk knows
    // files left over from earlier runs.
    for (int n = 1; g_scriptsInUse.contains(path) || QFileInfo::exists(path); ++n)
        path = temp.filePath(stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".ps1"));
    g_scriptsInUse.insert(path);
    return path;
}

void writeScript(const QString &path)
{
    // QSaveFile writes to a temporary file and renames it in commit(), so PowerShell can't find a
    // half-written script under the final name. Write errors also surface in commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    file.write(NotificationSoundService::windowsScript().toUtf8());
    if (!file.commit())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
}

// The end of a started process, reported to whoever waits for it.
struct ExitBox
{
    detail::TaskSignal signal;
    std::optional<ProcessExit> exit;
};

// Gives the exit data, or nullopt when ms pass without an answer. The box is taken by value so
// that it stays alive while the coroutine is suspended.
QCoro::Task<std::optional<ProcessExit>> waitForExit(std::shared_ptr<ExitBox> box, int ms)
{
    // A process that ended before the wait began has already emitted done(), and a wait started
    // now would miss it and run to the limit. The stored exit is therefore checked first.
    if (!box->exit)
        co_await qCoro(&box->signal, &detail::TaskSignal::done, std::chrono::milliseconds(ms));
    co_return box->exit;
}

std::shared_ptr<ExitBox> notifyWindows(const QString &message, const QString &title)
{
    // The path is passed on even when no sound file exists; the script tests it itself and then
    // shows the toast without sound.
    const QString audio = windowsPath(NotificationSoundService::soundPath(
        QDir::currentPath(), programDir(), NotificationSoundService::kWindowsSoundResource));
    const QString script = uniqueScriptPath();
    try {
        writeScript(script);
    } catch (...) {
        // No process will run, so no callback will release the name; it has to be done here before
        // the error goes on.
        g_scriptsInUse.remove(script);
        throw;
    }
    const QStringList args = {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                              QStringLiteral("-File"), windowsPath(script), QStringLiteral("-Title"), title,
                              QStringLiteral("-Msg"), message, QStringLiteral("-Audio"), audio};
    auto box = std::make_shared<ExitBox>();
    ProcessLauncher::instance().start(QStringLiteral("powershell"), args, [script, box](const ProcessExit &exit) {
        // The result must be stored before the signal is emitted, because the waiter reads
        // box->exit as soon as it resumes.
        box->exit = exit;
        Q_EMIT box->signal.done();
        g_scriptsInUse.remove(script);
        // A PowerShell that never started leaves the script behind.
        if (!exit.started)
            return;
        if (QFileInfo::exists(script) && !QFile::remove(script))
            qDebug().noquote() << "[NotificationSoundService] could not delete" << script;
    });
    return box;
}

// Starts the bell first and then notify-send. A missing sound file or player only costs the sound,
// but a missing notify-send throws, by which time the bell may already be ringing.
std::shared_ptr<ExitBox> notifyLinux(const QString &message, const QString &title)
{
    ProcessLauncher &launcher = ProcessLauncher::instance();
    const QString sound = NotificationSoundService::soundPath(QDir::currentPath(), programDir());
    if (QFileInfo::exists(sound)) {
        // The bell is PCM WAV: ALSA's aplay (alsa-utils, installed by
        // scripts/setup) first, then the sound servers' own players.
        struct Player {
            const char *name;
            QStringList args;
        };
        const QList<Player> players = {
            {"aplay", {QStringLiteral("-q"), sound}},
            {"paplay", {sound}},
            {"pw-play", {sound}},
            {"ffplay", {QStringLiteral("-nodisp"), QStringLiteral("-autoexit"), QStringLiteral("-loglevel"),
                        QStringLiteral("quiet"), sound}},
        };
        bool played = false;
        // The first player found wins and the loop stops, so the bell rings once. Its exit is not
        // watched: a player that fails is not followed by the next one.
        for (const Player &player : players) {
            const QString path = launcher.findProgram(QString::fromLatin1(player.name));
            if (path.isEmpty())
                continue;
            launcher.start(path, player.args);
            played = true;
            break;
        }
        if (!played)
            qDebug() << "[NotificationSoundService] no audio player found, notification without sound";
    }

    const QString notifySend = launcher.findProgram(QStringLiteral("notify-send"));
    if (notifySend.isEmpty()) {
        qDebug() << "[NotificationSoundService] notify-send not found, no desktop notification";
        throw std::runtime_error("notify-send tidak terpasang");
    }
    // "--" keeps a title or message that begins with "-" from being read as an option.
    auto box = std::make_shared<ExitBox>();
    launcher.start(notifySend,
                   {QStringLiteral("--app-name=") + NotificationSoundService::kToastAppId, QStringLiteral("--"),
                    title.isEmpty() ? NotificationSoundService::kToastAppId : title, message},
                   [box](const ProcessExit &exit) {
                       box->exit = exit;
                       Q_EMIT box->signal.done();
                   });
    return box;
}

std::shared_ptr<ExitBox> raise(const QString &message, const QString &title)
{
    if (currentPlatform() == NotificationSoundService::Platform::Windows)
        return notifyWindows(message, title);
    return notifyLinux(message, title);
}

} // namespace

// The sound block has its own try, so a failing player doesn't stop the toast. MediaPlayer plays
// in the background and would be cut off when PowerShell exits, hence the three-second sleep,
// which is skipped when there is no sound file.
const QString &NotificationSoundService::windowsScript()
{
    static const QString script = QStringLiteral(R"ps1(param(
    [string]$Title = "",
    [string]$Msg = "",
    [string]$Audio = ""
)

$hasAudio = $false
if ($Audio -and (Test-Path -LiteralPath $Audio -PathType Leaf)) {
    $hasAudio = $true
    try {
        Add-Type -AssemblyName PresentationCore
        $player = New-Object System.Windows.Media.MediaPlayer
        $player.Open([System.Uri]::new((Resolve-Path -LiteralPath $Audio).ProviderPath))
        $player.Play()
    } catch {}
}

try {
    [Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = WindowsRuntime] | Out-Null
    $template = [Windows.UI.Notifications.ToastNotificationManager]::GetTemplateContent([Windows.UI.Notifications.ToastTemplateType]::ToastText02)
    $texts = $template.GetElementsByTagName("text")
    $texts.Item(0).AppendChild($template.CreateTextNode($Title)) | Out-Null
    $texts.Item(1).AppendChild($template.CreateTextNode($Msg)) | Out-Null
    $toast = [Windows.UI.Notifications.ToastNotification]::new($template)
    [Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier("Velto Desktop").Show($toast)
} catch {}

if ($hasAudio) {
    Start-Sleep -Seconds 3
}
)ps1");
    return script;
}

// With working folder /w and program folder /p, the default resource is looked for at
// /w/assets/sounds/typical-bell.wav, then at /p/data/assets/sounds/typical-bell.wav. The result
// may name a file that doesn't exist, so callers must check.
QString NotificationSoundService::soundPath(const QString &workingDir, const QString &programDir,
                                           const QString &resource)
{
    const QString first = QDir(workingDir).filePath(resource);
    if (QFileInfo::exists(first))
        return first;
    // The bundle keeps its assets in the engine's asset folder "data" beside the program.
    const QString second = QDir(programDir).filePath(QStringLiteral("data/") + resource);
    if (QFileInfo::exists(second))
        return second;
    return first;
}

void NotificationSoundService::setTestHooks(TestHooks hooks)
{
    g_hooks = std::move(hooks);
}

QString NotificationSoundService::destination()
{
    return currentPlatform() == Platform::Windows ? QStringLiteral("sistem Windows") : QStringLiteral("desktop Linux");
}

QCoro::Task<Outcome> NotificationSoundService::notify(QString message, QString title)
{
    // Shared opening of every failure text below; each branch adds its own reason after the colon.
    const QString failed = QStringLiteral("Gagal menampilkan notifikasi di ") + destination() + QStringLiteral(": ");
    std::shared_ptr<ExitBox> box;
    try {
        box = raise(message, title);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[NotificationSoundService] Error triggering notification:" << e.what();
        co_return Outcome::failure(failed + errorText(e) + QLatin1Char('.'));
    }
    // The script's three-second sleep fits well inside the 8000 ms limit, so a normal Windows
    // alert ends with a real exit code. nullopt here means the time ran out, not that the process
    // failed.
    const std::optional<ProcessExit> exit = co_await waitForExit(box, notifierLimitMs);
    // The Windows script waits for the bell: still running is still showing.
    if (!exit && currentPlatform() == Platform::Windows)
        co_return Outcome::ok(destination());
    if (!exit)
        co_return Outcome::failure(failed + QStringLiteral("layanan notifikasi tidak menjawab."));
    // The program's own error text and exit code go to the log, not to the clerk.
    if (!exit->started) {
        qWarning().noquote() << "[NotificationSoundService] notifier did not start:" << exit->error;
        co_return Outcome::failure(failed + QStringLiteral("program notifikasi tidak dapat dijalankan."));
    }
    if (exit->crashed || exit->exitCode != 0) {
        qWarning().noquote() << "[NotificationSoundService] notifier exit code" << exit->exitCode;
        co_return Outcome::failure(failed + QStringLiteral("layanan notifikasi menolak menampilkan pemberitahuan."));
    }
    co_return Outcome::ok(destination());
}

QCoro::Task<> NotificationSoundService::notifyAndRing(QString message, QString title)
{
    try {
        // The returned box is dropped on purpose; the launcher callback holds its own reference
        // and still cleans up the script. Nothing is awaited, so the caller isn't held up by the
        // notifier.
        raise(message, title);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[NotificationSoundService] Error triggering notification:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[NotificationSoundService] Error triggering notification: unknown error";
    }
    co_return;
}

} // namespace velto
