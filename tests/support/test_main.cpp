#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/test_env.h"

// Every test executable runs headless with its own profile folders, so the
// real path rules run against a throw-away tree.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    velto::test::ProcessProfile profile;
    return RUN_ALL_TESTS();
}
