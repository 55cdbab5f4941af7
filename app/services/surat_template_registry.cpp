/*
 * Holds the built-in catalogue of letter templates and finds one by key, file name or title.
 * buildItems writes out each letter's details and wording, items builds that list on first use and
 * shares it from then on, and findMeta walks it from the front and returns a copy of the first
 * match. The order of the list therefore decides which letter an inexact name finds. Markers in
 * double braces, such as {{nama_sekolah}}, are plain text here: nothing in this code fills them
 * in.
 */
#include "services/surat_template_registry.h"

namespace velto {

namespace {

using T = LetterTargetType;
using L = LetterLayoutType;
using S = LetterSignerType;

// Each entry is filled by position: key, file name, title, category, target, layout, signer,
// letter code, heading or addressee, opening text, label and value rows, four lists of clauses,
// closing text. An empty {} holds the place of a part the letter lacks; leaving one out would move
// everything after it into the wrong member. A new entry also takes part in findMeta's search, so
// its place in the list matters.
QList<SuratTemplateItem> buildItems()
{
    QList<SuratTemplateItem> list;

    // A general letter whose heading slot holds a three-line addressee instead of a title, split
    // by line breaks in the text. The date and place come from markers, while the time and purpose
    // are fixed wording. As the first entry it also wins any search that fits several letters: the
    // name "surat" finds this one.
    list.append({QStringLiteral("01_surat_dinas_umum"), QStringLiteral("01_Surat_Dinas_Umum.docx"),
                 QStringLiteral("Surat Dinas Umum"), QStringLiteral("Surat Dinas"), T::umum, L::umum, S::single,
                 QStringLiteral("421"),
                 QStringLiteral("Kepada Yth.\nBapak/Ibu Pimpinan Instansi / Mitra\ndi Tempat"),
                 QStringLiteral("Dengan hormat, sehubungan dengan penyelenggaraan urusan kedinasan dan koordinasi "
                                "kelembagaan di {{nama_sekolah}}, dengan ini kami sampaikan bahwa:"),
                 {{QStringLiteral("Hari / Tanggal"), QStringLiteral("{{hari_tanggal}}")},
                  {QStringLiteral("Waktu"), QStringLiteral("Jam Kerja Dinas")},
                  {QStringLiteral("Tempat"), QStringLiteral("{{nama_sekolah}}")},
                  {QStringLiteral("Keperluan"),
                   QStringLiteral("Koordinasi Pelaksanaan Program Lembaga dan Layanan Pendidikan")}},
                 {}, {}, {}, {},
                 QStringLiteral("Demikian surat dinas ini kami sampaikan untuk menjadi perhatian dan dapat "
                                "ditindaklanjuti. Atas kerja samanya kami ucapkan terima kasih.")});

    // Uses the general layout although it is aimed at teachers, because it is an addressed letter
    // like the one before. The time is fixed text, and the place mixes fixed words with the
    // school's marker. A search for "rapat dinas" finds it through its title alone, since the file
    // name does not hold those words.
    list.append({QStringLiteral("02_surat_undangan"), QStringLiteral("02_Surat_Undangan.docx"),
                 QStringLiteral("Surat Undangan Rapat Dinas"), QStringLiteral("Undangan & Acara"), T::guru, L::umum,
                 S::single, QStringLiteral("005"),
                 QStringLiteral("Kepada Yth.\nBapak/Ibu Dewan Guru & Tenaga Kependidikan\ndi Tempat"),
                 QStringLiteral("Dengan hormat, mengharap kehadiran Bapak/Ibu Dewan Guru dan Staf Tata Usaha "
                                "{{nama_sekolah}} pada rapat koordinasi yang akan diselenggarakan pada:"),
                 {{QStringLiteral("Hari / Tanggal"), QStringLiteral("{{hari_tanggal}}")},
                  {QStringLiteral("Waktu"), QStringLiteral("08.30 WITA - Selesai")},
                  {QStringLiteral("Tempat"), QStringLiteral("Ruang Guru / Aula {{nama_sekolah}}")},
                  {QStringLiteral("Acara"),
                   QStringLiteral("Rapat Evaluasi Program Pembelajaran & Administrasi Semester")}},
                 {}, {}, {}, {},
                 QStringLiteral("Mengingat pentingnya agenda rapat ini, kehadiran tepat pada waktunya sangat "
                                "diharapkan. Atas perhatian dan kerjasamanya kami ucapkan terima kasih.")});

    // The heading slot carries a title here, and the opening gives the legal basis, a blank line
    // and then the order itself. It ends in a colon because the rows carry the sentence on: the
    // first five describe the teacher, the last three the assignment. The assignment's purpose and
    // place are fixed text; only its date is a marker.
    list.append({QStringLiteral("09_surat_tugas"), QStringLiteral("09_Surat_Tugas.docx"),
                 QStringLiteral("Surat Perintah Tugas (SPT)"), QStringLiteral("Surat Tugas & SK"), T::guru, L::tugas,
                 S::single, QStringLiteral("421.2"), QStringLiteral("SURAT PERINTAH TUGAS"),
                 QStringLiteral("Dasar : Surat Edaran Kepala Dinas Pendidikan dan Kebudayaan tentang Pelaksanaan "
                                "Bimbingan Teknis Kurikulum dan Peningkatan Kompetensi GTK.\n\nKepala "
                                "{{nama_sekolah}} MENUGASKAN KEPADA:"),
                 {{QStringLiteral("Nama Guru / Pegawai"), QStringLiteral("{{nama_guru}}")},
                  {QStringLiteral("NIP"), QStringLiteral("{{nip_guru}}")},
                  {QStringLiteral("Pangkat / Golongan"), QStringLiteral("{{pangkat_golongan}}")},
                  {QStringLiteral("Jabatan"), QStringLiteral("{{jabatan}}")},
                  {QStringLiteral("Unit Kerja"), QStringLiteral("{{nama_sekolah}}")},
                  {QStringLiteral("Untuk"), QStringLiteral("Mengikuti Bimbingan Teknis dan Workshop Penguatan "
                                                           "Karakter serta Inovasi Pembelajaran Digital.")},
                  {QStringLiteral("Waktu Pelaksanaan"), QStringLiteral("{{hari_tanggal}}")},
                  {QStringLiteral("Tempat Kegiatan"),
                   QStringLiteral("Gedung Pertemuan Dinas Pendidikan / Lembaga Penyelenggara")}},
                 {}, {}, {}, {},
                 QStringLiteral("Demikian surat tugas ini diberikan kepada yang bersangkutan untuk dilaksanakan "
                                "dengan penuh tanggung jawab dan memberikan laporan hasil penugasan setelah "
                                "kegiatan selesai.")});

    // Shares target, layout, category and letter code with the assignment letter above, but has
    // four rows instead of eight. It uses the same teacher markers, so {{nama_guru}}, {{nip_guru}}
    // and {{jabatan}} must keep their spelling in both entries. The task itself is fixed wording.
    list.append({QStringLiteral("10_surat_perintah"), QStringLiteral("10_Surat_Perintah.docx"),
                 QStringLiteral("Surat Perintah Kerja / Dinas"), QStringLiteral("Surat Tugas & SK"), T::guru,
                 L::tugas, S::single, QStringLiteral("421.2"), QStringLiteral("SURAT PERINTAH"),
                 QStringLiteral("Kepala {{nama_sekolah}} dengan ini MEMERINTAHKAN kepada Pegawai / Guru berikut:"),
                 {{QStringLiteral("Nama"), QStringLiteral("{{nama_guru}}")},
                  {QStringLiteral("NIP"), QStringLiteral("{{nip_guru}}")},
                  {QStringLiteral("Jabatan"), QStringLiteral("{{jabatan}}")},
                  {QStringLiteral("Uraian Perintah"),
                   QStringLiteral("Melaksanakan pendampingan teknis dan verifikasi data administratif sekolah.")}},
                 {}, {}, {}, {},
                 QStringLiteral("Surat perintah ini mulai berlaku sejak tanggal ditetapkan sampai batas waktu "
                                "penugasan berakhir.")});

    // Opening, rows and closing form one sentence: the opening ends in "bahwa:", the rows name the
    // student, and the closing goes on with "Adalah benar-benar siswa aktif". One value may hold
    // several markers, as "{{nis}} / {{nisn}}" does, and the closing has markers of its own for
    // the school and the school year.
    list.append({QStringLiteral("11_surat_keterangan_aktif_siswa"),
                 QStringLiteral("11_Surat_Keterangan_Aktif_Siswa.docx"), QStringLiteral("Surat Keterangan Aktif Siswa"),
                 QStringLiteral("Surat Siswa"), T::siswa, L::siswa, S::single, QStringLiteral("421.3"),
                 QStringLiteral("SURAT KETERANGAN SISWA AKTIF"),
                 QStringLiteral("Yang bertanda tangan di bawah ini, Kepala {{nama_sekolah}}, dengan ini menerangkan "
                                "dengan sebenarnya bahwa:"),
                 {{QStringLiteral("Nama Siswa"), QStringLiteral("{{nama_siswa}}")},
                  {QStringLiteral("NIS / NISN"), QStringLiteral("{{nis}} / {{nisn}}")},
                  {QStringLiteral("Kelas / Rombel"), QStringLiteral("{{kelas}}")},
                  {QStringLiteral("Tempat, Tanggal Lahir"), QStringLiteral("{{ttl}}")},
                  {QStringLiteral("Jenis Kelamin"), QStringLiteral("{{jenis_kelamin}}")},
                  {QStringLiteral("Nama Orang Tua / Wali"), QStringLiteral("{{nama_orangtua}}")},
                  {QStringLiteral("Alamat Siswa"), QStringLiteral("{{alamat_siswa}}")}},
                 {}, {}, {}, {},
                 QStringLiteral("Adalah benar-benar siswa aktif yang terdaftar menempuh pendidikan pada "
                                "{{nama_sekolah}} Tahun Pelajaran {{tahun_pelajaran}}. Surat keterangan ini kami "
                                "buat untuk keperluan persyaratan administrasi yang sah.")});

    // The result "LULUS" is fixed text, so this entry can only state that the student passed. Its
    // title carries the short form in brackets, which lets a search for "skl" find it even though
    // the key and file name do not contain those letters.
    list.append({QStringLiteral("12_surat_keterangan_lulus"), QStringLiteral("12_Surat_Keterangan_Lulus.docx"),
                 QStringLiteral("Surat Keterangan Lulus (SKL)"), QStringLiteral("Surat Siswa"), T::siswa, L::siswa,
                 S::single, QStringLiteral("421.3"), QStringLiteral("SURAT KETERANGAN LULUS"),
                 QStringLiteral("Berdasarkan hasil Rapat Pleno Dewan Guru {{nama_sekolah}} tentang Kriteria "
                                "Kelulusan Siswa, Kepala Sekolah menerangkan bahwa:"),
                 {{QStringLiteral("Nama Siswa"), QStringLiteral("{{nama_siswa}}")},
                  {QStringLiteral("NIS / NISN"), QStringLiteral("{{nis}} / {{nisn}}")},
                  {QStringLiteral("Tempat, Tanggal Lahir"), QStringLiteral("{{ttl}}")},
                  {QStringLiteral("Nomor Ujian / Asesmen"), QStringLiteral("{{nomor_kip}}")},
                  {QStringLiteral("Dinyatakan"), QStringLiteral("LULUS")}},
                 {}, {}, {}, {},
                 QStringLiteral("Surat keterangan ini berlaku sementara sebagai bukti kelulusan sah sebelum Ijazah / "
                                "Sertifikat asli diterbitkan secara resmi.")});

    // The addressee block contains the student's name and class as markers, so text outside the
    // rows needs filling as well. The rows describe only the meeting, with a fixed time and room.
    // This is one of two entries with the double_ signer value; the underscore is there because
    // double is a keyword of the language.
    list.append({QStringLiteral("19_surat_panggilan_orang_tua"), QStringLiteral("19_Surat_Panggilan_Orang_Tua.docx"),
                 QStringLiteral("Surat Panggilan Orang Tua / Wali (SP)"), QStringLiteral("Surat Siswa"), T::siswa,
                 L::siswa, S::double_, QStringLiteral("421.5"),
                 QStringLiteral("Kepada Yth.\nBapak / Ibu Orang Tua / Wali dari Siswa:\n{{nama_siswa}} (Kelas: "
                                "{{kelas}})"),
                 QStringLiteral("Dengan hormat, sehubungan dengan evaluasi perkembangan belajar dan kedisiplinan "
                                "putra/putri Bapak/Ibu di {{nama_sekolah}}, kami mengharap kehadiran Bapak/Ibu pada:"),
                 {{QStringLiteral("Hari / Tanggal"), QStringLiteral("{{hari_tanggal}}")},
                  {QStringLiteral("Waktu"), QStringLiteral("09.00 WITA - Selesai")},
                  {QStringLiteral("Tempat"), QStringLiteral("Ruang Tata Usaha & Konseling {{nama_sekolah}}")},
                  {QStringLiteral("Keperluan"),
                   QStringLiteral("Klarifikasi Administrasi Perkembangan Siswa dan Kesepakatan Pembinaan")}},
                 {}, {}, {}, {},
                 QStringLiteral("Mengingat pentingnya pertemuan ini demi kelancaran pendidikan putra/putri "
                                "Bapak/Ibu, kehadiran tepat waktu sangat kami harapkan. Atas perhatian dan "
                                "kerjasamanya kami ucapkan terima kasih.")});

    // The opening refers to the parents' request by {{tanggal_surat}}, a marker no other entry
    // uses, and the same holds for {{sekolah_tujuan}} in the rows. The reason for moving is fixed
    // wording. The closing names the enclosures, the report book and the NISN validation letter,
    // so it has to change if those do.
    list.append({QStringLiteral("25_surat_mutasi_pindah"), QStringLiteral("25_Surat_Mutasi_Pindah.docx"),
                 QStringLiteral("Surat Keterangan Pindah / Mutasi"), QStringLiteral("Surat Siswa"), T::siswa,
                 L::siswa, S::single, QStringLiteral("421.2"), QStringLiteral("SURAT KETERANGAN PINDAH SEKOLAH"),
                 QStringLiteral("Sesuai dengan surat permohonan pindah sekolah dari Orang Tua / Wali Siswa tertanggal "
                                "{{tanggal_surat}}, Kepala {{nama_sekolah}} menerangkan bahwa:"),
                 {{QStringLiteral("Nama Siswa"), QStringLiteral("{{nama_siswa}}")},
                  {QStringLiteral("NIS / NISN"), QStringLiteral("{{nis}} / {{nisn}}")},
                  {QStringLiteral("Tingkat / Kelas"), QStringLiteral("{{kelas}}")},
                  {QStringLiteral("Alasan Pindah"), QStringLiteral("Mengikuti domisili orang tua / wali")},
                  {QStringLiteral("Sekolah Tujuan"), QStringLiteral("{{sekolah_tujuan}}")}},
                 {}, {}, {}, {},
                 QStringLiteral("Telah resmi disetujui pindah sekolah. Bersama surat ini dilampirkan Buku Laporan "
                                "Penilaian Hasil Belajar (Rapor) dan Surat Validasi NISN.")});

    // A decree has no label and value rows; its substance is in the four lists, here with three
    // considerations, six legal bases, two further points and five decisions. Order matters inside
    // them: the third consideration cites "huruf a dan b", meaning the first two, though the texts
    // carry no letters themselves. The decisions do carry their own labels, from "KESATU" to
    // "KELIMA", so inserting one means renaming those after it. The opening holds the decree
    // number and subject, parted by blank lines.
    list.append(
        {QStringLiteral("28_sk_pembagian_tugas"), QStringLiteral("28_SK_Pembagian_Tugas.docx"),
         QStringLiteral("SK Pembagian Tugas Guru"), QStringLiteral("Surat Keputusan (SK)"), T::guru, L::sk, S::single,
         QStringLiteral("421.1"), QStringLiteral("KEPUTUSAN KEPALA {{nama_sekolah}}"),
         QStringLiteral("NOMOR: {{nomor_sk}}\n\nTENTANG\nPEMBAGIAN TUGAS GURU DALAM PROSES PEMBELAJARAN DAN "
                        "BIMBINGAN\nSERTA TUGAS TAMBAHAN TAHUN PELAJARAN {{tahun_pelajaran}}\n\nDENGAN RAHMAT TUHAN "
                        "YANG MAHA ESA\nKEPALA {{nama_sekolah}},"),
         {},
         {QStringLiteral("bahwa dalam rangka memperlancar proses belajar mengajar dan tertib administrasi pelaksanaan "
                         "kurikulum di lingkungan {{nama_sekolah}}, perlu menetapkan pembagian tugas guru dalam proses "
                         "pembelajaran;"),
          QStringLiteral("bahwa guru yang namanya tercantum dalam lampiran keputusan ini dipandang mampu dan memenuhi "
                         "syarat untuk melaksanakan tugas pembelajaran dan bimbingan konseling;"),
          QStringLiteral("bahwa berdasarkan pertimbangan sebagaimana dimaksud pada huruf a dan b di atas, perlu "
                         "menetapkan Surat Keputusan Kepala Sekolah tentang Pembagian Tugas Guru dalam Proses "
                         "Pembelajaran Tahun Pelajaran {{tahun_pelajaran}}.")},
         {QStringLiteral("Undang-Undang Republik Indonesia Nomor 20 Tahun 2003 tentang Sistem Pendidikan Nasional;"),
          QStringLiteral("Undang-Undang Republik Indonesia Nomor 14 Tahun 2005 tentang Guru dan Dosen;"),
          QStringLiteral("Peraturan Pemerintah Nomor 19 Tahun 2005 tentang Standar Nasional Pendidikan sebagaimana "
                         "telah diubah terakhir dengan Peraturan Pemerintah Nomor 57 Tahun 2021;"),
          QStringLiteral("Peraturan Pemerintah Nomor 74 Tahun 2008 tentang Guru sebagaimana telah diubah dengan "
                         "Peraturan Pemerintah Nomor 19 Tahun 2017;"),
          QStringLiteral("Peraturan Menteri Pendidikan dan Kebudayaan Nomor 15 Tahun 2018 tentang Pemenuhan Beban "
                         "Kerja Guru, Kepala Sekolah, dan Pengawas Sekolah;"),
          QStringLiteral("Peraturan Menteri Pendidikan, Kebudayaan, Riset, dan Teknologi tentang Pedoman Penerapan "
                         "Kurikulum Nasional.")},
         {QStringLiteral("Kalender Pendidikan Tahun Pelajaran {{tahun_pelajaran}};"),
          QStringLiteral("Hasil Rapat Dewan Guru dan Staf Tata Usaha {{nama_sekolah}} tentang Pembagian Tugas Mengajar "
                         "dan Tugas Tambahan.")},
         {QStringLiteral("KESATU : Menetapkan Pembagian Tugas Guru dalam proses pembelajaran dan bimbingan konseling "
                         "sebagaimana tercantum dalam Lampiran Keputusan ini."),
          QStringLiteral("KEDUA : Menugaskan guru untuk melaksanakan tugas-tugas tambahan dan pembinaan kesiswaan "
                         "sebagaimana tercantum dalam lampiran keputusan ini."),
          QStringLiteral("KETIGA : Masing-masing guru bertanggung jawab dan melaporkan pelaksanaan tugasnya secara "
                         "tertulis dan berkala kepada Kepala Sekolah."),
          QStringLiteral("KEEMPAT : Segala biaya yang timbul akibat pelaksanaan keputusan ini dibebankan pada Anggaran "
                         "Pendapatan dan Belanja Sekolah (BOS/BOSP) yang relevan."),
          QStringLiteral("KELIMA : Keputusan ini berlaku sejak tanggal ditetapkan, dengan ketentuan apabila terdapat "
                         "kekeliruan di kemudian hari akan diadakan perbaikan sebagaimana mestinya.")},
         QStringLiteral("Ditetapkan di {{nama_sekolah}} pada tanggal {{tanggal_sk}}.")});

    // Built like the decree above, with the same heading, layout and {{nomor_sk}} marker, but with
    // two considerations, two legal bases, one further point and four decisions. The closing text
    // is empty, and its place must still be filled. The date of effect is stated in the last
    // decision, which is also labelled by hand.
    list.append(
        {QStringLiteral("29_sk_panitia"), QStringLiteral("29_SK_Panitia.docx"),
         QStringLiteral("SK Panitia Pelaksana Kegiatan"), QStringLiteral("Surat Keputusan (SK)"), T::guru, L::sk,
         S::single, QStringLiteral("421.1"), QStringLiteral("KEPUTUSAN KEPALA {{nama_sekolah}}"),
         QStringLiteral("NOMOR: {{nomor_sk}}\n\nTENTANG\nPEMBENTUKAN PANITIA PELAKSANA KEGIATAN SEKOLAH\nTAHUN "
                        "PELAJARAN {{tahun_pelajaran}}\n\nDENGAN RAHMAT TUHAN YANG MAHA ESA\nKEPALA "
                        "{{nama_sekolah}},"),
         {},
         {QStringLiteral("bahwa guna menunjang kelancaran dan ketertiban pelaksanaan kegiatan sekolah di lingkungan "
                         "{{nama_sekolah}}, perlu dibentuk susunan panitia pelaksana;"),
          QStringLiteral("bahwa tenaga pendidik dan kependidikan yang tercantum namanya dalam keputusan ini dipandang "
                         "cakap dan memenuhi syarat untuk diangkat sebagai panitia.")},
         {QStringLiteral("Undang-Undang Republik Indonesia Nomor 20 Tahun 2003 tentang Sistem Pendidikan Nasional;"),
          QStringLiteral("Rencana Kerja Jangka Menengah (RKJM) dan Rencana Kegiatan dan Anggaran Sekolah (RKAS) "
                         "{{nama_sekolah}}.")},
         {QStringLiteral("Hasil Musyawarah Dewan Guru dan Komite Sekolah {{nama_sekolah}}.")},
         {QStringLiteral("KESATU : Membentuk dan menetapkan susunan Panitia Pelaksana Kegiatan Sekolah Tahun "
                         "Pelajaran {{tahun_pelajaran}}."),
          QStringLiteral("KEDUA : Menugaskan panitia untuk menyusun rencana teknis, anggaran, dan melaksanakan "
                         "rangkaian kegiatan dengan penuh dedikasi."),
          QStringLiteral("KETIGA : Panitia wajib menyampaikan laporan pertanggungjawaban tertulis kepada Kepala Sekolah "
                         "selambat-lambatnya 14 hari setelah kegiatan usai."),
          QStringLiteral("KEEMPAT : Keputusan ini mulai berlaku sejak tanggal ditetapkan.")},
         QString()});

    // Stands after 28 and 29 although its number is lower; the list follows its own order, not the
    // numbers. Both parties are written into the opening as numbered lines, because the rows hold
    // only the programme, its duration and its aim. The markers for the second party, its address
    // and the title of the cooperation occur in this entry alone. It is the other entry with the
    // double_ signer value, as an agreement between two sides.
    list.append({QStringLiteral("26_surat_mou_kerja_sama"), QStringLiteral("26_Surat_MoU_Kerja_Sama.docx"),
                 QStringLiteral("Nota Kesepahaman (MoU)"), QStringLiteral("Kerja Sama & Legalitas"), T::umum, L::umum,
                 S::double_, QStringLiteral("421.6"), QStringLiteral("NOTA KESEPAHAMAN BERSAMA (MoU)"),
                 QStringLiteral("Pada hari ini {{hari_tanggal}}, bertempat di {{nama_sekolah}}, telah disepakati Nota "
                                "Kesepahaman Bersama antara:\n\n1. {{nama_sekolah}}, berkedudukan di "
                                "{{alamat_sekolah}}, dalam hal ini diwakili oleh Kepala Sekolah, bertindak untuk dan "
                                "atas nama pihak pertama.\n2. {{pihak_kedua}}, berkedudukan di "
                                "{{alamat_pihak_kedua}}, bertindak untuk dan atas nama pihak kedua."),
                 {{QStringLiteral("Judul Program"), QStringLiteral("{{judul_kerja_sama}}")},
                  {QStringLiteral("Jangka Waktu"), QStringLiteral("3 (Tiga) Tahun Terhitung Sejak Penandatanganan")},
                  {QStringLiteral("Tujuan Kemitraan"),
                   QStringLiteral("Peningkatan Kualitas Sarana Belajar, Penguatan Kapasitas Guru, dan Pengembangan "
                                  "Talenta Siswa.")}},
                 {}, {}, {}, {},
                 QStringLiteral("Nota Kesepahaman ini dibuat dalam rangkap 2 (dua) bermaterai cukup yang masing-masing "
                                "mempunyai kekuatan hukum yang sama bagi kedua belah pihak.")});
    return list;
}

} // namespace

// Returns a reference to the one shared list, which stays valid for as long as the program runs
// normally, so callers need not copy it. It is const because every caller sees the same entries.
const QList<SuratTemplateItem> &SuratTemplateRegistry::items()
{
    // Built at the first call and not again; the language guarantees that threads calling at the
    // same moment wait for a single build.
    static const QList<SuratTemplateItem> list = buildItems();
    return list;
}

// Tries all tests on one entry before going on to the next, so an earlier entry with a loose match
// beats a later one with a closer match. "Surat Perintah" finds 09, whose title contains it, and
// not 10; the full key "10_surat_perintah" finds 10. The category is not compared. The result is a
// copy, so changing it leaves the shared list alone.
std::optional<SuratTemplateItem> SuratTemplateRegistry::findMeta(const QString &name,
                                                                 const std::optional<QString> &file)
{
    // Both sides of each comparison are put in lower case, so the search does not depend on how
    // the name was typed.
    const QString n = name.toLower();
    // No file given and an empty file name come to the same thing here: the file test is left out.
    const QString f = file.value_or(QString()).toLower();
    for (const SuratTemplateItem &item : items()) {
        const QString doc = item.docxFileName.toLower();
        // The key must match as a whole; the tests below accept a part.
        if (item.templateKey.toLower() == n)
            return item;
        // The check for empty is needed because every text contains the empty one, and the first
        // entry would match at once. The given text must lie inside the entry's file name:
        // "09_Surat_Tugas" without its ending fits, but a name with a folder in front does not.
        if (!f.isEmpty() && doc.contains(f))
            return item;
        // File names join their words with underscores, so this catches names like "surat_tugas",
        // while one typed with spaces is left for the title test.
        if (doc.contains(n))
            return item;
        // The loosest test and so the last one for an entry: any part of the displayed title is
        // enough, as "nota" is for the memorandum of understanding.
        if (item.title.toLower().contains(n))
            return item;
    }
    // No entry passed any test. Callers must check for this before they use the result.
    return std::nullopt;
}

} // namespace velto
