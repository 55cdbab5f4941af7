/*
 * Pins the rules that turn a template, a built-in kind or a stated purpose into the starting texts
 * of a letter. The first tests cover the fixed descriptors and how one is found by name or file.
 * The next ones cover the built-in kinds and the chain that sorts a template into a family, which
 * then decides title, number and date. The last ones cover the drafting rules picked by purpose.
 * Dates are passed in, and many lie near the end of a month or year, because the added days must
 * carry over while the number keeps the month and year of the given day.
 */
#include <gtest/gtest.h>

#include "services/letter_draft_rules.h"
#include "services/letter_kinds.h"
#include "services/surat_template_registry.h"
#include "support/qt_printers.h"

#include <QDate>

using namespace velto;
namespace lk = velto::letter_kinds;

namespace {

// File and title have no default because the family is chosen from them. Name and ids matter just
// where a title is missing or a number is built, so most callers leave them out.
TemplateModel templ(std::optional<QString> file, std::optional<QString> title, QString name = QStringLiteral("Template"),
                    std::optional<qint64> id = std::nullopt, std::optional<qint64> serverId = std::nullopt)
{
    TemplateModel t;
    t.file = std::move(file);
    t.title = std::move(title);
    t.name = std::move(name);
    t.id = id;
    t.serverId = serverId;
    return t;
}

} // namespace

TEST(SuratTemplateRegistry, ElevenDescriptorsInTheirFixedOrder)
{
    const auto &items = SuratTemplateRegistry::items();
    // The entries below are read by index, so a wrong count ends the test here.
    ASSERT_EQ(items.size(), 11);
    QStringList keys;
    for (const auto &item : items)
        keys << item.templateKey;
    // The order is part of the behaviour, because a search takes the first descriptor that fits.
    // It does not follow the numbers in the keys: the one with 26 stands last.
    EXPECT_EQ(keys, (QStringList{"01_surat_dinas_umum", "02_surat_undangan", "09_surat_tugas", "10_surat_perintah",
                                 "11_surat_keterangan_aktif_siswa", "12_surat_keterangan_lulus",
                                 "19_surat_panggilan_orang_tua", "25_surat_mutasi_pindah", "28_sk_pembagian_tugas",
                                 "29_sk_panitia", "26_surat_mou_kerja_sama"}));
    // The committee decree carries its own lists, not the teacher-task ones.
    const auto &panitia = items.at(9);
    EXPECT_EQ(panitia.considerations.size(), 2);
    EXPECT_EQ(panitia.decisions.size(), 4);
    EXPECT_TRUE(panitia.decisions.first().startsWith("KESATU : Membentuk"));
    EXPECT_EQ(items.at(8).decisions.size(), 5);
}

TEST(SuratTemplateRegistry, FindMetaTriesFourTestsPerDescriptorInOrder)
{
    // An empty name fits the first descriptor, even when the file names another one, while an
    // empty file fits none. The name "sk" finds the graduation letter, which stands ahead of both
    // decrees. Upper case makes no difference, as 29_SK_PANITIA shows.
    const struct {
        QString name;
        std::optional<QString> file;
        std::optional<QString> key; // none: no descriptor
    } cases[] = {
        {"surat_panggilan", std::nullopt, "19_surat_panggilan_orang_tua"},
        {"surat_mutasi", std::nullopt, "25_surat_mutasi_pindah"},
        {"surat_dinas", std::nullopt, "01_surat_dinas_umum"},
        {"surat_aktif", std::nullopt, std::nullopt},
        {"surat_prestasi", std::nullopt, std::nullopt},
        {"surat_kelakuan_baik", std::nullopt, std::nullopt},
        {"", std::nullopt, "01_surat_dinas_umum"},
        {"", QStringLiteral("29_sk_panitia"), "01_surat_dinas_umum"},
        {"sk", std::nullopt, "12_surat_keterangan_lulus"},
        {"Surat Keterangan Lulus", std::nullopt, "12_surat_keterangan_lulus"},
        {"Tidak Ada", QStringLiteral("09_surat_tugas"), "09_surat_tugas"},
        {"Tidak Ada", QStringLiteral(""), std::nullopt},
        {"29_SK_PANITIA", std::nullopt, "29_sk_panitia"},
        {"Nota Kesepahaman", std::nullopt, "26_surat_mou_kerja_sama"},
    };
    for (const auto &c : cases) {
        const auto meta = SuratTemplateRegistry::findMeta(c.name, c.file);
        // Presence is compared on its own, so a descriptor found where none is expected fails too.
        // The key is read just when both sides have one.
        EXPECT_EQ(meta.has_value(), c.key.has_value()) << c.name.toStdString();
        if (meta && c.key) {
            EXPECT_EQ(meta->templateKey, *c.key) << c.name.toStdString();
        }
    }
}

TEST(LetterKinds, MonthNamesFallBackToOktober)
{
    EXPECT_EQ(lk::getMonthName(1), "Januari");
    EXPECT_EQ(lk::getMonthName(12), "Desember");
    // Numbers just outside 1 to 12 get a month name instead of failing, so a caller cannot tell a
    // wrong month from October by the result.
    EXPECT_EQ(lk::getMonthName(0), "Oktober");
    EXPECT_EQ(lk::getMonthName(13), "Oktober");
}

TEST(LetterKinds, DatesRollOverMonthAndYearWhileTheNumberKeepsToday)
{
    // The meeting is two days after the given day: 30 January leads to 1 February, and 28 February
    // 2028 to 1 March because that year has a 29th. The number is built from the given day itself,
    // so 31 December 2026 keeps 12 and 2026 although the meeting falls in 2027.
    const struct {
        QDate today;
        QString hariTanggal;
        QString number;
    } cases[] = {
        {QDate(2027, 1, 30), "1 Februari 2027", "421.5 / 1 / TU / 2027"},
        {QDate(2026, 12, 31), "2 Januari 2027", "421.5 / 12 / TU / 2026"},
        {QDate(2028, 2, 28), "1 Maret 2028", "421.5 / 2 / TU / 2028"},
    };
    for (const auto &c : cases) {
        const LetterTexts t = lk::initialTexts(c.today);
        EXPECT_EQ(t.hariTanggal, c.hariTanggal);
        EXPECT_EQ(t.number, c.number);
        EXPECT_EQ(t.heading, QStringLiteral("Kepada Yth.\nBapak / Ibu Orang Tua / Wali dari:"));
    }
}

TEST(LetterKinds, BuiltInKindsLeaveTheHeadingAndUnknownKeysChangeNothing)
{
    const QDate today(2026, 3, 10);
    for (const LetterKind &kind : lk::builtInLetterKinds()) {
        // The texts come back as an optional, so a listed kind whose key has no texts ends the
        // test here, with its key in the message.
        const auto texts = lk::builtInKindTexts(kind.key, today);
        ASSERT_TRUE(texts) << kind.key.toStdString();
        // The missing heading tells the caller to keep the present one, which an empty string
        // could not express.
        EXPECT_FALSE(texts->heading.has_value());
        EXPECT_FALSE(texts->title.isEmpty());
    }
    EXPECT_EQ(lk::builtInKindTexts("surat_aktif", today)->number, "421.3 / 112 / TU / 2026");
    // This kind sets its date three days ahead, from the 10th to the 13th.
    EXPECT_EQ(lk::builtInKindTexts("surat_dinas", today)->hariTanggal, "13 Maret 2026");
    // The lookup takes keys, so a letter's wording and an empty string both give no texts.
    EXPECT_FALSE(lk::builtInKindTexts("Surat Undangan Rapat", today));
    EXPECT_FALSE(lk::builtInKindTexts("", today));
}

TEST(LetterKinds, TemplateFamiliesFollowTheChainAndItsExceptions)
{
    // Family 0 means that no rule matched and the general letter applies. The rules are tried one
    // after another and the first match wins, so several rows hold words of two families to show
    // which comes first. Parts of a file name count wherever they stand: rekap_10.html is family
    // 10 by its number alone.
    const struct {
        std::optional<QString> file;
        std::optional<QString> title;
        int family;
    } cases[] = {
        {"02_surat_undangan.html", "Undangan Rapat", 2},
        {"02_surat_undangan.html", "Rapat Dinas Umum", 1},   // "dinas umum" is tested first
        {std::nullopt, "Undangan Rapat Dinas Umum", 1},
        {"sk_tugas.html", "Surat Tugas Guru", 0},            // 09 skips a file with "sk"
        {"perintah_tugas.html", "Surat Perintah Tugas", 10}, // …or "perintah"; 10 takes it by its word
        {"tugas.html", "Surat Tugas Guru", 9},
        {"pkl.html", "Surat Pengantar PKL", 23},             // 05 skips a file with "pkl"
        {"pengantar.html", "Surat Pengantar PKL", 5},
        {"rekap_10.html", "Rekap", 10},
        {"2024_10_rekap.html", "Rekap", 2},                  // 2024 holds "02"
        {std::nullopt, "Surat Keterangan Lulus", 12},
        {std::nullopt, "Daftar SKL", 12},
        {"penelitian_izin.html", "Surat Izin Penelitian", 24},
        {std::nullopt, "Surat Izin Kegiatan", 16},
        {std::nullopt, "Perjanjian Kerja Sama", 27},
        {std::nullopt, "Naskah PKS", 27},
        {std::nullopt, "SK Pembagian Tugas", 9},             // "tugas" and no file: 09 comes first
        {"28_sk.html", "SK Pembagian Tugas", 28},            // the file's "sk" skips 09
        {std::nullopt, "Laporan Kegiatan", 30},
        {std::nullopt, "Catatan", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lk::templateFamily(templ(c.file, c.title)), c.family)
            << c.file.value_or("-").toStdString() << " | " << c.title.value_or("-").toStdString();
}

TEST(LetterKinds, TemplateTitleNumberAndGeneralLetter)
{
    const QDate march(2026, 3, 5);
    // The middle of a plain number is the local id, then the server id, then 1: an id of 7 gives
    // 421.7, a server id of 42 gives 421.42, and neither gives 421.1. The two decree rows have an
    // id of 3 that must not show, since a decree brings its own fixed number and title.
    const struct {
        TemplateModel t;
        QString title;
        QString number;
    } cases[] = {
        {templ(std::nullopt, "Catatan Khusus", "X"), "CATATAN KHUSUS", "421.1 / 3 / TU / 2026"},
        {templ(std::nullopt, std::nullopt, "Catatan", 7), "CATATAN", "421.7 / 3 / TU / 2026"},
        {templ(std::nullopt, "Catatan", "X", std::nullopt, 42), "CATATAN", "421.42 / 3 / TU / 2026"},
        {templ("28_sk.html", "SK Guru", "X", 3), "KEPUTUSAN KEPALA {{nama_sekolah}}", "421.1 / 028 / SK / 2026"},
        {templ(std::nullopt, "SK Panitia Lomba", "X", 3), "KEPUTUSAN KEPALA {{nama_sekolah}}", "421.1 / 029 / SK / 2026"},
    };
    for (const auto &c : cases) {
        const LetterTexts texts = lk::templateTexts(c.t, march);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.number, c.number);
        // Unlike a built-in kind, a template brings a heading, so it replaces the one in the
        // letter.
        EXPECT_TRUE(texts.heading.has_value());
    }
    // The general letter's purpose is the title as written.
    const LetterTexts general = lk::templateTexts(templ("sk_tugas.html", "Surat Tugas Guru"), march);
    EXPECT_EQ(general.keperluan, "Surat Tugas Guru");
    EXPECT_EQ(general.hariTanggal, "5 Maret 2026");
    // Tags that are not letter variables stay as written.
    EXPECT_TRUE(lk::templateTexts(templ(std::nullopt, "Surat Edaran"), march).heading->contains("{{SASARAN_PENERIMA}}"));
    // The period runs from the given day to two days later. Both the month and the year change,
    // and the year is written once, at the end.
    EXPECT_EQ(lk::templateTexts(templ(std::nullopt, "Surat Perintah Kerja"), QDate(2026, 12, 30)).hariTanggal,
              "Periode: 30 Desember s.d. 1 Januari 2027");
}

namespace ld = velto::letter_draft;

TEST(DraftAssistant, PurposesPickTheirRuleByTheFirstWord)
{
    // The rules stand in the order of the purposes list and are compared by index, so moving a
    // purpose there means moving its rule here.
    const ld::Rule expected[] = {ld::Rule::Undangan, ld::Rule::Panggilan, ld::Rule::Tugas,
                                 ld::Rule::Aktif,    ld::Rule::Rekomendasi, ld::Rule::General,
                                 ld::Rule::General,  ld::Rule::General,   ld::Rule::General};
    // The loop reads nine entries by index, so a shorter list has to end the test first.
    ASSERT_EQ(ld::purposes().size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ld::ruleFor(ld::purposes().at(i)), expected[i]) << ld::purposes().at(i).toStdString();
    EXPECT_EQ(ld::ruleFor("surat undangan"), ld::Rule::General); // case-sensitive
}

TEST(DraftAssistant, DraftTextsByRule)
{
    const QDate today(2026, 9, 30);
    // From 30 September an invitation falls three days later and a summons two, while a task runs
    // from the first to the third day after. An active student letter has a school year in place
    // of a date, and its number holds no month. The other numbers pad the month to 09, unlike the
    // plain 9 that initialTexts would write.
    const struct {
        QString purpose;
        QString title;
        QString number;
        QString hariTanggal;
    } cases[] = {
        {"Undangan Rapat Resmi", "SURAT UNDANGAN RESMI", "005 / 09 / TU / 2026", "3 Oktober 2026"},
        {"Panggilan Orang Tua / Wali Siswa", "SURAT PANGGILAN ORANG TUA / WALI", "421.5 / 09 / TU / 2026", "2 Oktober 2026"},
        {"Surat Tugas / SPPD Dinas", "SURAT PERINTAH TUGAS (SPT)", "421.2 / SPT / 09 / 2026", "1 s.d. 3 Oktober 2026"},
        {"Surat Keterangan Siswa Aktif", "SURAT KETERANGAN SISWA AKTIF", "421.3 / 112 / TU / 2026", "Tahun Ajaran 2026/2027"},
        {"Surat Rekomendasi Beasiswa / Prestasi", "SURAT REKOMENDASI RESMI", "421.4 / REK / 09 / 2026", "30 September 2026"},
        {"Surat Izin / Dispensasi Kegiatan", "SURAT DINAS RESMI SEKOLAH", "421 / TU / 09 / 2026", "30 September 2026"},
    };
    for (const auto &c : cases) {
        const LetterTexts t = ld::draft(c.purpose, "Wali Kelas 9A", "Rapat", "SMP Contoh", today);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.number, c.number);
        EXPECT_EQ(t.hariTanggal, c.hariTanggal) << c.purpose.toStdString();
        // The instruction becomes the purpose of the letter unchanged, whichever rule is picked.
        EXPECT_EQ(t.keperluan, "Rapat");
    }
    // An empty instruction is replaced by a default purpose for the invitation. Three days after
    // 30 December is 2 January, so the year moves on, and the school name is built into the place.
    const LetterTexts undangan = ld::draft("Undangan Rapat Resmi", "Dewan Guru", "", "SMP Contoh", QDate(2026, 12, 30));
    EXPECT_EQ(undangan.heading, QStringLiteral("Kepada Yth.\nDewan Guru\ndi Tempat"));
    EXPECT_EQ(undangan.hariTanggal, "2 Januari 2027");
    EXPECT_EQ(undangan.keperluan, "Koordinasi dan Evaluasi Program Pembelajaran Sekolah");
    EXPECT_EQ(undangan.tempat, "Aula / Ruang Rapat SMP Contoh");
    // Blanks are an instruction like any other.
    EXPECT_EQ(ld::draft("Undangan Rapat Resmi", "R", "   ", "S", today).keperluan, "   ");
    // A task letter names the school as the one who assigns, and the recipient follows on a line
    // of its own.
    EXPECT_EQ(ld::draft("Surat Tugas / SPPD Dinas", "Bu Dewi", "I", "S", today).heading,
              QStringLiteral("Kepala S dengan ini menugaskan kepada:\nBu Dewi"));
}

TEST(DraftAssistant, ChoosingAPurposeRewritesTheFieldsOnlyForItsWords)
{
    // A student's name is worked into the recipient for a summons. Without one, the next check
    // expects a general form that still reads as a full phrase.
    EXPECT_EQ(ld::fillForPurpose("Panggilan Orang Tua / Wali Siswa", QStringLiteral("Ani")).recipient,
              QStringLiteral("Bapak/Ibu Orang Tua / Wali dari Ani"));
    EXPECT_EQ(ld::fillForPurpose("Panggilan Orang Tua / Wali Siswa", std::nullopt).recipient,
              QStringLiteral("Bapak/Ibu Orang Tua / Wali Siswa"));
    // This recipient holds no student name, so it needs none to be chosen.
    EXPECT_EQ(ld::fillForPurpose("Surat Rekomendasi Beasiswa / Prestasi", std::nullopt).recipient,
              QStringLiteral("Kepada Pihak yang Berkepentingan"));
    // An invitation has no wording of its own here. Both values are absent although a student is
    // given, so a caller can tell "leave the field" from "make it empty".
    const auto none = ld::fillForPurpose("Undangan Rapat Resmi", QStringLiteral("Ani"));
    EXPECT_FALSE(none.recipient);
    EXPECT_FALSE(none.instruction);
}
