/*
 * Looks up the variable names that belong to a chip group and wraps each in double braces, ready
 * to insert. The name lists are constants built on the first call, while the returned list is new
 * each time, so the caller may change it freely.
 */
#include "services/letter_variables.h"

#include <QMap>

namespace velto::letter_variables {

QStringList tagsOfGroup(const QString &group)
{
    // Keys are compared exactly, case included. A group renamed elsewhere must be renamed here
    // too, or it silently falls back to the common list. The order inside a list is the order of
    // the returned tags.
    static const QMap<QString, QStringList> groups{
        {QStringLiteral("Siswa"),
         {"nama_siswa", "nis", "nisn", "nis_nisn", "nik_siswa", "ttl", "tempat_lahir", "tanggal_lahir", "jenis_kelamin",
          "agama", "alamat_siswa", "telepon_siswa", "email_siswa", "asal_sekolah", "nomor_kip", "transportasi",
          "jenis_tinggal"}},
        {QStringLiteral("Orang Tua"),
         {"nama_ayah", "nama_ibu", "nama_wali", "nama_orangtua", "pekerjaan_orangtua", "jumlah_penghasilan",
          "telepon_orangtua", "alamat_orangtua"}},
        {QStringLiteral("Kelas & Akademik"),
         {"kelas", "kelas_siswa", "tingkat_kelas", "wali_kelas", "tahun_ajaran", "tahun_pelajaran", "semester"}},
        {QStringLiteral("Prestasi"),
         {"nama_prestasi", "bidang_prestasi", "tingkat_prestasi", "peringkat_prestasi", "tahun_prestasi",
          "penyelenggara_prestasi", "keterangan_prestasi"}},
        {QStringLiteral("Sekolah"),
         {"nama_sekolah", "npsn", "kop_baris_1", "kop_baris_2", "alamat_sekolah", "desa_sekolah", "kecamatan_sekolah",
          "kabupaten_sekolah", "provinsi_sekolah", "telepon_sekolah", "email_sekolah", "website_sekolah"}},
        {QStringLiteral("Pejabat & Guru"),
         {"nama_kepsek", "nip_kepsek", "jabatan_kepsek", "pangkat_golongan_kepsek", "nama_guru", "nip_guru",
          "pangkat_golongan", "jabatan", "unit_kerja", "nama_petugas_tu", "nip_petugas_tu"}},
        {QStringLiteral("Kegiatan & Acara"),
         {"hari_tanggal", "waktu", "tempat", "tempat_acara", "keperluan", "kegiatan_maksud", "uraian_tugas",
          "uraian_izin"}},
        {QStringLiteral("Surat & SK"),
         {"nomor_surat", "lampiran", "perihal", "perihal_surat", "tanggal_surat", "nama_penerima", "instansi_penerima",
          "alamat_penerima", "nomor_sk", "tanggal_sk", "sekolah_tujuan", "program_keahlian", "judul_kerja_sama",
          "pihak_kedua", "alamat_pihak_kedua", "peringatan_ke"}},
    };
    // These names are repeated from the groups above, so a renamed variable has to be changed in
    // both places.
    static const QStringList common{"nama_siswa", "kelas",      "nomor_surat", "perihal",     "nama_orangtua",
                                    "hari_tanggal", "waktu",    "tempat",      "keperluan",   "nama_kepsek",
                                    "nip_kepsek",  "nama_sekolah"};
    QStringList tags;
    // value() returns the common list for a missing key without adding that key to the map. The
    // name "kelas" leaves the loop as "{{kelas}}".
    for (const QString &name : groups.value(group, common))
        tags << QStringLiteral("{{") + name + QStringLiteral("}}");
    return tags;
}

} // namespace velto::letter_variables
