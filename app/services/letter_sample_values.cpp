/*
 * Returns one fixed set of example values: a school, a student and an employee record, plus a few
 * single strings. The three records are built on the first call and handed out as const references
 * to function-local statics, so callers share one object and must copy it before changing a field.
 * The records depend on each other: the school takes its principal from the string functions
 * further down, and the student takes the birth place from the school.
 */
#include "services/letter_sample_values.h"

namespace velto::sample_values {

const SchoolModel &school()
{
    // A function-local static is initialised once, even when several threads arrive together, and
    // lives until the program ends, so the returned reference stays valid.
    static const SchoolModel value = [] {
        SchoolModel s;
        s.id = 0;
        s.name = QStringLiteral("SMP Negeri 1 Nusantara");
        s.schoolCode = QStringLiteral("20212345");
        s.address = QStringLiteral("Jl. Pendidikan No. 10");
        s.village = QStringLiteral("Sukamaju");
        s.district = QStringLiteral("Kecamatan Sukamaju");
        s.state = QStringLiteral("Kabupaten Nusantara");
        s.province = QStringLiteral("Kalimantan Timur");
        s.phone = QStringLiteral("(0541) 123456");
        s.email = QStringLiteral("info@smpn1nusantara.sch.id");
        s.website = QStringLiteral("www.smpn1nusantara.sch.id");
        s.kopLine1 = QStringLiteral("PEMERINTAH KABUPATEN NUSANTARA");
        s.kopLine2 = QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN");
        // Taken from the two functions, so a letter that reads the profile and one that calls them
        // directly show the same principal.
        s.principalName = principalName();
        s.principalNip = principalNip();
        return s;
    }();
    return value;
}

const StudentModel &student()
{
    // Building the student calls school(), whose district must hold a value and begin with the
    // prefix cut off below: "Kecamatan Sukamaju" without its first 10 characters gives "Sukamaju".
    static const StudentModel value = [] {
        StudentModel s;
        s.name = QStringLiteral("Ahmad Fauzi");
        s.nis = QStringLiteral("23240001");
        s.nisn = QStringLiteral("0091234567");
        s.gender = QStringLiteral("L");
        s.className = QStringLiteral("9A");
        s.nik = QStringLiteral("6401010101100001");
        s.phone = QStringLiteral("081234567890");
        // Born in the sample school's district.
        s.birthPlace = school().district->mid(QStringLiteral("Kecamatan ").size());
        s.birthDate = QStringLiteral("2010-01-01");
        s.religion = QStringLiteral("Islam");
        s.address = QStringLiteral("Jl. Merdeka No. 5, Sukamaju");
        s.parentName = QStringLiteral("Budi Santoso");
        s.parentPhone = QStringLiteral("081298765432");
        s.fatherName = QStringLiteral("Budi Santoso");
        s.motherName = QStringLiteral("Siti Aminah");
        s.previousSchool = QStringLiteral("SD Negeri 3 Sukamaju");
        return s;
    }();
    return value;
}

const EmployeeModel &employee()
{
    static const EmployeeModel value = [] {
        EmployeeModel e;
        e.name = QStringLiteral("Dewi Lestari, S.Pd.");
        e.nip = QStringLiteral("198703152010012004");
        e.position = QStringLiteral("Guru Mapel");
        e.subject = QStringLiteral("Bahasa Indonesia");
        e.employmentType = QStringLiteral("PNS / Tetap Yayasan");
        return e;
    }();
    return value;
}

QString homeroomTeacher() { return QStringLiteral("Rina Marlina, S.Pd."); }
QString principalName() { return QStringLiteral("Drs. H. Sutrisno, M.Pd."); }
QString principalNip() { return QStringLiteral("19680512199303"); }
QString staffNip() { return QStringLiteral("198905202015031002"); }
QString hotelAndCity() { return QStringLiteral("Hotel Bumi Nusantara, Samarinda"); }
QString streetAddress() { return QStringLiteral("Jl. Pendidikan No. 10, Sukamaju"); }

} // namespace velto::sample_values
