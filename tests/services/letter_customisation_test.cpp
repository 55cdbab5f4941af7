/*
 * Pins how a letter customisation is written as JSON text, laid over current values and kept in
 * storage under a key. The encoding and storage tests both read their result back through
 * applyStored with a default customisation as the base, so they depend on its reading rules, which
 * the middle test covers alone. The storage calls are awaited one after another because each
 * expectation rests on the state the call before it left.
 */
#include <gtest/gtest.h>

#include "services/letter_customisation.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace velto;
using velto::test::await;
namespace lc = velto::letter_customisation;

namespace {

LetterCustomisation sample()
{
    LetterCustomisation c;
    // Each text carries its own index, a tag and quotes, so the round trip shows swapped fields
    // and missing JSON escaping.
    for (int i = 0; i < 8; ++i)
        c.texts[i] = QStringLiteral("teks %1 {{nama_sekolah}} \"kutip\"").arg(i);
    c.fontFamily = QStringLiteral("Arial");
    c.fontSize = 12.0;
    return c;
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(LetterCustomisation, EncodesInTheStoredKeyOrderWithARealSize)
{
    const QString text = lc::encode(sample());
    QStringList order{"judul_surat", "nomor_surat", "pembuka", "hari_tanggal", "waktu",
                      "tempat",      "keperluan",   "penutup", "font_family",  "font_size"};
    // indexOf gives -1 for a missing key, which is not greater than this start value, so a missing
    // key fails just as one out of order does.
    int last = -1;
    for (const QString &key : order) {
        const int at = text.indexOf(QLatin1Char('"') + key + QLatin1Char('"'));
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    // QJsonDocument itself would write a whole number as 12, so this pins the decimal part.
    EXPECT_TRUE(text.endsWith("\"font_size\":12.0}"));
    EXPECT_EQ(lc::applyStored(QJsonDocument::fromJson(text.toUtf8()).object(), {}), sample());
}

TEST(LetterCustomisation, AWrongTypeStopsAtItsKey)
{
    LetterCustomisation current;
    current.texts.fill(QStringLiteral("lama"));
    current.fontFamily = QStringLiteral("Georgia");
    current.fontSize = 11.0;

    // The number under pembuka ends the reading: the two keys before it are applied, while waktu
    // and font_size keep their current values although they are valid.
    const LetterCustomisation stopped =
        lc::applyStored(object(R"({"judul_surat":"A","nomor_surat":"B","pembuka":5,"waktu":"W","font_size":14})"),
                        current);
    EXPECT_EQ(stopped.texts[0], "A");
    EXPECT_EQ(stopped.texts[1], "B");
    EXPECT_EQ(stopped.texts[2], "lama");
    EXPECT_EQ(stopped.texts[4], "lama");
    EXPECT_EQ(stopped.fontSize, 11.0);

    // A null text differs from a wrong type: the current text stays and font_size is still read.
    const LetterCustomisation partial = lc::applyStored(object(R"({"penutup":null,"font_size":12})"), current);
    EXPECT_EQ(partial.texts[7], "lama");
    EXPECT_EQ(partial.fontFamily, "Georgia");
    EXPECT_DOUBLE_EQ(partial.fontSize, 12.0);

    // A null font or size is left out, and what follows it still loads.
    const LetterCustomisation nulls =
        lc::applyStored(object(R"({"penutup":"Baru","font_family":null,"font_size":null})"), current);
    EXPECT_EQ(nulls.texts[7], "Baru");
    EXPECT_EQ(nulls.fontFamily, "Georgia");
    EXPECT_DOUBLE_EQ(nulls.fontSize, 11.0);
    EXPECT_DOUBLE_EQ(lc::applyStored(object(R"({"font_family":null,"font_size":14})"), current).fontSize, 14.0);
}

TEST(LetterCustomisation, SavedLoadedAndRemovedByKey)
{
    // The storage must hold no row for this key when the test starts.
    EXPECT_FALSE(await(lc::load("surat_panggilan")));
    await(lc::save("surat_panggilan", sample()));
    LetterCustomisation second = sample();
    second.fontSize = 9.0;
    await(lc::save("surat_panggilan", second)); // replaces the row
    const auto stored = await(lc::load("surat_panggilan"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(lc::applyStored(*stored, {}), second);
    EXPECT_FALSE(await(lc::load("surat_aktif")));
    await(lc::remove("surat_panggilan"));
    EXPECT_FALSE(await(lc::load("surat_panggilan")));
}
