// Sample data of one school for the fake server: used by the development
// server so a person can sign in and synchronise by hand.

#include "support/fake_school_server.h"

namespace velto::test {

// Fills the fake server with one small, coherent school by handing literal JSON to its setters,
// from the school profile through people, classes and timetable to letters and billing. Nothing
// here checks the data: records refer to each other by id and often repeat the other record's name
// as well, so an edit in one collection has to be carried into those that copy from it. The only
// link made in code is the employee array, which is built before the subject assignments because
// they embed its entries. All dates are fixed and do not follow the clock.
void FakeSchoolServer::seedSampleSchool()
{
    // Identifiers are strings although they consist of digits. The principal's 18-digit number is
    // larger than 2^53, so a reader that keeps JSON numbers as doubles would round it.
    setSchool({{"id", 1},
               {"school_name", "SMP Negeri 1 Sukamaju"},
               {"npsn", "20212345"},
               {"acronym", "SMPN 1 SKJ"},
               {"subdomain", "smpn1sukamaju"},
               {"level", "SMP/MTs"},
               {"status", "Negeri"},
               {"established_year", "1979"},
               {"motto", "Berilmu, Berakhlak, Berprestasi"},
               {"address", "Jl. Pendidikan No. 12"},
               {"village", "Sukamaju"},
               {"district", "Cibeunying"},
               {"city", "Kabupaten Bandung"},
               {"province", "Jawa Barat"},
               {"phone", "(022) 7654321"},
               {"email", "info@smpn1sukamaju.sch.id"},
               {"website", "https://smpn1sukamaju.sch.id"},
               {"kop_line1", "PEMERINTAH KABUPATEN BANDUNG"},
               {"kop_line2", "DINAS PENDIDIKAN"},
               {"principal_name", "Drs. H. Ahmad Suryadi, M.Pd."},
               {"principal_nip", "196805121994031007"}});
    // These five values repeat the acronym, motto, first letterhead line, principal's name and
    // principal's number of the profile above. Change both places together, or screens that read
    // one or the other will disagree.
    setSettings({{"school_abbreviation", "SMPN 1 SKJ"},
                 {"school_tagline", "Berilmu, Berakhlak, Berprestasi"},
                 {"letter_header", "PEMERINTAH KABUPATEN BANDUNG"},
                 {"headmaster_name", "Drs. H. Ahmad Suryadi, M.Pd."},
                 {"headmaster_nip", "196805121994031007"}});
    // The first sample letter shows the pattern filled in: 421.2/025/SMPN1/IX/2026 is
    // classification 421.2, number 025, unit SMPN1, month IX for September and the year. The last
    // number, 27, lies above that 025.
    setNumbering({{"format", "{KLASIFIKASI}/{NO}/{UNIT}/{BULAN_ROMAWI}/{TAHUN}"},
                  {"last_number", 27},
                  {"unit_code", "SMPN1"}});

    // Only the second year is current and only its first semester, period 3, is active. Classes
    // and schedules refer to year 2, so moving the current year means moving them as well. Period
    // ids run on across the years, 1 and 2 and then 3 and 4, and each period names its parent
    // year.
    setRecords("academic_years",
               QJsonArray{QJsonObject{{"id", 1},
                                      {"year_name", "2025/2026"},
                                      {"start_date", "2025-07-14"},
                                      {"end_date", "2026-06-20"},
                                      {"is_current", false},
                                      {"periods", QJsonArray{QJsonObject{{"id", 1}, {"academic_year_id", 1}, {"period_name", "Semester 1"}, {"semester", 1}, {"start_date", "2025-07-14"}, {"end_date", "2025-12-20"}, {"is_active", false}},
                                                             QJsonObject{{"id", 2}, {"academic_year_id", 1}, {"period_name", "Semester 2"}, {"semester", 2}, {"start_date", "2026-01-05"}, {"end_date", "2026-06-20"}, {"is_active", false}}}}},
                          QJsonObject{{"id", 2},
                                      {"year_name", "2026/2027"},
                                      {"start_date", "2026-07-13"},
                                      {"end_date", "2027-06-19"},
                                      {"is_current", true},
                                      {"status", "active"},
                                      {"periods", QJsonArray{QJsonObject{{"id", 3}, {"academic_year_id", 2}, {"period_name", "Semester 1"}, {"semester", 1}, {"start_date", "2026-07-13"}, {"end_date", "2026-12-19"}, {"is_active", true}},
                                                             QJsonObject{{"id", 4}, {"academic_year_id", 2}, {"period_name", "Semester 2"}, {"semester", 2}, {"start_date", "2027-01-04"}, {"end_date", "2027-06-19"}, {"is_active", false}}}}}});
    // The id equals the order and the number in the name, so a class of "Kelas 7" carries 7 both
    // as its level id and as its order.
    setRecords("grade_levels", QJsonArray{QJsonObject{{"id", 7}, {"grade_name", "Kelas 7"}, {"grade_order", 7}},
                                          QJsonObject{{"id", 8}, {"grade_name", "Kelas 8"}, {"grade_order", 8}},
                                          QJsonObject{{"id", 9}, {"grade_name", "Kelas 9"}, {"grade_order", 9}}});

    // Kept in a variable because the subject assignments below embed entries of it. The records
    // are uneven on purpose of coverage: the last two have an empty NIP, the third has no email,
    // and the fourth has neither subject nor email but is the only one with a username.
    const QJsonArray employees{
        QJsonObject{{"id", 1}, {"full_name", "Siti Rahmawati, S.Pd."}, {"nip", "198203152006042011"}, {"nik", "3204015503820002"}, {"gender", "P"}, {"employment_status", "PNS"}, {"role_position", "Guru Mapel"}, {"subject", "Bahasa Indonesia"}, {"email", "siti.rahmawati@smpn1sukamaju.sch.id"}, {"phone", "081234567801"}, {"is_active", true}},
        QJsonObject{{"id", 2}, {"full_name", "Budi Santoso, S.Pd."}, {"nip", "198507222010011015"}, {"nik", "3204012207850003"}, {"gender", "L"}, {"employment_status", "PNS"}, {"role_position", "Wali Kelas"}, {"subject", "Matematika"}, {"email", "budi.santoso@smpn1sukamaju.sch.id"}, {"phone", "081234567802"}, {"is_active", true}},
        QJsonObject{{"id", 3}, {"full_name", "Dewi Lestari, S.Si."}, {"nip", ""}, {"nik", "3204016109900004"}, {"gender", "P"}, {"employment_status", "Honorer"}, {"role_position", "Guru Mapel"}, {"subject", "IPA"}, {"phone", "081234567803"}, {"is_active", true}},
        QJsonObject{{"id", 4}, {"full_name", "Agus Wijaya"}, {"nip", ""}, {"nik", "3204011003880005"}, {"gender", "L"}, {"employment_status", "Tetap Yayasan"}, {"role_position", "Staf Tata Usaha"}, {"phone", "081234567804"}, {"is_active", true}, {"username", "agus.tu"}}};
    setRecords("employees", employees);

    // The homeroom teacher's name and the student count are copies, not computed. The counts 2, 2
    // and 1 must match the students listed below, and each name must match the employee with that
    // id.
    setRecords("classes", QJsonArray{
        QJsonObject{{"id", 1}, {"class_name", "7A"}, {"grade", "Kelas 7"}, {"grade_level_id", 7}, {"grade_order", 7}, {"academic_year", "2026/2027"}, {"academic_year_id", 2}, {"homeroom_teacher_id", 1}, {"homeroom_teacher_name", "Siti Rahmawati, S.Pd."}, {"student_count", 2}, {"capacity", 32}, {"status", "active"}},
        QJsonObject{{"id", 2}, {"class_name", "8A"}, {"grade", "Kelas 8"}, {"grade_level_id", 8}, {"grade_order", 8}, {"academic_year", "2026/2027"}, {"academic_year_id", 2}, {"homeroom_teacher_id", 2}, {"homeroom_teacher_name", "Budi Santoso, S.Pd."}, {"student_count", 2}, {"capacity", 32}, {"status", "active"}},
        QJsonObject{{"id", 3}, {"class_name", "9A"}, {"grade", "Kelas 9"}, {"grade_level_id", 9}, {"grade_order", 9}, {"academic_year", "2026/2027"}, {"academic_year_id", 2}, {"homeroom_teacher_id", 3}, {"homeroom_teacher_name", "Dewi Lestari, S.Si."}, {"student_count", 1}, {"capacity", 32}, {"status", "active"}}});

    // Builds one student from the values that differ and fills in the rest, so each student is
    // active and not an alumnus. Class id and class name are passed separately and have to
    // describe the same class.
    auto student = [](int id, const char *name, const char *nis, const char *nisn, const char *gender, int classId,
                      const char *className, const char *birthPlace, const char *birthDate, const char *father) {
        return QJsonObject{{"id", id}, {"full_name", name}, {"nis", nis}, {"nisn", nisn}, {"gender", gender},
                           {"class_id", classId}, {"class_name", className}, {"birth_place", birthPlace},
                           {"birth_date", birthDate}, {"religion", "Islam"}, {"address", "Sukamaju, Kabupaten Bandung"},
                           {"father_name", father}, {"parent_phone", "0812000000" + QString::number(id)},
                           {"is_active", true}, {"is_alumni", false}};
    };
    // Two students are in class 1, two in class 2 and one in class 3. The student numbers are
    // strings because some begin with 0, which a JSON number cannot keep.
    setRecords("students", QJsonArray{
        student(1, "Ahmad Fauzan", "26010001", "0131234501", "L", 1, "7A", "Bandung", "2013-04-12", "Hendra Gunawan"),
        student(2, "Nurul Aini", "26020002", "0131234502", "P", 1, "7A", "Cimahi", "2013-08-30", "Asep Saepudin"),
        student(3, "Rizky Pratama", "25010003", "0121234503", "L", 2, "8A", "Bandung", "2012-01-05", "Dedi Kurniawan"),
        student(4, "Putri Maharani", "25020004", "0121234504", "P", 2, "8A", "Garut", "2012-11-17", "Ujang Suherman"),
        student(5, "Dimas Saputra", "24010005", "0111234505", "L", 3, "9A", "Sumedang", "2011-06-21", "Rahmat Hidayat")});

    // Teachers are listed by full name only, without an id, so the text must equal the employee's
    // name exactly. The last subject has an empty list and covers the case of a subject nobody
    // teaches yet.
    setRecords("subjects", QJsonArray{
        QJsonObject{{"id", 1}, {"subject_code", "BIN"}, {"subject_name", "Bahasa Indonesia"}, {"category", "Umum"}, {"order_index", 1}, {"teachers", QJsonArray{"Siti Rahmawati, S.Pd."}}},
        QJsonObject{{"id", 2}, {"subject_code", "MTK"}, {"subject_name", "Matematika"}, {"category", "Umum"}, {"order_index", 2}, {"teachers", QJsonArray{"Budi Santoso, S.Pd."}}},
        QJsonObject{{"id", 3}, {"subject_code", "IPA"}, {"subject_name", "Ilmu Pengetahuan Alam"}, {"category", "Umum"}, {"order_index", 3}, {"teachers", QJsonArray{"Dewi Lestari, S.Si."}}},
        QJsonObject{{"id", 4}, {"subject_code", "BSD"}, {"subject_name", "Bahasa Sunda"}, {"category", "Muatan Lokal"}, {"order_index", 4}, {"teachers", QJsonArray{}}}});
    // These ids start at 101 and the codes differ from those of the school's own subjects, so the
    // two collections cannot be confused. The entries carry no order and no teachers.
    setRecords("master_subjects", QJsonArray{
        QJsonObject{{"id", 101}, {"subject_code", "PAI"}, {"subject_name", "Pendidikan Agama Islam"}, {"category", "Umum"}},
        QJsonObject{{"id", 102}, {"subject_code", "PJOK"}, {"subject_name", "Pendidikan Jasmani, Olahraga dan Kesehatan"}, {"category", "Umum"}},
        QJsonObject{{"id", 103}, {"subject_code", "INF"}, {"subject_name", "Informatika"}, {"category", "Pilihan"}}});
    // Employee ids count from 1 but the array counts from 0, so teacher 1 is employees[0]. Each
    // assignment embeds a full copy of the employee. Reordering the array would attach the wrong
    // person to the id without any error.
    setRecords("subject_teachers", QJsonArray{
        QJsonObject{{"id", 1}, {"subject_id", 1}, {"teacher_id", 1}, {"class_id", 1}, {"teacher", employees[0]}},
        QJsonObject{{"id", 2}, {"subject_id", 2}, {"teacher_id", 2}, {"class_id", 1}, {"teacher", employees[1]}}});
    // Only category 1 is active, and the periods and schedules below all belong to it; category 2
    // is there as an inactive one without any entries.
    setRecords("schedule_categories", QJsonArray{QJsonObject{{"id", 1}, {"name", "Reguler"}, {"is_active", true}},
                                                 QJsonObject{{"id", 2}, {"name", "Ramadan"}, {"is_active", false}}});
    // Each period starts when the one before it ends: 07:00 to 07:40, then 08:20, then 08:35. The
    // break takes number 3 like a lesson and is told apart only by its flag and description.
    setRecords("schedule_periods", QJsonArray{
        QJsonObject{{"id", 1}, {"schedule_category_id", 1}, {"day_of_week", "Senin"}, {"period_number", 1}, {"sort_order", 1}, {"start_time", "07:00:00"}, {"end_time", "07:40:00"}, {"is_break", false}},
        QJsonObject{{"id", 2}, {"schedule_category_id", 1}, {"day_of_week", "Senin"}, {"period_number", 2}, {"sort_order", 2}, {"start_time", "07:40:00"}, {"end_time", "08:20:00"}, {"is_break", false}},
        QJsonObject{{"id", 3}, {"schedule_category_id", 1}, {"day_of_week", "Senin"}, {"period_number", 3}, {"sort_order", 3}, {"start_time", "08:20:00"}, {"end_time", "08:35:00"}, {"is_break", true}, {"description", "Istirahat"}}});
    // The two lessons fill periods 1 and 2 to the minute and leave the break free. The day is the
    // number 1 here but the name "Senin" in the periods, so the two cannot be compared directly.
    // The subject and teacher names repeat those behind the subject assignment.
    setRecords("schedules", QJsonArray{
        QJsonObject{{"id", 1}, {"class_id", 1}, {"class_name", "7A"}, {"subject_teacher_id", 1}, {"subject_name", "Bahasa Indonesia"}, {"teacher_name", "Siti Rahmawati, S.Pd."}, {"schedule_category_id", 1}, {"category_name", "Reguler"}, {"academic_year_id", 2}, {"day_of_week", 1}, {"start_time", "07:00:00"}, {"end_time", "07:40:00"}, {"semester", 1}},
        QJsonObject{{"id", 2}, {"class_id", 1}, {"class_name", "7A"}, {"subject_teacher_id", 2}, {"subject_name", "Matematika"}, {"teacher_name", "Budi Santoso, S.Pd."}, {"schedule_category_id", 1}, {"category_name", "Reguler"}, {"academic_year_id", 2}, {"day_of_week", 1}, {"start_time", "07:40:00"}, {"end_time", "08:20:00"}, {"semester", 1}}});

    // One letter for each direction. Only the outgoing one has a type and a QR code and is locked;
    // the incoming one lacks those two keys altogether, so readers have to cope with their
    // absence.
    setRecords("letters", QJsonArray{
        QJsonObject{{"id", 1}, {"uuid", "5b1f0d2e-7c1a-4f3e-9a77-000000000001"}, {"reference_number", "421.2/025/SMPN1/IX/2026"}, {"correspondence_type", "outgoing"}, {"category", "Surat Keterangan"}, {"type", "keterangan_aktif"}, {"subject", "Surat Keterangan Aktif Belajar"}, {"date", "2026-09-14"}, {"sender", "SMP Negeri 1 Sukamaju"}, {"recipient", "Orang tua Ahmad Fauzan"}, {"qr_code", "VRF-1"}, {"is_locked", true}, {"updated_at", "2026-09-14T08:10:00.000"}},
        QJsonObject{{"id", 2}, {"uuid", "5b1f0d2e-7c1a-4f3e-9a77-000000000002"}, {"reference_number", "005/014/Disdik/IX/2026"}, {"correspondence_type", "incoming"}, {"category", "Undangan"}, {"subject", "Undangan Rapat Kepala Sekolah"}, {"date", "2026-09-20"}, {"sender", "Dinas Pendidikan Kabupaten Bandung"}, {"recipient", "Kepala SMP Negeri 1 Sukamaju"}, {"is_locked", false}, {"updated_at", "2026-09-20T10:00:00.000"}}});

    // The usage figures repeat the data above: 5 students and 4 employees, with the non-teaching
    // one included. The limits of 1000 and 40 and the order total of 2500000 match the premium
    // package. Dates come in several forms, such as "11 Sep 2026" and "2027-09-11", so a reader
    // must accept both. The 270 remaining days are a fixed value that fits 15 December 2026 and
    // does not count down.
    setBilling({{"subscription", QJsonObject{{"id", 1}, {"package_name", "Paket Premium"}, {"package_code", "PREMIUM"}, {"status", "Active"}, {"start_date", "11 Sep 2026"}, {"end_date", "2027-09-11"}, {"expires_at", "11 Sep 2027"}, {"days_remaining", 270}, {"is_expired", false}, {"current_students", 5}, {"max_students", 1000}, {"current_teachers", 4}, {"max_teachers", 40}}},
                {"orders", QJsonArray{QJsonObject{{"id", 1}, {"order_number", "ORD-20260910-1JCTVF"}, {"package_name", "Paket Premium"}, {"duration_months", 12}, {"created_at", "2026-09-10 08:32"}, {"total_amount", 2500000}, {"payment_method", "transfer"}, {"status", "completed"}, {"payment_status", "paid"}}}},
                {"packages", QJsonArray{QJsonObject{{"id", 1}, {"package_name", "Paket Standar"}, {"price", 1200000}, {"billing_cycle", "Tahunan"}, {"duration_days", 365}, {"max_students", 500}, {"max_teachers", 25}, {"features", QJsonArray{"Persuratan", "Data Siswa"}}},
                                        QJsonObject{{"id", 2}, {"package_name", "Paket Premium"}, {"price", 2500000}, {"billing_cycle", "Tahunan"}, {"duration_days", 365}, {"max_students", 1000}, {"max_teachers", 40}, {"features", QJsonArray{"Persuratan", "Data Siswa", "Presensi", "Akademik"}}}}},
                {"alert_settings", QJsonObject{{"push_alert_enabled", true}, {"alert_days_before", 7}}}});
}

} // namespace velto::test
