#pragma once

// The school's server of a test case: the fake server on loopback, started
// and made the program's server before the case, and the scope of state
// holders the case builds on it, ended before the server stops. The
// database, client and vault are fresh for every case already (see
// fresh_services), so the case starts on an empty database.

#include "providers/app_scope.h"
#include "support/fake_school_server.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace velto::test {

class ServerScope : public ::testing::Test
{
public:
    // What the program knows of the server when the case starts.
    enum class Access {
        open,      // the routes answer without a token; its address is stored
        signedIn,  // tokens needed; the address and the clerk's token are stored
        signedOut, // tokens needed; the address is stored, no session
        unstored,  // only started: the case stores the address itself
    };

protected:
    explicit ServerScope(Access access = Access::open) : m_access(access) {}

    void SetUp() override;
    void TearDown() override;

    // Stores `address` as the program's server and rebuilds the client on it.
    static void useServer(const QString &address);

    // The account of Access::signedIn.
    static FakeAccount clerk();

    // Waits until `on` (the case's server when not given) has answered
    // `times` requests of `method` and `path`, counted since its start or
    // clearLog(), and the program has taken every answer in: none of its
    // requests is open and the database is idle. What those answers set
    // off has run by then, so a check of what did not happen may follow.
    bool waitAnswered(const QString &method, const QString &path, int times = 1) const;
    static bool waitAnswered(const FakeSchoolServer &on, const QString &method, const QString &path, int times = 1);

    FakeSchoolServer server;
    // The holders of a case that needs them (built by the case or a fixture).
    std::unique_ptr<AppScope> scope;

private:
    Access m_access;
};

} // namespace velto::test
