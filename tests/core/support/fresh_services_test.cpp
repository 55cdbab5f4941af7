#include <gtest/gtest.h>

#include "core/network/api_http.h"
#include "core/support/async.h"
#include "support/fresh_services.h"
#include "support/server_scope.h"

#include <QJsonObject>

#include <memory>

namespace velto::test {
namespace {

QCoro::Task<> askAndNote(std::shared_ptr<bool> answered)
{
    const QString path = QStringLiteral("/ping");
    co_await api_http::get(path);
    *answered = true;
}

using FreshServicesTest = ServerScope;

// A request a test did not wait for is answered before the next test's
// services start afresh, not after, in the next test's profile.
TEST_F(FreshServicesTest, WorkATestLeftRunningEndsBeforeTheNextTest)
{
    FakeReply late = FakeReply::json(200, QJsonObject{{"ok", true}});
    late.delayMs = 300;
    server.script("GET", "/ping", late);

    auto answered = std::make_shared<bool>(false);
    detach(askAndNote(answered), "[FreshServicesTest] ping");
    FreshServices().OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_TRUE(*answered);
    EXPECT_EQ(server.count("GET", "/ping"), 1);
}

} // namespace
} // namespace velto::test
