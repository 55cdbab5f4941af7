/*
 * Checks how an alert is shown and its bell rung, without starting a real process: a fake launcher
 * records the calls, and the tests end them by their index. On Windows the service writes a script
 * to the temporary folder, runs PowerShell on it and deletes it when that process ends; on Linux
 * it starts an audio player and then notify-send. The fixture fixes platform, clock and folders,
 * so script names and bell paths can be predicted. The last tests also read the shipped bell files
 * themselves.
 */
#include <gtest/gtest.h>

#include "core/support/clock.h"

#include <ostream>

#include "services/notification_sound_service.h"
#include "support/await.h"
#include "support/fake_process_launcher.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using velto::NotificationSoundService;
using velto::test::await;
using velto::test::FakeProcessLauncher;
using velto::test::ScopedEnv;
using Platform = NotificationSoundService::Platform;

namespace {

// The Windows branch hands over paths with backslashes even when the tests run elsewhere, so
// expected values are converted the same way.
QString winPath(QString p)
{
    return p.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Turns a recorded path back so that QFileInfo and QFile can find the file here. It undoes winPath
// as long as the path had no backslash of its own.
QString unwin(QString p)
{
    return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The three bytes are just filler; these tests depend on the file being there. An ASSERT in a
// helper leaves only the helper, so the calling test runs on, marked as failed.
void touch(const QString &path)
{
    // QFile creates the file but not its folders, so those have to come first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID3");
}

// A file that cannot be opened reads as a null string, which compares equal to an empty one. Tests
// that need the difference check for existence first.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Own temporary, working and program folders, a fixed clock and the fake launcher.
class NotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *sub : {"tmp", "work", "program"})
            QDir(root.path()).mkpath(QString::fromLatin1(sub));
        // On Unix, Qt takes the temporary folder from TMPDIR, so the scripts land below root and
        // do not mix with those of other programs.
        tmpEnv.emplace("TMPDIR", QDir(root.path()).filePath("tmp").toUtf8());
        // The working folder belongs to the whole process and is one of the places searched for
        // the bell, so it is remembered here and put back in TearDown.
        oldCwd = QDir::currentPath();
        QDir::setCurrent(workDir());
        useHooks(Platform::Windows);
    }
    void TearDown() override
    {
        // End what is still running, so the next test starts with no script names taken.
        for (int i = 0; i < launcher.calls.size(); ++i)
            launcher.finish(i);
        NotificationSoundService::setTestHooks({});
        // Leaves the temporary folder before root is destroyed and removes it.
        QDir::setCurrent(oldCwd);
    }
    // A test may call this again to switch the platform. It sets the hooks anew and puts the clock
    // back to the same instant, so it has to run before the service is called.
    void useHooks(Platform platform)
    {
        NotificationSoundService::TestHooks hooks;
        hooks.platform = platform;
        velto::Clock::setForTests(QDateTime::fromMSecsSinceEpoch(clockMs));
        hooks.programDir = programDir();
        NotificationSoundService::setTestHooks(hooks);
    }
    QString tmpDir() const { return QDir(root.path()).filePath("tmp"); }
    QString workDir() const { return QDir(root.path()).filePath("work"); }
    QString programDir() const { return QDir(root.path()).filePath("program"); }
    // Argument 4 is the value after "-File", counting from 0; the complete list stands in the
    // first test below.
    QString scriptOf(int call) const { return unwin(launcher.calls.at(call).arguments.at(4)); }

    QTemporaryDir root;
    std::optional<ScopedEnv> tmpEnv;
    QString oldCwd;
    // This number shows up in script names, as in velto_notify_1760000000123.ps1, so changing it
    // breaks the tests that spell it out.
    qint64 clockMs = 1760000000123;
    FakeProcessLauncher launcher;
};

TEST_F(NotificationTest, WindowsRunsPowerShellWithElevenArgumentsAndNoCommandLine)
{
    touch(QDir(workDir()).filePath("assets/sounds/typical-bell.mp3"));
    // The Linux bell beside it is not the one Windows plays.
    touch(QDir(workDir()).filePath("assets/sounds/typical-bell.wav"));
    // The message comes first and the title second, the reverse of their order on the PowerShell
    // call. The quotes and the ampersand are there to show that special characters arrive
    // unchanged.
    await(NotificationSoundService::notifyAndRing(QStringLiteral("Langganan habis dalam 3 hari"),
                                                  QStringLiteral("Peringatan \"Tagihan\" & Langganan")));

    ASSERT_EQ(launcher.calls.size(), 1);
    const auto &call = launcher.calls[0];
    EXPECT_EQ(call.program, "powershell");
    const QString script = QDir(tmpDir()).filePath("velto_notify_1760000000123.ps1");
    // Each value is an argument of its own, so no quoting is needed and nothing in a title can be
    // read as a command. Other tests pick out positions 4 and 10 of this list, so its order
    // matters beyond this check.
    const QStringList expected = {"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", winPath(script),
                                  "-Title", "Peringatan \"Tagihan\" & Langganan",
                                  "-Msg", "Langganan habis dalam 3 hari",
                                  "-Audio", winPath(QDir(workDir()).filePath("assets/sounds/typical-bell.mp3"))};
    EXPECT_EQ(call.arguments, expected);

    // The script exists while the process runs, holds the fixed text, and
    // never the title or the message.
    ASSERT_TRUE(QFileInfo::exists(script));
    const QString text = readAll(script);
    EXPECT_EQ(text, NotificationSoundService::windowsScript());
    EXPECT_FALSE(text.contains("Tagihan"));
    EXPECT_FALSE(text.contains("Langganan"));
}

TEST_F(NotificationTest, ScriptIsDeletedWhenItsProcessEndsAndOnlyThen)
{
    await(NotificationSoundService::notifyAndRing("m", "t"));
    const QString script = scriptOf(0);
    // The await is over while the process still counts as running. Deleting the script at that
    // point could take it away before PowerShell has read it.
    ASSERT_TRUE(QFileInfo::exists(script));
    launcher.finish(0, {true, false, 1, {}}); // a non-zero exit still cleans up
    EXPECT_FALSE(QFileInfo::exists(script));
}

TEST_F(NotificationTest, ScriptOfAProcessThatCrashedIsDeletedToo)
{
    await(NotificationSoundService::notifyAndRing("m", "t"));
    const QString script = scriptOf(0);
    // A crash is an end of the process too, so the clean-up must not depend on a normal exit.
    launcher.finish(0, {true, true, -1, "crashed"});
    EXPECT_FALSE(QFileInfo::exists(script));
}

TEST_F(NotificationTest, PowerShellThatNeverStartedLeavesTheScript)
{
    await(NotificationSoundService::notifyAndRing("m", "t"));
    const QString script = scriptOf(0);
    // The deletion hangs on the process ending, and a process that never started has no end, so
    // the file remains.
    launcher.failToStart(0);
    EXPECT_TRUE(QFileInfo::exists(script));
}

TEST_F(NotificationTest, TwoCallsInOneMillisecondGetTheirOwnScripts)
{
    // The clock stands still, so both calls would build the same file name and the second has to
    // find another.
    await(NotificationSoundService::notifyAndRing("satu", "A"));
    await(NotificationSoundService::notifyAndRing("dua", "B"));
    ASSERT_EQ(launcher.calls.size(), 2);
    const QString first = scriptOf(0);
    const QString second = scriptOf(1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("velto_notify_1760000000123"));
    EXPECT_TRUE(QFileInfo(second).fileName().startsWith("velto_notify_1760000000123"));
    // PowerShell's -File expects the .ps1 ending, so whatever makes the name unique must go in
    // front of it.
    EXPECT_TRUE(second.endsWith(".ps1"));
    // Title and message travel as arguments, so the two scripts are identical although the alerts
    // differ.
    EXPECT_EQ(readAll(first), readAll(second));

    // The first process ending must not take the second one's script.
    launcher.finish(0);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
    launcher.finish(1);
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(NotificationTest, LeftOverScriptOfAnEarlierRunIsNotReused)
{
    const QString stale = QDir(tmpDir()).filePath("velto_notify_1760000000123.ps1");
    // Takes the name the service would try first, as a script left behind by an earlier run would.
    touch(stale);
    await(NotificationSoundService::notifyAndRing("m", "t"));
    EXPECT_NE(scriptOf(0), stale);
    // Only the service's own script may go when the process ends; the older file is not its to
    // delete.
    launcher.finish(0);
    EXPECT_TRUE(QFileInfo::exists(stale));
}

TEST_F(NotificationTest, UnwritableTempFolderStartsNothingAndDoesNotThrow)
{
    // TMPDIR names a file, so no script can be written below it.
    const QString notADir = QDir(root.path()).filePath("file");
    touch(notADir);
    // Covers the fixture's TMPDIR until this test body ends, before TearDown runs.
    ScopedEnv env("TMPDIR", notADir.toUtf8());
    EXPECT_NO_THROW(await(NotificationSoundService::notifyAndRing("m", "t")));
    // Without a script there is nothing for PowerShell to run, so the alert is dropped quietly
    // instead of disturbing the caller.
    EXPECT_TRUE(launcher.calls.isEmpty());
}

// The name also becomes the ending of the test's name, where GoogleTest accepts letters, digits
// and underscores but no spaces.
struct SoundCase {
    const char *name;
    bool inWorkDir;
    bool inProgramData;
    const char *expectedBase; // "work" or "program/data"
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct.
// Without it, failures would show the raw bytes of the case.
void PrintTo(const SoundCase &c, std::ostream *os)
{
    *os << c.name;
}


// Inherits the folders and hooks, which are set up afresh for each case, so a bell placed by one
// case is not seen by the next.
class SoundPathTest : public NotificationTest, public ::testing::WithParamInterface<SoundCase>
{
};

TEST_P(SoundPathTest, AudioArgumentFollowsWhereTheBellIs)
{
    const SoundCase c = GetParam();
    if (c.inWorkDir)
        touch(QDir(workDir()).filePath("assets/sounds/typical-bell.mp3"));
    if (c.inProgramData)
        touch(QDir(programDir()).filePath("data/assets/sounds/typical-bell.mp3"));
    await(NotificationSoundService::notifyAndRing("m", "t"));
    ASSERT_EQ(launcher.calls.size(), 1);
    const QString expected = QDir(QDir(root.path()).filePath(c.expectedBase)).filePath("assets/sounds/typical-bell.mp3");
    // Argument 10 is the value after "-Audio".
    EXPECT_EQ(launcher.calls[0].arguments.at(10), winPath(expected));
}

// The four cases are all combinations of the two places. The working folder wins when both have
// the bell; when neither has it, its path is passed all the same and the script checks whether the
// file exists.
INSTANTIATE_TEST_SUITE_P(Places, SoundPathTest,
                         ::testing::Values(SoundCase{"both", true, true, "work"},
                                           SoundCase{"onlyWorkingFolder", true, false, "work"},
                                           SoundCase{"onlyBesideProgram", false, true, "program/data"},
                                           SoundCase{"nowhere", false, false, "work"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NotificationScript, SkipsSoundAndWaitWithoutAFileAndTakesItsTextFromParameters)
{
    const QString s = NotificationSoundService::windowsScript();
    // PowerShell accepts a param block only ahead of the script's other statements.
    EXPECT_TRUE(s.startsWith("param("));
    for (const char *param : {"$Title", "$Msg", "$Audio"})
        EXPECT_TRUE(s.contains(QLatin1String(param))) << param;
    EXPECT_TRUE(s.contains("ToastText02"));
    EXPECT_TRUE(s.contains("CreateToastNotifier(\"Velto Desktop\")"));
    // The 3 s wait happens only when the sound file was found.
    const qsizetype guard = s.lastIndexOf("if ($hasAudio)");
    const qsizetype sleep = s.indexOf("Start-Sleep -Seconds 3");
    ASSERT_GE(guard, 0);
    ASSERT_GT(sleep, guard);
    EXPECT_EQ(s.count("Start-Sleep"), 1);
    EXPECT_TRUE(s.contains("$hasAudio = $true"));
    // The flag may be set only after the file was looked for. -LiteralPath matters for folders
    // with square brackets, which PowerShell would otherwise read as a pattern.
    EXPECT_LT(s.indexOf("Test-Path -LiteralPath $Audio"), s.indexOf("$hasAudio = $true"));
}

// Linux: notify-send and an audio player, through the same launcher.
TEST_F(NotificationTest, LinuxShowsNotificationAndRingsWithTheFirstPlayerFound)
{
    // Switches away from the Windows hooks that SetUp installed.
    useHooks(Platform::Linux);
    // Two players are installed and paplay must win over ffplay. No second player may start, as
    // the count of two calls shows: one player and one notifier.
    launcher.installed = {"notify-send", "ffplay", "paplay"};
    const QString sound = QDir(workDir()).filePath("assets/sounds/typical-bell.wav");
    touch(sound);
    await(NotificationSoundService::notifyAndRing("Sisa 3 hari", "-Peringatan"));

    ASSERT_EQ(launcher.calls.size(), 2);
    EXPECT_EQ(launcher.calls[0].program, "/usr/bin/paplay");
    EXPECT_EQ(launcher.calls[0].arguments.last(), sound);
    EXPECT_EQ(launcher.calls[1].program, "/usr/bin/notify-send");
    // A title beginning with "-" stays a title.
    EXPECT_EQ(launcher.calls[1].arguments,
              QStringList({"--app-name=Velto Desktop", "--", "-Peringatan", "Sisa 3 hari"}));
    // The script belongs to the Windows route; Linux must leave nothing in the temporary folder.
    EXPECT_FALSE(QDir(tmpDir()).entryList({"velto_notify_*"}).size());
}

// The test alert waits for the notification service and says where it went.
TEST_F(NotificationTest, NotifyNamesWhereTheAlertWentOrWhyItFailed)
{
    // Each case gives the system, what is installed and how the notifier ends, then the expected
    // result. With notify-send missing there is no call to end, so that case's exit code is not
    // used.
    struct Case {
        const char *name;
        Platform platform;
        QStringList installed;
        int exitCode;     // of the notifier; -1: it never started
        bool success;
        const char *message;
    };
    const Case cases[] = {
        {"linux shown", Platform::Linux, {"notify-send"}, 0, true, "desktop Linux"},
        {"linux refused", Platform::Linux, {"notify-send"}, 1, false, "Gagal menampilkan notifikasi di desktop Linux"},
        {"linux without notify-send", Platform::Linux, {}, 0, false, "Gagal menampilkan notifikasi di desktop Linux"},
        {"windows shown", Platform::Windows, {}, 0, true, "sistem Windows"},
        {"windows without powershell", Platform::Windows, {}, -1, false, "Gagal menampilkan notifikasi di sistem Windows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useHooks(c.platform);
        // Starts the list anew so that the last index belongs to this case.
        launcher.calls.clear();
        launcher.installed = QSet<QString>(c.installed.begin(), c.installed.end());
        // The task runs at once up to its first wait, so the call is already recorded here. The
        // process must be ended before the await below, since notify waits for that end.
        QCoro::Task<velto::Outcome> task = NotificationSoundService::notify("m", "t");
        if (!launcher.calls.isEmpty()) {
            const int last = int(launcher.calls.size()) - 1;
            if (c.exitCode < 0)
                launcher.failToStart(last);
            else
                launcher.finish(last, {true, false, c.exitCode, {}});
        }
        const velto::Outcome outcome = await(std::move(task));
        EXPECT_EQ(outcome.success, c.success);
        // Compares only the beginning, so a failure message may go on to give details.
        EXPECT_TRUE(outcome.message.startsWith(QString::fromUtf8(c.message))) << outcome.message.toStdString();
    }
}

// The Windows alert's bell: the same sound as MPEG audio, no longer than the WAV.
TEST(BellSound, ShippedMp3IsMpegAudio)
{
    // VELTO_SOURCE_ASSETS is supplied by the build, so the shipped file is read whatever the
    // working folder.
    QFile file(QDir(QStringLiteral(VELTO_SOURCE_ASSETS)).filePath("sounds/typical-bell.mp3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray mp3 = file.readAll();
    ASSERT_GT(mp3.size(), 4);
    // A frame sync and layer III right at the start: no tag before the audio.
    EXPECT_EQ(uchar(mp3[0]), 0xFF);
    // The mask keeps the three remaining sync bits and the two layer bits and ignores the MPEG
    // version and the checksum flag. A second byte of 0xFB or of 0xF3 both give 0xE2.
    EXPECT_EQ(uchar(mp3[1]) & 0xE6, 0xE2);
    // 64 kbit/s for at most 3 s.
    EXPECT_LE(mp3.size(), 64000 / 8 * 3);
    EXPECT_GT(mp3.size(), 64000 / 8);
}

// The bell is our own, shipped as a short PCM WAV that every player here plays.
TEST(BellSound, ShippedFileIsAShortWav)
{
    QFile file(QDir(QStringLiteral(VELTO_SOURCE_ASSETS)).filePath("sounds/typical-bell.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // 44 bytes is a plain WAV header; the file must hold sound beyond it, and the fixed positions
    // read below lie inside it.
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    // WAV stores numbers with the low byte first. The cast to uchar keeps bytes from 0x80 upwards
    // from turning negative and spoiling the upper bits.
    const auto u16 = [&wav](int at) { return quint16(uchar(wav[at])) | quint16(uchar(wav[at + 1])) << 8; };
    const auto u32 = [&wav, &u16](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    EXPECT_EQ(u16(20), 1); // PCM
    const quint32 byteRate = u32(28);
    // Stops the test before the division below if the header names no byte rate.
    ASSERT_GT(byteRate, 0u);
    // The bytes after the header divided by bytes per second: at 88200 bytes per second, a file of
    // 176444 bytes would last 2 seconds.
    const double seconds = double(wav.size() - 44) / byteRate;
    // Rings to its end within the alert script's 3 s wait.
    EXPECT_GT(seconds, 1.0);
    EXPECT_LE(seconds, 3.0);
}

// expectedPrograms lists full paths in the order of starting, the player before the notifier.
struct LinuxCase {
    const char *name;
    bool soundFile;
    QStringList installed;
    QStringList expectedPrograms;
};

void PrintTo(const LinuxCase &c, std::ostream *os)
{
    *os << c.name;
}


class LinuxNotificationTest : public NotificationTest, public ::testing::WithParamInterface<LinuxCase>
{
};

TEST_P(LinuxNotificationTest, StartsOnlyWhatCanRun)
{
    const LinuxCase c = GetParam();
    useHooks(Platform::Linux);
    launcher.installed = QSet<QString>(c.installed.begin(), c.installed.end());
    // Here the bell lies beside the program and not in the working folder, so the Linux search is
    // shown to cover that place too.
    if (c.soundFile)
        touch(QDir(programDir()).filePath("data/assets/sounds/typical-bell.wav"));
    EXPECT_NO_THROW(await(NotificationSoundService::notifyAndRing("m", "t")));
    QStringList programs;
    for (const auto &call : launcher.calls)
        programs << call.program;
    // Comparing the whole list catches a wrong order and a surplus program as well as a missing
    // one.
    EXPECT_EQ(programs, c.expectedPrograms);
}

// A player starts only if there is a bell and a program for WAV files; mpg123 does not count as
// one, and aplay goes before paplay. Sound and notification do not depend on each other, so either
// may start alone, and with nothing installed the call ends without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxNotificationTest,
    ::testing::Values(
        LinuxCase{"noSoundFileMeansNoPlayer", false, {"notify-send", "mpg123"}, {"/usr/bin/notify-send"}},
        LinuxCase{"noWavPlayerMeansToastOnly", true, {"notify-send", "mpg123"}, {"/usr/bin/notify-send"}},
        LinuxCase{"aplayFirst", true, {"notify-send", "paplay", "aplay"}, {"/usr/bin/aplay", "/usr/bin/notify-send"}},
        LinuxCase{"soundWithoutNotifier", true, {"paplay"}, {"/usr/bin/paplay"}},
        LinuxCase{"nothingInstalled", true, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
