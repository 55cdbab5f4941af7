/*
 * Feeds literal JSON bodies to the sync helpers and compares the results, with no server or
 * database involved. Each test turns text into a value through parse() and hands it to one helper:
 * finding the list in an answer, deciding whether more pages follow, or merging school and
 * settings into one map. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "core/sync/sync_json.h"

#include <QJsonDocument>

using namespace velto;

namespace {

// QJsonDocument expects an object or array at the root, but some cases are a bare string or null,
// so the text is wrapped in brackets and the first element taken. Malformed text leaves an empty
// array, and at(0) then gives an undefined value instead of failing.
QJsonValue parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

TEST(SyncJson, ListOfAnAnswer)
{
    struct Case { const char *body; const char *alternative; int size; bool found; };
    const Case cases[] = {
        {R"({"data": [1, 2]})", "", 2, true},
        {R"({"data": {"x": 1}, "students": [1, 2, 3]})", "students", 3, true},
        {R"({"students": [1]})", "", 0, false}, // only the two register pulls read it
        {R"([1, 2, 3, 4])", "", 4, true},
        {R"({"message": "ok"})", "", 0, false},
        {R"("<html>Error</html>")", "", 0, false},
        {R"(null)", "", 0, false},
    };
    for (const Case &c : cases) {
        const auto list = sync_json::answerList(parse(c.body), QString::fromLatin1(c.alternative));
        EXPECT_EQ(list.has_value(), c.found) << c.body;
        // An empty optional must not be dereferenced, so the size is compared only when a list was
        // found.
        if (list) {
            EXPECT_EQ(list->size(), c.size) << c.body;
        }
    }
}

TEST(SyncJson, MorePagesOnlyBelowTheLastPage)
{
    EXPECT_TRUE(sync_json::hasMorePages(parse(R"({"current_page": 1, "last_page": 3})")));
    EXPECT_FALSE(sync_json::hasMorePages(parse(R"({"current_page": 3, "last_page": 3})")));
    // Without a usable current page the answer is false; reading the gap as 0 would give 0 < 3 and
    // ask for another page.
    EXPECT_FALSE(sync_json::hasMorePages(parse(R"({"last_page": 3})")));
    EXPECT_FALSE(sync_json::hasMorePages(parse(R"({"current_page": null, "last_page": 3})")));
    EXPECT_FALSE(sync_json::hasMorePages(parse(R"([1, 2])")));
}

TEST(SyncJson, SettingsMergeTakesTheFirstNonNullSource)
{
    const QJsonObject body = parse(R"({
        "school": {"id": 7, "name": "SMP Negeri 2 Sewon", "npsn": "20401234", "phone": "0274-1",
                   "city": "Bantul", "motto": "Cerdas", "kop_line1": "PEMERINTAH KABUPATEN BANTUL",
                   "principal_name": "Drs. Sutrisno", "acronym": "SMPN2", "custom_domain": null,
                   "extra": "dari sekolah"},
        "settings": {"phone": "0274-2", "school_tagline": null, "headmaster_name": "Dra. Wahyuni",
                     "custom_domain": "smpn2sewon.sch.id", "state": "Sleman", "extra": "dari pengaturan"}
    })").toObject();
    const QVariantMap merged = sync_json::mergeSchoolSettings(body, QStringLiteral("Placeholder"));

    EXPECT_EQ(merged.value("id").toLongLong(), 7);
    EXPECT_EQ(merged.value("name").toString(), "SMP Negeri 2 Sewon");
    EXPECT_EQ(merged.value("school_code").toString(), "20401234");
    EXPECT_EQ(merged.value("phone").toString(), "0274-1"); // from the school alone
    EXPECT_EQ(merged.value("state").toString(), "Bantul");  // school city before settings state
    EXPECT_EQ(merged.value("tagline").toString(), "Cerdas"); // null setting falls through
    EXPECT_EQ(merged.value("custom_domain").toString(), "smpn2sewon.sch.id");
    EXPECT_EQ(merged.value("acronym").toString(), "SMPN2");
    EXPECT_EQ(merged.value("letter_header").toString(), "PEMERINTAH KABUPATEN BANTUL");
    // Here the order is reversed: headmaster_name from the settings beats the school's own
    // principal_name.
    EXPECT_EQ(merged.value("principal_name").toString(), "Dra. Wahyuni");
    // Neither level nor status_lembaga is in the body, so the merge has to supply both.
    EXPECT_EQ(merged.value("level").toString(), "SMP/MTs");
    EXPECT_EQ(merged.value("status_lembaga").toString(), "Negeri");
    EXPECT_EQ(merged.value("extra").toString(), "dari pengaturan"); // settings win outside the table
}

TEST(SyncJson, SettingsMergeNullsAKeyWithoutSources)
{
    // `email` came in through the settings, but the table takes it from the school only.
    const QJsonObject body = parse(R"({"school": {"name": "SD Inpres"}, "settings": {"email": "tu@sd.sch.id"}})").toObject();
    const QVariantMap merged = sync_json::mergeSchoolSettings(body, QStringLiteral("Placeholder"));
    // A missing key would also read back as null, so contains() is what proves the key was
    // written.
    EXPECT_TRUE(merged.contains("email"));
    EXPECT_TRUE(merged.value("email").isNull());
    EXPECT_EQ(merged.value("id").toLongLong(), 1);

    const QVariantMap bare = sync_json::mergeSchoolSettings(QJsonObject{}, QStringLiteral("Placeholder"));
    EXPECT_EQ(bare.value("name").toString(), "Placeholder");
}

} // namespace
