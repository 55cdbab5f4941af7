/*
 * Drives a letter draft through its choices of kind, template, target, person and signers, and
 * checks what it then yields: the body and signature for the page, the official letter for the
 * document and the entry for the register. The school and the date come in through a context built
 * for each call, while the typed texts and chosen people live in the draft. The page and document
 * results are compared with each other where they must agree. Where no person or profile is given,
 * the expected values come from the sample values, so a change there moves both sides together.
 */
#include <gtest/gtest.h>

#include "core/support/qr_code.h"
#include "services/letter_draft.h"
#include "services/letter_sample_values.h"

#include <QSignalSpy>

#include <functional>

using namespace velto;
using Text = LetterDraft::Text;

namespace {

// A fixed day keeps the expected dates and numbers independent of the clock. December also makes a
// month later or earlier easy to notice in the year.
const QDate kToday(2026, 12, 16);

// Without an argument the context has no school profile, which is the state in which the draft
// falls back to the sample school.
LetterContext context(std::optional<SchoolModel> school = std::nullopt)
{
    LetterContext c;
    c.school = std::move(school);
    c.today = kToday;
    return c;
}

// The principal is optional, so a test can tell a profile that names its principal from one that
// leaves the name out.
SchoolModel school(std::optional<QString> principal = std::nullopt, std::optional<QString> nip = std::nullopt)
{
    SchoolModel s;
    s.id = 1;
    s.name = QStringLiteral("SMP Contoh");
    s.principalName = std::move(principal);
    s.principalNip = std::move(nip);
    return s;
}

// A decree template as the draft receives it. The decree test asserts that applying it gives the
// sk layout before it looks at the parts that depend on that layout.
TemplateModel decree()
{
    TemplateModel t;
    t.id = 7;
    t.name = QStringLiteral("SK Pembagian Tugas Guru");
    t.file = QStringLiteral("28_sk_pembagian_tugas.html");
    t.category = QStringLiteral("Surat Keputusan (SK)");
    return t;
}

// Reads the identity lines from the page body with no school in the context, so the expected lines
// depend on the draft's own choices and the sample people alone.
QStringList identityOf(const LetterDraft &draft)
{
    QStringList lines;
    for (const IdentityLine &line : draft.body(context()).identity)
        lines << line.text;
    return lines;
}

} // namespace

TEST(LetterDraftIdentity, TheBlockFollowsLayoutTargetAndTheChosenPerson)
{
    StudentModel pupil;
    pupil.name = QStringLiteral("Tono");
    pupil.className = QStringLiteral("7B");
    EmployeeModel staff;
    staff.name = QStringLiteral("Wati");
    // The fields are cleared explicitly, so the cases for missing values hold whatever defaults
    // the model starts with.
    staff.nip.clear();
    staff.position.clear();
    staff.employmentType.clear();
    // The rank is present as a key but holds a null value, and must read as a dash just like a
    // missing student NIK.
    Row achievement{{"achievement_name", "Juara Catur"}, {"rank", QVariant()}};
    // The expected lines dereference the NIK of this student, so the sample must have one.
    const StudentModel &sampleStudent = sample_values::student();

    // A chosen person replaces the sample as a whole: gaps in that person's data stay blank or
    // become dashes and are not filled from the sample. NIS and NISN stay blank while the NIK
    // becomes a dash, so Tono reads "NIS:  / NISN:  / NIK: -". The lambdas capture the people
    // above by reference and run while those are still in scope.
    const struct {
        const char *what;
        std::function<void(LetterDraft &)> choose;
        QStringList identity;
    } cases[] = {
        {"nobody chosen: the sample student", [](LetterDraft &) {},
         {QStringLiteral("Nama Siswa : ") + sampleStudent.name + " (" + sampleStudent.className + ")",
          "Status : Siswa Aktif Terdaftar (NIS: " + sampleStudent.nis + " / NISN: " + sampleStudent.nisn
              + " / NIK: " + *sampleStudent.nik + ")"}},
        {"a chosen student without a NIK reads a dash",
         [&](LetterDraft &d) { d.setStudent(pupil); },
         {"Nama Siswa : Tono (7B)", "Status : Siswa Aktif Terdaftar (NIS:  / NISN:  / NIK: -)"}},
        {"the achievement of a chosen student, a missing rank a dash",
         [&](LetterDraft &d) {
             d.setStudent(pupil);
             d.setAchievement(achievement);
         },
         {"Nama Siswa : Tono (7B)", "Status : Siswa Aktif Terdaftar (NIS:  / NISN:  / NIK: -)",
          "Prestasi : Juara Catur - Peringkat: -"}},
        {"an achievement without a chosen student is not shown",
         [&](LetterDraft &d) { d.setAchievement(achievement); },
         {QStringLiteral("Nama Siswa : ") + sampleStudent.name + " (" + sampleStudent.className + ")",
          "Status : Siswa Aktif Terdaftar (NIS: " + sampleStudent.nis + " / NISN: " + sampleStudent.nisn
              + " / NIK: " + *sampleStudent.nik + ")"}},
        {"staff target, nobody chosen: the sample employee",
         [](LetterDraft &d) { d.setChosenTarget(LetterTargetType::guru); },
         {"Nama Pegawai : " + sample_values::employee().name,
          "NIP : " + sample_values::employee().nip + " | Jabatan: "
              + (sample_values::employee().position.isEmpty() ? QStringLiteral("Guru Mata Pelajaran")
                                                              : sample_values::employee().position)}},
        {"a chosen employee's missing values are dashes",
         [&](LetterDraft &d) {
             d.setChosenTarget(LetterTargetType::guru);
             d.setEmployee(staff);
         },
         {"Nama Pegawai : Wati", "NIP : - | Jabatan: -"}},
        {"a chosen employee's rank is a third line",
         [&](LetterDraft &d) {
             // A copy is changed so that the shared employee keeps an empty employment type for
             // the case before, which expects two lines instead of three.
             EmployeeModel ranked = staff;
             ranked.employmentType = QStringLiteral("PNS");
             d.setChosenTarget(LetterTargetType::guru);
             d.setEmployee(ranked);
         },
         {"Nama Pegawai : Wati", "NIP : - | Jabatan: -", "Status / Pangkat : PNS"}},
        {"a blank free recipient: no block",
         [](LetterDraft &d) {
             d.setChosenTarget(LetterTargetType::umum);
             d.setText(Text::GeneralRecipient, QStringLiteral("   "));
         },
         {}},
        {"a free recipient and address, trimmed",
         [](LetterDraft &d) {
             d.setChosenTarget(LetterTargetType::umum);
             d.setText(Text::GeneralRecipient, QStringLiteral("  Kepala Dinas  "));
             d.setText(Text::GeneralAddress, QStringLiteral(" di Tempat "));
         },
         {"Kepala Dinas", "di Tempat"}},
    };
    for (const auto &c : cases) {
        // A new draft for each case keeps a person or target chosen in one case from reaching the
        // next.
        LetterDraft draft(kToday);
        // A kind without a descriptor: the target of the tabs decides.
        ASSERT_TRUE(draft.setKind(QStringLiteral("surat_aktif"), kToday));
        c.choose(draft);
        EXPECT_EQ(identityOf(draft), c.identity) << c.what;
    }
}

TEST(LetterDraftSigners, TheDocumentCarriesTheSignerThePageShows)
{
    // One kind with a single signer and one with two. Both start from the same typed signers, so
    // the differences below come from the kind alone.
    const struct {
        const char *kind;
        bool single;
    } cases[] = {{"surat_dinas", true}, {"surat_aktif", false}};
    for (const auto &c : cases) {
        LetterDraft draft(kToday);
        ASSERT_TRUE(draft.setKind(QString::fromLatin1(c.kind), kToday));
        // The number holds a tag on purpose. Nobody is chosen, so the tag is filled with the
        // sample student's class 9A, and both the printed number and the QR address must use
        // 005/9A/TU/2026, not the raw text.
        draft.setText(Text::Number, QStringLiteral("005/{{kelas}}/TU/2026"));
        draft.setText(Text::SignerLeftTitle, QStringLiteral("Kepala Sekolah"));
        draft.setText(Text::SignerLeftName, QStringLiteral("Drs. Hadi Kepala"));
        draft.setText(Text::SignerRightName, QStringLiteral("Petugas Lain"));
        EXPECT_EQ(draft.isSingleSigner(), c.single) << c.kind;
        // The signature is what the page shows. Its QR address is the reference the document is
        // compared with further down.
        const SignatureContent shown = draft.signature(context(school()));
        EXPECT_EQ(shown.singleSigner, c.single) << c.kind;
        EXPECT_EQ(shown.qrData, qr::verificationAddress(QStringLiteral("005/9A/TU/2026"))) << c.kind;

        const OfficialLetter letter = draft.officialLetter(context(school()));
        EXPECT_EQ(letter.letterNumber, "005/9A/TU/2026") << c.kind;
        EXPECT_EQ(letter.qrData, shown.qrData) << c.kind;
        EXPECT_EQ(letter.isSingleSigner, c.single) << c.kind;
        if (c.single) {
            // The one signer is the first, in capitals on the right.
            EXPECT_EQ(letter.signerRightTitle, "KEPALA SEKOLAH");
            EXPECT_EQ(letter.signerRightName, "Drs. Hadi Kepala");
            EXPECT_TRUE(letter.signerLeftName.isEmpty());
        } else {
            // With two signers each keeps the side it was typed on, and the left title is not
            // moved.
            EXPECT_EQ(letter.signerLeftName, "Drs. Hadi Kepala");
            EXPECT_EQ(letter.signerRightName, "Petugas Lain");
        }
    }
}

TEST(LetterDraftDecree, ADecreeHasItsFixedPartsAndNoIdentityOrDetails)
{
    LetterDraft draft(kToday);
    draft.applyTemplate(decree(), kToday);
    // The parts checked below belong to the sk layout, so another layout ends the test here.
    ASSERT_EQ(draft.layout(), LetterLayoutType::sk);
    EXPECT_EQ(draft.category(), "Surat Keputusan (SK)");
    // Both tags are filled without a school in the context: the place from the sample school, the
    // date from the context's day, 16 December 2026.
    draft.setText(Text::Closing, QStringLiteral("Ditetapkan di {{tempat}} pada tanggal {{tanggal_sk}}."));
    const LetterBodyContent body = draft.body(context());
    EXPECT_TRUE(body.decree);
    EXPECT_EQ(body.considerations, letter_kinds::decreeConsiderations());
    EXPECT_EQ(body.legalBases, letter_kinds::decreeLegalBases());
    EXPECT_EQ(body.observations, letter_kinds::decreeObservations());
    // Decisions are compared by count, unlike the three lists above, which must match the fixed
    // texts item for item.
    EXPECT_EQ(body.decisions.size(), letter_kinds::decreeDecisions().size());
    EXPECT_EQ(body.closing, "Ditetapkan di Sukamaju pada tanggal 16 Desember 2026.");
    EXPECT_TRUE(body.identity.isEmpty());
    EXPECT_TRUE(body.details.isEmpty());

    const OfficialLetter letter = draft.officialLetter(context());
    // The document holds the considerations as an optional, so its presence is asserted before the
    // value is read.
    ASSERT_TRUE(letter.considerations.has_value());
    EXPECT_EQ(*letter.considerations, body.considerations);
    EXPECT_TRUE(letter.identityBlock.isEmpty());
    EXPECT_TRUE(letter.details.isEmpty());

    // A blank closing or opening is left out, not shown empty.
    draft.setText(Text::Closing, QStringLiteral("  "));
    draft.setText(Text::Opening, QString());
    EXPECT_TRUE(draft.body(context()).closing.isEmpty());
    EXPECT_TRUE(draft.body(context()).opening.isEmpty());
}

TEST(LetterDraftNumber, AnEmptyOrExampleNumberNeedsOneTaken)
{
    // The third number is the one initialTexts writes for December 2026, so it counts as an
    // example still to be replaced. A number of another shape counts as taken.
    const struct {
        QString number;
        bool needs;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("421.5 / 12 / TU / 2026"), true},
        {QStringLiteral("B/9/TU/2026"), false},
    };
    for (const auto &c : cases) {
        LetterDraft draft(kToday);
        draft.setText(Text::Number, c.number);
        EXPECT_EQ(draft.needsNumber(), c.needs) << c.number.toStdString();
    }
}

TEST(LetterDraftRegister, TheEntryNamesRecipientSenderAndSource)
{
    StudentModel pupil;
    pupil.name = QStringLiteral("Tono");
    EmployeeModel staff;
    staff.name = QStringLiteral("Wati");
    staff.position.clear();
    // The recipient is taken from the chosen person, then the free recipient, then the heading,
    // and last a fixed phrase. The sender is the principal of the profile, then the first signer's
    // name, which starts out as the sample principal, and "Kepala Sekolah" once that name is empty
    // too.
    const struct {
        const char *what;
        std::function<void(LetterDraft &)> choose;
        std::optional<SchoolModel> school;
        QString recipient;
        QString sender;
    } cases[] = {
        {"a student without a class", [&](LetterDraft &d) { d.setStudent(pupil); }, school(QStringLiteral("Dra. Sri")),
         "Tono (-)", "Dra. Sri"},
        {"an employee without a position",
         [&](LetterDraft &d) {
             d.setChosenTarget(LetterTargetType::guru);
             d.setEmployee(staff);
         },
         school(), "Wati (Guru / Pegawai)", sample_values::principalName()},
        {"no free recipient: the heading on one line",
         [](LetterDraft &d) {
             d.setChosenTarget(LetterTargetType::umum);
             d.setText(Text::GeneralRecipient, QString());
             // The line break in the heading becomes a blank, because the register shows the
             // recipient on one line.
             d.setText(Text::Heading, QStringLiteral("Kepada Yth.\nBapak Budi"));
         },
         std::nullopt, "Kepada Yth. Bapak Budi", sample_values::principalName()},
        {"nothing at all",
         [](LetterDraft &d) {
             d.setChosenTarget(LetterTargetType::umum);
             d.setText(Text::GeneralRecipient, QString());
             d.setText(Text::Heading, QString());
             d.setText(Text::SignerLeftName, QString());
             d.setText(Text::Title, QStringLiteral("  "));
         },
         std::nullopt, "Penerima Surat", "Kepala Sekolah"},
    };
    for (const auto &c : cases) {
        LetterDraft draft(kToday);
        ASSERT_TRUE(draft.setKind(QStringLiteral("surat_aktif"), kToday));
        c.choose(draft);
        // The status word passed here returns inside the description, next to the key of the kind.
        const LetterRegisterEntry entry = draft.registerEntry(QStringLiteral("Tercetak"), context(c.school));
        EXPECT_EQ(entry.recipient, c.recipient) << c.what;
        EXPECT_EQ(entry.sender, c.sender) << c.what;
        EXPECT_EQ(entry.date, "2026-12-16") << c.what;
        EXPECT_EQ(entry.category, "Kedinasan & Umum") << c.what;
        EXPECT_EQ(entry.description, "Dicatat otomatis dari Editor Persuratan (Tercetak: surat_aktif)") << c.what;
        // The drafts here were set up from a built-in kind, not from a template, so there is no
        // template to refer to.
        EXPECT_FALSE(entry.templateId.has_value()) << c.what;
        // Just the last case blanks the title, and it must then get the fixed subject.
        if (draft.text(Text::Title).trimmed().isEmpty()) {
            EXPECT_EQ(entry.subject, "Surat Keluar Tata Usaha") << c.what;
        }
    }
}

TEST(LetterDraftSigners, WithAProfileNoSampleSignerStandsForAPersonAndTypedSignersStay)
{
    const struct {
        const char *what;
        std::optional<QString> principal, nip;
        QString leftName, leftNip;
    } cases[] = {
        {"profile with its principal", QStringLiteral("Dra. Sri Wahyuni"), QStringLiteral("197001011995122001"),
         QStringLiteral("Dra. Sri Wahyuni"), QStringLiteral("197001011995122001")},
        {"profile without a principal", std::nullopt, std::nullopt, QString(), QString()},
    };
    for (const auto &c : cases) {
        LetterDraft draft(kToday);
        // The first fill reports true. The right signer becomes the named staff member without a
        // NIP, so the sample's NIP must not stay beside a real name.
        EXPECT_TRUE(draft.fillSignersOnce(school(c.principal, c.nip), QStringLiteral("Bu Staf"))) << c.what;
        // With a profile that names no principal, the left name and NIP end up empty instead of
        // keeping the sample principal.
        draft.dropSampleSigners(school(c.principal, c.nip));
        EXPECT_EQ(draft.text(Text::SignerLeftName), c.leftName) << c.what;
        EXPECT_EQ(draft.text(Text::SignerLeftNip), c.leftNip) << c.what;
        EXPECT_EQ(draft.text(Text::SignerRightNip), "") << c.what;
        EXPECT_EQ(draft.text(Text::SignerRightName), "Bu Staf") << c.what;

        // A letter met again keeps what the clerk typed over the profile.
        draft.setText(Text::SignerLeftName, QStringLiteral("Plt. Kepala"));
        // The second call reports false and changes nothing, although it brings another principal
        // and another staff name.
        EXPECT_FALSE(draft.fillSignersOnce(school(QStringLiteral("Dra. Lain")), QStringLiteral("Orang Lain")))
            << c.what;
        // Dropping samples must leave a typed name alone, even when it differs from the profile's
        // principal.
        draft.dropSampleSigners(school(QStringLiteral("Dra. Lain")));
        EXPECT_EQ(draft.text(Text::SignerLeftName), "Plt. Kepala") << c.what;
        EXPECT_EQ(draft.text(Text::SignerRightName), "Bu Staf") << c.what;
    }

    // Without a profile the samples stay, and the document's school is the
    // sample school signed by the first signer.
    LetterDraft draft(kToday);
    // No profile is passed, so there is nothing to put in place of the samples.
    draft.dropSampleSigners(std::nullopt);
    EXPECT_EQ(draft.text(Text::SignerLeftName), sample_values::principalName());
    const OfficialLetter letter = draft.officialLetter(context());
    EXPECT_EQ(letter.school.name, sample_values::school().name);
    EXPECT_EQ(letter.school.principalName, sample_values::principalName());
    // The letterhead line must equal the one computed for a missing profile, so document and page
    // start from the same heading.
    EXPECT_EQ(letter.school.kopLine1, LetterDraft::letterhead(std::nullopt).line1);
}

TEST(LetterDraftSignals, ATextSetAgainSendsNothingSoBoundFieldsDoNotEcho)
{
    LetterDraft draft(kToday);
    // A spy counts from its construction on, so signals sent while the draft was built are not
    // included.
    QSignalSpy texts(&draft, &LetterDraft::textChanged);
    QSignalSpy kinds(&draft, &LetterDraft::kindChanged);
    // Writing back the value just read is what a field bound in both directions does. A signal
    // here would send the change round again.
    draft.setText(Text::Waktu, draft.text(Text::Waktu));
    EXPECT_EQ(texts.count(), 0);
    draft.setText(Text::Waktu, QStringLiteral("10.00 - Selesai"));
    ASSERT_EQ(texts.count(), 1);
    // The signal carries which text changed, so a listener can refresh that field alone.
    EXPECT_EQ(texts.at(0).at(0).value<LetterDraft::Text>(), Text::Waktu);
    // A key outside the built-in kinds changes nothing.
    EXPECT_FALSE(draft.setKind(QStringLiteral("tidak_ada"), kToday));
    // The key is still the one a new draft starts with, which shows that the failed call left the
    // kind alone.
    EXPECT_EQ(draft.templateKey(), "surat_panggilan");
    EXPECT_EQ(kinds.count(), 0);
    EXPECT_TRUE(draft.setKind(QStringLiteral("surat_aktif"), kToday));
    EXPECT_EQ(kinds.count(), 1);
    // The heading is kept by a kind.
    draft.setText(Text::Heading, QStringLiteral("Kepada Yth. Bapak Budi"));
    draft.setKind(QStringLiteral("surat_panggilan"), kToday);
    EXPECT_EQ(draft.text(Text::Heading), "Kepada Yth. Bapak Budi");
}
