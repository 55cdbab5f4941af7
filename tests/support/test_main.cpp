#include <gtest/gtest.h>

#include <QApplication>

#include "support/fresh_services.h"
#include "support/test_env.h"

// Every test executable runs headless; each test case gets fresh services in
// a profile folder of its own, so the real path rules run against a
// throw-away tree and the cases pass in one process or one process each.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    velto::test::ProcessProfile profile;
    ::testing::UnitTest::GetInstance()->listeners().Append(new velto::test::FreshServices);
    return RUN_ALL_TESTS();
}
