#include <gtest/gtest.h>

#include "core/network/api_http.h"

#include <QJsonArray>
#include <QJsonObject>

using velto::api_http::Answer;

namespace {

QJsonObject withData(const QJsonValue &id)
{
    return QJsonObject{{"data", QJsonObject{{"id", id}}}};
}

// What a create answer names, and whether it confirms the create.
TEST(ApiHttpCreatedId, ReadsTheIdAndChecksTheCreate)
{
    struct Case
    {
        const char *what;
        int status;
        QJsonValue body;
        std::optional<qint64> named;
        std::optional<qint64> created;
    };
    const Case cases[] = {
        {"data id", 201, withData(7), 7, 7},
        {"own id as text", 200, QJsonObject{{"id", " 12 "}}, 12, 12},
        {"data without id, own id", 201, QJsonObject{{"data", QJsonObject{}}, {"id", 9}}, 9, 9},
        {"null data id, own id", 201, QJsonObject{{"data", QJsonObject{{"id", QJsonValue::Null}}}, {"id", 9}}, 9, 9},
        {"success true", 201, QJsonObject{{"success", true}, {"data", QJsonObject{{"id", 4}}}}, 4, 4},
        {"success false", 201, QJsonObject{{"success", false}, {"data", QJsonObject{{"id", 4}}}}, 4, std::nullopt},
        {"success as text", 200, QJsonObject{{"success", "ya"}, {"id", 4}}, 4, std::nullopt},
        {"accepted, not created", 202, withData(7), 7, std::nullopt},
        {"zero", 201, withData(0), std::nullopt, std::nullopt},
        {"negative", 201, withData(-3), std::nullopt, std::nullopt},
        {"fraction", 201, withData(2.5), std::nullopt, std::nullopt},
        {"word", 201, withData("baru"), std::nullopt, std::nullopt},
        {"boolean", 201, withData(true), std::nullopt, std::nullopt},
        {"no object", 201, QJsonArray{7}, std::nullopt, std::nullopt},
        {"no body", 201, QJsonValue(), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(velto::api_http::namedId(c.body), c.named);
        const Answer answer{c.status, c.body, {}};
        EXPECT_EQ(velto::api_http::createdId(answer), c.created);
    }
}

} // namespace
