// The two longest documents of DirectPrintService, laid out and serialised
// to PDF bytes (the work a print or a save waits for before the dialog or
// the disk): the agenda book of 500 letters and the QR cards of 300
// students; each beside the plainest program drawing the same pages with a
// bare QPainter on QPdfWriter (and libqrencode) in the same run.

#include "core/support/clock.h"
#include "services/direct_print_service.h"

#include <benchmark/benchmark.h>

#include "bench_ratio.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qrencode.h>

#include <QFile>

#include <cstdio>

using namespace velto;

namespace {

// With BENCH_PDF_DIR set, the last document of each kind and size is kept
// there (ours and the reference), to look at with pdftoppm.
void keep(const QString &name, const QByteArray &bytes)
{
    // An unset variable reads as an empty string, and then nothing is written.
    const QString dir = qEnvironmentVariable("BENCH_PDF_DIR");
    if (dir.isEmpty())
        return;
    // The name carries the kind and the count, as in agenda-500-ours.pdf, so the sizes do not
    // overwrite each other but a later run overwrites an earlier one. The folder is not created
    // here; if it is missing, open fails and the document is not kept.
    QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

SchoolModel school()
{
    SchoolModel s;
    s.name = QStringLiteral("SMP Negeri 3 Wanoru");
    return s;
}

QList<LetterModel> sampleLetters(int count)
{
    // Counts from 1, so letter 37 reads 421.1/037/SMP/XII/2026, is addressed to class 8 and is
    // dated 2026-12-10.
    QList<LetterModel> letters;
    for (int i = 1; i <= count; ++i) {
        LetterModel l;
        l.uuid = QStringLiteral("u-%1").arg(i);
        l.referenceNumber = QStringLiteral("421.%1/%2/SMP/XII/2026").arg(i % 9).arg(i, 3, 10, QLatin1Char('0'));
        l.subject = QStringLiteral("Undangan Rapat Komite Sekolah Semester Ganjil %1").arg(i);
        l.recipient = QStringLiteral("Bapak/Ibu Orang Tua Siswa Kelas %1").arg(7 + i % 3);
        // The remainder by 28 plus 1 stays within 1 to 28, a valid day in any month, and is padded
        // to two digits to keep the ISO form.
        l.date = QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        letters << l;
    }
    return letters;
}

QList<StudentModel> sampleStudents(int count)
{
    // Padding keeps the numbers the same length up to the largest count used: student 12 has nis
    // 230012 and nisn 0081200012. Equal lengths give QR codes of equal size, so each card costs
    // about the same.
    QList<StudentModel> students;
    for (int i = 0; i < count; ++i) {
        StudentModel s;
        s.name = QStringLiteral("Siswa Contoh Nomor %1").arg(i + 1);
        s.nis = QStringLiteral("23%1").arg(i, 4, 10, QLatin1Char('0'));
        s.nisn = QStringLiteral("00812%1").arg(i, 5, 10, QLatin1Char('0'));
        s.className = QStringLiteral("VII A");
        students << s;
    }
    return students;
}

// A PDF writer in points, as ours is.
struct BareWriter
{
    // The order of the members is needed: they are destroyed from the last to the first, so the
    // writer goes before the buffer it writes to, and the buffer before the bytes it points at.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    BareWriter(const QSizeF &pagePt)
    {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        // At 72 dots per inch one painter unit is one point, so the coordinates below can be read
        // as points.
        writer->setResolution(72);
        // ExactMatch keeps Qt from replacing the size with a standard one that is close to it.
        writer->setPageSize(QPageSize(pagePt, QPageSize::Point, QString(), QPageSize::ExactMatch));
        // Without margins the painter's origin is the corner of the sheet, which the fixed
        // coordinates count from.
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    }
};

// The agenda's pages drawn the plainest way: a heading, a header row and the
// rows of the page, each cell one drawText with word wrap, the grid as lines.
QByteArray bareAgenda(const QList<LetterModel> &letters, int pages)
{
    // A4 on its side, in points.
    const QSizeF page(841.89, 595.28);
    BareWriter out(page);
    QPainter p(out.writer.get());
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    // The widths add up to 762, the length of the rule and of the header band, so the last column
    // ends at 40 + 762 = 802, where the row lines end.
    const double widths[] = {28, 150, 90, 180, 250, 64};
    const QStringList titles{"No", "Nomor Surat", "Tanggal", "Tujuan / Penerima", "Perihal", "Status"};
    // Rounded up so that no letter is left over: 500 letters on 23 pages give 522 / 23 = 22 rows a
    // page, and 23 * 22 = 506 places. pages must be above zero.
    const int perPage = int((letters.size() + pages - 1) / pages);
    for (int pg = 0; pg < pages; ++pg) {
        // The writer already stands on its first page when the painter begins, so a new one is
        // asked for from the second on.
        if (pg > 0)
            out.writer->newPage();
        p.setFont(bold);
        p.drawText(QPointF(40, 50), QStringLiteral("BUKU AGENDA PERSURATAN - SMP NEGERI 3 WANORU"));
        p.setFont(font);
        p.drawText(QPointF(40, 64), QStringLiteral("Dicetak pada: 17 Desember 2026"));
        p.fillRect(QRectF(40, 70, 762, 1), Qt::black);
        double y = 80;
        p.fillRect(QRectF(40, y, 762, 20), QColor(230, 230, 230));
        double x = 40;
        p.setFont(bold);
        for (int c = 0; c < 6; ++c) {
            p.drawText(QRectF(x + 3, y, widths[c] - 6, 20), Qt::AlignCenter | Qt::TextWordWrap, titles.at(c));
            x += widths[c];
        }
        y += 20;
        p.setFont(font);
        // The upper bound stops at the end of the list: with 22 rows on 23 pages, the last page
        // runs from 484 to 500 and not to 506.
        for (int r = pg * perPage; r < std::min(int(letters.size()), (pg + 1) * perPage); ++r) {
            const LetterModel &l = letters.at(r);
            const QStringList cells{QString::number(r + 1), l.referenceNumber.value_or(QString()), l.date,
                                    l.recipient.value_or(QString()), l.subject, l.syncStatus.toUpper()};
            x = 40;
            for (int c = 0; c < 6; ++c) {
                // Text is set in by 3 points on each side, which keeps it off the grid lines.
                p.drawText(QRectF(x + 3, y + 3, widths[c] - 6, 14), Qt::AlignLeft | Qt::TextWordWrap, cells.at(c));
                p.drawLine(QPointF(x, y), QPointF(x, y + 20));
                x += widths[c];
            }
            p.drawLine(QPointF(40, y), QPointF(802, y));
            y += 20;
        }
    }
    // Ending the painter makes the writer finish the PDF. It has to come before the return, which
    // copies the bytes while the painter and writer are still alive.
    p.end();
    return out.bytes;
}

void agendaBook500(benchmark::State &state)
{
    const QList<LetterModel> letters = sampleLetters(int(state.range(0)));
    velto::bench::RatioTimer timer;
    int pages = 0;
    QByteArray ourBytes, bareBytes;
    for (auto _ : state) {
        // Ours goes first in each round because the reference needs its page count: bareAgenda
        // divides by pages, which is still 0 before the first document is built.
        const double ms = timer.ours([&] {
            const PdfDocument doc = DirectPrintService::buildAgendaTable(letters, school(), Clock::now());
            pages = doc.pageCount;
            ourBytes = doc.bytes;
        });
        state.SetIterationTime(ms / 1000);
        timer.reference([&] { bareBytes = bareAgenda(letters, pages); });
    }
    // Written after the loop, so the disk is not timed and the bytes are those of the last round.
    keep(QStringLiteral("agenda-%1-ours").arg(letters.size()), ourBytes);
    keep(QStringLiteral("agenda-%1-ref").arg(letters.size()), bareBytes);
    state.counters["pages"] = pages;
    state.counters["ours_kb"] = ourBytes.size() / 1024.0;
    state.counters["ref_kb"] = bareBytes.size() / 1024.0;
    timer.report(state, QStringLiteral("agenda book PDF, %1 letters").arg(letters.size()).toUtf8().constData(), 1.5);
}

// The QR cards' pages the plainest way: per card a dashed frame, a banner,
// the code as one rectangle per dark module, and three lines of text.
QByteArray bareQrCards(const QList<StudentModel> &students, int columns)
{
    // A4 upright, in points.
    const QSizeF page(595.28, 841.89);
    BareWriter out(page);
    QPainter p(out.writer.get());
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(7);
    const double margin = 22.7, gap = 8, cardHeight = 175;
    // What the margins and gaps leave, shared by the columns: for 3 columns (595.28 - 45.4 - 16) /
    // 3 = 177.96 points.
    const double cardWidth = (page.width() - 2 * margin - (columns - 1) * gap) / columns;
    // Four rows of cards fit: 40 + 4 * 175 + 3 * 8 = 764 of 841.89 points. With 3 columns that is
    // 12 cards a page, so 300 students take 25 pages.
    const int perPage = columns * 4;
    p.setFont(font);
    for (int i = 0; i < students.size(); ++i) {
        if (i > 0 && i % perPage == 0)
            out.writer->newPage();
        // The place on the page, counted along the rows. Student 17 with 3 columns has slot 5,
        // column 2 of row 1, so the card starts at x = 394.62 and y = 223.
        const int slot = i % perPage;
        const QRectF card(margin + (slot % columns) * (cardWidth + gap), 40 + (slot / columns) * (cardHeight + gap),
                          cardWidth, cardHeight);
        // Set again for each card, since the pen is white and then black by the end of the one
        // before.
        QPen dashed(QColor(158, 158, 158), 0.8, Qt::DashLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card, 6, 6);
        p.fillRect(QRectF(card.left() + 1, card.top() + 1, card.width() - 2, 14), QColor(13, 71, 161));
        p.setPen(Qt::white);
        p.drawText(QRectF(card.left(), card.top() + 1, card.width(), 14), Qt::AlignCenter,
                   QStringLiteral("SMP NEGERI 3 WANORU"));
        const StudentModel &s = students.at(i);
        const QByteArray text = s.nis.toUtf8();
        // Version 0 lets the library take the smallest code that holds the text. It returns null
        // when it cannot encode, and the card is then drawn without a code.
        if (QRcode *code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1)) {
            const QRectF area(card.center().x() - 26.5, card.top() + 23.5, 53, 53);
            // The code is stretched to the 53 point square whatever its size; a code of 21 modules
            // gets modules of about 2.52 points.
            const double m = area.width() / code->width;
            // data holds one byte per module, row after row. Its lowest bit tells dark from light;
            // the other bits carry details of the module's role and must be masked off.
            for (int y = 0; y < code->width; ++y)
                for (int x = 0; x < code->width; ++x)
                    if (code->data[y * code->width + x] & 1)
                        p.fillRect(QRectF(area.left() + x * m, area.top() + y * m, m, m), Qt::black);
            // The code belongs to the caller and has to be freed here, once per card.
            QRcode_free(code);
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(card.left() + 4, card.top() + 90, card.width() - 8, 20), Qt::AlignCenter | Qt::TextWordWrap,
                   s.name.toUpper());
        p.drawText(QRectF(card.left() + 4, card.top() + 112, card.width() - 8, 10), Qt::AlignCenter,
                   QStringLiteral("NIS: ") + s.nis + QStringLiteral(" / NISN: ") + s.nisn);
        p.drawText(QRectF(card.left() + 4, card.top() + 126, card.width() - 8, 10), Qt::AlignCenter, s.className);
    }
    p.end();
    return out.bytes;
}

void qrCards300(benchmark::State &state)
{
    const QList<StudentModel> students = sampleStudents(int(state.range(0)));
    velto::bench::RatioTimer timer;
    int pages = 0;
    QByteArray ourBytes, bareBytes;
    for (auto _ : state) {
        // Unlike the agenda, the reference here does not need our page count: it works out its
        // pages from the 3 columns, the same number that is passed to ours.
        const double ms = timer.ours([&] {
            const PdfDocument doc = DirectPrintService::generateStudentQrCodesPdf(
                QStringLiteral("Semua Kelas"), 3, QStringLiteral("A4"), school(), students);
            pages = doc.pageCount;
            ourBytes = doc.bytes;
        });
        state.SetIterationTime(ms / 1000);
        timer.reference([&] { bareBytes = bareQrCards(students, 3); });
    }
    keep(QStringLiteral("qr-%1-ours").arg(students.size()), ourBytes);
    keep(QStringLiteral("qr-%1-ref").arg(students.size()), bareBytes);
    state.counters["pages"] = pages;
    state.counters["ours_kb"] = ourBytes.size() / 1024.0;
    state.counters["ref_kb"] = bareBytes.size() / 1024.0;
    // Whole kilobytes by integer division, so the rest is cut off; the counters above keep the
    // fraction.
    std::printf("SIZE  QR cards, %d students: ours %lld KB, reference %lld KB\n", int(students.size()),
                (long long)ourBytes.size() / 1024, (long long)bareBytes.size() / 1024);
    timer.report(state, QStringLiteral("QR identity cards, %1 students").arg(students.size()).toUtf8().constData(), 1.5);
}

// The argument is the number of letters or students, so the number in a benchmark's name is just
// one of the three sizes it runs with.
BENCHMARK(agendaBook500)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(qrCards300)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QGuiApplication, which picks its platform when constructed. An empty value
    // counts as unset and gives offscreen; another value is kept, so the run can be sent to a real
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
