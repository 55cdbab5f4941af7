/*
 * Checks the row conversions of letters, templates and schools, the equality rules of the first
 * two, and the text form of the letter enums. These readers are more forgiving than those that
 * throw on a wrong type: text ids are parsed, alternative column names are tried, and unusable
 * JSON gives an empty result. Each round trip goes from object to row to object, so a value must
 * be stored in a form that its own reader understands.
 */
#include <gtest/gtest.h>

#include "core/support/clock.h"
#include "model_test_util.h"
#include "models/letter_model.h"
#include "models/school_model.h"
#include "models/template_model.h"

#include <QDate>

using namespace velto;
using velto::test::row;

TEST(LetterModel, LenientIdsAndDefaults)
{
    // The clock is fixed before the row is read, because the missing date and creation time are
    // filled from it and could not be compared otherwise.
    Clock::setForTests(QDateTime(QDate(2027, 3, 9), QTime(10, 15, 30)));
    const LetterModel a = LetterModel::fromMap(row(R"({"id": "15", "template_id": "x"})"));
    EXPECT_EQ(a.id, 15);
    // Text that is no number leaves the optional id empty, while "15" above is parsed to 15.
    EXPECT_EQ(a.templateId, std::nullopt);
    EXPECT_EQ(a.uuid, "");
    EXPECT_EQ(a.date, "2027-03-09");
    EXPECT_EQ(a.subject, "Surat Dinas");
    EXPECT_EQ(a.correspondenceType, "outgoing");
    EXPECT_EQ(a.syncStatus, "pending");
    EXPECT_EQ(a.createdAt, "2027-03-09T10:15:30.000000");
}

TEST(LetterModel, TemplateData)
{
    // An empty size means that no template data is expected at all, which is not the same as a
    // size of 0, an object without keys.
    struct Case { QVariant in; std::optional<int> size; };
    const Case cases[] = {
        {QVariant("{}"), 0},
        {QVariant(R"({"a": 1, "b": "x"})"), 2},
        {QVariant("[1, 2]"), std::nullopt},
        {QVariant("bukan json"), std::nullopt},
        {QVariant(""), std::nullopt},
        {QVariant(QVariantMap{{"k", 1}}), 1},
        {QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        // The column may hold JSON text or a ready map. An array, broken text, empty text and NULL
        // each give no data instead of an exception.
        const auto data = LetterModel::fromMap({{"template_data", c.in}}).templateData;
        EXPECT_EQ(data.has_value(), c.size.has_value()) << c.in.toString().toStdString();
        // A mismatch is already reported above; the guard keeps the size check from reading an
        // empty optional.
        if (data && c.size) {
            EXPECT_EQ(data->size(), *c.size);
        }
    }
}

TEST(LetterModel, RowRoundTripAndEquality)
{
    LetterModel l;
    l.id = 1;
    l.uuid = "u-1";
    l.templateData = QJsonObject{{"nama", "Budi"}};
    l.date = "2026-03-04";
    l.isLocked = true;
    l.createdAt = l.updatedAt = "2026-03-04T10:00:00.000000";
    const QVariantMap m = l.toMap();
    EXPECT_EQ(m.value("is_locked").toInt(), 1);
    // The unset creator is left out of the row, not written as a null value.
    EXPECT_FALSE(m.contains("created_by"));
    const LetterModel back = LetterModel::fromMap(m);
    EXPECT_EQ(back.templateData, l.templateData);
    EXPECT_EQ(back.toMap(), m);

    LetterModel other;
    other.uuid = "u-1";
    // The uuid is the one value set on both, so the differing id, date and lock do not count. The
    // hashes must agree as well, or a QSet or QHash would keep equal letters twice.
    EXPECT_EQ(other, l);
    EXPECT_EQ(qHash(other), qHash(l));
}

TEST(TemplateModel, FileFormatAndPlaceholders)
{
    struct Case { QVariantMap in; std::optional<QString> file; QString format; };
    const Case cases[] = {
        {{{"file", "surat.docx"}}, QStringLiteral("surat.docx"), "docx"},
        {{{"file", "SURAT.DOCX"}}, QStringLiteral("SURAT.DOCX"), "html"},
        {{{"file_path", "a/b.docx"}}, QStringLiteral("a/b.docx"), "html"},
        {{{"file", "x.docx"}, {"format", "pdf"}}, QStringLiteral("x.docx"), "pdf"},
        {{}, std::nullopt, "html"},
    };
    // An explicit format wins. Without one, only a name under "file" that ends in lower-case .docx
    // gives docx; SURAT.DOCX, or the same ending under "file_path", stays html.
    for (const Case &c : cases) {
        const TemplateModel t = TemplateModel::fromMap(c.in);
        EXPECT_EQ(t.file, c.file);
        EXPECT_EQ(t.format, c.format);
    }

    EXPECT_EQ(TemplateModel::fromMap({{"placeholders", R"(["nama", 5])"}}).placeholders,
              QStringList({"nama", "5"}));
    // Valid JSON that is not an array is treated like broken text: the list is empty and nothing
    // is thrown.
    EXPECT_TRUE(TemplateModel::fromMap({{"placeholders", "{}"}}).placeholders.isEmpty());
    EXPECT_TRUE(TemplateModel::fromMap({{"placeholders", "rusak"}}).placeholders.isEmpty());

    const TemplateModel named = TemplateModel::fromMap({{"title", "Undangan"}});
    // A lone title fills the name too; with neither, the name falls back to a fixed text.
    EXPECT_EQ(named.name, "Undangan");
    EXPECT_EQ(named.title, "Undangan");
    EXPECT_EQ(TemplateModel::fromMap({}).name, "Template Surat");
}

TEST(TemplateModel, RowRoundTripAndEquality)
{
    TemplateModel t = TemplateModel::fromMap({{"id", 2}, {"file", "a.html"}, {"placeholders", QVariantList{"x", 1}}});
    const QVariantMap m = t.toMap();
    // The list is stored as JSON text. The number 1 was already turned into text on reading, so it
    // is written as "1" and reads back the same.
    EXPECT_EQ(m.value("placeholders").toString(), R"(["x","1"])");
    const TemplateModel back = TemplateModel::fromMap(m);
    EXPECT_EQ(back.placeholders, t.placeholders);
    EXPECT_EQ(back.file, t.file);

    TemplateModel a, b;
    a.file = "a.html";
    b.file = "b.html";
    a.name = b.name = "Sama";
    EXPECT_FALSE(a == b); // both have a file: the file decides
    b.file.reset();
    // With one file gone the file no longer decides, and the shared name makes the two equal.
    EXPECT_EQ(a, b);
}

TEST(SchoolModel, AlternativesAndDefaults)
{
    const SchoolModel s = SchoolModel::fromMap(row(
        R"({"school_name": "SMP 1", "npsn": 2010, "status": "Swasta", "letter_header": "PEMDA",
            "city": "Bandung", "headmaster_name": "Bu Kepsek", "established_year": 1985})"));
    EXPECT_EQ(s.id, 0);
    EXPECT_EQ(s.name, "SMP 1");
    EXPECT_EQ(s.schoolCode, "2010");
    EXPECT_EQ(s.statusLembaga, "Swasta");
    EXPECT_EQ(s.kopLine1, "PEMDA");
    // One incoming header fills both fields, but the row below keeps it under kop_line1 alone.
    EXPECT_EQ(s.letterHeader, "PEMDA");
    EXPECT_EQ(s.state, "Bandung");
    EXPECT_EQ(s.principalName, "Bu Kepsek");
    EXPECT_EQ(s.establishedYear, "1985");
    EXPECT_EQ(s.level, "SMP/MTs");

    const QVariantMap m = s.toMap();
    EXPECT_EQ(m.value("kop_line1").toString(), "PEMDA");
    EXPECT_FALSE(m.contains("letter_header"));
    EXPECT_EQ(m.size(), 27);
    // An unreadable id becomes 0, the same value as a missing one, while "7" is parsed.
    EXPECT_EQ(SchoolModel::fromMap(row(R"({"id": "abc"})")).id, 0);
    EXPECT_EQ(SchoolModel::fromMap(row(R"({"id": "7"})")).id, 7);
    EXPECT_EQ(SchoolModel::fromMap({}).statusLembaga, "Negeri");
}

TEST(LetterEnums, TextForm)
{
    EXPECT_EQ(toString(LetterTargetType::siswa), "LetterTargetType.siswa");
    EXPECT_EQ(toString(LetterLayoutType::sk), "LetterLayoutType.sk");
    // double is a C++ keyword, hence the underscore in the enumerator; the text form drops it.
    EXPECT_EQ(toString(LetterSignerType::double_), "LetterSignerType.double");
}
