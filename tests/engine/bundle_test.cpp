// The real bundle, started headless: exit codes for good and bad input.
#include <gtest/gtest.h>

#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kBundle = QStringLiteral(VELTO_TEST_BUNDLE_DIR);

struct HostRun {
    int exitCode = -1;
    bool crashed = false;
    QString output;
};

// A full HD display, as on a clerk's desk: the headless default is smaller
// than the window, which would then be fitted to it.
QString fullHdScreen()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens":[{"name":"desk","x":0,"y":0,"width":1920,"height":1080,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    return path;
}

// `shellArgs` is put into a shell command line as it stands.
HostRun runHost(const QString &bundleDir, const QString &shellArgs, const QString &workingDir, int closeAfterMs = 100)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + fullHdScreen());
    env.insert("VELTO_DEBUG_AUTOCLOSE_MS", QString::number(closeAfterMs));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Through the shell, so that an argument can hold bytes that are not UTF-8.
    p.start("/bin/sh", {"-c", "exec \"$0\" " + shellArgs, QDir(bundleDir).filePath("velto_desktop")});
    HostRun run;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        run.output = "timed out";
        return run;
    }
    run.crashed = p.exitStatus() != QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

// A copy of the bundle's program and libraries, without its data folder.
void copyProgram(const QString &to)
{
    const QDir from(kBundle);
    for (const QString &name : from.entryList({"velto_desktop", "*.so"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name), QDir(to).filePath(name))) << name.toStdString();
    QFile::setPermissions(QDir(to).filePath("velto_desktop"),
                          QFile::permissions(from.filePath("velto_desktop")));
}

} // namespace

TEST(Bundle, ShowsTheWindowAndEndsWithZeroAfterItCloses)
{
    QTemporaryDir elsewhere;
    // Invalid UTF-8 in an argument is passed on as empty text, not a crash.
    // Long enough for the logic's window set-up on a busy machine.
    const HostRun run = runHost(kBundle, "eins \"$(printf '\\377\\376')\" drei", elsewhere.path(), 3000);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("\"Velto Desktop - Tata Kelola Administrasi & Persuratan\" 1280x820"))
        << run.output.toStdString();
}

// The letterhead emblems for schools without logos travel with the program.
TEST(Bundle, CarriesTheLetterheadEmblems)
{
    for (const char *name : {"logo_sekolah.png", "logo_kabupaten.png"}) {
        const QImage image(QDir(kBundle).filePath(QStringLiteral("data/assets/images/") + QLatin1String(name)));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.width(), image.height()) << name;
        EXPECT_GE(image.width(), 256) << name; // sharp at print resolution
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name; // drawn on a clear ground
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255) << name;
    }
}

TEST(Bundle, BadLogicOrDataEndsWithOneAndNeverCrashes)
{
    QTemporaryDir noEntry(QDir::tempPath() + "/velto_no_entry_XXXXXX");
    copyProgram(noEntry.path());
    QDir(noEntry.path()).mkpath("data");
    QFile::copy(QStringLiteral(VELTO_TEST_MODULE_DIR "/velto_test_logic_no_entry.so"),
                QDir(noEntry.path()).filePath("data/app.so"));

    QTemporaryDir broken;
    copyProgram(broken.path());
    QDir(broken.path()).mkpath("data");
    QFile garbage(QDir(broken.path()).filePath("data/app.so"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x7f'));
    garbage.close();

    QTemporaryDir noData;
    copyProgram(noData.path());

    // The real logic in the working folder is not used: paths follow the program.
    QTemporaryDir cwdWithData;
    QDir(cwdWithData.path()).mkpath("data");
    QFile::copy(QDir(kBundle).filePath("data/app.so"), QDir(cwdWithData.path()).filePath("data/app.so"));

    struct Case {
        const char *what;
        QString dir;
        const char *says;
    } cases[] = {
        {"no entry", noEntry.path(), "has no entry"},
        {"broken module", broken.path(), "cannot load"},
        {"no data folder", noData.path(), "not found"},
    };
    for (const auto &c : cases) {
        const HostRun run = runHost(c.dir, QString(), cwdWithData.path());
        EXPECT_FALSE(run.crashed) << c.what;
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.says))) << c.what << ": " << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("closing window")) << c.what; // never shown
    }
}

TEST(HostCommandLine, ArgumentsAfterTheProgramNameStayInPlace)
{
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"Jalan \xc3\x9c ber\xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"\xff", false},
        {"\xc3", false},             // cut short
        {"\xc0\xaf", false},         // overlong slash
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // beyond U+10FFFF
    };
    for (const auto &c : cases)
        EXPECT_EQ(velto::host::isValidUtf8(c.text), c.valid) << c.text;

    std::string prog = "velto_desktop", a = "eins", bad = "\xff", b = "drei zwei";
    char *argv[] = {prog.data(), a.data(), bad.data(), b.data(), nullptr};
    EXPECT_EQ(velto::host::collectCommandLineArguments(4, argv),
              (std::vector<std::string>{"eins", "", "drei zwei"}));
}
