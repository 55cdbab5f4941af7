#pragma once

// The main window of a clerk signed in to the sample school (the fake
// server in this process), after the first synchronisation, active and at
// the smallest window size.

#include "shell_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velto::test {

class SignedInFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        server.seedSampleSchool();
        server.addAccount({QStringLiteral("admin@sekolah.test"), QStringLiteral("admin"), QStringLiteral("velto123"), {},
                           QJsonObject{{"id", 1},
                                       {"name", "Admin Tata Usaha"},
                                       {"email", "admin@sekolah.test"},
                                       {"username", "admin"},
                                       {"primary_role", "admin_sekolah"},
                                       {"roles", QJsonArray{"admin_sekolah"}}}});
        signInAndSync(server.baseUrl());
        if (HasFatalFailure())
            return;
        router->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(router.get()));
        ASSERT_TRUE(mainWindow());
    }
};

} // namespace velto::test
