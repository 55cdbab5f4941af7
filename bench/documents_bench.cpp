// The two longest documents of DirectPrintService, laid out and serialised
// to PDF bytes (the work a print or a save waits for before the dialog or
// the disk): the agenda book of 500 letters and the QR cards of 300
// students. Goal: each well under a second.

#include "core/support/clock.h"
#include "services/direct_print_service.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace velto;

namespace {

SchoolModel school()
{
    SchoolModel s;
    s.name = QStringLiteral("SMP Negeri 3 Wanoru");
    return s;
}

void agendaBook500(benchmark::State &state)
{
    QList<LetterModel> letters;
    for (int i = 1; i <= 500; ++i) {
        LetterModel l;
        l.uuid = QStringLiteral("u-%1").arg(i);
        l.referenceNumber = QStringLiteral("421.%1/%2/SMP/XII/2026").arg(i % 9).arg(i, 3, 10, QLatin1Char('0'));
        l.subject = QStringLiteral("Undangan Rapat Komite Sekolah Semester Ganjil %1").arg(i);
        l.recipient = QStringLiteral("Bapak/Ibu Orang Tua Siswa Kelas %1").arg(7 + i % 3);
        l.date = QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        letters << l;
    }
    int pages = 0;
    for (auto _ : state) {
        const PdfDocument doc = DirectPrintService::buildAgendaTable(letters, school(), Clock::now());
        pages = doc.pageCount;
        benchmark::DoNotOptimize(doc.bytes.size());
    }
    state.counters["pages"] = pages;
}

void qrCards300(benchmark::State &state)
{
    QList<StudentModel> students;
    for (int i = 0; i < 300; ++i) {
        StudentModel s;
        s.name = QStringLiteral("Siswa Contoh Nomor %1").arg(i + 1);
        s.nis = QStringLiteral("23%1").arg(i, 4, 10, QLatin1Char('0'));
        s.nisn = QStringLiteral("00812%1").arg(i, 5, 10, QLatin1Char('0'));
        s.className = QStringLiteral("VII A");
        students << s;
    }
    int pages = 0;
    for (auto _ : state) {
        const PdfDocument doc = DirectPrintService::generateStudentQrCodesPdf(
            QStringLiteral("Semua Kelas"), 3, QStringLiteral("A4"), school(), students);
        pages = doc.pageCount;
        benchmark::DoNotOptimize(doc.bytes.size());
    }
    state.counters["pages"] = pages;
}

BENCHMARK(agendaBook500)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(qrCards300)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
