// The agenda book, the student register list and the reprint of a register
// letter: print-only documents.

#include "services/direct_print_service.h"

#include "core/support/clock.h"
#include "core/support/json_read.h"
#include "services/html_template_service.h"


#include <algorithm>

namespace velto {

using namespace pdf;

namespace {

// The register's own words for a letter's state, as the screens say them.
QString syncStatusText(const QString &status)
{
    // The comparison is case-sensitive.
    if (status == QLatin1String("synced"))
        return QStringLiteral("TERSINKRON");
    if (status == QLatin1String("pending"))
        return QStringLiteral("MENUNGGU SINKRONISASI");
    // A state without its own wording is still shown, in capitals: "failed" becomes "FAILED".
    return status.toUpper();
}

// Shared by paginatedList and both header builders. The table is placed at this margin plus the
// header's height, so a header that used another margin would no longer meet its table.
constexpr double kListMargin = 24;

QString spacesToUnderscores(QString text)
{
    return text.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Both lists share their fonts and differ only in the least row height, 20 for the agenda and 18
// for the students. Fields not set here keep the defaults of TableStyle.
TableStyle listTableStyle(const FontTheme &theme, double minRow)
{
    TableStyle style;
    style.headerFont = theme.font(8, true);
    style.cellFont = theme.font(7.5);
    style.minRowHeight = minRow;
    return style;
}

// Header builder of a list page: draws the header for page n of N at the top
// margin and returns its height. Called once with painting off to measure.
using ListHeader = std::function<double(PdfCanvas &canvas, int page, int pages, bool paint)>;

// Draws a header and a table slice on each page. The order matters: measure the header, split the
// rows, and only then draw, because "page n of N" needs the final count before the first header is
// painted.
PdfDocument paginatedList(QSizeF pageSize, const QString &title, const ListHeader &header,
                          QList<TableColumn> columns, QList<QStringList> rows, const TableStyle &style)
{
    PdfCanvas canvas(pageSize, title);
    const double width = pageSize.width() - 2 * kListMargin;
    const double avail = pageSize.height() - 2 * kListMargin;
    // The columns and rows are moved into the paginator and must not be used in this function
    // afterwards.
    TablePaginator table(canvas, std::move(columns), std::move(rows), width, style);
    // First pass: the header's height is the same on every page, so the
    // page count is known before anything is drawn.
    const double headerHeight = header(canvas, 1, 1, false);
    // The same room is given twice because the first page and the later ones carry the same
    // header.
    const auto slices = table.paginate(avail - headerHeight, avail - headerHeight);
    const int pages = int(slices.size());
    for (int i = 0; i < pages; ++i) {
        // The canvas already starts on its first page, so a new one is begun only from the second
        // slice on.
        if (i > 0)
            canvas.newPage();
        // The height returned while painting must equal the one measured above, since the slices
        // were cut for that room.
        const double h = header(canvas, i + 1, pages, true);
        table.paint(canvas, QPointF(kListMargin, kListMargin + h), slices.at(i));
    }
    PdfDocument doc;
    doc.title = title;
    doc.pageSize = pageSize;
    doc.pageCount = canvas.pageCount();
    doc.bytes = canvas.finish();
    return doc;
}

QString stamp(const QDateTime &at)
{
    // Zero-padded on a 24-hour clock. An invalid time gives empty text.
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value of the letter's template data as text: texts as they are, numbers
// in their text form; none when absent or null.
std::optional<QString> templateText(const LetterModel &letter, const QString &key, bool textsOnly)
{
    // A letter without template data behaves like one whose key is absent, so callers need only
    // one fallback.
    if (!letter.templateData)
        return std::nullopt;
    const QJsonValue value = letter.templateData->value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // An empty text is returned as a value, not as none, so it replaces the caller's fallback.
    if (value.isString())
        return value.toString();
    // With textsOnly a number is still accepted and converted below, while a boolean, list or
    // object stops the document with an error that names the key.
    if (textsOnly && !value.isDouble())
        throw DocumentError(QStringLiteral("nilai ") + key + QStringLiteral(" pada data surat bukan teks"));
    // Reached by numbers, and by the remaining kinds of value when textsOnly is off.
    return read::text(read::toVariant(value));
}

} // namespace

QString DirectPrintService::agendaJobName(const SchoolModel &school)
{
    // The ending is part of the name. buildAgendaTable cuts it off again for the title, so both
    // places must agree on its four characters.
    return QStringLiteral("Buku_Agenda_Persuratan_") + spacesToUnderscores(school.name) + QStringLiteral(".pdf");
}

QString DirectPrintService::studentListJobName(const SchoolModel &school)
{
    return QStringLiteral("Daftar_Siswa_") + spacesToUnderscores(school.name) + QStringLiteral(".pdf");
}

// The time is passed in and not read here, so the same arguments print the same stamp.
PdfDocument DirectPrintService::buildAgendaTable(const QList<LetterModel> &letters, const SchoolModel &school,
                                                 const QDateTime &printedAt)
{
    const FontTheme theme = FontTheme::helvetica();
    const QString heading = QStringLiteral("BUKU AGENDA PERSURATAN - ") + school.name.toUpper();
    const QString printed = QStringLiteral("Dicetak pada: ") + stamp(printedAt);
    const QFont headingFont = theme.font(12, true);
    const QFont small = theme.font(8);
    const double width = kA4Landscape.width() - 2 * kListMargin;
    // Captures by value, so the header holds its own copies of the texts, the fonts and the width.
    // paginatedList calls it once to measure and then once per page to paint.
    ListHeader header = [=](PdfCanvas &canvas, int page, int pages, bool paint) {
        const double row1 = canvas.lineHeight(headingFont);
        // The sum of all steps below: heading line, 2, small line, 6, the rule of 1, and 8 of
        // space before the table. Change a step in the drawing and this sum must change with it.
        const double total = row1 + 2 + canvas.lineHeight(small) + 6 + 1 + 8;
        // The measuring call leaves before anything is drawn; it needs the canvas only for its
        // line heights.
        if (!paint)
            return total;
        double y = kListMargin;
        canvas.line(QPointF(kListMargin, y), width, heading, headingFont);
        const QString pageText = QStringLiteral("Halaman %1 dari %2").arg(page).arg(pages);
        // The smaller text is centred on the heading's line: with heights of 14 and 10 it starts 2
        // lower.
        canvas.line(QPointF(kListMargin, y + (row1 - canvas.lineHeight(small)) / 2), width, pageText, small, grey(97),
                    Align::Right);
        y += row1 + 2;
        y += canvas.line(QPointF(kListMargin, y), width, printed, small, grey(117)) + 6;
        canvas.fill(QRectF(kListMargin, y, width, 1), Qt::black);
        return total;
    };
    QList<QStringList> rows;
    rows.reserve(letters.size());
    const auto &dates = HtmlTemplateService::instance();
    // Numbered here, before the rows are split, so the count runs on across pages.
    for (int i = 0; i < letters.size(); ++i) {
        const LetterModel &l = letters.at(i);
        // The dashes stand in only for a value that is none; a stored empty text is printed empty.
        // The cells must keep the order of the column list below.
        rows.append({QString::number(i + 1), l.referenceNumber.value_or(QStringLiteral("---")),
                     dates.formatIndonesianDate(l.date), l.recipient.value_or(QStringLiteral("-")), l.subject,
                     syncStatusText(l.syncStatus)});
    }
    // Six columns for the six cells of each row, matched by position.
    const QList<TableColumn> columns{{QStringLiteral("No"), Align::Center},
                                     {QStringLiteral("Nomor Surat"), Align::Left},
                                     {QStringLiteral("Tanggal"), Align::Center},
                                     {QStringLiteral("Tujuan / Penerima"), Align::Left},
                                     {QStringLiteral("Perihal"), Align::Left},
                                     {QStringLiteral("Status"), Align::Center}};
    // chopped(4) drops ".pdf", so the document's title is the job name without its ending.
    return paginatedList(kA4Landscape, agendaJobName(school).chopped(4), header, columns, rows,
                         listTableStyle(theme, 20));
}

// Built like the agenda, but on portrait paper, with a two-line header whose texts are shortened
// to leave room for the page number.
PdfDocument DirectPrintService::buildStudentList(const QString &classFilter, const SchoolModel &school,
                                                 const QList<StudentModel> &students, const QDateTime &printedAt)
{
    const FontTheme theme = FontTheme::helvetica();
    const QString heading = QStringLiteral("DAFTAR INDUK PESERTA DIDIK - ") + school.name.toUpper();
    const QString sub = QStringLiteral("Filter Rombel: ") + classFilter + QStringLiteral(" | Dicetak: ")
                        + stamp(printedAt);
    const QFont headingFont = theme.font(11, true);
    const QFont small = theme.font(8);
    const double width = kA4Portrait.width() - 2 * kListMargin;
    ListHeader header = [=](PdfCanvas &canvas, int page, int pages, bool paint) {
        // Both text lines together, used for the total height and for centring the page number
        // beside them.
        const double row1 = canvas.lineHeight(headingFont) + canvas.lineHeight(small);
        // Must match the drawing below: the text lines, 6, the rule of 1, and 8 of space above the
        // table.
        const double total = row1 + 6 + 1 + 8;
        if (!paint)
            return total;
        double y = kListMargin;
        const QString pageText = QStringLiteral("Hal %1/%2").arg(page).arg(pages);
        // Measured for each page, as "Hal 10/12" is wider than "Hal 1/9"; the heading then gets
        // the rest less a gap of 12.
        const double pageWidth = canvas.textWidth(small, pageText);
        const double textWidth = width - pageWidth - 12;
        // Kept because y moves on with each line, while the page number is placed from the top of
        // the block.
        const double top = y;
        y += canvas.line(QPointF(kListMargin, y), textWidth, canvas.elided(headingFont, heading, textWidth),
                         headingFont);
        y += canvas.line(QPointF(kListMargin, y), textWidth, canvas.elided(small, sub, textWidth), small, grey(97));
        // Centred over both lines: with a block of 24 and a small line of 10 it starts 7 below the
        // top.
        canvas.line(QPointF(kListMargin + width - pageWidth, top + (row1 - canvas.lineHeight(small)) / 2), pageWidth,
                    pageText, small, grey(97), Align::Right);
        y += 6;
        canvas.fill(QRectF(kListMargin, y, width, 1), Qt::black);
        return total;
    };
    QList<QStringList> rows;
    rows.reserve(students.size());
    for (int i = 0; i < students.size(); ++i) {
        const StudentModel &st = students.at(i);
        // NIS, NISN and class are plain strings here, so empty text is what marks them as missing.
        rows.append({QString::number(i + 1), st.name, st.nis.isEmpty() ? QStringLiteral("-") : st.nis,
                     st.nisn.isEmpty() ? QStringLiteral("-") : st.nisn,
                     st.className.isEmpty() ? QStringLiteral("Tanpa Rombel") : st.className, st.gender,
                     st.isActive ? QStringLiteral("Aktif") : QStringLiteral("Non-Aktif")});
    }
    // Seven columns, in the order of the cells appended above.
    const QList<TableColumn> columns{{QStringLiteral("No"), Align::Center},  {QStringLiteral("Nama Siswa"), Align::Left},
                                     {QStringLiteral("NIS"), Align::Left},   {QStringLiteral("NISN"), Align::Left},
                                     {QStringLiteral("Kelas"), Align::Center}, {QStringLiteral("L/P"), Align::Center},
                                     {QStringLiteral("Status"), Align::Center}};
    return paginatedList(kA4Portrait, studentListJobName(school).chopped(4), header, columns, rows,
                         listTableStyle(theme, 18));
}

// The arguments are held by value, so they stay valid while the coroutine waits for the print to
// end.
QCoro::Task<PrintStatus> DirectPrintService::printAgendaTable(QList<LetterModel> letters, SchoolModel school)
{
    const QDateTime now = Clock::now();
    PdfDocument doc = buildAgendaTable(letters, school, now);
    // Proposed on its own landscape paper, so the dialog opens on it.
    const QSizeF paper = doc.pageSize;
    co_return co_await print(std::move(doc), agendaJobName(school), paper, true);
}

QCoro::Task<PrintStatus> DirectPrintService::printStudentList(QString classFilter, SchoolModel school,
                                                              QList<StudentModel> students)
{
    const QDateTime now = Clock::now();
    PdfDocument doc = buildStudentList(classFilter, school, students, now);
    // The list is built on kA4Portrait, so the paper can be named directly and nothing has to be
    // read from doc before it is moved.
    co_return co_await print(std::move(doc), studentListJobName(school), kA4Portrait, true);
}

// --- reprint of a register letter ------------------------------------------

QString DirectPrintService::letterJobName(const LetterModel &letter)
{
    // Made from the subject alone, so letters with the same subject share a job name.
    return spacesToUnderscores(letter.subject) + QStringLiteral(".pdf");
}

// Draws the letter on a single page. The letterhead, reference block and body flow down from the
// top through y, while the signature block is measured first and placed from the bottom edge,
// independent of y.
PdfDocument DirectPrintService::buildLetterDocument(const LetterModel &letter, const SchoolModel &school)
{
    const FontTheme theme = FontTheme::helvetica();
    // A profile field stored as empty (or blank) text counts as none.
    const auto given = [](const std::optional<QString> &v) { return v && !v->trimmed().isEmpty(); };
    // The letter's own value comes first, then the principal in the school profile, then a fixed
    // title. The fallback is evaluated even when it is not needed, so given() must guard the
    // dereference.
    const QString signerName = templateText(letter, QStringLiteral("NAMA_PENANDATANGAN"), true)
                                   .value_or(given(school.principalName) ? *school.principalName
                                                                         : QStringLiteral("Kepala Sekolah"));
    // Only the number from the profile gets the "NIP. " prefix; one from the letter is printed
    // exactly as it was entered.
    const QString signerNip = templateText(letter, QStringLiteral("NIP_PENANDATANGAN"), true)
                                  .value_or(given(school.principalNip) ? QStringLiteral("NIP. ") + *school.principalNip
                                                                       : QStringLiteral("-"));
    // The profile is not consulted for the title: without a value in the letter it is the fixed
    // one.
    const QString signerTitle = templateText(letter, QStringLiteral("JABATAN_PENANDATANGAN"), true)
                                    .value_or(QStringLiteral("Kepala Sekolah"));
    // textsOnly is off for the attachment and the address, so a value of another kind is converted
    // instead of stopping the letter.
    const QString attachment = templateText(letter, QStringLiteral("LAMPIRAN"), false).value_or(QStringLiteral("-"));
    const QString recipientAddress =
        templateText(letter, QStringLiteral("ALAMAT_PENERIMA"), false).value_or(QStringLiteral("di - Tempat"));

    constexpr double marginX = 40, marginY = 36;
    const double left = marginX;
    const double width = kA4Portrait.width() - 2 * marginX;
    const QString title = letterJobName(letter).chopped(4);
    PdfCanvas canvas(kA4Portrait, title);
    double y = marginY;

    const QFont kop = theme.font(10, true);
    // The fixed wording applies only when the profile has no line at all; a line stored as empty
    // text stays empty.
    y += canvas.line(QPointF(left, y), width,
                     school.kopLine1 ? school.kopLine1->toUpper() : QStringLiteral("PEMERINTAH PROVINSI"), kop,
                     Qt::black, Align::Center);
    y += canvas.line(QPointF(left, y), width,
                     school.kopLine2 ? school.kopLine2->toUpper()
                                     : QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN"),
                     kop, Qt::black, Align::Center);
    y += canvas.line(QPointF(left, y), width, school.name.toUpper(), theme.font(13, true), Qt::black, Align::Center);
    y += 2;
    const QString contact = school.address.value_or(QString()) + QStringLiteral(" | Telp: ")
                            + school.phone.value_or(QStringLiteral("-")) + QStringLiteral(" | Email: ")
                            + school.email.value_or(QStringLiteral("-"));
    // A paragraph and not a line, because a long address may wrap; the returned height then moves
    // everything below it.
    y += canvas.paragraph(QPointF(left, y), width, contact, TextStyle{theme.font(8), grey(97), Align::Center});
    y += 6;
    // A double rule: 1.5 thick, a gap of 1, then 0.5 thin, followed by 14 of space.
    canvas.fill(QRectF(left, y, width, 1.5), Qt::black);
    y += 1.5 + 1;
    canvas.fill(QRectF(left, y, width, 0.5), Qt::black);
    y += 0.5 + 14;

    const QFont body = theme.font(9.5);
    const QFont bold = theme.font(9.5, true);
    // The place before the date: the school's village when the profile
    // names one, as the editor's own letters do.
    QString place = school.address && !school.address->isEmpty() ? QStringLiteral("Kota") : QStringLiteral("Tempat");
    // The village overrides the choice above, which is "Kota" for a school with an address and
    // "Tempat" for one without. It is trimmed because it stands directly before the comma of the
    // date line.
    if (school.village && !school.village->trimmed().isEmpty())
        place = school.village->trimmed();
    const QString dateLine = place + QStringLiteral(", ")
                             + HtmlTemplateService::instance().formatIndonesianDate(letter.date);
    const double lh = canvas.lineHeight(body);
    // Three lines stand on the left, placed by multiples of lh, and y moves past them all at once
    // afterwards.
    const double rowH = 3 * lh;
    canvas.line(QPointF(left, y), width, QStringLiteral("Nomor    : ") + letter.referenceNumber.value_or(QStringLiteral("---")),
                body);
    canvas.line(QPointF(left, y + lh), width, QStringLiteral("Lampiran : ") + attachment, body);
    canvas.line(QPointF(left, y + 2 * lh), width, QStringLiteral("Perihal  : ") + letter.subject, bold);
    // Centred on the block of three: with lh at 12 the block is 36 high and the date starts 12
    // down, level with the second line.
    canvas.line(QPointF(left, y + (rowH - lh) / 2), width, dateLine, body, Qt::black, Align::Right);
    y += rowH + 18;

    y += canvas.line(QPointF(left, y), width, QStringLiteral("Kepada Yth."), body);
    y += canvas.paragraph(QPointF(left, y), width, letter.recipient.value_or(QStringLiteral("Bapak / Ibu")),
                          TextStyle{bold});
    y += canvas.paragraph(QPointF(left, y), width, recipientAddress, TextStyle{body});
    y += 16;
    y += canvas.line(QPointF(left, y), width, QStringLiteral("Dengan hormat,"), body);
    y += 8;
    // The standard sentence is used only when the letter has no description; an empty one is kept.
    const QString description = letter.description.value_or(QStringLiteral(
        "Dalam rangka pelaksanaan kegiatan kedinasan sekolah, kami menyampaikan surat ini untuk menjadi perhatian "
        "bersama."));
    y += canvas.paragraph(QPointF(left, y), width, description, TextStyle{body, Qt::black, Align::Justify, 3});
    y += 12;
    // The returned height is not needed, as nothing else follows in the flow.
    canvas.paragraph(QPointF(left, y), width,
                     QStringLiteral("Demikian surat ini kami sampaikan. Atas perhatian dan kerja samanya, kami ucapkan "
                                    "terima kasih."),
                     TextStyle{body, Qt::black, Align::Left, 3});

    // The signature sits at the foot of the page.
    const QFont nameFont = theme.font(10, true, false, 0, true);
    const QFont nipFont = theme.font(8.5);
    // The widest of the three texts sets the block's width, so the block ends at the right margin
    // and the shorter texts are centred under one another.
    const double sigWidth = std::max({canvas.textWidth(body, signerTitle), canvas.textWidth(nameFont, signerName),
                                      canvas.textWidth(nipFont, signerNip)});
    // The 40 is blank room for the signature between title and name. It must equal the 40 added
    // after the title below, or the block no longer ends where it was planned.
    const double sigHeight = lh + 40 + canvas.lineHeight(nameFont) + canvas.lineHeight(nipFont);
    // The block ends 16 above the bottom margin, which is 52 above the page edge.
    double sy = kA4Portrait.height() - marginY - 16 - sigHeight;
    const double sx = left + width - sigWidth;
    sy += canvas.line(QPointF(sx, sy), sigWidth, signerTitle, body, Qt::black, Align::Center) + 40;
    sy += canvas.line(QPointF(sx, sy), sigWidth, signerName, nameFont, Qt::black, Align::Center);
    canvas.line(QPointF(sx, sy), sigWidth, signerNip, nipFont, Qt::black, Align::Center);

    PdfDocument doc;
    doc.title = title;
    doc.pageSize = kA4Portrait;
    doc.pageCount = canvas.pageCount();
    doc.bytes = canvas.finish();
    return doc;
}

QCoro::Task<PrintStatus> DirectPrintService::printLetterDocument(LetterModel letter, SchoolModel school)
{
    // A DocumentError for a bad template value is raised here, before print() is called, and
    // reaches whoever awaits the task.
    PdfDocument doc = buildLetterDocument(letter, school);
    co_return co_await print(std::move(doc), letterJobName(letter), kA4Portrait, true);
}

} // namespace velto
