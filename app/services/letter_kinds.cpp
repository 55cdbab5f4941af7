/*
 * Supplies the starting texts of school letters. A built-in kind is looked up by its key; a
 * template is first sorted into one of thirty numbered families and takes that family's texts, or
 * general ones when no family fits. Both ways read constant tables that are built on first use,
 * and run the rules stored in them to get the date and number texts for the given day. Tags in
 * double braces are left in the texts for a later filling step. The same tables, together with the
 * letter drafts, also yield the patterns that recognise a number as a sample.
 */
#include "services/letter_kinds.h"

#include "services/letter_draft_rules.h"

#include <QRegularExpression>

#include <functional>

namespace velto::letter_kinds {

namespace {

using DateRule = std::function<QString(const QDate &)>;

// Gives a rule, not a date: the day is worked out only when the rule is run, so a table built once
// still yields the right date on later days. QDate carries over month and year ends: plusDays(2)
// run on 30 December 2026 gives "1 Januari 2027".
DateRule plusDays(int n)
{
    // The count is captured by value because the rule outlives this call inside the static tables;
    // a reference would dangle.
    return [n](const QDate &today) { return letterDate(today.addDays(n)); };
}

// Lets a row put words where another has a date. The rule ignores the day it is given and hands
// back the text unchanged, tags included, so "Tahun Ajaran {{tahun_ajaran}}" still has to be
// filled afterwards.
DateRule fixedText(QString text)
{
    // The closure owns its copy of the text, so the rule stays usable after the argument is gone.
    return [text = std::move(text)](const QDate &) { return text; };
}

// Written without a leading zero, so March gives "3". The sample patterns therefore accept one or
// two digits for the month.
QString monthNumber(const QDate &today) { return QString::number(today.month()); }
QString year(const QDate &today) { return QString::number(today.year()); }

// Rows are filled by position, and nearly every field is a string, so two swapped entries would
// still compile and only show up as text in the wrong place of the letter. Keep the field order
// and the rows in step. There is no heading here: builtInKindTexts() leaves it unset.
struct KindRow
{
    // Must be spelled exactly as in builtInLetterKinds(). The two tables are searched separately,
    // so a key present in only one of them would have a title without texts, or texts without a
    // title.
    QString key;
    // The title printed in the letter. It is separate from the label in builtInLetterKinds() and
    // may differ in more than its capitals: surat_dinas is labelled "Surat Undangan / Dinas Resmi
    // TU" but titled "SURAT PEMBERITAHUAN DINAS SEKOLAH".
    QString title;
    // A function because the year, and for surat_panggilan the month too, follow the day of the
    // letter. On 28 November 2026 surat_panggilan gives "421.5 / 11 / TU / 2026" and surat_aktif
    // "421.3 / 112 / TU / 2026"; the 112 is fixed text and does not count up.
    std::function<QString(const QDate &)> number;
    // Not necessarily a date: surat_aktif puts the school year here, surat_prestasi the name of
    // the achievement and surat_kelakuan_baik the student's numbers. Code that reads this text
    // must not try to parse it as a day.
    DateRule hariTanggal;
    // Holds a time only for some kinds. Others use it for a semester, a status or the level of an
    // achievement, so it is free text as well.
    QString waktu;
    QString tempat;
    QString keperluan;
    QString opening;
    QString closing;
};

// Shared by the surat_panggilan kind and family 19, so one edit changes both. The tables copy
// these constants when they are first built; they must therefore not be asked for while another
// source file's globals are still being initialised, or the copies could be taken before the
// constants have their text and would stay that way.
const QString kPanggilanOpening = QStringLiteral(
    "Dengan hormat, sehubungan dengan evaluasi perkembangan kedisiplinan dan pembinaan belajar siswa tersebut di "
    "sekolah, kami mengharap kehadiran Bapak/Ibu pada:");
const QString kPanggilanClosing = QStringLiteral(
    "Mengingat pentingnya hal ini demi masa depan putra/putri Bapak/Ibu, kehadiran tepat pada waktunya sangat kami "
    "harapkan. Atas perhatian dan kerjasamanya kami ucapkan terima kasih.");
// Kept apart from the kind's row because a kind row has no heading field. Family 19 takes it
// through its table row, while initialTexts() adds it by hand.
const QString kPanggilanHeading = QStringLiteral("Kepada Yth.\nBapak / Ibu Orang Tua / Wali dari:");

// Several rows say much the same as a family below, such as surat_aktif and family 11 or
// surat_mutasi and family 25. These are separate copies: a change of wording here does not reach
// the letters made from templates, apart from the shared opening and closing of surat_panggilan.
const QList<KindRow> &kindRows()
{
    static const QList<KindRow> rows{
        {QStringLiteral("surat_panggilan"), QStringLiteral("SURAT PANGGILAN ORANG TUA / WALI (SP)"),
         [](const QDate &d) { return QStringLiteral("421.5 / ") + monthNumber(d) + QStringLiteral(" / TU / ") + year(d); },
         plusDays(2), QStringLiteral("09.00 - Selesai"), QStringLiteral("Ruang Tata Usaha & Pelayanan Siswa"),
         QStringLiteral("Klarifikasi Administrasi Disiplin & Penandatanganan Komitmen Siswa"), kPanggilanOpening,
         kPanggilanClosing},
        {QStringLiteral("surat_aktif"), QStringLiteral("SURAT KETERANGAN SISWA AKTIF"),
         [](const QDate &d) { return QStringLiteral("421.3 / 112 / TU / ") + year(d); },
         fixedText(QStringLiteral("Tahun Ajaran {{tahun_ajaran}}")), QStringLiteral("Semester {{semester}}"),
         QStringLiteral("{{nama_sekolah}}"),
         QStringLiteral("Persyaratan Kelengkapan Administrasi Kedinasan / Tunjangan / Beasiswa"),
         QStringLiteral("Yang bertanda tangan di bawah ini Kepala {{nama_sekolah}}, dengan ini menerangkan dengan "
                        "sebenarnya bahwa:"),
         QStringLiteral("Adalah benar-benar siswa aktif terdaftar pada {{nama_sekolah}}. Surat keterangan ini kami "
                        "buat dengan sebenarnya untuk dapat dipergunakan sebagaimana mestinya.")},
        {QStringLiteral("surat_mutasi"), QStringLiteral("SURAT KETERANGAN PINDAH / MUTASI SISWA"),
         [](const QDate &d) { return QStringLiteral("421.2 / 045 / TU / ") + year(d); },
         fixedText(QStringLiteral("Tahun Ajaran {{tahun_ajaran}}")), QStringLiteral("Status: Disetujui"),
         QStringLiteral("{{nama_sekolah}}"), QStringLiteral("Pindah / Mutasi Mengikuti Orang Tua ke Sekolah Tujuan Baru"),
         QStringLiteral("Berdasarkan surat permohonan pindah sekolah dari Orang Tua / Wali Siswa tanggal "
                        "{{tanggal_surat}}, Kepala {{nama_sekolah}} dengan ini menerangkan bahwa:"),
         QStringLiteral("Telah resmi mengajukan pindah sekolah dari {{nama_sekolah}}. Bersama surat keterangan ini "
                        "disertakan Buku Laporan Pendidikan (Rapor) dan Surat Validasi NISN yang bersangkutan.")},
        {QStringLiteral("surat_prestasi"), QStringLiteral("SURAT REKOMENDASI PRESTASI SISWA"),
         [](const QDate &d) { return QStringLiteral("421.4 / 078 / TU / ") + year(d); },
         fixedText(QStringLiteral("{{nama_prestasi}}")),
         QStringLiteral("Tingkat {{tingkat_prestasi}} (Tahun {{tahun_prestasi}})"),
         QStringLiteral("Penyelenggara: {{penyelenggara_prestasi}}"),
         QStringLiteral("Peringkat: {{peringkat_prestasi}} - Bidang: {{bidang_prestasi}}"),
         QStringLiteral("Kepala {{nama_sekolah}} dengan ini memberikan apresiasi dan rekomendasi resmi prestasi siswa "
                        "kepada:"),
         QStringLiteral("Demikian surat rekomendasi dan apresiasi prestasi ini diterbitkan sebagai bukti portofolio "
                        "dan rekam jejak capaian siswa berprestasi {{nama_sekolah}}.")},
        {QStringLiteral("surat_kelakuan_baik"), QStringLiteral("SURAT KETERANGAN BERKELAKUAN BAIK"),
         [](const QDate &d) { return QStringLiteral("421.3 / 156 / TU / ") + year(d); },
         fixedText(QStringLiteral("NISN: {{nisn}} / NIK: {{nik_siswa}}")), QStringLiteral("Status: Berkelakuan Baik"),
         QStringLiteral("{{nama_sekolah}}"), QStringLiteral("Syarat Pendaftaran Lanjutan / Seleksi Beasiswa Prestasi"),
         QStringLiteral("Yang bertanda tangan di bawah ini Kepala {{nama_sekolah}}, menerangkan dengan sesungguhnya "
                        "bahwa siswa berikut:"),
         QStringLiteral("Selama menempuh pendidikan pada {{nama_sekolah}} sampai surat ini diterbitkan, yang "
                        "bersangkutan senantiasa berkelakuan baik, rajin, sopan, serta tidak pernah terlibat kenakalan "
                        "atau pelanggaran hukum.")},
        {QStringLiteral("surat_dinas"), QStringLiteral("SURAT PEMBERITAHUAN DINAS SEKOLAH"),
         [](const QDate &d) { return QStringLiteral("005 / 089 / TU / ") + year(d); }, plusDays(3),
         QStringLiteral("08.30 WIB - Selesai"), QStringLiteral("Aula Utama {{nama_sekolah}}"),
         QStringLiteral("Rapat Koordinasi Evaluasi Pembelajaran & Administrasi Pendidikan"),
         QStringLiteral("Dengan hormat, sehubungan dengan agenda koordinasi administrasi pendidikan di lingkungan "
                        "sekolah, kami mengundang Bapak/Ibu untuk hadir pada:"),
         QStringLiteral("Demikian surat pemberitahuan ini kami sampaikan. Atas perhatian, kehadiran, dan kerja sama "
                        "Bapak/Ibu kami haturkan terima kasih.")},
    };
    // The list lives until the program ends, so callers may hold references to its rows. Only the
    // rules inside depend on a day, which is why one list serves every date.
    return rows;
}

// A family's test: the file holds the code, or the title holds one of the
// words while the file holds none of the exclusions.
struct FamilyTest
{
    // Looked for anywhere in the file name, not just at its start, and enough by itself: neither
    // the words nor the exclusions are consulted once it is found.
    QString code;
    // Write these in lower case, since they are compared with a title already in lower case; a
    // capital letter here would never match. One hit is enough, and a word also counts inside a
    // longer one.
    QStringList words;
    // Lower case too, and tested against the file name, not the title. They keep a broad word from
    // claiming a template meant for a later family: with the file "23_surat_pengantar_pkl" and the
    // title "Surat Pengantar PKL", family 5 finds "pengantar" but steps back because of "pkl", and
    // the search goes on to family 23.
    QStringList fileExclusions;
};

// Also filled by position, but in another order than KindRow: heading and opening come first and
// the closing follows the keperluan text. A row cannot be copied from one table to the other
// without rearranging it.
struct FamilyTexts
{
    QString heading;
    QString opening;
    // Every row has to supply this rule. Unlike the number rule it is run without a test, and
    // running an empty std::function throws std::bad_function_call.
    DateRule hariTanggal;
    QString waktu;
    QString tempat;
    QString keperluan;
    QString closing;
    QString title;                                 // empty: the template's title in capitals
    std::function<QString(const QDate &)> number;  // empty: the template's own number
};

struct Family
{
    FamilyTest test;
    FamilyTexts texts;
};

// A tag, not a name: it stands for the school until the text is filled. Besides the family rows,
// the general texts in templateTexts() use it as the place.
const QString kSchool = QStringLiteral("{{nama_sekolah}}");

// The position of a row is its family number: index 0 is family 1, and templateTexts() goes back
// from the number to the row by subtracting one. Position is also precedence, because the first
// row that passes wins. Inserting or moving a row therefore renumbers the families after it and
// can change which texts a template gets, so keep the code, the position and the numbering
// comments together.
const QList<Family> &families()
{
    // This is a rule for "the day asked for", not a date fixed now. The rows copy it when the list
    // is built, so they do not depend on this local variable afterwards.
    const DateRule today = plusDays(0);
    static const QList<Family> list{
        // 01
        {{"01", {"dinas umum"}, {}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\n{{INSTANSI_PENERIMA}}\ndi {{ALAMAT_PENERIMA}}"),
          QStringLiteral("Dengan hormat, sehubungan dengan pelaksanaan {{KEGIATAN_MAKSUD}} pada {{nama_sekolah}}, "
                         "bersama surat ini kami sampaikan bahwa:"),
          plusDays(2), QStringLiteral("08.30 WIB - Selesai"), kSchool,
          QStringLiteral("Penyampaian informasi kedinasan dan koordinasi administratif pelaksanaan kegiatan sekolah."),
          QStringLiteral("Demikian surat dinas ini kami sampaikan. Atas perhatian dan kerja sama yang baik kami "
                         "ucapkan terima kasih."),
          {}, {}}},
        // 02
        {{"02", {"undangan"}, {}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Dengan hormat, mengharap kehadiran Bapak/Ibu/Saudara dalam rangka agenda {{NAMA_KEGIATAN}} "
                         "pada {{nama_sekolah}}, yang akan diselenggarakan pada:"),
          plusDays(3), QStringLiteral("08.30 WIB - Selesai"), QStringLiteral("Aula Utama {{nama_sekolah}}"),
          QStringLiteral("Rapat Koordinasi & Pembahasan Agenda Sekolah"),
          QStringLiteral("Mengingat pentingnya agenda tersebut, kehadiran tepat pada waktunya sangat kami harapkan. "
                         "Atas perhatian dan kerja samanya kami ucapkan terima kasih."),
          {}, {}}},
        // 03
        {{"03", {"pemberitahuan"}, {}},
         {QStringLiteral("Kepada Yth.\n{{SASARAN_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Dengan hormat, bersama ini kami sampaikan pemberitahuan resmi dari {{nama_sekolah}} terkait "
                         "pelaksanaan kegiatan sebagai berikut:"),
          today, QStringLiteral("Jam Kerja Dinas"), kSchool,
          QStringLiteral("Pemberitahuan resmi agenda kegiatan pembelajaran dan tata kelola administrasi sekolah."),
          QStringLiteral("Demikian surat pemberitahuan ini kami sampaikan untuk diketahui dan dipedomani bersama "
                         "sebagaimana mestinya."),
          {}, {}}},
        // 04
        {{"04", {"permohonan"}, {}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Dengan hormat, sehubungan dengan pertimbangan kebutuhan pendidikan pada {{nama_sekolah}}, "
                         "bersama surat ini kami mengajukan permohonan sebagai berikut:"),
          plusDays(1), QStringLiteral("Waktu Fleksibel Sesuai Konfirmasi"), QStringLiteral("Lokasi Mitra / Lembaga Tujuan"),
          QStringLiteral("Permohonan dukungan fasilitas, narasumber, atau kerja sama operasional penunjang mutu "
                         "pendidikan."),
          QStringLiteral("Besar harapan kami permohonan ini dapat dipertimbangkan dan disetujui. Atas bantuan dan "
                         "perkenan Bapak/Ibu kami haturkan terima kasih."),
          {}, {}}},
        // 05
        {{"05", {"pengantar"}, {"pkl"}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\n{{INSTANSI_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Dengan hormat, bersama surat ini kami kirimkan berkas administrasi kedinasan sebagai berikut:"),
          today, QStringLiteral("-"), kSchool,
          QStringLiteral("Pengiriman berkas dokumen pelaporan dan administrasi resmi sekolah."),
          QStringLiteral("Demikian surat pengantar ini dibuat untuk dapat dipergunakan sebagaimana mestinya."), {}, {}}},
        // 06
        {{"06", {"edaran"}, {}},
         {QStringLiteral("Kepada Yth.\n{{SASARAN_PENERIMA}}\ndi Lingkungan {{nama_sekolah}}"),
          QStringLiteral("Dalam rangka penertiban dan peningkatan tata kelola pendidikan pada {{nama_sekolah}}, "
                         "disampaikan surat edaran sebagai berikut:"),
          [](const QDate &d) { return QStringLiteral("Berlaku Mulai: ") + letterDate(d); },
          QStringLiteral("Sepanjang Tahun Pelajaran Berjalan"), QStringLiteral("Lingkungan {{nama_sekolah}}"),
          QStringLiteral("Ketentuan tata tertib, prosedur kedisiplinan, dan pelaksanaan kebijakan satuan pendidikan."),
          QStringLiteral("Demikian surat edaran ini disampaikan untuk dipedomani dan dilaksanakan dengan penuh rasa "
                         "tanggung jawab."),
          {}, {}}},
        // 07
        {{"07", {"jawaban"}, {}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\n{{INSTANSI_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Menindaklanjuti surat Saudara terdahulu perihal koordinasi kelembagaan, pihak "
                         "{{nama_sekolah}} dengan ini menyampaikan jawaban sebagai berikut:"),
          today, QStringLiteral("Waktu Kerja Dinas"), kSchool,
          QStringLiteral("Tanggapan dan konfirmasi atas hal-hal yang diajukan oleh pemohon sesuai regulasi yang "
                         "berlaku."),
          QStringLiteral("Demikian surat jawaban ini kami sampaikan atas perhatian dan kerja samanya kami ucapkan "
                         "terima kasih."),
          {}, {}}},
        // 08
        {{"08", {"konfirmasi"}, {}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Sehubungan dengan konfirmasi administrasi kegiatan pada {{nama_sekolah}}, bersama surat ini "
                         "kami sampaikan konfirmasi resmi bahwa:"),
          today, QStringLiteral("Sesuai Jadwal"), kSchool,
          QStringLiteral("Konfirmasi keikutsertaan dan kesiapan fasilitas pendukung kegiatan."),
          QStringLiteral("Demikian surat konfirmasi ini kami sampaikan untuk menjadi pegangan bersama."), {}, {}}},
        // 09
        {{"09", {"tugas"}, {"sk", "perintah"}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PEGAWAI}} (NIP/NIK: {{NIP_NIK}})\n{{JABATAN}} - {{PANGKAT_GOLONGAN}}"),
          QStringLiteral("Kepala {{nama_sekolah}} dengan ini memberikan tugas kedinasan resmi kepada pegawai / tenaga "
                         "pendidik yang bersangkutan untuk:"),
          plusDays(1), QStringLiteral("08.00 WIB - Selesai"), QStringLiteral("Lokasi Penugasan Kedinasan"),
          QStringLiteral("Pelaksanaan Tugas Kedinasan / Pelatihan Guru & Tenaga Kependidikan"),
          QStringLiteral("Demikian surat tugas ini diberikan agar dapat dilaksanakan dengan penuh dedikasi dan rasa "
                         "tanggung jawab serta melaporkan hasilnya."),
          {}, {}}},
        // 10
        {{"10", {"perintah"}, {}},
         {QStringLiteral("Kepada Yth.\n{{NAMA}} (NIP/NIK: {{NIP_NIK}})\nJabatan: {{JABATAN}}"),
          QStringLiteral("Kepala {{nama_sekolah}} dengan ini MEMERINTAHKAN kepada yang bersangkutan untuk melaksanakan "
                         "tugas kedinasan pada:"),
          [](const QDate &d) {
              // A period of three days counting both ends. The start is printed without its year
              // and the end with it, so a letter of 30 December 2026 reads "Periode: 30 Desember
              // s.d. 1 Januari 2027".
              const QDate end = d.addDays(2);
              return QStringLiteral("Periode: ") + QString::number(d.day()) + QLatin1Char(' ') + getMonthName(d.month())
                  + QStringLiteral(" s.d. ") + letterDate(end);
          },
          QStringLiteral("Jam Operasional Dinas"), QStringLiteral("Lokasi Pelaksanaan Tugas"),
          QStringLiteral("Pelaksanaan perintah kedinasan operasional dan supervisi mutu satuan pendidikan."),
          QStringLiteral("Surat perintah ini diterbitkan untuk dilaksanakan dengan penuh rasa tanggung jawab."), {}, {}}},
        // 11
        {{"11", {"aktif"}, {}},
         {QStringLiteral("Kepada Yth.\nPihak / Lembaga Terkait\ndi Tempat"),
          QStringLiteral("Yang bertanda tangan di bawah ini Kepala {{nama_sekolah}}, dengan ini menerangkan dengan "
                         "sebenarnya bahwa siswa di bawah ini:"),
          fixedText(QStringLiteral("Tahun Ajaran {{tahun_ajaran}}")), QStringLiteral("Semester {{semester}}"), kSchool,
          QStringLiteral("Persyaratan Kelengkapan Administrasi Kedinasan / Tunjangan / Beasiswa"),
          QStringLiteral("Adalah benar-benar siswa aktif terdaftar pada {{nama_sekolah}}. Surat keterangan ini kami buat "
                         "dengan sebenarnya untuk dapat dipergunakan sebagaimana mestinya."),
          {}, {}}},
        // 12
        {{"12", {"lulus", "skl"}, {}},
         {QStringLiteral("Kepada Yth.\nPihak yang Memerlukan\ndi Tempat"),
          QStringLiteral("Kepala {{nama_sekolah}} menerangkan bahwa siswa: {{nama_siswa}} (NIS/NISN: {{nisn}}, Kelas: "
                         "{{kelas}})"),
          fixedText(QStringLiteral("Tahun Ajaran {{tahun_ajaran}}")), QStringLiteral("Status: LULUS"), kSchool,
          QStringLiteral("Berdasarkan kriteria kelulusan dan rapat dewan guru, dinyatakan TELAH LULUS dari satuan "
                         "pendidikan {{nama_sekolah}}."),
          QStringLiteral("Surat keterangan kelulusan ini bersifat sah dan dapat dipergunakan untuk melanjutkan "
                         "pendidikan hingga ijazah resmi diterbitkan."),
          {}, {}}},
        // 13
        {{"13", {"keterangan siswa"}, {}},
         {QStringLiteral("Kepada Yth.\nPihak yang Berkepentingan\ndi Tempat"),
          QStringLiteral("Kepala {{nama_sekolah}} dengan ini menerangkan dengan sesungguhnya bahwa siswa berikut:"),
          fixedText(QStringLiteral("NISN: {{nisn}} / Kelas: {{kelas}}")), QStringLiteral("Tahun Ajaran {{tahun_ajaran}}"),
          kSchool,
          QStringLiteral("Keterangan administratif status siswa untuk keperluan registrasi / lembaga terkait."),
          QStringLiteral("Surat keterangan ini diterbitkan dengan sebenarnya untuk dapat dipergunakan secara sah."), {},
          {}}},
        // 14
        {{"14", {"kelakuan"}, {}},
         {QStringLiteral("Kepada Yth.\nPihak yang Memerlukan\ndi Tempat"),
          QStringLiteral("Yang bertanda tangan di bawah ini Kepala {{nama_sekolah}}, menerangkan dengan sesungguhnya "
                         "bahwa siswa berikut:"),
          fixedText(QStringLiteral("NISN: {{nisn}} / NIK: {{nik_siswa}}")), QStringLiteral("Status: Berkelakuan Baik"),
          kSchool, QStringLiteral("Syarat Pendaftaran Lanjutan / Seleksi Beasiswa Prestasi"),
          QStringLiteral("Selama menempuh pendidikan pada {{nama_sekolah}} sampai surat ini diterbitkan, yang "
                         "bersangkutan senantiasa berkelakuan baik, rajin, sopan, serta tidak pernah terlibat "
                         "kenakalan atau pelanggaran hukum."),
          {}, {}}},
        // 15
        {{"15", {"penghasilan"}, {}},
         {QStringLiteral("Kepada Yth.\nPanitia Penyelenggara / Pengelola Beasiswa\ndi Tempat"),
          QStringLiteral("Yang bertanda tangan di bawah ini menerangkan data orang tua/wali dari siswa {{nama_siswa}} "
                         "(Kelas: {{kelas}}):"),
          fixedText(QStringLiteral("Tahun Ajaran {{tahun_ajaran}}")),
          QStringLiteral("Penghasilan: Rp 2.500.000,- / bulan"), kSchool,
          QStringLiteral("Kelengkapan berkas pengajuan program beasiswa / bantuan biaya pendidikan."),
          QStringLiteral("Surat keterangan ini dibuat berdasarkan data dan dokumen sebenarnya untuk kelengkapan "
                         "administrasi yang sah."),
          {}, {}}},
        // 16
        {{"16", {"izin"}, {"penelitian"}},
         {QStringLiteral("Kepada Yth.\n{{NAMA_PENERIMA}}\ndi Tempat"),
          QStringLiteral("Dengan hormat, bersama surat ini pihak {{nama_sekolah}} mengajukan permohonan izin perihal:"),
          plusDays(2), QStringLiteral("Jam Operasional Kegiatan"), QStringLiteral("Lokasi Izin Kegiatan"),
          QStringLiteral("Permohonan izin peminjaman tempat, dispensasi waktu, atau pelaksanaan kegiatan lapangan "
                         "siswa."),
          QStringLiteral("Demikian surat permohonan izin ini kami sampaikan. Atas perhatian dan perkenannya kami "
                         "ucapkan terima kasih."),
          {}, {}}},
        // 17
        {{"17", {"pernyataan"}, {}},
         {QStringLiteral("SURAT PERNYATAAN RESMI"),
          QStringLiteral("Yang bertanda tangan di bawah ini: {{nama_kepsek}} (NIP: {{nip_kepsek}}), Kepala "
                         "{{nama_sekolah}}, dengan ini menyatakan dengan sebenarnya bahwa:"),
          today, QStringLiteral("-"), kSchool,
          QStringLiteral("Pernyataan kebenaran data dan pertanggungjawaban mutlak atas administrasi satuan pendidikan."),
          QStringLiteral("Demikian surat pernyataan ini kami buat dengan sadar dan penuh rasa tanggung jawab."), {}, {}}},
        // 18
        {{"18", {"kuasa"}, {}},
         {QStringLiteral("SURAT KUASA KEDINASAN"),
          QStringLiteral("PEMBERI KUASA: {{nama_kepsek}} (Kepala {{nama_sekolah}})\nMemberikan kuasa penuh "
                         "kepada:\nPENERIMA KUASA: {{nama_petugas_tu}} (Tata Usaha {{nama_sekolah}})"),
          today, QStringLiteral("Berlaku Hingga Tugas Selesai"), QStringLiteral("Kantor Bank / Instansi Terkait"),
          QStringLiteral("Pengambilan berkas resmi, pengurusan rekening operasional sekolah, atau administrasi "
                         "kedinasan."),
          QStringLiteral("Surat kuasa ini dibuat dengan sebenarnya untuk dipergunakan sesuai batas kewenangan yang "
                         "sah."),
          {}, {}}},
        // 19
        {{"19", {"panggilan"}, {}},
         {kPanggilanHeading, kPanggilanOpening, plusDays(2), QStringLiteral("09.00 - Selesai"),
          QStringLiteral("Ruang Tata Usaha & Pelayanan Siswa"),
          QStringLiteral("Klarifikasi Administrasi Disiplin & Penandatanganan Komitmen Siswa"), kPanggilanClosing, {},
          {}}},
        // 20
        {{"20", {"peringatan"}, {}},
         {QStringLiteral("SURAT PERINGATAN (SP 1)"),
          QStringLiteral("Surat Peringatan ini diberikan kepada siswa: {{nama_siswa}} (NIS: {{nis}}, Kelas: "
                         "{{kelas}})\nBerdasarkan: Pelanggaran tata tertib dan absensi sekolah."),
          today, QStringLiteral("Masa Percobaan: 14 Hari Kerja"), kSchool,
          QStringLiteral("Tindakan perbaikan kedisiplinan belajar dan penandatanganan pakta komitmen siswa bersama "
                         "orang tua."),
          QStringLiteral("Apabila setelah surat peringatan ini diterbitkan tidak ada perubahan sikap, maka pihak "
                         "sekolah akan memproses sesuai aturan yang berlaku."),
          {}, {}}},
        // 21
        {{"21", {"teguran"}, {}},
         {QStringLiteral("SURAT TEGURAN TERTULIS"),
          QStringLiteral("Diberikan kepada: {{nama_siswa}} (Kelas: {{kelas}}), sehubungan dengan permasalahan "
                         "ketidaktertiban belajar di kelas."),
          today, QStringLiteral("-"), kSchool,
          QStringLiteral("Instruksi perbaikan perilaku dan kewajiban menaati tata tertib harian sekolah."),
          QStringLiteral("Demikian surat teguran ini disampaikan untuk menjadi perhatian dan bahan koreksi diri."), {},
          {}}},
        // 22
        {{"22", {"rekomendasi"}, {}},
         {QStringLiteral("Kepada Yth.\nPanitia Penyelenggara / Lembaga Penerima\ndi Tempat"),
          QStringLiteral("Kepala {{nama_sekolah}} dengan ini memberikan apresiasi dan rekomendasi resmi kepada:"),
          fixedText(QStringLiteral("NISN: {{nisn}} / Kelas: {{kelas}}")), QStringLiteral("Tahun Ajaran {{tahun_ajaran}}"),
          kSchool, QStringLiteral("Rekomendasi resmi portofolio prestasi dan kecakapan akademik siswa."),
          QStringLiteral("Demikian surat rekomendasi ini diterbitkan untuk dapat dipergunakan sebagaimana mestinya."),
          {}, {}}},
        // 23
        {{"23", {"pkl", "magang"}, {}},
         {QStringLiteral("Kepada Yth.\nPimpinan Dunia Usaha / Dunia Industri (DUDI)\ndi Tempat"),
          QStringLiteral("Dengan hormat, bersama ini kami sampaikan permohonan pengantar pelaksanaan Praktik Kerja "
                         "Lapangan (PKL) bagi siswa:"),
          fixedText(QStringLiteral("Periode: 3 (Tiga) Bulan Pelaksanaan")),
          QStringLiteral("Jam Kerja Perusahaan / Instansi"), QStringLiteral("Lokasi DUDI Mitra"),
          QStringLiteral("Pelaksanaan Praktik Kerja Lapangan (PKL) dan pembelajaran berbasis industri."),
          QStringLiteral("Besar harapan kami Bapak/Ibu berkenan menerima siswa kami untuk menimba ilmu dan "
                         "keterampilan di lingkungan industri Bapak/Ibu."),
          {}, {}}},
        // 24
        {{"24", {"penelitian"}, {}},
         {QStringLiteral("Kepada Yth.\nPeneliti / Mahasiswa Bersangkutan\ndi Tempat"),
          QStringLiteral("Kepala {{nama_sekolah}} menerangkan bahwa yang bersangkutan telah diizinkan dan telah "
                         "melaksanakan penelitian pada {{nama_sekolah}}:"),
          fixedText(QStringLiteral("Periode Penelitian: Selesai Dilaksanakan")),
          QStringLiteral("Jam Operasional Sekolah"), kSchool,
          QStringLiteral("Keterangan penyelesaian pengambilan data dan wawancara skripsi/tesis di lingkungan "
                         "sekolah."),
          QStringLiteral("Surat keterangan penelitian ini diterbitkan untuk dipergunakan sebagai kelengkapan laporan "
                         "hasil riset."),
          {}, {}}},
        // 25
        {{"25", {"mutasi", "pindah"}, {}},
         {QStringLiteral("Kepada Yth.\nKepala Sekolah Tujuan\ndi Tempat"),
          QStringLiteral("Berdasarkan surat permohonan pindah sekolah dari Orang Tua / Wali Siswa tanggal "
                         "{{tanggal_surat}}, Kepala {{nama_sekolah}} dengan ini menerangkan bahwa:"),
          fixedText(QStringLiteral("Tahun Ajaran {{tahun_ajaran}}")), QStringLiteral("Status: Disetujui"), kSchool,
          QStringLiteral("Pindah / Mutasi Mengikuti Orang Tua ke Sekolah Tujuan Baru"),
          QStringLiteral("Telah resmi mengajukan pindah sekolah dari {{nama_sekolah}}. Bersama surat keterangan ini "
                         "disertakan Buku Laporan Pendidikan (Rapor) dan Surat Validasi NISN yang bersangkutan."),
          {}, {}}},
        // 26
        {{"26", {"mou"}, {}},
         {QStringLiteral("NOTA KESEPAHAMAN (MEMORANDUM OF UNDERSTANDING)"),
          QStringLiteral("Pada hari ini telah disepakati kemitraan strategis Nota Kesepahaman antara {{nama_sekolah}} "
                         "dengan pihak mitra:"),
          today, QStringLiteral("Berlaku Selama 3 Tahun"), kSchool,
          QStringLiteral("Peningkatan mutu sarana pembelajaran, program magang industri, dan pendampingan kurikulum."),
          QStringLiteral("Nota Kesepahaman ini dibuat dalam rangkap 2 (dua) yang masing-masing mempunyai kekuatan "
                         "hukum yang sama."),
          {}, {}}},
        // 27
        {{"27", {"perjanjian", "pks"}, {}},
         {QStringLiteral("PERJANJIAN KERJA SAMA (PKS)"),
          QStringLiteral("Perjanjian Kerja Sama antara {{nama_sekolah}} dengan Lembaga Mitra Penyelenggara Pendidikan:"),
          today, QStringLiteral("Jangka Waktu: 1 Tahun Ajaran"), kSchool,
          QStringLiteral("Pelaksanaan kegiatan kolaboratif pelatihan guru dan penguatan kompetensi vokasional siswa."),
          QStringLiteral("Perjanjian kerja sama ini dibuat atas dasar kesepakatan bersama untuk saling mendukung "
                         "kemajuan pendidikan."),
          {}, {}}},
        // 28
        {{"28", {"pembagian tugas"}, {}},
         {QStringLiteral("TENTANG\nPEMBAGIAN TUGAS GURU DALAM PROSES PEMBELAJARAN DAN BIMBINGAN\nSERTA TUGAS TAMBAHAN "
                         "TAHUN PELAJARAN {{tahun_pelajaran}}"),
          QStringLiteral("DENGAN RAHMAT TUHAN YANG MAHA ESA\nKEPALA {{nama_sekolah}},"), today,
          QStringLiteral("Tahun Pelajaran {{tahun_pelajaran}}"), kSchool,
          QStringLiteral("Menetapkan pembagian tugas guru dalam proses pembelajaran dan bimbingan konseling serta "
                         "tugas tambahan tahun pelajaran {{tahun_pelajaran}}."),
          QStringLiteral("Keputusan ini berlaku sejak tanggal ditetapkan, dengan ketentuan apabila terdapat kekeliruan "
                         "di kemudian hari akan diadakan perbaikan sebagaimana mestinya."),
          QStringLiteral("KEPUTUSAN KEPALA {{nama_sekolah}}"),
          [](const QDate &d) { return QStringLiteral("421.1 / 028 / SK / ") + year(d); }}},
        // 29
        {{"29", {"panitia"}, {}},
         {QStringLiteral("TENTANG\nPEMBENTUKAN PANITIA PELAKSANA KEGIATAN SEKOLAH TAHUN PELAJARAN {{tahun_pelajaran}}"),
          QStringLiteral("DENGAN RAHMAT TUHAN YANG MAHA ESA\nKEPALA {{nama_sekolah}},"), today,
          QStringLiteral("Selama Rangkaian Kegiatan Berlangsung"), kSchool,
          QStringLiteral("Menetapkan susunan personalia panitia pelaksana kegiatan agar dapat melaksanakan tugas dengan "
                         "penuh tanggung jawab."),
          QStringLiteral("Keputusan ini mulai berlaku sejak tanggal ditetapkan sampai laporan pertanggungjawaban "
                         "kegiatan diterima."),
          QStringLiteral("KEPUTUSAN KEPALA {{nama_sekolah}}"),
          [](const QDate &d) { return QStringLiteral("421.1 / 029 / SK / ") + year(d); }}},
        // 30
        {{"30", {"laporan"}, {}},
         {QStringLiteral("LAPORAN PELAKSANAAN KEGIATAN SEKOLAH"),
          QStringLiteral("Laporan Pelaksanaan Kegiatan Program Kerja Sekolah Tahun Ajaran {{tahun_ajaran}}:"),
          fixedText(QStringLiteral("Waktu Pelaksanaan: Selesai Dilaksanakan")), QStringLiteral("100% Terlaksana"),
          kSchool,
          QStringLiteral("Penyampaian capaian hasil pelaksanaan kegiatan dan evaluasi pertanggungjawaban anggaran."),
          QStringLiteral("Demikian laporan pelaksanaan kegiatan ini dibuat dengan sesungguhnya untuk menjadi bahan "
                         "evaluasi berkala."),
          {}, {}}},
    };
    return list;
}

// Expects both the file name and the title in lower case already, as templateFamily() passes them;
// it does no folding of its own. The file name may be empty, in which case neither the code nor an
// exclusion can be found and the title alone decides.
bool passes(const FamilyTest &test, const QString &f, const QString &T)
{
    // Comes before the exclusions on purpose of precedence: a file "09_sk_tugas" belongs to family
    // 9 by its code although "sk" is among that family's exclusions.
    if (f.contains(test.code))
        return true;
    // Starts as false, so a family without words could be reached only through its code.
    bool word = false;
    for (const QString &w : test.words)
        word = word || T.contains(w);
    if (!word)
        return false;
    // Reached only when a title word has matched. One exclusion in the file name is enough to
    // refuse the family, and the caller then goes on with the next row.
    for (const QString &x : test.fileExclusions) {
        if (f.contains(x))
            return false;
    }
    return true;
}

// Falls back to the name only when the title is absent. A title that is present but empty is kept,
// so such a template has no title word to match and gets an empty title unless its family brings
// one.
QString templateTitle(const TemplateModel &templ)
{
    return templ.title.value_or(templ.name);
}

} // namespace

// The keys and labels of the kinds, in the order callers receive them. Adding a kind takes an
// entry here and a row with the same key in kindRows(); nothing ties the two together at compile
// time.
const QList<LetterKind> &builtInLetterKinds()
{
    static const QList<LetterKind> list{
        {QStringLiteral("surat_panggilan"), QStringLiteral("Surat Panggilan Orang Tua / Wali (SP)")},
        {QStringLiteral("surat_aktif"), QStringLiteral("Surat Keterangan Siswa Aktif")},
        {QStringLiteral("surat_mutasi"), QStringLiteral("Surat Keterangan Pindah / Mutasi Siswa")},
        {QStringLiteral("surat_prestasi"), QStringLiteral("Surat Rekomendasi & Prestasi Siswa")},
        {QStringLiteral("surat_kelakuan_baik"), QStringLiteral("Surat Keterangan Berkelakuan Baik")},
        {QStringLiteral("surat_dinas"), QStringLiteral("Surat Undangan / Dinas Resmi TU")},
    };
    return list;
}

// Compares the whole key with case counted, and gives no value for an unknown key, so a caller can
// tell that apart from a title. What comes back is the label, not the capitals title that
// builtInKindTexts() puts in the letter.
std::optional<QString> kindTitle(const QString &key)
{
    for (const LetterKind &kind : builtInLetterKinds()) {
        if (kind.key == key)
            return kind.title;
    }
    return std::nullopt;
}

// Answers from the label list, not from kindRows(). It therefore promises that builtInKindTexts()
// finds texts only as long as both tables hold the same keys.
bool isBuiltInKind(const QString &key)
{
    return kindTitle(key).has_value();
}

// Accepts any number. January is 1, so month 3 reads index 2, "Maret"; a number outside 1 to 12
// gives "Oktober" and never reaches past the list.
QString getMonthName(int month)
{
    static const QStringList names{
        QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Maret"),    QStringLiteral("April"),
        QStringLiteral("Mei"),     QStringLiteral("Juni"),     QStringLiteral("Juli"),     QStringLiteral("Agustus"),
        QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Desember")};
    // The range test must stay in front of the lookup, because QStringList::at() requires a valid
    // index.
    return month >= 1 && month <= 12 ? names.at(month - 1) : QStringLiteral("Oktober");
}

// Day and year are plain numbers without padding: 5 January 2027 becomes "5 Januari 2027". Pass a
// valid date, since QDate reports 0 for the day, month and year of an invalid one, which would
// come out as "0 Oktober 0".
QString letterDate(const QDate &date)
{
    return QString::number(date.day()) + QLatin1Char(' ') + getMonthName(date.month()) + QLatin1Char(' ')
        + QString::number(date.year());
}

// Finds the row by its exact key and runs its two rules for the given day; the other fields are
// copied as they stand, with their tags unfilled. An unknown key gives no value, not a set of
// empty texts.
std::optional<LetterTexts> builtInKindTexts(const QString &key, const QDate &today)
{
    for (const KindRow &row : kindRows()) {
        if (row.key != key)
            continue;
        // Filled by position, so the order must follow the fields of LetterTexts. The empty third
        // entry is the heading, which these kinds do not set.
        return LetterTexts{row.title,       row.number(today), std::nullopt, row.opening, row.hariTanggal(today),
                           row.waktu,       row.tempat,        row.keperluan, row.closing};
    }
    return std::nullopt;
}

// The surat_panggilan texts with a heading added. A caller going through builtInKindTexts() with
// the same key gets the same texts but no heading.
LetterTexts initialTexts(const QDate &today)
{
    // The result is used without a test, so the surat_panggilan row has to exist in kindRows().
    // Renaming or removing that key means changing this line too; reading an empty optional is
    // undefined behaviour.
    LetterTexts texts = *builtInKindTexts(QStringLiteral("surat_panggilan"), today);
    texts.heading = kPanggilanHeading;
    return texts;
}

// Walks the families in order and returns the number of the first that passes, from 1 up, or 0
// when none does. A low family can win through a title word before a later one is tried by its
// code: the file "30_laporan" with the title "Laporan Undangan" is family 2, since "undangan" is
// met first.
int templateFamily(const TemplateModel &templ)
{
    // A template without a file counts as having an empty file name, so it can still be placed by
    // its title.
    const QString f = templ.file.value_or(QString()).toLower();
    const QString T = templateTitle(templ).toLower();
    const auto &list = families();
    for (int i = 0; i < list.size(); ++i) {
        // Turns the index from 0 into the family number from 1, which leaves 0 free to mean that
        // no family fits.
        if (passes(list.at(i).test, f, T))
            return i + 1;
    }
    return 0;
}

// Sets the title and number from the template itself, then lets the family replace them where it
// has its own, and takes the remaining texts from the family or the general set. Every path fills
// all the texts assigned here, and the tags remain in them.
LetterTexts templateTexts(const TemplateModel &templ, const QDate &today)
{
    const QString t = templateTitle(templ);
    // The local id comes first, then the server's, then 1 when the template has neither, so the
    // number always has an id part. Templates without any id thus share the same one.
    const qint64 id = templ.id.value_or(templ.serverId.value_or(1));
    LetterTexts texts;
    // Capitals also reach a tag inside the template's title, turning {{nama_sekolah}} into
    // {{NAMA_SEKOLAH}}, which is one of the written forms the filling step knows. A family's own
    // title is set later and keeps its spelling.
    texts.title = t.toUpper();
    // A template with id 7 on 28 November 2026 gets "421.7 / 11 / TU / 2026". The sample patterns
    // are made from this very code, but they look for the id behind "421."; if that prefix
    // changes, the id part named in sampleRules() has to change with it.
    texts.number = QStringLiteral("421.") + QString::number(id) + QStringLiteral(" / ") + monthNumber(today)
        + QStringLiteral(" / TU / ") + year(today);

    const int family = templateFamily(templ);
    // The general letter keeps the title and number set above, so only the remaining texts are
    // given here.
    if (family == 0) {
        texts.heading = QStringLiteral("Kepada Yth.\nBapak/Ibu/Pihak Berkepentingan\ndi Tempat");
        texts.opening = QStringLiteral("Dengan hormat, sehubungan dengan urusan administrasi kedinasan pada "
                                       "{{nama_sekolah}}, dengan ini kami sampaikan bahwa:");
        texts.hariTanggal = letterDate(today);
        texts.waktu = QStringLiteral("Jam Kerja Dinas");
        texts.tempat = kSchool;
        // Uses the title as it was written, not the capitals version, because here it stands as
        // the subject inside the letter.
        texts.keperluan = t;
        texts.closing = QStringLiteral("Demikian surat ini dibuat dengan sebenarnya untuk dapat dipergunakan "
                                       "sebagaimana mestinya. Atas perhatian dan kerjasamanya kami ucapkan terima kasih.");
        return texts;
    }
    // The number is at least 1 here because 0 has returned above, so subtracting one gives a valid
    // index. The reference stays good because the list is static.
    const FamilyTexts &row = families().at(family - 1).texts;
    // Families 28 and 29 bring a title of their own; the others leave it empty and keep the
    // template's title.
    if (!row.title.isEmpty())
        texts.title = row.title;
    // The test is needed because most rows leave this rule empty, and calling an empty
    // std::function throws. For families 28 and 29 the id plays no part in the number: family 28
    // gives "421.1 / 028 / SK / 2026" in 2026.
    if (row.number)
        texts.number = row.number(today);
    texts.heading = row.heading;
    texts.opening = row.opening;
    texts.hariTanggal = row.hariTanggal(today);
    texts.waktu = row.waktu;
    texts.tempat = row.tempat;
    texts.keperluan = row.keperluan;
    texts.closing = row.closing;
    return texts;
}

// The letter marks "a." and "b." are part of the texts. Adding or moving an item means relettering
// by hand, and code that prints the list must not put marks of its own in front.
const QStringList &decreeConsiderations()
{
    static const QStringList items{
        QStringLiteral("a. Bahwa dalam rangka memperlancar proses belajar mengajar di sekolah, perlu ditetapkan "
                       "pembagian tugas guru dan staf tata usaha."),
        QStringLiteral("b. Bahwa untuk menjamin kepastian hukum dan ketertiban administrasi, perlu diterbitkan Surat "
                       "Keputusan Kepala Sekolah.")};
    return items;
}

// Numbered inside the texts like the considerations, but with digits. The order of the list has to
// agree with those numbers.
const QStringList &decreeLegalBases()
{
    static const QStringList items{
        QStringLiteral("1. Undang-Undang Nomor 20 Tahun 2003 tentang Sistem Pendidikan Nasional."),
        QStringLiteral("2. Undang-Undang Nomor 14 Tahun 2005 tentang Guru dan Dosen."),
        QStringLiteral("3. Peraturan Pemerintah Nomor 19 Tahun 2005 tentang Standar Nasional Pendidikan.")};
    return items;
}

// Starts again from 1, apart from the numbering of the legal bases, so the two lists cannot simply
// be joined into one.
const QStringList &decreeObservations()
{
    static const QStringList items{
        QStringLiteral("1. Kalender Pendidikan Tahun Ajaran Berjalan."),
        QStringLiteral("2. Hasil Rapat Dewan Guru dan Tenaga Kependidikan mengenai pembagian tugas mengajar dan "
                       "administrasi sekolah.")};
    return items;
}

// Each item opens with its ordinal word, then " : " and the decision. The ordinals are plain text,
// so a decision inserted in the middle needs those after it renamed.
const QStringList &decreeDecisions()
{
    static const QStringList items{
        QStringLiteral("KESATU : Menetapkan pembagian tugas guru dalam proses belajar mengajar dan bimbingan konseling "
                       "sebagaimana tercantum dalam lampiran keputusan ini."),
        QStringLiteral("KEDUA : Menugaskan guru untuk melaksanakan tugas bimbingan dan tugas tambahan lain sebagaimana "
                       "tercantum dalam lampiran."),
        QStringLiteral("KETIGA : Masing-masing guru melaporkan pelaksanaan tugasnya secara tertulis dan berkala kepada "
                       "Kepala Sekolah."),
        QStringLiteral("KEEMPAT : Segala biaya yang timbul akibat keputusan ini dibebankan pada anggaran yang sesuai."),
        QStringLiteral("KELIMA : Keputusan ini berlaku sejak tanggal ditetapkan dengan ketentuan apabila terdapat "
                       "kekeliruan akan diperbaiki sebagaimana mestinya.")};
    return items;
}

namespace {

// A sample number made for a known day, turned into a rule for every day:
// the year and the month become any digits, an id-based part any id.
QRegularExpression sampleRule(const QString &number, const QDate &day, const QString &idPart = QString())
{
    // Works on whole parts between slashes, so only a part that equals the year or month is
    // loosened, never digits inside a longer one. For 28 November 2099, "421.3 / 112 / TU / 2099"
    // keeps 421.3, 112 and TU as they are and lets the last part be any four digits.
    QStringList parts;
    for (const QString &raw : number.split(QLatin1Char('/'))) {
        const QString token = raw.trimmed();
        // The tests run in order and the first that fits decides, so a part meant as fixed text
        // must not happen to equal the year or month of the sample day.
        if (token == QString::number(day.year()))
            parts << QStringLiteral("\\d{4}");
        else if (token == QString::number(day.month()))
            parts << QStringLiteral("\\d{1,2}");
        else if (!idPart.isEmpty() && token == idPart)
            parts << QRegularExpression::escape(token.left(token.indexOf(QLatin1Char('.')) + 1)) + QStringLiteral("\\d+");
        else
            parts << QRegularExpression::escape(token);
    }
    // Anchored at both ends so that a longer number merely containing a sample does not match.
    // Spaces around the slashes are optional, and case is ignored: "421.3/112/tu/2026" fits the
    // surat_aktif pattern just as "421.3 / 112 / TU / 2026" does.
    return QRegularExpression(QStringLiteral("^") + parts.join(QStringLiteral("\\s*/\\s*")) + QStringLiteral("$"),
                              QRegularExpression::CaseInsensitiveOption);
}

// Derives the patterns from the same functions that produce the numbers, so a new kind, a family
// number or a drafting purpose is covered without a second list to maintain. They are built on the
// first call and kept, as compiling them for each check would be wasted work.
const QList<QRegularExpression> &sampleRules()
{
    static const QList<QRegularExpression> rules = [] {
        // Month 11 reads the same with and without a leading zero.
        const QDate day(2099, 11, 28);
        // A fixed part written as just 11 or 2099 would be taken for the month or the year of this
        // day. New sample numbers should avoid such parts, or another day should be picked.
        QList<QRegularExpression> out;
        for (const KindRow &row : kindRows())
            out << sampleRule(row.number(day), day);
        // Only families with a number rule need their own pattern. The others keep the number that
        // templateTexts() builds from the id, and the general pattern below covers that.
        for (const Family &family : families()) {
            if (family.texts.number)
                out << sampleRule(family.texts.number(day), day);
        }
        // A template outside every family numbers itself by its id.
        TemplateModel general;
        // Has to stay the same as the digits in the id part passed to sampleRule() below. If they
        // differed, the id would be taken as fixed text and the pattern would recognise this one
        // id only.
        general.id = 987654321;
        // Stands in for the title, and holds none of the family words. A name that led to family
        // 28 or 29 would bring that family's number in place of the one built from the id.
        general.name = QStringLiteral("zzqx");
        out << sampleRule(templateTexts(general, day).number, day, QStringLiteral("421.987654321"));
        // Each purpose's number is taken from a draft made for the same sample day, so the
        // comparison with that year and month works here too. Drafting for another day would leave
        // its year in the pattern as fixed text.
        for (const QString &purpose : letter_draft::purposes())
            out << sampleRule(letter_draft::draft(purpose, QString(), QString(), QString(), day).number, day);
        return out;
    }();
    return rules;
}

} // namespace

// Tells by form alone whether a number is a sample, for any year and, where one is present, any
// month. It keeps no record of where the number came from: one typed by hand in the form "421.7 /
// 11 / TU / 2026" counts as a sample as well.
bool isSampleNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    // An empty field is no sample. Callers that treat "nothing entered" like a sample have to test
    // for that themselves.
    if (trimmed.isEmpty())
        return false;
    // The patterns may overlap, and that does no harm: "421.5 / 11 / TU / 2026" fits both
    // surat_panggilan and the general template pattern. The first match settles the answer, so
    // their order does not matter.
    for (const QRegularExpression &rule : sampleRules()) {
        if (rule.match(trimmed).hasMatch())
            return true;
    }
    return false;
}

} // namespace velto::letter_kinds
