/*
 * Fills the {name} and {{name}} tags of a letter text with values from the chosen student,
 * employee, achievement, school profile and the letter's own fields, using demonstration values
 * where a source is absent. interpolate works out the values and hands them one by one to a
 * VariableFill, which holds the text and the set of names still found in it. The calls run in a
 * fixed order, and a value may bring tags that later calls fill. The number can hold tags as well,
 * so filledNumber calls back into interpolate with a brace-free copy.
 */
#include "services/letter_interpolation.h"

#include "core/support/qr_code.h"
#include "services/letter_kinds.h"
#include "services/letter_sample_values.h"

#include <QRegularExpression>

namespace velto::letter_interpolation {

namespace {

// Demonstration values beyond the shared sample set.
const QString kSampleBirthDate = QStringLiteral("12 Mei 2011");
const QString kSampleKip = QStringLiteral("KIP-6401234567");
const QString kSampleStudentEmail = QStringLiteral("ahmad.fauzi@siswa.sch.id");
const QString kSampleVillageAddress = QStringLiteral("Desa Sukamaju RT 02 / RW 01");
const QString kSamplePartnerAddress = QStringLiteral("Jl. Industri Raya No. 21, Samarinda");
const QString kSampleSchoolYear = QStringLiteral("2026/2027");
const QString kSampleSemester = QStringLiteral("Ganjil");

// Stands for a value that is missing from a person who was chosen, so that a real letter never
// shows demonstration data in its place.
const QString kDash = QStringLiteral("-");

// Treats an unset value and an empty string alike, as both leave nothing to print.
bool set(const std::optional<QString> &v) { return v && !v->isEmpty(); }

// The prefix has to go because callers put their own in front: "PEMERINTAH KABUPATEN " followed by
// the full name would say the word twice.
QString sampleRegencyName()
{
    // "Kabupaten Nusantara" → "Nusantara".
    QString name = sample_values::school().state.value_or(QString());
    // The required space after the prefix protects names that merely begin with it: "Kota Baru"
    // becomes "Baru", while "Kotabaru" stays whole.
    static const QRegularExpression prefix(QStringLiteral("^(kabupaten|kab\\.?|kota)\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    name.remove(prefix);
    return name.trimmed();
}

// Same treatment for the district, so "Kec. Sukamaju" and "Kecamatan Sukamaju" both give
// "Sukamaju".
QString sampleDistrictName()
{
    QString name = sample_values::school().district.value_or(QString());
    static const QRegularExpression prefix(QStringLiteral("^(kecamatan|kec\\.?)\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    name.remove(prefix);
    return name.trimmed();
}

} // namespace

// The names must be collected before the first setVar, which does nothing for a name that is not
// in the set.
VariableFill::VariableFill(QString text) : m_text(std::move(text))
{
    collectNames();
}

// Rebuilds the set of names that stand directly between braces, in lower case so that {NIS} and
// {nis} count as one. In "{{nis}}" the first brace is skipped because another opens before the
// closing one; the second yields "nis".
void VariableFill::collectNames()
{
    m_names.clear();
    qsizetype open = m_text.indexOf(QLatin1Char('{'));
    while (open >= 0) {
        const qsizetype next = m_text.indexOf(QLatin1Char('{'), open + 1);
        const qsizetype close = m_text.indexOf(QLatin1Char('}'), open + 1);
        // Without a closing brace after this point no later opening brace can be closed either, so
        // the search ends.
        if (close < 0)
            break;
        // "{{name}}": the inner brace holds the name.
        if (next < 0 || next > close)
            m_names.insert(m_text.mid(open + 1, close - open - 1).toLower());
        open = next;
    }
}

// Replaces the name as given and its upper-case form, in double and single braces, with the same
// unchanged value. A mixed form such as {Nis} passes the name check but stays in the text, because
// the replacements are case-sensitive.
void VariableFill::setVar(const QString &name, const QString &value)
{
    // One look in the names between braces instead of four replacing scans:
    // most variables are not in a given text.
    if (!m_names.contains(name.isLower() ? name : name.toLower()))
        return;
    const QString upper = name.toUpper();
    // A cheap copy, since Qt strings share their data until one is modified. It shows afterwards
    // whether the set of names has to be rebuilt.
    const QString before = m_text;
    // Double braces must go before single ones. The other way round, "{{nis}}" with the value 123
    // would end up as "{123}".
    m_text.replace(QStringLiteral("{{") + name + QStringLiteral("}}"), value);
    m_text.replace(QStringLiteral("{{") + upper + QStringLiteral("}}"), value);
    m_text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    m_text.replace(QLatin1Char('{') + upper + QLatin1Char('}'), value);
    // A value may bring braces of its own, as the text it went into may.
    if (m_text != before)
        collectNames();
}

// Gives the village without its "Desa" or "Kelurahan", so "Desa Sukamaju" reads "Sukamaju". A
// missing profile and an unset or blank village give the sample village, which is returned as it
// stands.
QString placeWord(const std::optional<SchoolModel> &school)
{
    QString village = school && school->village ? school->village->trimmed() : QString();
    if (village.isEmpty())
        return sample_values::school().village.value_or(QString());
    static const QRegularExpression prefix(QStringLiteral("^(desa|kelurahan)\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    village.remove(prefix);
    village = village.trimmed();
    return village.isEmpty() ? sample_values::school().village.value_or(QString()) : village;
}

// Joins the two with a comma, as in "Sukamaju, " followed by the date.
QString placeAndDate(const std::optional<SchoolModel> &school, const QDate &today)
{
    return placeWord(school) + QStringLiteral(", ") + letter_kinds::letterDate(today);
}

// Only the year varies: any day of 2026 gives "421.1 / 028 / SK / 2026".
QString fallbackDecreeNumber(const QDate &today)
{
    return QStringLiteral("421.1 / 028 / SK / ") + QString::number(today.year());
}

// Returns the number with its own tags filled: "421 / {nis} / 2026" for a student with NIS 123
// becomes "421 / 123 / 2026". A number without an opening brace is returned as it is, and that is
// also what ends the nested call.
QString filledNumber(const LetterVariableSources &sources)
{
    if (!sources.number.contains(QLatin1Char('{')))
        return sources.number;
    // The copy's number has no tags left, so filling it cannot recurse.
    LetterVariableSources plain = sources;
    // interpolate computes the QR value on each run over a non-empty text and calls filledNumber
    // for it. Were the braces left in, the two would call each other without end.
    plain.number.remove(QLatin1Char('{'));
    plain.number.remove(QLatin1Char('}'));
    return interpolate(sources.number, plain);
}

// Holds the same names in the same order as the setVar calls in interpolate, which does not read
// this list. A variable added in one place has to be added in the other by hand.
const QStringList &variableOrder()
{
    static const QStringList order = {
        "nama_siswa", "nis", "nisn", "nis_nisn", "nik_siswa", "tempat_lahir", "tanggal_lahir", "ttl",
        "jenis_kelamin", "agama", "alamat_siswa", "telepon_siswa", "email_siswa", "asal_sekolah", "nomor_kip",
        "transportasi", "jenis_tinggal", "nama_ayah", "nama_ibu", "nama_wali", "nama_orangtua",
        "pekerjaan_orangtua", "jumlah_penghasilan", "telepon_orangtua", "alamat_orangtua", "kelas", "kelas_siswa",
        "tingkat_kelas", "wali_kelas", "tahun_ajaran", "tahun_pelajaran", "semester", "nama_prestasi",
        "bidang_prestasi", "tingkat_prestasi", "peringkat_prestasi", "tahun_prestasi", "penyelenggara_prestasi",
        "keterangan_prestasi", "nama_sekolah", "npsn", "kop_baris_1", "kop_baris_2", "alamat_sekolah",
        "desa_sekolah", "kecamatan_sekolah", "kabupaten_sekolah", "provinsi_sekolah", "telepon_sekolah",
        "email_sekolah", "website_sekolah", "nomor_surat", "lampiran", "perihal", "perihal_surat", "tanggal_surat",
        "tempat", "desa", "tanggal", "nama_penerima", "instansi_penerima", "alamat_penerima", "nama_kepsek",
        "nip_kepsek", "jabatan_kepsek", "pangkat_golongan_kepsek", "nama_guru", "nip_guru", "nama_pegawai",
        "nip_pegawai", "nip_nik", "jabatan_pegawai", "mata_pelajaran", "pangkat_golongan", "jabatan", "unit_kerja",
        "nama_petugas_tu", "nip_petugas_tu", "hari_tanggal", "waktu", "tempat_acara", "keperluan",
        "kegiatan_maksud", "uraian_tugas", "uraian_izin", "nomor_sk", "tanggal_sk", "sekolah_tujuan",
        "program_keahlian", "judul_kerja_sama", "pihak_kedua", "alamat_pihak_kedua", "peringatan_ke", "qr_code"};
    return order;
}

// The order of the setVar calls is part of the result: tags brought in by a value are filled only
// by calls still to come. A title holding {tanggal} is completed, because tanggal is set after
// perihal.
QString interpolate(const QString &text, const LetterVariableSources &src)
{
    if (text.isEmpty())
        return text;
    const QString today = letter_kinds::letterDate(src.today);
    const StudentModel &sampleStudent = sample_values::student();
    const EmployeeModel &sampleEmployee = sample_values::employee();
    const SchoolModel &sampleSchool = sample_values::school();
    const std::optional<StudentModel> &st = src.student;
    const std::optional<EmployeeModel> &em = src.employee;
    const std::optional<SchoolModel> &sc = src.school;

    // A chosen person's empty field reads "-"; the demonstration value
    // stands in only while nobody is chosen.
    auto student = [&](const std::optional<QString> &value, const QString &sample) {
        if (!st)
            return sample;
        return set(value) ? *value : kDash;
    };
    // For fields stored as plain strings: an empty one is turned into an unset one, so the rule
    // above covers both.
    auto studentText = [&](const QString &value, const QString &sample) {
        return student(value.isEmpty() ? std::nullopt : std::optional<QString>(value), sample);
    };
    // The same rule for the employee: sample while nobody is chosen, a dash for an empty field.
    auto employee = [&](const QString &value, const QString &sample) {
        if (!em)
            return sample;
        return value.isEmpty() ? kDash : value;
    };
    // Has three outcomes: the sample while neither a student nor an achievement is chosen, a dash
    // for a student without an achievement, and otherwise the row's column. A null column also
    // gives a dash, but an empty string is kept as it is.
    auto achievement = [&](const char *key, const QString &sample) {
        if (!st && !src.achievement)
            return sample;
        if (!src.achievement)
            return kDash;
        const QVariant v = src.achievement->value(QString::fromLatin1(key));
        return v.isNull() ? kDash : v.toString();
    };
    // Unlike a person's field, one the profile leaves unset falls back to the sample. A value that
    // is set but empty is kept, so it prints nothing.
    auto school = [&](const std::optional<QString> &value, const QString &sample) {
        return sc && value ? *value : sample;
    };

    VariableFill fill(text);
    auto setVar = [&fill](const char *name, const QString &value) { fill.setVar(QString::fromLatin1(name), value); };

    // The lambda's arguments are evaluated even when a student is chosen, so the sample student's
    // optional fields dereferenced below must be set in all cases.
    const QString nis = studentText(st ? st->nis : QString(), sampleStudent.nis);
    const QString nisn = studentText(st ? st->nisn : QString(), sampleStudent.nisn);
    setVar("nama_siswa", st ? (st->name.isEmpty() ? kDash : st->name) : sampleStudent.name);
    setVar("nis", nis);
    setVar("nisn", nisn);
    // Each half follows its own fallback: a student with NIS 123 and no NISN gives "123 / -".
    setVar("nis_nisn", nis + QStringLiteral(" / ") + nisn);
    setVar("nik_siswa", student(st ? st->nik : std::nullopt, *sampleStudent.nik));
    const QString birthPlace = student(st ? st->birthPlace : std::nullopt, *sampleStudent.birthPlace);
    const QString birthDate = student(st ? st->birthDate : std::nullopt, kSampleBirthDate);
    setVar("tempat_lahir", birthPlace);
    setVar("tanggal_lahir", birthDate);
    setVar("ttl", birthPlace + QStringLiteral(", ") + birthDate);
    setVar("jenis_kelamin", st && st->gender == QLatin1String("P") ? QStringLiteral("Perempuan")
                                                                   : QStringLiteral("Laki-laki"));
    setVar("agama", student(st ? st->religion : std::nullopt, QStringLiteral("Islam")));
    setVar("alamat_siswa", student(st ? st->address : std::nullopt, *sampleStudent.address));
    setVar("telepon_siswa", student(st ? st->phone : std::nullopt, *sampleStudent.phone));
    setVar("email_siswa", student(st ? st->email : std::nullopt, kSampleStudentEmail));
    setVar("asal_sekolah", student(st ? st->previousSchool : std::nullopt, *sampleStudent.previousSchool));
    setVar("nomor_kip", student(st ? st->kipNumber : std::nullopt, kSampleKip));
    setVar("transportasi", student(st ? st->transportation : std::nullopt, QStringLiteral("Sepeda Motor")));
    setVar("jenis_tinggal", student(st ? st->residenceType : std::nullopt, QStringLiteral("Bersama Orang Tua")));
    setVar("nama_ayah", student(st ? st->fatherName : std::nullopt, *sampleStudent.fatherName));
    setVar("nama_ibu", student(st ? st->motherName : std::nullopt, *sampleStudent.motherName));
    // The only student field without a sample: it reads "-" while nobody is chosen as well as for
    // a student without a guardian.
    setVar("nama_wali", st && set(st->guardianName) ? *st->guardianName : kDash);
    // Takes the parent's name, then the father's, then a dash. A student with an empty parent name
    // and the father "Ahmad" gives "Ahmad"; the sample appears only without a student.
    setVar("nama_orangtua", student(st && set(st->parentName) ? st->parentName : (st ? st->fatherName : std::nullopt),
                                    *sampleStudent.fatherName));
    setVar("pekerjaan_orangtua", QStringLiteral("Wiraswasta / Petani"));
    setVar("jumlah_penghasilan", QStringLiteral("Rp 2.500.000 / Bulan"));
    setVar("telepon_orangtua", student(st ? st->parentPhone : std::nullopt, *sampleStudent.parentPhone));
    // Uses the student's own address; only the demonstration value differs from that of
    // alamat_siswa.
    setVar("alamat_orangtua", student(st ? st->address : std::nullopt, kSampleVillageAddress));
    // Kept in a variable because the recipient's "Siswa Kelas" line further down uses it too and
    // must agree with these tags.
    const QString kelas = studentText(st ? st->className : QString(), QStringLiteral("9A"));
    setVar("kelas", kelas);
    setVar("kelas_siswa", kelas);
    setVar("tingkat_kelas", QStringLiteral("IX (Sembilan)"));
    setVar("wali_kelas", sample_values::homeroomTeacher());
    const QString schoolYear = src.term ? src.term->schoolYear : kSampleSchoolYear;
    setVar("tahun_ajaran", schoolYear);
    setVar("tahun_pelajaran", schoolYear);
    setVar("semester", src.term ? src.term->semester : kSampleSemester);
    setVar("nama_prestasi", achievement("achievement_name", QStringLiteral("Juara 1 Lomba Sains & Matematika Terapan")));
    setVar("bidang_prestasi", achievement("field", QStringLiteral("Akademik Sains")));
    setVar("tingkat_prestasi", achievement("level", QStringLiteral("Kabupaten ") + sampleRegencyName()));
    setVar("peringkat_prestasi", achievement("rank", QStringLiteral("Juara 1")));
    setVar("tahun_prestasi", achievement("year", QStringLiteral("2026")));
    setVar("penyelenggara_prestasi", achievement("organizer", QStringLiteral("Dinas Pendidikan dan Kebudayaan")));
    setVar("keterangan_prestasi", achievement("description", QStringLiteral("Medali Emas Olimpiade Sains SMP")));

    // With a profile the name is taken exactly as stored, even when empty. Only the sample is put
    // in capitals.
    const QString schoolName = sc ? sc->name : sampleSchool.name.toUpper();
    setVar("nama_sekolah", schoolName);
    setVar("npsn", school(sc ? sc->schoolCode : std::nullopt, *sampleSchool.schoolCode));
    setVar("kop_baris_1", school(sc ? sc->kopLine1 : std::nullopt,
                                 QStringLiteral("PEMERINTAH KABUPATEN ") + sampleRegencyName().toUpper()));
    setVar("kop_baris_2", school(sc ? sc->kopLine2 : std::nullopt, QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN")));
    setVar("alamat_sekolah", school(sc ? sc->address : std::nullopt, sample_values::streetAddress()));
    setVar("desa_sekolah", school(sc ? sc->village : std::nullopt, *sampleSchool.village));
    setVar("kecamatan_sekolah", school(sc ? sc->district : std::nullopt, sampleDistrictName()));
    setVar("kabupaten_sekolah", school(sc ? sc->state : std::nullopt, sampleRegencyName()));
    setVar("provinsi_sekolah", school(sc ? sc->province : std::nullopt, *sampleSchool.province));
    setVar("telepon_sekolah", school(sc ? sc->phone : std::nullopt, *sampleSchool.phone));
    setVar("email_sekolah", school(sc ? sc->email : std::nullopt, *sampleSchool.email));
    setVar("website_sekolah", school(sc ? sc->website : std::nullopt, *sampleSchool.website));

    // The number goes in as written, and an empty one leaves nothing behind; nomor_sk below treats
    // that case differently.
    setVar("nomor_surat", src.number);
    setVar("lampiran", kDash);
    setVar("perihal", src.title);
    setVar("perihal_surat", src.title);
    setVar("tanggal_surat", today);
    // The {tempat} tag is the village in front of the date, not the venue. The letter's own place
    // text is reached through {tempat_acara}.
    const QString place = placeWord(sc);
    setVar("tempat", place);
    setVar("desa", place);
    setVar("tanggal", today);

    // The recipient: the heading's own name line when it names one, else the
    // free recipient (target umum) or the chosen person; never the school.
    QString recipient = src.heading.section(QLatin1Char('\n'), 0, 0);
    // Only the heading's first line is looked at: "Kepada Yth. Dewan Guru" leaves "Dewan Guru",
    // while a bare "Kepada Yth." leaves nothing and the target decides.
    recipient.remove(QStringLiteral("Kepada Yth."));
    recipient = recipient.trimmed();
    QString institution;
    QString address = QStringLiteral("Tempat");
    // A first line that still holds a tag names nobody yet. Used as the value, "{nama_penerima}"
    // would be replaced by itself and stay in the letter.
    if (recipient.contains(QLatin1Char('{')))
        recipient.clear();
    // The target always settles the institution line, but the name only when the heading gave
    // none. Only a general recipient can change the address from "Tempat".
    switch (src.target) {
    case LetterTargetType::umum: {
        if (recipient.isEmpty())
            recipient = src.generalRecipient.trimmed();
        // One free field serves two tags. "di Samarinda" becomes the address "Samarinda" with no
        // institution, while "Dinas Pendidikan" becomes the institution and the address stays
        // "Tempat". The space required after "di" keeps "Dinas" from being cut.
        QString free = src.generalAddress.trimmed();
        static const QRegularExpression di(QStringLiteral("^di\\s+"), QRegularExpression::CaseInsensitiveOption);
        if (free.contains(di)) {
            free.remove(di);
            address = free.trimmed().isEmpty() ? address : free.trimmed();
        } else {
            institution = free;
        }
        break;
    }
    // A letter about a student is addressed to the parents, with the class in place of an
    // institution, such as "Siswa Kelas 9A".
    case LetterTargetType::siswa:
        if (recipient.isEmpty())
            recipient = QStringLiteral("Orang Tua / Wali dari ") + (st ? (st->name.isEmpty() ? kDash : st->name)
                                                                        : sampleStudent.name);
        institution = QStringLiteral("Siswa Kelas ") + kelas;
        break;
    case LetterTargetType::guru:
        if (recipient.isEmpty())
            recipient = em ? (em->name.isEmpty() ? kDash : em->name) : sampleEmployee.name;
        // An employee's position takes the institution's place; a chosen employee without one
        // gives a dash.
        institution = employee(em ? em->position : QString(), sampleEmployee.position);
        break;
    }
    setVar("nama_penerima", recipient);
    setVar("instansi_penerima", institution);
    setVar("alamat_penerima", address);

    // The profile's principal wins over the left signer's text, which counts only when the profile
    // is absent or its field is empty. Name and NIP are decided separately.
    setVar("nama_kepsek", sc && set(sc->principalName) ? *sc->principalName : src.signerLeftName);
    setVar("nip_kepsek", sc && set(sc->principalNip) ? *sc->principalNip : src.signerLeftNip);
    setVar("jabatan_kepsek", QStringLiteral("Kepala Sekolah"));
    setVar("pangkat_golongan_kepsek", QStringLiteral("Pembina / IV.a"));
    // Name, NIP and position are each worked out once, so the guru and pegawai tags cannot show
    // different people.
    const QString guru = employee(em ? em->name : QString(), sampleEmployee.name);
    const QString nip = employee(em ? em->nip : QString(), sample_values::staffNip());
    const QString position = employee(em ? em->position : QString(), QStringLiteral("Guru Mata Pelajaran / Staf TU"));
    setVar("nama_guru", guru);
    setVar("nip_guru", nip);
    setVar("nama_pegawai", guru);
    setVar("nip_pegawai", nip);
    setVar("nip_nik", nip);
    setVar("jabatan_pegawai", position);
    setVar("mata_pelajaran", employee(em ? em->subject.value_or(QString()) : QString(),
                                      QStringLiteral("Teknologi Informasi")));
    setVar("pangkat_golongan", employee(em ? em->employmentType : QString(), QStringLiteral("Penata Muda / III.a")));
    setVar("jabatan", position);
    setVar("unit_kerja", schoolName);
    // The signed-in user's name comes first, and the right signer's text stands in when there is
    // none.
    setVar("nama_petugas_tu", set(src.userName) ? *src.userName : src.signerRightName);
    setVar("nip_petugas_tu", src.signerRightNip);
    setVar("hari_tanggal", src.hariTanggal);
    setVar("waktu", src.waktu);
    setVar("tempat_acara", src.tempat);
    // One text of the letter serves four tags, so templates that use different names for the
    // purpose all show the same wording.
    setVar("keperluan", src.keperluan);
    setVar("kegiatan_maksud", src.keperluan);
    setVar("uraian_tugas", src.keperluan);
    setVar("uraian_izin", src.keperluan);
    // A decree shows a number even before it has one, unlike {nomor_surat}, which stays empty.
    setVar("nomor_sk", src.number.isEmpty() ? fallbackDecreeNumber(src.today) : src.number);
    setVar("tanggal_sk", today);
    setVar("sekolah_tujuan", QStringLiteral("SMA / SMK Negeri Rujukan"));
    setVar("program_keahlian", QStringLiteral("Teknik Komputer & Jaringan"));
    setVar("judul_kerja_sama", QStringLiteral("Program Kolaborasi Pengembangan Karakter dan Teknologi Pembelajaran"));
    setVar("pihak_kedua", QStringLiteral("Lembaga Mitra Industri & Edukasi"));
    setVar("alamat_pihak_kedua", kSamplePartnerAddress);
    setVar("peringatan_ke", QStringLiteral("I (Pertama)"));
    // Built from the number with its tags filled, so that the address does not carry raw braces
    // for known tags. The argument is computed even when the text has no {qr_code}, so a number
    // with tags costs a nested run each time.
    setVar("qr_code", qr::verificationAddress(filledNumber(src)));
    // Tags with names that are not set above remain in the text exactly as typed.
    return fill.text();
}

} // namespace velto::letter_interpolation
