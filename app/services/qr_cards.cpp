// Student QR identity cards: two or three columns on A4 or F4, rows never
// split across pages, dashed borders to cut along.

#include "services/direct_print_service.h"


#include <algorithm>

namespace velto {

using namespace pdf;

namespace {

// The same margin is taken off all four sides: sheetFor subtracts it twice from the width, and the
// paging subtracts it twice from the height.
constexpr double kCardMargin = 8 * kMm;
// Card content is laid from the top down and is not measured against this height, so larger fonts
// or a larger code need a larger value here. The page break arithmetic uses the same constant.
constexpr double kCardHeight = 175;
constexpr double kRowGap = 8;
const QColor kDarkBlue(13, 71, 161);

// Geometry of one sheet. sheetFor sets every field, and the drawing loop takes its column
// positions from here.
struct CardSheet {
    QSizeF page;
    int columns = 3;
    double gap = 8;
    double cardWidth = 0;
    bool f4 = false;
};

CardSheet sheetFor(int columns, const QString &paperSize)
{
    CardSheet sheet;
    // Case is ignored, so "f4" counts too; every other paper name, an empty one included, gives
    // A4.
    sheet.f4 = paperSize.compare(QLatin1String("F4"), Qt::CaseInsensitive) == 0;
    sheet.page = sheet.f4 ? kF4Portrait : kA4Portrait;
    // Any count but 2 becomes three columns, so the later divisions by columns cannot meet zero.
    sheet.columns = columns == 2 ? 2 : 3;
    sheet.gap = sheet.columns == 2 ? 12 : 8;
    // Gaps lie only between columns, hence one fewer than there are columns. A page 600 wide with
    // margins of 20 gives three cards of (600 - 40 - 16) / 3, about 181.3 each.
    sheet.cardWidth = (sheet.page.width() - 2 * kCardMargin - (sheet.columns - 1) * sheet.gap) / sheet.columns;
    return sheet;
}

QString underscored(QString text)
{
    // The text was passed by value, so replacing in place leaves the caller's string as it was.
    return text.replace(QLatin1Char(' '), QLatin1Char('_'));
}

} // namespace

QString DirectPrintService::qrTextOf(const StudentModel &student)
{
    // The first number that is more than blanks wins, NIS before NISN, and is encoded trimmed so
    // that stray spaces do not change the code. The name is the last resort and goes in as stored.
    if (!student.nis.trimmed().isEmpty())
        return student.nis.trimmed();
    if (!student.nisn.trimmed().isEmpty())
        return student.nisn.trimmed();
    return student.name;
}

QString DirectPrintService::qrCardsName(const QString &className, const SchoolModel &school)
{
    // Class "VII A" at school "SMP 1" gives "Kartu_QR_Siswa_VII_A_SMP_1". There is no extension
    // here, as the same text is the document's title.
    return QStringLiteral("Kartu_QR_Siswa_") + underscored(className) + QLatin1Char('_') + underscored(school.name);
}

// Draws one card with its upper left corner at topLeft. A running y moves down by the height each
// text call returns, so a name that wraps pushes the numbers and the class tag lower.
void DirectPrintService::_buildQrCardWidget(PdfCanvas &canvas, QPointF topLeft, const StudentModel &student,
                                            const SchoolModel &school, double width)
{
    const FontTheme theme = FontTheme::helvetica();
    const QRectF card(topLeft, QSizeF(width, kCardHeight));
    canvas.fill(card, Qt::white, 6);
    canvas.outline(card, 0.8, grey(158), 6, true, 3, 3);

    // Banner inside the border: rounded at the top, square at the bottom.
    const QFont bannerFont = theme.font(6.5, true);
    // As wide as the border line, so the banner does not cover the dashes.
    const double inset = 0.8;
    const double bannerHeight = canvas.lineHeight(bannerFont) + 6;
    const QRectF banner(card.left() + inset, card.top() + inset, width - 2 * inset, bannerHeight);
    canvas.fill(banner, kDarkBlue, 5);
    // The square fill starts 5 down, which is the corner radius of the fill before it: it covers
    // the lower rounded corners and leaves the upper ones.
    canvas.fill(QRectF(banner.left(), banner.top() + 5, banner.width(), banner.height() - 5), kDarkBlue);
    const double textWidth = banner.width() - 8;
    canvas.line(QPointF(banner.left() + 4, banner.top() + 3), textWidth,
                canvas.elided(bannerFont, school.name.toUpper(), textWidth), bannerFont, Qt::white, Align::Center);

    double y = banner.bottom() + 6;
    // 29 is half of 58, which centres the box on the card.
    const QRectF qrBox(card.center().x() - 29, y, 58, 58);
    canvas.fill(qrBox, Qt::white, 4);
    canvas.outline(qrBox, 0.5, grey(224), 4);
    // The code is inset by 2.5 on each side, leaving a 53 by 53 square with a white rim inside the
    // box.
    canvas.qrCode(qrBox.adjusted(2.5, 2.5, -2.5, -2.5), qrTextOf(student));
    y += 58 + 5;

    const TextStyle nameStyle{theme.font(7.5, true), Qt::black, Align::Center, 0, 2};
    y += canvas.paragraph(QPointF(card.left() + 4, y), width - 8, student.name.toUpper(), nameStyle) + 2;
    const QString numbers = QStringLiteral("NIS: ") + (student.nis.isEmpty() ? QStringLiteral("-") : student.nis)
                            + QStringLiteral(" / NISN: ") + (student.nisn.isEmpty() ? QStringLiteral("-") : student.nisn);
    const QFont numberFont = theme.font(6.5);
    y += canvas.line(QPointF(card.left() + 4, y), width - 8, canvas.elided(numberFont, numbers, width - 8), numberFont,
                     grey(66), Align::Center)
         + 3;
    if (!student.className.isEmpty()) {
        const QFont tagFont = theme.font(6);
        // The tag box adds 10 to its text, so a limit of width - 18 keeps the box within width -
        // 8, the same side margins as the name above it.
        const QString tag = canvas.elided(tagFont, student.className, width - 18);
        // Measured after shortening, so the box fits the text that is really drawn.
        const double tw = canvas.textWidth(tagFont, tag) + 10;
        const QRectF tagBox(card.center().x() - tw / 2, y, tw, canvas.lineHeight(tagFont) + 3);
        canvas.fill(tagBox, grey(238), 3);
        canvas.line(QPointF(tagBox.left() + 5, y + 1.5), tw - 10, tag, tagFont, QColor(38, 50, 56), Align::Center);
    }
}

// Lays the students out row by row, left to right, in the order of the list. The page count is
// worked out first because each header prints it.
PdfDocument DirectPrintService::generateStudentQrCodesPdf(const QString &className, int columns,
                                                          const QString &paperSize, const SchoolModel &school,
                                                          const QList<StudentModel> &students)
{
    const FontTheme theme = FontTheme::helvetica();
    const CardSheet sheet = sheetFor(columns, paperSize);
    const QString title = qrCardsName(className, school);
    PdfCanvas canvas(sheet.page, title);
    const double left = kCardMargin;
    const double width = sheet.page.width() - 2 * kCardMargin;

    const QFont headingFont = theme.font(10, true);
    const QFont small = theme.font(7.5);
    const QString heading = QStringLiteral("KARTU QR CODE IDENTITAS PESERTA DIDIK - ") + school.name.toUpper();
    const QString sub = QStringLiteral("Filter: ") + className + QStringLiteral(" | Total: ")
                        + QString::number(students.size()) + QStringLiteral(" Siswa | Kertas: ")
                        + (sheet.f4 ? QStringLiteral("F4 (Folio)") : QStringLiteral("A4")) + QStringLiteral(" (")
                        + QString::number(sheet.columns) + QStringLiteral(" Kolom)");
    const double textBlock = canvas.lineHeight(headingFont) + canvas.lineHeight(small);
    // Gap, rule and gap under the two text lines. These must stay equal to the steps y takes while
    // the header is drawn, or the last row runs past the margin.
    const double headerHeight = textBlock + 4 + 1 + 8;

    // Rows per page: whole rows below the header.
    const int rowCount = int((students.size() + sheet.columns - 1) / sheet.columns);
    // The height left for cards on each page, since each page repeats the header.
    const double avail = sheet.page.height() - 2 * kCardMargin - headerHeight;
    // The last row needs no gap below it, so one gap is added to the room before dividing: 750
    // gives 758 / 183, thus 4 rows. At least 1 keeps the next division valid.
    const int rowsPerPage = std::max(1, int((avail + kRowGap) / (kCardHeight + kRowGap)));
    // Rounded up, so 9 rows at 4 per page make 3 pages. An empty list still gives one page with
    // the header.
    const int pages = std::max(1, (rowCount + rowsPerPage - 1) / rowsPerPage);

    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            canvas.newPage();
        double y = kCardMargin;
        const QString pageText = QStringLiteral("Hal %1/%2").arg(page + 1).arg(pages);
        const double pw = canvas.textWidth(small, pageText);
        // The heading gets what the page number leaves, less a gap of 12, and is shortened to fit.
        const double tw = width - pw - 12;
        canvas.line(QPointF(left, y), tw, canvas.elided(headingFont, heading, tw), headingFont, kDarkBlue);
        canvas.line(QPointF(left, y + canvas.lineHeight(headingFont)), tw, canvas.elided(small, sub, tw), small,
                    grey(97));
        canvas.line(QPointF(left + width - pw, y + (textBlock - canvas.lineHeight(small)) / 2), pw, pageText, small,
                    grey(97), Align::Right);
        y += textBlock + 4;
        canvas.fill(QRectF(left, y, width, 1), Qt::black);
        y += 1 + 8;
        // r counts rows through the whole document: with 4 rows per page, the second page runs
        // from row 4 to row 7 or the last row.
        for (int r = page * rowsPerPage; r < std::min(rowCount, (page + 1) * rowsPerPage); ++r) {
            for (int c = 0; c < sheet.columns; ++c) {
                const int i = r * sheet.columns + c;
                if (i >= students.size())
                    break; // the rest of the last row stays empty
                _buildQrCardWidget(canvas, QPointF(left + c * (sheet.cardWidth + sheet.gap), y), students.at(i),
                                   school, sheet.cardWidth);
            }
            y += kCardHeight + kRowGap;
        }
    }
    PdfDocument doc;
    doc.title = title;
    doc.pageSize = sheet.page;
    doc.pageCount = canvas.pageCount();
    doc.bytes = canvas.finish();
    return doc;
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments while
// it is suspended.
QCoro::Task<PrintStatus> DirectPrintService::printStudentQrCodes(QString className, int columns, QString paperSize,
                                                                 SchoolModel school, QList<StudentModel> students)
{
    PdfDocument doc = generateStudentQrCodesPdf(className, columns, paperSize, school, students);
    // Read before the call below, where doc is moved from and the order in which arguments are
    // evaluated is not fixed.
    const QSizeF paper = doc.pageSize; // F4 sheets are proposed on F4
    co_return co_await print(std::move(doc), qrCardsName(className, school) + QStringLiteral(".pdf"), paper, true);
}

QCoro::Task<QString> DirectPrintService::saveStudentQrCodesPdf(QString className, int columns, QString paperSize,
                                                               SchoolModel school, QList<StudentModel> students)
{
    PdfDocument doc = generateStudentQrCodesPdf(className, columns, paperSize, school, students);
    // save() gets the bare name, while the print job above adds ".pdf" itself.
    co_return co_await save(std::move(doc), qrCardsName(className, school));
}

} // namespace velto
