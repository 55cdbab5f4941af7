#include <gtest/gtest.h>

#include "platform/known_folders.h"
#include "support/test_env.h"

#include <QDir>

using velto::platform::ExportFolder;
using velto::platform::exportFolder;
using velto::test::ScopedEnv;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// The students' exports follow the profile variables, an empty one counting
// as not set; the staff exports follow the platform's Downloads folder.
TEST(ExportFolder, EachRegisterKeepsItsRule)
{
    struct Case
    {
        std::optional<QByteArray> profile;
        std::optional<QByteArray> home;
        ExportFolder rule;
        const char *expected;
    };
    const Case cases[] = {
        {"/u/ani", "/h/ani", ExportFolder::homeDownloads, "/u/ani/Downloads"},
        {QByteArray(), "/h/ani", ExportFolder::homeDownloads, "/h/ani/Downloads"},
        {std::nullopt, std::nullopt, ExportFolder::homeDownloads, "./Downloads"},
#ifndef Q_OS_WIN
        {"/u/ani", "/h/ani", ExportFolder::knownDownloads, "/h/ani/Downloads"},
        // No home folder: no Downloads nor documents folder to find.
        {"/u/ani", std::nullopt, ExportFolder::knownDownloads, "/u/ani/Documents/VeltoDesktop"},
#endif
    };
    for (const Case &c : cases) {
        const ScopedEnv profile("USERPROFILE", c.profile);
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(exportFolder(c.rule), QString::fromLatin1(c.expected))
            << c.profile.value_or("-").constData() << " " << c.home.value_or("-").constData();
    }
}
