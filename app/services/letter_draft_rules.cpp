/*
 * Turns the purpose picked in the draft dialog into suggested field values and then into a
 * complete letter, by looking for fixed key words in the purpose text. The lists supply the
 * choices, the fill and initial functions supply the recipient and instruction fields, and what
 * those fields hold afterwards comes back through draft, which selects one wording by rule.
 * Nothing is kept between calls except constant lists, and the date is passed in rather than read
 * from the clock.
 */
#include "services/letter_draft_rules.h"

#include "services/letter_sample_values.h"

namespace velto::letter_draft {

namespace {

// Builds a three-line heading with the recipient in the middle, so "Dewan Guru" gives "Kepada
// Yth.", "Dewan Guru", "di Tempat". The recipient is not checked: an empty one leaves a blank
// middle line.
QString kepadaYth(const QString &recipient)
{
    return QStringLiteral("Kepada Yth.\n") + recipient + QStringLiteral("\ndi Tempat");
}

} // namespace

// These texts are more than labels, because ruleFor and fillForPurpose search them for key words.
// The first five entries each hold one such word; the last four hold none and get the general
// wording. Rewording an entry so that it loses its key word changes the letter it produces.
const QStringList &purposes()
{
    static const QStringList list{
        QStringLiteral("Undangan Rapat Resmi"),
        QStringLiteral("Panggilan Orang Tua / Wali Siswa"),
        QStringLiteral("Surat Tugas / SPPD Dinas"),
        QStringLiteral("Surat Keterangan Siswa Aktif"),
        QStringLiteral("Surat Rekomendasi Beasiswa / Prestasi"),
        QStringLiteral("Surat Izin / Dispensasi Kegiatan"),
        QStringLiteral("Surat Keterangan Berkelakuan Baik"),
        QStringLiteral("Surat Keterangan Mutasi / Pindah"),
        QStringLiteral("Kustomisasi Bebas / Instruksi Khusus"),
    };
    return list;
}

const QStringList &tones()
{
    // Built on the first call and then handed out by reference, so a caller may hold the reference
    // for as long as the program runs.
    static const QStringList list{
        QStringLiteral("Resmi & Santun (Tata Naskah Kedinasan Standar)"),
        QStringLiteral("Tegas & Disipliner (Peringatan & Klarifikasi)"),
        QStringLiteral("Apresiatif & Menghargai (Rekomendasi & Prestasi)"),
        QStringLiteral("Penting & Segera (Panggilan Mendesak)"),
    };
    return list;
}

Rule ruleFor(const QString &purpose)
{
    // A list of pairs rather than a hash, because order decides: a purpose holding two of the
    // words takes the earlier one. "Surat Tugas Siswa Aktif" would match Tugas and never reach
    // Aktif.
    static const QList<QPair<QString, Rule>> words{
        {QStringLiteral("Undangan"), Rule::Undangan}, {QStringLiteral("Panggilan"), Rule::Panggilan},
        {QStringLiteral("Tugas"), Rule::Tugas},       {QStringLiteral("Aktif"), Rule::Aktif},
        {QStringLiteral("Rekomendasi"), Rule::Rekomendasi}};
    for (const auto &[word, rule] : words) {
        if (purpose.contains(word, Qt::CaseSensitive))
            return rule;
    }
    // Reached also by an empty purpose and by a key word in lower case, such as "surat tugas".
    return Rule::General;
}

// Works on the same key words as ruleFor but does not call it, so a new rule needs its own branch
// here if it is to suggest field values. Each returned pair is recipient first, then instruction.
PurposeFill fillForPurpose(const QString &purpose, const std::optional<QString> &studentName)
{
    // Only the recipient depends on the student: with a name the letter goes to that student's
    // parents, without one to parents in general.
    if (purpose.contains(QStringLiteral("Panggilan")))
        return {studentName ? QStringLiteral("Bapak/Ibu Orang Tua / Wali dari ") + *studentName
                            : QStringLiteral("Bapak/Ibu Orang Tua / Wali Siswa"),
                QStringLiteral("Mengharap kehadiran orang tua untuk konsultasi perkembangan belajar dan kedisiplinan "
                               "siswa pada hari Rabu jam 09.00 di Ruang BP/BK.")};
    if (purpose.contains(QStringLiteral("Tugas")))
        return {QStringLiteral("Bapak/Ibu Guru yang Ditugaskan"),
                QStringLiteral("Menugaskan guru untuk mengikuti kegiatan bimbingan teknis kurikulum merdeka pada "
                               "tanggal 15-17 Oktober 2026 di ")
                    + sample_values::hotelAndCity() + QLatin1Char('.')};
    // Two rules share one suggestion here, although draft words their letters differently.
    if (purpose.contains(QStringLiteral("Aktif")) || purpose.contains(QStringLiteral("Rekomendasi")))
        return {QStringLiteral("Kepada Pihak yang Berkepentingan"),
                QStringLiteral("Keterangan bahwa siswa bersangkutan aktif belajar dan berprestasi, diajukan untuk "
                               "syarat penerimaan bantuan beasiswa pendidikan.")};
    // Both members stay unset, so what is already in the fields survives. An invitation ends here
    // too, although it has a rule of its own in draft.
    return {};
}

// With a student this is the same text that a Panggilan purpose suggests; without one the letter
// is addressed to the teachers and office staff.
QString initialRecipient(const std::optional<QString> &studentName)
{
    return studentName ? QStringLiteral("Bapak/Ibu Orang Tua / Wali dari ") + *studentName
                       : QStringLiteral("Bapak/Ibu Dewan Guru & Staf Tata Usaha");
}

QString initialInstruction()
{
    return QStringLiteral("Pelaksanaan rapat koordinasi evaluasi program sekolah dan persiapan asesmen semester ganjil "
                          "pada hari Senin pukul 08.30 WITA di Aula Sekolah.");
}

LetterTexts draft(const QString &purpose, const QString &R, const QString &I, const QString &S, const QDate &today)
{
    using letter_kinds::letterDate;
    const QString YYYY = QString::number(today.year());
    // Padded to two digits, so March becomes "03" and an invitation of March 2026 is numbered "005
    // / 03 / TU / 2026".
    const QString MM = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
    // Only an entirely empty instruction gives way to the rule's standard purpose; one made of
    // spaces counts as typed and is kept.
    const auto keperluan = [&I](const QString &fallback) { return I.isEmpty() ? fallback : I; };

    LetterTexts t;
    // Each case fills the texts by position: title, number, heading, opening, day, time, place,
    // purpose, closing. Swapping two strings would put them in the wrong part of the letter. There
    // is no default case, so a new Rule without a case here would return empty texts.
    switch (ruleFor(purpose)) {
    case Rule::Undangan:
        // The meeting is proposed three days ahead: a draft made on 10 March invites for 13 March.
        t = {QStringLiteral("SURAT UNDANGAN RESMI"), QStringLiteral("005 / ") + MM + QStringLiteral(" / TU / ") + YYYY,
             kepadaYth(R),
             QStringLiteral("Dengan hormat, sehubungan dengan agenda kerja sekolah dan program peningkatan mutu "
                            "pendidikan pada ")
                 + S + QStringLiteral(", dengan ini kami mengundang Bapak/Ibu untuk hadir pada:"),
             letterDate(today.addDays(3)), QStringLiteral("08.30 WITA - Selesai"), QStringLiteral("Aula / Ruang Rapat ") + S,
             keperluan(QStringLiteral("Koordinasi dan Evaluasi Program Pembelajaran Sekolah")),
             QStringLiteral("Mengingat pentingnya agenda tersebut, kehadiran Bapak/Ibu tepat pada waktunya sangat kami "
                            "harapkan. Atas perhatian dan kerjasamanya kami ucapkan terima kasih.")};
        break;
    case Rule::Panggilan:
        // Parents are called in two days ahead, one day sooner than for an invitation.
        t = {QStringLiteral("SURAT PANGGILAN ORANG TUA / WALI"),
             QStringLiteral("421.5 / ") + MM + QStringLiteral(" / TU / ") + YYYY, kepadaYth(R),
             QStringLiteral("Dengan hormat, dalam rangka evaluasi proses belajar mengajar serta pembinaan kedisiplinan "
                            "siswa di sekolah, Kepala ")
                 + S + QStringLiteral(" mengharap kehadiran Bapak/Ibu Orang Tua/Wali pada:"),
             letterDate(today.addDays(2)), QStringLiteral("09.00 WITA - Selesai"),
             QStringLiteral("Ruang Bimbingan Konseling (BK) ") + S,
             keperluan(QStringLiteral("Konsultasi Perkembangan Belajar & Kedisiplinan Siswa")),
             QStringLiteral("Demikian surat panggilan ini kami sampaikan. Atas kehadiran dan kerja sama yang baik demi "
                            "masa depan putra/putri kita, kami ucapkan terima kasih.")};
        break;
    case Rule::Tugas:
        // The heading is an assignment sentence ending in the recipient instead of the usual
        // address lines. The period runs from tomorrow to three days ahead, with the first day as
        // a bare number: on 10 March it starts with "11 s.d." and ends with the date of 13 March.
        t = {QStringLiteral("SURAT PERINTAH TUGAS (SPT)"),
             QStringLiteral("421.2 / SPT / ") + MM + QStringLiteral(" / ") + YYYY,
             QStringLiteral("Kepala ") + S + QStringLiteral(" dengan ini menugaskan kepada:\n") + R,
             QStringLiteral("Berdasarkan surat edaran kedinasan perihal peningkatan kompetensi dan tugas kedinasan, "
                            "Kepala ")
                 + S + QStringLiteral(" memerintahkan kepada personil tersebut untuk melaksanakan tugas:"),
             QString::number(today.addDays(1).day()) + QStringLiteral(" s.d. ") + letterDate(today.addDays(3)),
             QStringLiteral("Sesuai Jadwal Kegiatan"), QStringLiteral("Lokasi Penugasan Kedinasan"),
             keperluan(QStringLiteral("Melaksanakan Tugas Kedinasan dan Pendampingan Kegiatan Resmi")),
             QStringLiteral("Demikian surat tugas ini dibuat agar dapat dilaksanakan dengan penuh tanggung jawab dan "
                            "melaporkan hasilnya kepada Kepala Sekolah setelah selesai bertugas.")};
        break;
    case Rule::Aktif:
        // A statement names no appointment, so the day and time positions carry the school year
        // and semester, and the place is the school itself. The number holds the year but no
        // month.
        t = {QStringLiteral("SURAT KETERANGAN SISWA AKTIF"), QStringLiteral("421.3 / 112 / TU / ") + YYYY, kepadaYth(R),
             QStringLiteral("Yang bertanda tangan di bawah ini Kepala ") + S
                 + QStringLiteral(", dengan ini menerangkan dengan sebenarnya bahwa:"),
             QStringLiteral("Tahun Ajaran 2026/2027"), QStringLiteral("Semester Ganjil"), S,
             keperluan(QStringLiteral("Kelengkapan Administrasi Kedinasan, Tunjangan Anak, dan Beasiswa Pendidikan")),
             QStringLiteral("Adalah benar-benar siswa aktif terdaftar pada ") + S
                 + QStringLiteral(". Surat keterangan ini kami buat dengan sebenarnya untuk dapat dipergunakan "
                                  "sebagaimana mestinya.")};
        break;
    case Rule::Rekomendasi:
        // The day position carries the date of the letter itself, not a later one, and the time
        // position the school year.
        t = {QStringLiteral("SURAT REKOMENDASI RESMI"), QStringLiteral("421.4 / REK / ") + MM + QStringLiteral(" / ") + YYYY,
             kepadaYth(R),
             QStringLiteral("Kepala ") + S
                 + QStringLiteral(" dengan ini memberikan rekomendasi penuh kepada siswa / personil bersangkutan:"),
             letterDate(today), QStringLiteral("Tahun Pelajaran 2026/2027"), S,
             keperluan(QStringLiteral("Rekomendasi Prestasi Akademik & Keikutsertaan Program Beasiswa")),
             QStringLiteral("Demikian surat rekomendasi ini diterbitkan berdasarkan rekam jejak capaian dan integritas "
                            "yang bersangkutan untuk dapat dipergunakan secara semestinya.")};
        break;
    case Rule::General:
        // Neutral wording for purposes without a key word; the typed instruction is what tells
        // such letters apart.
        t = {QStringLiteral("SURAT DINAS RESMI SEKOLAH"), QStringLiteral("421 / TU / ") + MM + QStringLiteral(" / ") + YYYY,
             kepadaYth(R),
             QStringLiteral("Dengan hormat, sehubungan dengan penyelenggaraan urusan kedinasan dan administrasi pada ")
                 + S + QStringLiteral(", kami sampaikan bahwa:"),
             letterDate(today), QStringLiteral("Jam Kerja Dinas"), S,
             keperluan(QStringLiteral("Penyampaian Informasi Kedinasan dan Tata Kelola Sekolah")),
             QStringLiteral("Demikian surat ini dibuat dengan sebenarnya untuk dapat ditindaklanjuti. Atas perhatian "
                            "dan kerja samanya kami ucapkan terima kasih.")};
        break;
    }
    return t;
}

} // namespace velto::letter_draft
