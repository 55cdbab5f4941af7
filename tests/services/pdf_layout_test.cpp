// Wrapping and table rows of the PDF layout layer, measured on a real canvas.
#include <gtest/gtest.h>

#include "services/pdf_layout.h"

using namespace velto::pdf;

namespace {

QStringList wordsOf(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Every word comes out once and in order, every line fits (a word wider
// than the line is broken), and a paragraph that fits stays one line with
// its spaces made single.
TEST(PdfLayout, WrapKeepsTheWordsAndFitsTheWidth)
{
    PdfCanvas canvas(QSizeF(595, 842), QStringLiteral("t"));
    const QFont font = FontTheme::helvetica().font(8);
    const QString sentence = QStringLiteral("Undangan Rapat Komite Sekolah Semester Ganjil");
    const double full = canvas.textWidth(font, sentence);
    struct Case {
        QString text;
        double width;
        QStringList expected; // empty: only the general rules are checked
    } cases[] = {
        {sentence, full + 1, {sentence}},
        {QStringLiteral("  Undangan   Rapat  "), 500, {QStringLiteral("Undangan Rapat")}},
        {QStringLiteral("Satu\nDua Tiga"), 500, {QStringLiteral("Satu"), QStringLiteral("Dua Tiga")}},
        {QString(), 100, {QString()}},
        {sentence, full - 1, {}},
        {sentence, full / 3, {}},
        {QStringLiteral("Ke\npada  Yth.\n\nBapak Kepala Sekolah Menengah Pertama"), 60, {}},
        {QStringLiteral("Supercalifragilisticexpialidocious"), 40, {}},
    };
    for (const Case &c : cases) {
        const QStringList lines = canvas.wrap(font, c.text, c.width);
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.width));
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(lines, c.expected);
        }
        for (const QString &line : lines)
            EXPECT_LE(canvas.textWidth(font, line), c.width) << line.toStdString();
        if (!c.text.contains(QStringLiteral("Supercal")))
            EXPECT_EQ(wordsOf(lines.join(QLatin1Char(' '))), wordsOf(c.text));
        else
            EXPECT_EQ(lines.join(QString()), c.text);
    }
    EXPECT_GT(canvas.wrap(font, sentence, full - 1).size(), 1);
}

// A row is as tall as its tallest cell: one line when every cell fits its
// column, more for a cell with line breaks or one too long for its column;
// spacing inside a cell does not change its height.
TEST(PdfLayout, TableRowsAreAsTallAsTheirWrappedCells)
{
    PdfCanvas canvas(QSizeF(842, 595), QStringLiteral("t"));
    TableStyle style;
    style.headerFont = FontTheme::helvetica().font(8, true);
    style.cellFont = FontTheme::helvetica().font(7.5);
    style.minRowHeight = 0;
    const QString longText = QStringLiteral("Bapak/Ibu Orang Tua Siswa Kelas VII A sampai dengan Kelas IX C "
                                            "beserta seluruh Dewan Guru dan Komite Sekolah");
    const QList<TableColumn> columns{{QStringLiteral("No"), Align::Center}, {QStringLiteral("Perihal"), {}}};
    for (double width : {700.0, 200.0}) {
        SCOPED_TRACE(width);
        const QList<QStringList> rows{
            {QStringLiteral("1"), QStringLiteral("Rapat Komite")},
            {QStringLiteral("2"), QStringLiteral("Rapat   Komite")},
            {QStringLiteral("3"), QStringLiteral("Rapat\nKomite\nSekolah")},
            {QStringLiteral("4"), longText},
        };
        const TablePaginator table(canvas, columns, rows, width, style);
        const double oneLine = canvas.linesHeight(style.cellFont, 1) + 2 * style.padding;
        EXPECT_DOUBLE_EQ(table.rowHeight(0), oneLine);
        EXPECT_DOUBLE_EQ(table.rowHeight(1), oneLine);
        EXPECT_DOUBLE_EQ(table.rowHeight(2), canvas.linesHeight(style.cellFont, 3) + 2 * style.padding);
        if (width > 600)
            EXPECT_DOUBLE_EQ(table.rowHeight(3), oneLine);
        else
            EXPECT_GT(table.rowHeight(3), oneLine);
    }
}
