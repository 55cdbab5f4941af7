/*
 * Pins how tags in a letter text are replaced with values from a set of sources. The tests start
 * from one base set without student, employee, school or user, and add what a case needs, so the
 * sample values and signer fallbacks show wherever nothing was added. Replacement runs through one
 * fixed list of variables in order, and that order decides whether a tag brought in by a value is
 * filled as well. The last test walks the whole list, so a new variable must be accounted for
 * there.
 */
#include <gtest/gtest.h>

#include "services/letter_interpolation.h"
#include "services/letter_sample_values.h"

#include <algorithm>

using namespace velto;
using letter_interpolation::interpolate;

namespace {

// In a QR address this is followed by the number without its dots, blanks and slashes: "421.5 / 03
// / TU / 2026" ends as 421503TU2026.
const QString kPrefix = QStringLiteral("https://verify.velto.id/verify/doc/");

// The sources common to the cases. The signers are set because the principal and the staff member
// fall back to them when profile or user give no value.
LetterVariableSources base()
{
    LetterVariableSources s;
    s.today = QDate(2026, 3, 5);
    s.number = QStringLiteral("421.5 / 03 / TU / 2026");
    s.title = QStringLiteral("Surat Panggilan");
    s.signerLeftName = QStringLiteral("Pak Kepala");
    s.signerLeftNip = QStringLiteral("1970");
    s.signerRightName = QStringLiteral("Bu Staf");
    s.signerRightNip = QStringLiteral("1990");
    return s;
}

// The birth date is left out on purpose: the birth place case expects a dash after the comma.
StudentModel student()
{
    StudentModel st;
    st.name = QStringLiteral("Siti Rahma");
    st.nis = QStringLiteral("777");
    st.nisn = QStringLiteral("0077");
    st.gender = QStringLiteral("P");
    st.className = QStringLiteral("8B");
    st.birthPlace = QStringLiteral("Bontang");
    return st;
}

// The village is a parameter because its spelling is what the place cases vary.
SchoolModel school(const QString &village)
{
    SchoolModel sc;
    sc.name = QStringLiteral("SMP Negeri 2 Maju");
    sc.village = village;
    return sc;
}

} // namespace

TEST(LetterInterpolation, FillsEachVariableFromItsSource)
{
    const LetterVariableSources none = base();
    LetterVariableSources withStudent = base();
    withStudent.student = student();
    LetterVariableSources emptyStudent = base();
    // A student that is present but empty differs from no student: the fields read as dashes,
    // while a missing student gives the sample values.
    emptyStudent.student = StudentModel{};
    emptyStudent.student->gender = QStringLiteral("L");
    LetterVariableSources withSchool = base();
    // The word Desa, the blanks around it and the blank at the end must go, leaving "Mekar Sari".
    // The blank inside the name stays.
    withSchool.school = school(QStringLiteral("  Desa   Mekar Sari "));
    LetterVariableSources capsVillage = base();
    capsVillage.school = school(QStringLiteral("KELURAHAN  Baru"));
    LetterVariableSources bareDesa = base();
    // With nothing after the word there is no name to keep, so the word itself stays and the place
    // is not left empty.
    bareDesa.school = school(QStringLiteral("Desa"));
    LetterVariableSources emptyNumber = base();
    // An empty number leaves nomor_surat empty, while nomor_sk falls back to a fixed decree number
    // and the QR address ends after its prefix.
    emptyNumber.number.clear();
    LetterVariableSources term = base();
    // The year and semester differ from the 2026/2027 Ganjil that comes out without a term, so the
    // case shows that the given term is used.
    term.term = LetterSchoolTerm{QStringLiteral("2027/2028"), QStringLiteral("Genap")};
    LetterVariableSources tagInFields = base();
    // The two tags lie on either side in the order: qr_code comes after keperluan and is still
    // filled, while nama_siswa was handled before waktu brought its tag in, so that tag stays as
    // text.
    tagInFields.keperluan = QStringLiteral("cek {{qr_code}}");
    tagInFields.waktu = QStringLiteral("jam {{nama_siswa}}");
    LetterVariableSources taggedNumber = base();
    // The tags are filled before the number is stripped for the address: class 8B and NIS 777 give
    // 8B/777/2026, and then 8B7772026.
    taggedNumber.number = QStringLiteral("{{kelas}}/{{NIS}}/2026");
    taggedNumber.student = student();
    LetterVariableSources principal = base();
    principal.school = school(QString());
    // The profile gives a name but no NIP, so the NIP comes from the left signer, 1970. Name and
    // NIP are looked up separately.
    principal.school->principalName = QStringLiteral("Dra. Kepsek");
    LetterVariableSources user = base();
    // A user supplies the staff name, while the NIP still comes from the right signer, 1990.
    user.userName = QStringLiteral("admin tu");

    const auto &sample = sample_values::student();
    const struct {
        const char *what;
        LetterVariableSources sources;
        QString text;
        QString expected;
    } cases[] = {
        {"empty text", none, QString(), QString()},
        {"no braces", none, QStringLiteral("Tanpa variabel."), QStringLiteral("Tanpa variabel.")},
        {"four forms", withStudent, QStringLiteral("{{nama_siswa}}|{{NAMA_SISWA}}|{nama_siswa}|{NAMA_SISWA}"),
         QStringLiteral("Siti Rahma|Siti Rahma|Siti Rahma|Siti Rahma")},
        {"mixed case stays", withStudent, QStringLiteral("{{Nama_siswa}} {Nama_Siswa} {{tidak_ada}}"),
         QStringLiteral("{{Nama_siswa}} {Nama_Siswa} {{tidak_ada}}")},
        {"sample while nobody is chosen", none, QStringLiteral("{{nama_siswa}} {{nis}} {{kelas}} {{jenis_kelamin}}"),
         sample.name + QLatin1Char(' ') + sample.nis + QStringLiteral(" 9A Laki-laki")},
        {"chosen student", withStudent, QStringLiteral("{{nis_nisn}} {{kelas}} {{jenis_kelamin}}"),
         QStringLiteral("777 / 0077 8B Perempuan")},
        {"birth place without date", withStudent, QStringLiteral("{{ttl}}"), QStringLiteral("Bontang, -")},
        {"chosen student's empty fields are dashes, not samples", emptyStudent,
         QStringLiteral("{{nama_siswa}}|{{nis}}|{{agama}}|{{kelas}}|{{nama_prestasi}}"),
         QStringLiteral("-|-|-|-|-")},
        {"village after Desa", withSchool, QStringLiteral("{{tempat}} / {{desa}}"),
         QStringLiteral("Mekar Sari / Mekar Sari")},
        {"Kelurahan in capitals with two blanks", capsVillage, QStringLiteral("{{tempat}}"), QStringLiteral("Baru")},
        {"Desa alone stays", bareDesa, QStringLiteral("{{tempat}}"), QStringLiteral("Desa")},
        {"number and its address", none, QStringLiteral("{{nomor_surat}} {{nomor_sk}} {{qr_code}}"),
         QStringLiteral("421.5 / 03 / TU / 2026 421.5 / 03 / TU / 2026 ") + kPrefix + QStringLiteral("421503TU2026")},
        {"empty number", emptyNumber, QStringLiteral("[{{nomor_surat}}] {{nomor_sk}} {{qr_code}}"),
         QStringLiteral("[] 421.1 / 028 / SK / 2026 ") + kPrefix},
        {"dates", none, QStringLiteral("{{tanggal}} {{tanggal_surat}} {{tanggal_sk}}"),
         QStringLiteral("5 Maret 2026 5 Maret 2026 5 Maret 2026")},
        {"default school year", none, QStringLiteral("{{tahun_ajaran}} {{semester}}"),
         QStringLiteral("2026/2027 Ganjil")},
        {"active school year", term, QStringLiteral("{{tahun_ajaran}} {{tahun_pelajaran}} {{semester}}"),
         QStringLiteral("2027/2028 2027/2028 Genap")},
        // A tag a field brings in is filled only by variables after the field's own.
        {"later variable fills a field's tag", tagInFields, QStringLiteral("{{keperluan}}"),
         QStringLiteral("cek ") + kPrefix + QStringLiteral("421503TU2026")},
        {"earlier variable leaves a field's tag", tagInFields, QStringLiteral("{{waktu}}"),
         QStringLiteral("jam {{nama_siswa}}")},
        {"a tagged number: its QR address from the filled-in number", taggedNumber, QStringLiteral("{{qr_code}}"),
         kPrefix + QStringLiteral("8B7772026")},
        {"principal from the profile, staff from the user", principal,
         QStringLiteral("{{nama_kepsek}} {{nip_kepsek}} {{nama_sekolah}}"),
         QStringLiteral("Dra. Kepsek 1970 SMP Negeri 2 Maju")},
        {"signed-in user", user, QStringLiteral("{{nama_petugas_tu}} {{nip_petugas_tu}}"),
         QStringLiteral("admin tu 1990")},
        {"no user: right signer", none, QStringLiteral("{{nama_petugas_tu}}"), QStringLiteral("Bu Staf")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(interpolate(c.text, c.sources), c.expected) << c.what;
}

TEST(LetterInterpolation, TheSampleStudentHasNumbersOfTheirLengthAndIsBornInTheSampleDistrict)
{
    const LetterVariableSources nobody = base();
    const struct {
        const char *tag;
        int digits;
    } numbers[] = {{"{{nis}}", 8}, {"{{nisn}}", 10}, {"{{nik_siswa}}", 16}};
    // The sample numbers must have the length of real ones, since they show in a preview while
    // nobody is chosen.
    for (const auto &n : numbers) {
        const QString value = interpolate(QString::fromLatin1(n.tag), nobody);
        EXPECT_EQ(value.size(), n.digits) << n.tag;
        EXPECT_TRUE(std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); })) << n.tag;
    }
    // The birth place must be the end of the sample district's name, so the two cannot drift
    // apart.
    EXPECT_TRUE(sample_values::school().district->endsWith(interpolate(QStringLiteral("{{tempat_lahir}}"), nobody)));
    // endsWith is true for an empty string, so the check above would pass without a birth place.
    // This one rules that out.
    EXPECT_FALSE(interpolate(QStringLiteral("{{tempat_lahir}}"), nobody).isEmpty());
}

TEST(LetterInterpolation, RecipientComesFromTheFreeFieldsOrThePersonNeverTheSchool)
{
    // The tags for name, institution and address stand on lines of their own, so an empty value
    // shows as an empty line in the expected text.
    const QString heading = QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\n{{INSTANSI_PENERIMA}}\ndi {{ALAMAT_PENERIMA}}");
    LetterVariableSources general = base();
    general.target = LetterTargetType::umum;
    // The school has a name on purpose. It must not turn up as the recipient's institution.
    general.school = school(QString());
    general.heading = heading;
    general.generalRecipient = QStringLiteral("  Kepala Dinas  ");
    // The heading already says "di" before the address, so this must give "di Tempat" and not the
    // word twice. It names no institution, hence the empty line.
    general.generalAddress = QStringLiteral("di Tempat");
    LetterVariableSources agency = general;
    // An address that does not begin with "di" is taken as the institution, and the address itself
    // falls back to Tempat.
    agency.generalAddress = QStringLiteral("Dinas Pendidikan Kota");
    LetterVariableSources staff = base();
    staff.target = LetterTargetType::guru;
    staff.heading = heading;
    staff.employee = EmployeeModel{};
    // For a staff target the name and position of the employee fill the name and institution
    // lines.
    staff.employee->name = QStringLiteral("Rudi");
    staff.employee->position = QStringLiteral("Guru BK");
    LetterVariableSources named = general;
    // The heading names somebody itself, and that name wins over the free recipient "Kepala Dinas"
    // copied from the general case.
    named.heading = QStringLiteral("Kepada Yth. Bapak Camat\ndi {{ALAMAT_PENERIMA}}");

    const struct {
        const char *what;
        LetterVariableSources sources;
        QString expected;
    } cases[] = {
        {"free recipient, address not doubled", general, QStringLiteral("Kepada Yth.\nKepala Dinas\n\ndi Tempat")},
        {"free institution", agency, QStringLiteral("Kepada Yth.\nKepala Dinas\nDinas Pendidikan Kota\ndi Tempat")},
        {"chosen staff member", staff, QStringLiteral("Kepada Yth.\nRudi\nGuru BK\ndi Tempat")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(interpolate(c.sources.heading, c.sources), c.expected) << c.what;
    EXPECT_EQ(interpolate(QStringLiteral("{{nama_penerima}}"), named), QStringLiteral("Bapak Camat"));
}

TEST(LetterInterpolation, EveryVariableOfTheOrderIsReplacedInAllFourForms)
{
    const QStringList &order = letter_interpolation::variableOrder();
    ASSERT_EQ(order.size(), 94);
    // The QR address comes last so that a tag for it inside an earlier value, or tags inside the
    // number, are handled in time.
    ASSERT_EQ(order.last(), QStringLiteral("qr_code"));
    LetterVariableSources s = base();
    for (const QString &name : order) {
        const QString upper = name.toUpper();
        // Passing both names in one arg call fills the places in a single pass, so neither name is
        // searched for further markers.
        const QString text = QStringLiteral("{{%1}}{{%2}}{%1}{%2}").arg(name, upper);
        const QString out = interpolate(text, s);
        // An opening brace left over means that one of the four forms was missed or that a value
        // brought in a tag of its own.
        EXPECT_FALSE(out.contains(QLatin1Char('{'))) << name.toStdString() << " -> " << out.toStdString();
    }
}
