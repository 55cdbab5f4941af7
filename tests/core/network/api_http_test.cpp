/*
 * Checks how api_http reads a server's answer, with hand-built values only: no server runs and
 * nothing is sent. Each test walks a table of cases and names the row through SCOPED_TRACE, so a
 * failing line can be traced to its input. The first test covers the id found in a body, the
 * second the wording for a failed request, and the third whether an answer with status 200 or 201
 * really confirms a change or a create.
 */
#include <gtest/gtest.h>

#include "core/network/api_http.h"

#include <QJsonArray>
#include <QJsonObject>

using velto::api_http::Answer;

namespace {

// Takes a QJsonValue rather than a number, so rows can also put text, a fraction or a boolean
// where the id belongs.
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
        // The id the body carries, whatever the status or the success flag says.
        std::optional<qint64> named;
        // The id only if the answer also confirms the create: status 202 with id 7 names 7 but
        // creates nothing.
        std::optional<qint64> created;
    };
    // The id inside "data" comes first, and a missing or null one falls back to the id beside it,
    // so {"data": {}, "id": 9} gives 9. Text is trimmed and parsed, as " 12 " gives 12. Only whole
    // numbers above zero count. A success flag that is present must be the boolean true: the text
    // "ya" blocks the create although id 4 is still read.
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

// What a screen is told about a failed request, and whether an answer that
// arrived did the change it was sent for.
TEST(ApiHttpOutcome, TellsRefusalFromAbsenceWithTheServersWords)
{
    using velto::OutcomeKind;
    using velto::api_http::Failure;
    struct Case
    {
        const char *what;
        Failure failure;
        OutcomeKind kind;
        QString text;
    };
    const QJsonObject message{{"message", "Nama rombel sudah dipakai."}};
    const QJsonObject validation{{"errors", QJsonObject{{"name", QJsonArray{"Nama wajib diisi."}}}}};
    // The server's own message wins, then its first validation error, then the wording stored in
    // the failure; the "x" in the second row must therefore never show. The 403 wording already
    // ends in its status, which must not be added twice. A 500 counts as unreachable although an
    // answer arrived.
    const Case cases[] = {
        {"422 with message", Failure{true, true, 422, message, false, {}, "Permintaan ditolak oleh server (HTTP 422)."},
         OutcomeKind::refused, "Gagal menyimpan rombel: Nama rombel sudah dipakai. (HTTP 422)"},
        {"422 with validation errors", Failure{true, true, 422, validation, false, {}, "x"},
         OutcomeKind::refused, "Gagal menyimpan rombel: Nama wajib diisi. (HTTP 422)"},
        {"403 without body", Failure{true, true, 403, {}, false, {}, "Permintaan ditolak oleh server (HTTP 403)."},
         OutcomeKind::refused, "Gagal menyimpan rombel: Permintaan ditolak oleh server (HTTP 403)."},
        {"500", Failure{true, true, 500, {}, false, {}, "Server mengalami gangguan (HTTP 500)."},
         OutcomeKind::unreachable, "Gagal menyimpan rombel: server sedang bermasalah. (HTTP 500)"},
        {"no answer", Failure{true, false, 0, {}, true, {}, "Tidak dapat terhubung ke server."},
         OutcomeKind::unreachable, "Gagal menyimpan rombel: server tidak dapat dijangkau."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const velto::Outcome outcome = velto::api_http::outcomeOf(c.failure);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.failureText(QStringLiteral("menyimpan rombel")), c.text);
    }
}

TEST(ApiHttpOutcome, AnAnswerThatIsNotTheExpectedShapeIsNoSuccess)
{
    struct Case
    {
        const char *what;
        int status;
        QJsonValue body;
        // A change needs no id, a create does: {"success": true} alone confirms the first but not
        // the second.
        bool change;
        bool create;
    };
    const Case cases[] = {
        {"object with id", 201, withData(5), true, true},
        {"object without id", 200, QJsonObject{{"success", true}}, true, false},
        {"success false", 200, QJsonObject{{"success", false}, {"message", "Operasi gagal di server."}}, false, false},
        {"html page", 200, QJsonValue(QStringLiteral("<html>login</html>")), false, false},
        {"empty body", 200, QJsonValue(), false, false},
        {"list", 200, QJsonArray{1}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Answer answer{c.status, c.body, {}};
        EXPECT_EQ(velto::api_http::acceptedChange(answer).success, c.change);
        // Declared inside the loop so that an id from an earlier row cannot satisfy the
        // has_value() check of a later one.
        std::optional<qint64> id;
        const velto::Outcome created = velto::api_http::acceptedCreate(answer, &id);
        EXPECT_EQ(created.success, c.create);
        EXPECT_EQ(id.has_value(), c.create);
        // An answer did arrive, so the kind must be refused and not unreachable.
        if (!created.success) {
            EXPECT_EQ(created.kind, velto::OutcomeKind::refused);
        }
    }
    const velto::Outcome refused = velto::api_http::acceptedChange(
        Answer{200, QJsonObject{{"success", false}, {"message", "Operasi gagal di server."}}, {}});
    // The status is added to the server's words even when it is 200.
    EXPECT_EQ(refused.message, QStringLiteral("Operasi gagal di server. (HTTP 200)"));
}

} // namespace
