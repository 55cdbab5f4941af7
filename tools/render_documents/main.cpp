// Writes one sample of every document of DirectPrintService into a folder
// (argument 1, default "documents"), to be rendered with pdftoppm and looked at.

#include "core/support/clock.h"
#include "services/direct_print_service.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

using namespace velto;

namespace {

SchoolModel school()
{
    SchoolModel s;
    s.name = QStringLiteral("SMP Negeri 3 Wanoru");
    s.kopLine1 = QStringLiteral("Pemerintah Kabupaten Bima");
    s.kopLine2 = QStringLiteral("Dinas Pendidikan dan Kebudayaan");
    s.address = QStringLiteral("Jl. Pendidikan No. 12");
    s.village = QStringLiteral("Wanoru");
    s.district = QStringLiteral("Monta");
    s.state = QStringLiteral("Bima");
    s.province = QStringLiteral("Nusa Tenggara Barat");
    s.phone = QStringLiteral("(0374) 42123");
    s.email = QStringLiteral("tu@smpn3wanoru.sch.id");
    s.website = QStringLiteral("smpn3wanoru.sch.id");
    s.principalName = QStringLiteral("Drs. H. Abdullah, M.Pd.");
    s.principalNip = QStringLiteral("196804121994031007");
    return s;
}

// Numbers the letters from 1 and leaves fields out by remainder, so the samples also show
// incomplete rows: every seventh has no reference number, every fifth no recipient, and letter 35
// lacks both.
QList<LetterModel> letters(int n)
{
    QList<LetterModel> out;
    for (int i = 1; i <= n; ++i) {
        LetterModel l;
        l.id = i;
        l.uuid = QStringLiteral("uuid-%1").arg(i);
        if (i % 7)
            l.referenceNumber = QStringLiteral("421.%1/%2/SMP/XII/2026").arg(i % 9).arg(i, 3, 10, QLatin1Char('0'));
        // Every third subject is short and the others long, so rows of different text lengths
        // stand side by side.
        l.subject = i % 3 ? QStringLiteral("Undangan Rapat Komite Sekolah Semester Ganjil") : QStringLiteral("Pemberitahuan Libur");
        if (i % 5)
            l.recipient = QStringLiteral("Bapak/Ibu Orang Tua Siswa Kelas %1").arg(7 + i % 3);
        // The remainder keeps the day between 01 and 28, valid in any month: letter 27 gets day 28
        // and letter 28 starts again at 01.
        l.date = QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        l.syncStatus = i % 2 ? QStringLiteral("synced") : QStringLiteral("pending");
        out << l;
    }
    return out;
}

// Counts from 0, so the first student meets all the exceptions at once: no NIS, no class and not
// active. Later ones miss single fields at multiples of 6, 9 and 11.
QList<StudentModel> students(int n)
{
    static const QStringList names{QStringLiteral("Ahmad Fauzi"), QStringLiteral("Siti Nurhaliza Putri Ramadhani"),
                                   QStringLiteral("Budi Santoso"), QStringLiteral("Dewi Lestari")};
    QList<StudentModel> out;
    for (int i = 0; i < n; ++i) {
        StudentModel s;
        // The four names repeat, and the running number keeps each one distinct: "Ahmad Fauzi 1",
        // then "Ahmad Fauzi 5".
        s.name = names.at(i % names.size()) + QStringLiteral(" %1").arg(i + 1);
        // Padding to four digits keeps the length constant: student 1 gets 230101.
        s.nis = i % 6 ? QStringLiteral("23%1").arg(i + 100, 4, 10, QLatin1Char('0')) : QString();
        s.nisn = QStringLiteral("00%1").arg(81234500 + i);
        s.className = i % 9 ? QStringLiteral("VII %1").arg(QChar('A' + i % 3)) : QString();
        s.gender = i % 2 ? QStringLiteral("P") : QStringLiteral("L");
        s.isActive = i % 11 != 0;
        out << s;
    }
    return out;
}

// Builds either of two letters from one set of fields. The decree adds considerations, legal bases
// and decisions and has a single signer; the plain letter leaves those lists empty and has two
// signers.
OfficialLetter official(bool decree)
{
    OfficialLetter l;
    l.title = decree ? QStringLiteral("Surat Keputusan") : QStringLiteral("Surat Keterangan Aktif Belajar");
    l.letterNumber = QStringLiteral("421.5/007/SMP/III/2026");
    l.recipientHeading = QStringLiteral("Kepada Yth.\nBapak/Ibu Orang Tua/Wali Siswa\ndi - Tempat");
    l.identityBlock = QStringLiteral("Nama : Ahmad Fauzi\nKelas : VII A");
    l.openingText = decree ? QStringLiteral("KEPALA SMP NEGERI 3 WANORU")
                           : QStringLiteral("Yang bertanda tangan di bawah ini Kepala SMP Negeri 3 Wanoru menerangkan "
                                            "dengan sebenarnya bahwa siswa yang tersebut di bawah ini adalah benar "
                                            "siswa aktif pada sekolah kami pada tahun pelajaran 2026/2027.");
    l.details = {{QStringLiteral("Nama Lengkap"), QStringLiteral("Ahmad Fauzi")},
                 {QStringLiteral("NIS / NISN"), QStringLiteral("230101 / 0081234501")},
                 {QStringLiteral("Tempat, Tanggal Lahir"), QStringLiteral("Bima, 12 Mei 2013")}};
    l.closingText = QStringLiteral("Demikian surat keterangan ini dibuat dengan sebenarnya untuk dapat "
                                   "dipergunakan sebagaimana mestinya.");
    if (decree) {
        l.considerations = QStringList{
            QStringLiteral("bahwa untuk kelancaran pelaksanaan ujian sekolah tahun pelajaran 2026/2027 perlu "
                           "ditetapkan panitia pelaksana;"),
            QStringLiteral("bahwa nama-nama yang tercantum dalam lampiran keputusan ini dipandang cakap dan "
                           "mampu melaksanakan tugas tersebut;")};
        l.legalBases = QStringList{QStringLiteral("Undang-Undang Nomor 20 Tahun 2003 tentang Sistem Pendidikan "
                                                  "Nasional;")};
        l.decisions = QStringList{QStringLiteral("PERTAMA : Menetapkan panitia ujian sekolah sebagaimana "
                                                 "tercantum dalam lampiran keputusan ini."),
                                  QStringLiteral("KEDUA : Keputusan ini berlaku sejak tanggal ditetapkan.")};
    }
    l.placeAndDate = QStringLiteral("Wanoru, 16 Desember 2026");
    l.signerLeftTitle = QStringLiteral("Kepala Sekolah");
    l.signerLeftName = QStringLiteral("Drs. H. Abdullah, M.Pd.");
    l.signerLeftNip = QStringLiteral("196804121994031007");
    l.signerRightTitle = decree ? QStringLiteral("Kepala Sekolah") : QStringLiteral("Wali Kelas VII A");
    l.signerRightName = decree ? QStringLiteral("Drs. H. Abdullah, M.Pd.") : QStringLiteral("Siti Aminah, S.Pd.");
    // Without a decree the right-hand signer has no number, so the sample shows a signature block
    // with that line missing.
    l.signerRightNip = decree ? QStringLiteral("196804121994031007") : QString();
    l.isSingleSigner = decree;
    l.qrData = QStringLiteral("https://verify.velto.id/verify/doc/4215007SMPIII2026");
    l.school = school();
    return l;
}

// The printed page count comes from the document itself, not from reading the file back.
void write(const QDir &dir, const QString &name, const PdfDocument &doc)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(doc.bytes);
    std::printf("%s: %d page(s)\n", qPrintable(name), doc.pageCount);
}

// Writes the samples one after another: each awaited document is finished before the next begins,
// while the static builders return theirs directly. The folder is taken by value because a
// coroutine may outlive its caller's arguments once it is suspended.
QCoro::Task<> run(QDir dir)
{
    auto &service = DirectPrintService::instance();
    write(dir, "surat_resmi.pdf", co_await service.generateWordLetterPdfDoc(official(false)));
    write(dir, "surat_keputusan.pdf", co_await service.generateWordLetterPdfDoc(official(true)));
    // Among these fifty letters, seven lack a reference number and ten lack a recipient.
    write(dir, "buku_agenda.pdf", DirectPrintService::buildAgendaTable(letters(50), school(), Clock::now()));
    write(dir, "daftar_siswa.pdf",
          DirectPrintService::buildStudentList(QStringLiteral("Semua Kelas"), school(), students(50), Clock::now()));
    // Letter 1 has its reference number and recipient filled in; only the body text has to be
    // added for the reprint.
    LetterModel reprint = letters(1).first();
    reprint.description = QStringLiteral("Sehubungan dengan akan dilaksanakannya rapat komite sekolah, kami "
                                         "mengundang Bapak/Ibu untuk hadir pada hari Sabtu, 19 Desember 2026 pukul "
                                         "08.00 WITA bertempat di ruang aula sekolah.");
    write(dir, "cetak_ulang_surat.pdf", DirectPrintService::buildLetterDocument(reprint, school()));
    // Fourteen students do not divide evenly by three, so the sample also shows a last row that is
    // not full.
    write(dir, "kartu_qr_a4_3kolom.pdf",
          DirectPrintService::generateStudentQrCodesPdf(QStringLiteral("Semua Kelas"), 3, QStringLiteral("A4"), school(),
                                                        students(14)));
    // Seven students over two columns again leave one card alone in the last row.
    write(dir, "kartu_qr_f4_2kolom.pdf",
          DirectPrintService::generateStudentQrCodesPdf(QStringLiteral("VII A"), 2, QStringLiteral("F4"), school(),
                                                        students(7)));
    write(dir, "amplop.pdf",
          co_await service.generateEnvelope11x23Pdf(false, QStringLiteral("Jl. Kenanga No. 3, Bima"),
                                                    QStringLiteral("Bapak Ahmad Fauzi"),
                                                    QStringLiteral("Komite Sekolah SMP Negeri 3 Wanoru"),
                                                    QStringLiteral("421.1/002/SN3W/IX/2026"), school()));
    // The counterpart of the envelope above, with the optional values absent and the text empty,
    // to show the layout when only the school is known.
    write(dir, "amplop_a4.pdf",
          co_await service.generateEnvelope11x23Pdf(true, std::nullopt, QString(), std::nullopt, std::nullopt,
                                                    school()));
    QList<AddressLabel> labels;
    // Students 0 and 9 have no class, so their labels carry the school's name on the second line
    // instead.
    for (const StudentModel &s : students(14))
        labels << AddressLabel{QStringLiteral("Wali Murid: ") + s.name,
                               s.className.isEmpty() ? school().name : QStringLiteral("Kelas ") + s.className,
                               QStringLiteral("di - Tempat")};
    write(dir, "label_103.pdf", co_await service.generateSticker103Pdf(labels, false));
    // An empty list shows what the label sheet looks like with nothing to print on it.
    const QList<AddressLabel> noLabels;
    write(dir, "label_103_a4.pdf", co_await service.generateSticker103Pdf(noLabels, true));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before any document is made: Qt's font handling and the event loop used for
    // waiting both depend on it.
    QGuiApplication app(argc, argv);
    // No web fonts unless asked for: the samples show the fallback faces.
    if (!qEnvironmentVariableIsSet("VELTO_WEB_FONTS"))
        DirectPrintService::setWebFontSourceForTests(QStringLiteral("http://127.0.0.1:1/css"), 1000);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("documents"));
    // Creates the folder itself along with any missing parents, and does nothing if it is already
    // there.
    dir.mkpath(QStringLiteral("."));
    // A QCoro task starts at once, so this call already runs up to the first point where it has to
    // wait.
    auto task = run(dir);
    QTimer::singleShot(0, &app, [&] {});
    // Runs an event loop until the task has finished. Returning from main sooner would leave the
    // remaining samples unwritten.
    QCoro::waitFor(task);
    return 0;
}
