#pragma once

// The base of every test: before each test case the process-wide services
// start afresh (database connection and file, server client, vault cache,
// clock, resource folders, engine binding) in a profile folder of the test's
// own, so an area's executable passes run as one process as well as one
// process per test. Installed once by the test main as a gtest listener, so
// plain TEST() cases get it too.

#include <gtest/gtest.h>

#include <QString>

namespace velto::test {

class FreshServices : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &info) override;
    void OnTestEnd(const ::testing::TestInfo &info) override;

    // Closes what a test may have left open and points APPDATA, USERPROFILE
    // and HOME at a new empty folder. Tests may call it to start over.
    static void reset();
};

// The current test's profile folder (holds appdata/, profile/ and home/).
QString profileRoot();

} // namespace velto::test
