/*
 * Checks LetterProvider against a local database: the reference numbers it gives, and the lists,
 * filters, selection and requests it keeps. The numbering tests mainly create letters through the
 * provider and read the stored number back by subject; the counter they share is the row in the
 * numberings table. The register tests fill correspondence directly, set off loads and wait until
 * isLoading() is false before they look. Failures are brought about by dropping a table or
 * stopping the server, not by replacing the provider's parts.
 */
#include <gtest/gtest.h>

#include "core/database/local_database.h"
#include "core/support/clock.h"
#include "core/support/dates.h"
#include "core/network/api_http.h"
#include "core/sync/sync_engine.h"
#include "providers/letter_provider.h"
#include "support/qt_printers.h"
#include "support/sync_fixtures.h"
#include "support/await.h"

#include <QDate>
#include <QSet>
#include <QSignalSpy>

using velto::Database;
using velto::LetterProvider;
using velto::LocalDatabase;
using velto::QueryOptions;
using velto::Rows;
using velto::test::await;

namespace {

Database &db()
{
    return *await(LocalDatabase::database());
}

// Writes the row past the provider: it gets no reference number, leaves the numbering untouched
// and counts as synced.
void insertLetter(const QString &uuid, const QString &type, const QString &subject,
                  const QString &date, const QString &recipient = QStringLiteral("Wali Murid"))
{
    await(db().insert(QStringLiteral("correspondence"),
                      {{"uuid", uuid}, {"correspondence_type", type}, {"subject", subject},
                       {"date", date}, {"recipient", recipient}, {"sync_status", "synced"}}));
}

Rows numberings()
{
    return await(db().query(QStringLiteral("numberings")));
}

// Without a number the provider has to take one; the subject then decides the classification, as
// the category here is the same each time.
LetterProvider::NewLetter newLetter(QString subject, QString date, QString number = {})
{
    LetterProvider::NewLetter letter;
    letter.category = QStringLiteral("Kedinasan & Umum");
    letter.subject = std::move(subject);
    letter.date = std::move(date);
    letter.referenceNumber = std::move(number);
    letter.recipient = QStringLiteral("Orang Tua Siswa");
    letter.sender = QStringLiteral("Tata Usaha");
    return letter;
}

// Empty both when no such letter exists and when it has no number. Subjects have to be unique
// within a test, since the first match is taken.
QString storedNumber(const QString &subject)
{
    QueryOptions options;
    options.where = QStringLiteral("subject = ?");
    options.whereArgs = {subject};
    const Rows rows = await(db().query(QStringLiteral("correspondence"), options));
    return rows.isEmpty() ? QString() : rows.first().value("reference_number").toString();
}

} // namespace

TEST(LetterNumbering, FormatAndClassification)
{
    struct Case
    {
        const char *category;
        const char *subject;
        qint64 lastNumber;
        QDate date;
        const char *format;
        const char *expected;
    };
    const char *standard = "{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}";
    // The number written is lastNumber plus one, padded to three digits, and the subject's words
    // pick the classification. First entry: 6 becomes 007, Undangan gives 005 and March gives III,
    // so 005/007/SMK/III/2025. Where two rules would fit, their order decides: Surat Keterangan
    // Undangan gets 421.3, not 005.
    const Case cases[] = {
        {"Kedinasan & Umum", "Undangan Rapat Komite", 6, {2025, 3, 10}, standard, "005/007/SMK/III/2025"},
        {"Kedinasan & Umum", "Surat Tugas Mengajar", 0, {2025, 7, 14}, standard, "421.2/001/SMK/VII/2025"},
        // "sk" anywhere, also inside a word, wins over every later rule.
        {"Umum", "Rapat diskusi guru", 41, {2024, 12, 1}, standard, "421.1/042/SMK/XII/2024"},
        {"Umum", "Surat SK Pengangkatan", 0, {2024, 1, 1}, standard, "421.1/001/SMK/I/2024"},
        {"Umum", "Surat Keterangan Undangan", 0, {2024, 2, 1}, standard, "421.3/001/SMK/II/2024"},
        {"Umum", "Surat Perintah Piket", 0, {2024, 2, 1}, standard, "421.2/001/SMK/II/2024"},
        {"Umum", "Pemberitahuan Libur", 0, {2024, 4, 1}, standard, "420/001/SMK/IV/2024"},
        {"Umum", "Surat Pengantar", 0, {2024, 5, 1}, standard, "421.5/001/SMK/V/2024"},
        {"Umum", "MoU Kerja Sama", 0, {2024, 6, 1}, standard, "421.6/001/SMK/VI/2024"},
        {"Umum", "Rapat Komite", 0, {2024, 8, 1}, standard, "421/001/SMK/VIII/2024"},
        // No truncation to three digits.
        {"Umum", "Rapat", 999, {2024, 9, 1}, standard, "421/1000/SMK/IX/2024"},
        {"Umum", "Rapat", 1233, {2024, 10, 1}, standard, "421/1234/SMK/X/2024"},
        // Text outside the tags stays; a tag may repeat or be missing.
        {"Umum", "Rapat", 4, {2024, 11, 1}, "No. {NO}-{NO} ({TAHUN})", "No. 005-005 (2024)"},
    };
    for (const Case &c : cases) {
        const QString result = LetterProvider::formatReferenceNumber(
            QString::fromUtf8(c.format), c.lastNumber, QStringLiteral("SMK"),
            QString::fromUtf8(c.category), QString::fromUtf8(c.subject), QDateTime(c.date, QTime(9, 0)));
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.subject;
    }
}

TEST(LetterNumbering, FirstLetterCreatesTheNumberingRowAndAdvancesIt)
{
    LetterProvider provider;
    ASSERT_TRUE(numberings().isEmpty());

    EXPECT_TRUE(await(provider.createLetter(newLetter("Surat Tugas Mengajar", "2025-07-14"))));
    EXPECT_EQ(storedNumber("Surat Tugas Mengajar"), "421.2/001/SMK/VII/2025");
    ASSERT_EQ(numberings().size(), 1);
    EXPECT_EQ(numberings().first().value("last_number").toInt(), 1);

    // Only looks ahead: it answers 002 without moving the counter, so the letter created next
    // still gets 002.
    EXPECT_EQ(await(provider.generateNextReferenceNumber("Umum", QDateTime(QDate(2025, 8, 1), {}), "Rapat")),
              "421/002/SMK/VIII/2025");
    EXPECT_TRUE(await(provider.createLetter(newLetter("Undangan Rapat", "2025-08-01"))));
    EXPECT_EQ(storedNumber("Undangan Rapat"), "005/002/SMK/VIII/2025");
}

TEST(LetterNumbering, UsesTheStoredRowAndLeavesAGivenNumberAlone)
{
    await(db().insert(QStringLiteral("numberings"),
                      {{"format", "{NO}/{UNIT}/{TAHUN}"}, {"last_number", 998}, {"unit_code", "SMP"}}));
    LetterProvider provider;

    // A given number is stored as typed and uses nothing up: last_number stays 998, so the next
    // letter without one gets 999.
    EXPECT_TRUE(await(provider.createLetter(newLetter("Rapat Guru", "2026-02-03", "A/17/2026"))));
    EXPECT_EQ(storedNumber("Rapat Guru"), "A/17/2026");
    EXPECT_EQ(numberings().first().value("last_number").toInt(), 998);

    EXPECT_TRUE(await(provider.createLetter(newLetter("Rapat Wali", "2026-02-03"))));
    EXPECT_EQ(storedNumber("Rapat Wali"), "999/SMP/2026");
    EXPECT_TRUE(await(provider.createLetter(newLetter("Rapat Kepala", "2026-02-03"))));
    EXPECT_EQ(storedNumber("Rapat Kepala"), "1000/SMP/2026");
}

TEST(LetterNumbering, UnreadableDateNumbersWithTodayAndKeepsTheText)
{
    // The clock is pinned because today supplies the month and year when the letter's date cannot
    // be read: 9 March 2027 gives III/2027.
    velto::Clock::setForTests(QDateTime(QDate(2027, 3, 9), QTime(10, 15)));
    LetterProvider provider;
    EXPECT_TRUE(await(provider.createLetter(newLetter("Rapat Guru", "besok pagi"))));

    EXPECT_EQ(storedNumber("Rapat Guru"), "421/001/SMK/III/2027");
    ASSERT_EQ(provider.letters().size(), 1);
    EXPECT_EQ(provider.letters().first().date, "besok pagi");
    EXPECT_EQ(provider.letters().first().syncStatus, "pending");
    EXPECT_EQ(provider.letters().first().correspondenceType, "outgoing");
}

TEST(LetterNumbering, ConcurrentLettersNeverShareANumber)
{
    LetterProvider provider;
    constexpr int count = 12;
    // QCoro tasks begin when called, so all twelve are under way before the first is awaited. If
    // taking a number were not one indivisible step, two of them could read the same last_number.
    std::vector<QCoro::Task<bool>> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(provider.createLetter(newLetter(QStringLiteral("Rapat %1").arg(i), "2025-01-05")));
    for (auto &task : tasks)
        EXPECT_TRUE(await(std::move(task)));

    QSet<QString> numbers;
    for (int i = 0; i < count; ++i)
        numbers.insert(storedNumber(QStringLiteral("Rapat %1").arg(i)));
    // A set drops duplicates, so twelve entries mean twelve different numbers; with 012 among them
    // and last_number at 12, none was skipped either.
    EXPECT_EQ(numbers.size(), count);
    EXPECT_TRUE(numbers.contains("421/001/SMK/I/2025"));
    EXPECT_TRUE(numbers.contains("421/012/SMK/I/2025"));
    EXPECT_EQ(numberings().first().value("last_number").toInt(), count);
}

// Examples the kinds, the families and the draft assistant write are no
// letter's number; a number typed by the office is.
TEST(LetterNumbering, AnExampleNumberCountsAsNoNumber)
{
    velto::Clock::setForTests(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    const struct {
        const char *typed;
        // True when the typed text is to be replaced by a generated number. The shape alone does
        // not decide: 421.3 / 112 / TU / 2026 is an example, 421.3 / 113 / TU / 2026 is not.
        bool example;
    } cases[] = {
        {"421.5 / 12 / TU / 2026", true},       // summons kind, this month
        {"421.5 / 3 / TU / 2025", true},        // the same kind opened another month
        {"421.3 / 112 / TU / 2026", true},      // active-student kind and the assistant
        {"421.1 / 028 / SK / 2026", true},      // a decree family
        {"421.7 / 12 / TU / 2026", true},       // a template outside the families, by its id
        {"421.2 / SPT / 12 / 2026", true},      // the assistant's assignment
        {"421 / TU / 12 / 2026", true},         // the assistant's general letter
        {"  005 / 089 / TU / 2026 ", true},
        {"421.3 / 113 / TU / 2026", false},
        {"421.5/001/SMK/XII/2026", false},
        {"A/17/2026", false},
    };
    // Counts the numbers given so far. The examples use up 001 to 008 in turn; each subject is a
    // Rapat, so the stored number begins with 421 whatever the typed example began with.
    int generated = 0;
    int i = 0;
    for (const auto &c : cases) {
        LetterProvider provider;
        const QString subject = QStringLiteral("Rapat ke-%1").arg(++i);
        ASSERT_TRUE(await(provider.createLetter(newLetter(subject, "2026-12-16", QString::fromUtf8(c.typed)))));
        const QString stored = storedNumber(subject);
        if (c.example) {
            ++generated;
            EXPECT_EQ(stored, QStringLiteral("421/%1/SMK/XII/2026").arg(generated, 3, 10, QLatin1Char('0'))) << c.typed;
        } else {
            EXPECT_EQ(stored, QString::fromUtf8(c.typed)) << c.typed;
        }
    }
    velto::Clock::resetForTests();
}

TEST(LetterNumbering, ANumberGivenIsNeverOneTheRegisterHoldsForTheYear)
{
    // last_number is 4 in each case, so 005 is the first candidate and held numbers push it on.
    // They are compared by value and year: 5 / SMP / 2026 blocks 005, and so does 005/TU/2026
    // despite its other unit.
    const struct {
        const char *what;
        QStringList held; // reference numbers already in the register
        const char *expected;
    } cases[] = {
        {"nothing held", {}, "005/SMP/2026"},
        {"the next two held", {"005/SMP/2026", "006/SMP/2026"}, "007/SMP/2026"},
        {"held with spaces", {"5 / SMP / 2026"}, "006/SMP/2026"},
        {"held under another unit", {"005/TU/2026"}, "006/SMP/2026"},
        {"held in another year", {"005/SMP/2025"}, "005/SMP/2026"},
    };
    for (const auto &c : cases) {
        // The cases share one database, so both tables are emptied first; a row left over would
        // shift the next case's number.
        await(db().execute(QStringLiteral("DELETE FROM correspondence")));
        await(db().execute(QStringLiteral("DELETE FROM numberings")));
        await(db().insert(QStringLiteral("numberings"),
                          {{"format", "{NO}/{UNIT}/{TAHUN}"}, {"last_number", 4}, {"unit_code", "SMP"}}));
        int n = 0;
        // Each held row is dated in 2026, also the one numbered 005/SMP/2025. As 005 is still
        // given there, the year that counts is the one in the number, not the letter's date.
        for (const QString &number : c.held)
            await(db().insert(QStringLiteral("correspondence"),
                              {{"uuid", QStringLiteral("held-%1").arg(++n)}, {"correspondence_type", "outgoing"},
                               {"subject", "Lama"}, {"date", "2026-01-05"}, {"reference_number", number}}));
        LetterProvider provider;
        ASSERT_TRUE(await(provider.createLetter(newLetter("Baru", "2026-02-03"))));
        EXPECT_EQ(storedNumber("Baru"), QString::fromUtf8(c.expected)) << c.what;
    }
}

class LetterLeases : public velto::test::SyncServerTest
{
};

// Two desktops lease blocks one after the other; this one runs offline
// through its block and must stop at its end, not run into the other's.
TEST_F(LetterLeases, TwoDesktopsBlocksNeverOverlapAndAUsedUpBlockGivesNoNumber)
{
    // The server's last number is 66, so this desktop leases 067 and 068 and the other one starts
    // at 69.
    server.setNumbering(QJsonObject{{"format", "{NO}/{UNIT}/{TAHUN}"}, {"last_number", 66}, {"unit_code", "TU"}});
    ASSERT_TRUE(await(velto::SyncEngine::instance().leaseOfflineNumbers(2)));
    // The other desktop's lease, as its program sends it.
    QJsonObject otherLease;
    otherLease.insert(QStringLiteral("count"), 2);
    const velto::api_http::Answer other =
        await(velto::api_http::post(QStringLiteral("/correspondence/lease-numbers"), otherLease));
    ASSERT_EQ(other.body.toObject().value("start_number").toInt(), 69);

    // Offline from here on.
    server.stop();
    LetterProvider provider;
    const QStringList subjects{"Rapat Satu", "Rapat Dua", "Rapat Tiga"};
    EXPECT_TRUE(await(provider.createLetter(newLetter(subjects.at(0), "2026-03-02"))));
    EXPECT_TRUE(await(provider.createLetter(newLetter(subjects.at(1), "2026-03-02"))));
    EXPECT_EQ(storedNumber(subjects.at(0)), "067/TU/2026");
    EXPECT_EQ(storedNumber(subjects.at(1)), "068/TU/2026");

    // The block is used up: no number, no letter, and the reason.
    EXPECT_FALSE(await(provider.createLetter(newLetter(subjects.at(2), "2026-03-02"))));
    EXPECT_EQ(storedNumber(subjects.at(2)), QString());
    const LetterProvider::NumberResult taken = await(provider.takeReferenceNumber("Umum", "Rapat"));
    EXPECT_FALSE(taken.number.has_value());
    EXPECT_TRUE(taken.problem.startsWith("blok nomor offline sudah habis (nomor terakhir 068)")) << taken.problem.toStdString();
    // The counter still stands at 68: a refused request does not move it. Had it gone on, 069
    // would be the other desktop's first number.
    EXPECT_EQ(numberings().first().value("last_number").toInt(), 68);
    EXPECT_EQ(countRows("correspondence", "reference_number LIKE ?", {"069%"}), 0);
}

class LetterRegister : public ::testing::Test
{
protected:
    // Letter i is dated i days after 1 January 2025, so newest first means 119 down to 000. Of the
    // 120, 40 are incoming and 80 outgoing; the even ones go to Komite. The number in the subject
    // is padded to three digits, so Surat 00 matches just 000 to 009.
    void SetUp() override
    {
        // 120 letters: 2 pages of 50 and one of 20; every third incoming.
        for (int i = 0; i < 120; ++i) {
            insertLetter(QStringLiteral("u-%1").arg(i), i % 3 == 0 ? "incoming" : "outgoing",
                         QStringLiteral("Surat %1").arg(i, 3, 10, QLatin1Char('0')),
                         QDate(2025, 1, 1).addDays(i).toString(Qt::ISODate),
                         i % 2 ? QStringLiteral("Dinas Pendidikan") : QStringLiteral("Komite"));
        }
    }

    LetterProvider provider;
};

TEST_F(LetterRegister, PagesAreBoundedAndTheCurrentPageIsNotFetchedAgain)
{
    await(provider.loadLetters(1));
    EXPECT_EQ(provider.totalLetters(), 120);
    EXPECT_EQ(provider.totalPages(), 3);
    ASSERT_EQ(provider.letters().size(), 50);
    // Newest first.
    EXPECT_EQ(provider.letters().first().subject, "Surat 119");

    QSignalSpy spy(&provider, &LetterProvider::changed);
    // 0, 4 and -1 lie outside the 3 pages and 1 is the page shown, so none of them may send a
    // signal. The wait comes before the count so that a load started by mistake would show.
    for (int page : {0, 4, 1, -1}) {
        provider.goToPage(page);
        ASSERT_TRUE(velto::test::waitUntil([&] { return !provider.isLoading(); })) << page;
        EXPECT_EQ(spy.count(), 0) << page;
        EXPECT_EQ(provider.currentPage(), 1) << page;
    }

    // A fast worker may finish the whole load before goToPage returns; the
    // busy state is still announced.
    bool sawLoading = false;
    QObject::connect(&provider, &LetterProvider::changed, [&] { sawLoading = sawLoading || provider.isLoading(); });
    provider.goToPage(3);
    EXPECT_TRUE(sawLoading);
    EXPECT_TRUE(velto::test::waitUntil([&] { return !provider.isLoading(); }));
    EXPECT_EQ(provider.currentPage(), 3);
    ASSERT_EQ(provider.letters().size(), 20);
    EXPECT_EQ(provider.letters().last().subject, "Surat 000");

    // loadLetters applies no bound: an empty page 7.
    await(provider.loadLetters(7));
    EXPECT_EQ(provider.currentPage(), 7);
    EXPECT_TRUE(provider.letters().isEmpty());
}

TEST_F(LetterRegister, FiltersNarrowThePageButNotTheTypeCounts)
{
    provider.setTypeFilter(QStringLiteral("outgoing"));
    // Komite stands in no subject, so the match has to come from the recipient.
    provider.setSearchQuery(QStringLiteral("Komite"));
    EXPECT_TRUE(velto::test::waitUntil([&] { return !provider.isLoading(); }));
    // Outgoing letters with an even index: 0..119 even and not divisible by 3.
    int expected = 0;
    for (int i = 0; i < 120; ++i)
        expected += (i % 2 == 0 && i % 3 != 0);
    // 60 even numbers less the 20 divisible by 6 leave 40, which fits on one page, so the loop
    // below sees every match. The two type counts still cover all 120 letters.
    EXPECT_EQ(provider.totalLetters(), expected);
    EXPECT_EQ(provider.incomingCount(), 40);
    EXPECT_EQ(provider.outgoingCount(), 80);
    for (const auto &letter : provider.letters()) {
        EXPECT_EQ(letter.correspondenceType, "outgoing");
        EXPECT_EQ(letter.recipient.value_or(QString()), "Komite");
    }
}

TEST_F(LetterRegister, SelectionFollowsTheFirstRowOnlyWhenNothingIsSelected)
{
    await(provider.loadLetters(1));
    ASSERT_TRUE(provider.selectedLetter());
    EXPECT_EQ(provider.selectedLetter()->subject, "Surat 119");

    // A selection off the page is kept.
    await(provider.loadLetters(2));
    EXPECT_EQ(provider.selectedLetter()->subject, "Surat 119");

    // Deleting the selected letter clears it; the refetch picks the new first row.
    await(provider.loadLetters(1));
    // Page 1 was loaded again first, so the new first row is 118 and not one of page 2.
    EXPECT_TRUE(await(provider.deleteLetter(*provider.selectedLetter()->id)));
    ASSERT_TRUE(provider.selectedLetter());
    EXPECT_EQ(provider.selectedLetter()->subject, "Surat 118");
    EXPECT_EQ(provider.totalLetters(), 119);

    // Deleting another letter keeps the selection.
    const qint64 other = *provider.letters().at(5).id;
    EXPECT_TRUE(await(provider.deleteLetter(other)));
    EXPECT_EQ(provider.selectedLetter()->subject, "Surat 118");
}

TEST_F(LetterRegister, TheLastRequestWinsAndAFailedFetchEndsLoading)
{
    // Three changes in a row without a wait between them. The result has to meet both filters:
    // Surat 00 leaves ten letters, and incoming leaves the four divisible by 3. An older answer
    // arriving late must not replace it.
    provider.goToPage(1);
    provider.setSearchQuery(QStringLiteral("Surat 00"));
    provider.setTypeFilter(QStringLiteral("incoming"));
    EXPECT_TRUE(velto::test::waitUntil([&] { return !provider.isLoading(); }));
    EXPECT_EQ(provider.totalLetters(), 4); // 000, 003, 006, 009
    EXPECT_EQ(provider.letters().size(), 4);

    await(db().execute(QStringLiteral("DROP TABLE correspondence")));
    // With the table gone the fetch fails; the old rows are cleared and loading ends, where a
    // stuck flag would hold up each wait on isLoading().
    await(provider.fetchLetters());
    EXPECT_FALSE(provider.isLoading());
    EXPECT_TRUE(provider.letters().isEmpty());
}

// The typed text is searched as written: "%", "_" and "\\" are no wildcards.
TEST(LetterSearch, MatchesTheTypedTextLiterally)
{
    const QStringList subjects = {"Diskon 50% SPP", "Rapat a_b", "Rapat axb", "Folder C:\\arsip", "Folder C:arsip"};
    // Each subject is dated a day after the one before, so results come in reverse order of the
    // list: rapat finds axb before a_b, and also shows that case is ignored.
    for (int i = 0; i < subjects.size(); ++i)
        insertLetter(QString("like-%1").arg(i), "outgoing", subjects[i], "2026-03-0" + QString::number(i + 1));

    struct Case {
        const char *query;
        QStringList expected;
    };
    // As a wildcard, % would find all five subjects and a_b would find Rapat axb too; the
    // backslash must find itself and not swallow the letter after it. The last query holds a quote
    // and SQL, and has to be searched for like other text.
    for (const Case &c : {Case{"%", {"Diskon 50% SPP"}}, Case{"a_b", {"Rapat a_b"}}, Case{"_", {"Rapat a_b"}},
                          Case{"\\", {"Folder C:\\arsip"}}, Case{"C:\\a", {"Folder C:\\arsip"}},
                          Case{"rapat", {"Rapat axb", "Rapat a_b"}}, Case{"'; DROP TABLE x; --", {}}}) {
        LetterProvider provider;
        provider.setSearchQuery(QString::fromUtf8(c.query));
        ASSERT_TRUE(velto::test::waitUntil([&] { return !provider.isLoading(); })) << c.query;
        QStringList found;
        for (const auto &letter : provider.letters())
            found << letter.subject;
        EXPECT_EQ(found, c.expected) << c.query;
        EXPECT_EQ(provider.totalLetters(), c.expected.size()) << c.query;
    }
}

TEST(LetterTemplates, AFailedFetchKeepsTheListItHeld)
{
    for (const char *name : {"Surat Undangan", "Surat Keterangan"})
        await(db().insert(QStringLiteral("templates"), {{"name", name}, {"title", name}, {"category", "Umum"}}));
    LetterProvider provider;
    await(provider.fetchTemplates());
    ASSERT_EQ(provider.templates().size(), 2);

    await(db().execute(QStringLiteral("DROP TABLE templates")));
    // Unlike fetchLetters(), which empties its list when its table is gone, this fetch leaves the
    // two templates in place.
    await(provider.fetchTemplates());
    EXPECT_EQ(provider.templates().size(), 2);
}

TEST(LetterTemplates, AFetchShowsTheTableAsItIsNowAndTellsOnlyOfAChange)
{
    for (const char *name : {"Surat Undangan", "Surat Keterangan"})
        await(db().insert(QStringLiteral("templates"), {{"name", name}, {"title", name}, {"category", "Umum"}}));
    LetterProvider provider;
    // Counts over the whole test, not per case: the expected values run 1, 1, 2, 3, and the second
    // fetch adds none as it finds the same rows.
    int told = 0;
    QObject::connect(&provider, &LetterProvider::changed, [&told] { ++told; });
    struct Case
    {
        const char *what;
        std::function<void()> change;
        int count;
        int told;
    };
    // The order matters: the removal deletes the SK row that the case before it added.
    const std::vector<Case> cases{
        {"first fetch", [] {}, 2, 1},
        {"again, nothing changed", [] {}, 2, 1},
        {"a template added",
         [] { await(db().insert(QStringLiteral("templates"), {{"name", "SK"}, {"title", "SK"}, {"category", "SK"}})); }, 3, 2},
        {"a template removed", [] { await(db().execute(QStringLiteral("DELETE FROM templates WHERE name = 'SK'"))); }, 2, 3},
    };
    for (const Case &c : cases) {
        c.change();
        await(provider.fetchTemplates());
        EXPECT_EQ(provider.templates().size(), c.count) << c.what;
        EXPECT_EQ(told, c.told) << c.what;
    }
}

TEST(LetterRequests, EachRaiseIsAnsweredOnce)
{
    LetterProvider provider;
    EXPECT_FALSE(provider.consumeCatalogModalRequest());

    // Two different requests are raised together; consuming the catalogue's leaves the draft's
    // waiting, and the one for a new letter, not raised yet, answers false.
    provider.openCatalogModal();
    provider.triggerAiDraft();
    EXPECT_EQ(provider.catalogModalTrigger(), 1);
    EXPECT_TRUE(provider.consumeCatalogModalRequest());
    EXPECT_FALSE(provider.consumeCatalogModalRequest());
    EXPECT_FALSE(provider.consumeNewLetterRequest());
    EXPECT_TRUE(provider.consumeAiDraftRequest());

    // Two raises before anyone asks count as one, so the second consume answers false.
    provider.triggerNewLetter();
    provider.triggerNewLetter();
    EXPECT_TRUE(provider.consumeNewLetterRequest());
    EXPECT_FALSE(provider.consumeNewLetterRequest());
    // A request that was consumed can be raised again.
    provider.openCatalogModal();
    EXPECT_TRUE(provider.consumeCatalogModalRequest());
}
