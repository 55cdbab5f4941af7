#pragma once

// A small layout layer over QPainter on QPdfWriter, in points (the writer
// runs at 72 dpi, so one device unit is one point): wrapped and justified
// text with extra leading and letter spacing, boxes, rules, dashed and
// rounded outlines, images, QR symbols, and a table paginator that repeats
// its header row. Measuring never paints, so a document can count its pages
// before it draws "page n of N".

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace velto::pdf {

inline constexpr double kMm = 72.0 / 25.4;
inline const QSizeF kA4Portrait(595.28, 841.89);
inline const QSizeF kA4Landscape(841.89, 595.28);
inline const QSizeF kF4Portrait(215 * kMm, 330 * kMm);

// The faces a document writes with. The default is Helvetica with
// metric-compatible stand-ins, so line breaks match across machines.
struct FontTheme {
    QStringList families;
    bool webFont = false; // true when the families are fetched web fonts

    static FontTheme helvetica();
    QFont font(double sizePt, bool bold = false, bool italic = false, double letterSpacing = 0,
               bool underline = false) const;
};

inline QColor grey(int level) { return QColor(level, level, level); }

enum class Align { Left, Center, Right, Justify };

struct TextStyle {
    QFont font;
    QColor color = Qt::black;
    Align align = Align::Left;
    double extraLeading = 0; // points added between lines
    int maxLines = 0;        // 0: as many as needed; else cut, the last line elided
};

class PdfCanvas
{
public:
    PdfCanvas(QSizeF pageSizePt, const QString &title);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas &) = delete;
    PdfCanvas &operator=(const PdfCanvas &) = delete;

    QSizeF pageSize() const { return m_pageSize; }
    QPainter &painter() { return m_painter; }
    void newPage();
    int pageCount() const { return m_pages; }
    // Ends the document and gives its bytes.
    QByteArray finish();

    // --- measuring (no painting) ---
    double textWidth(const QFont &font, const QString &text) const;
    // Metrics of `font` on the document, for measuring many texts.
    const QFontMetricsF &metrics(const QFont &font) const;
    double lineHeight(const QFont &font) const;
    // Lines of `text` broken at spaces (and inside words longer than a line)
    // to fit `width`; "\n" always breaks. maxLines > 0 cuts and elides.
    QStringList wrap(const QFont &font, const QString &text, double width, int maxLines = 0) const;
    double paragraphHeight(const QString &text, double width, const TextStyle &style) const;
    // The height of `count` lines already wrapped.
    double linesHeight(const QFont &font, int count, double extraLeading = 0) const;
    QString elided(const QFont &font, const QString &text, double width) const;

    // --- painting; each returns the height it used ---
    double paragraph(QPointF topLeft, double width, const QString &text, const TextStyle &style);
    // Lines already wrapped to `width` (by wrap), drawn as they are.
    double wrappedLines(QPointF topLeft, double width, const QStringList &lines, const TextStyle &style);
    // One line, no wrapping; `width` is the box for the alignment.
    double line(QPointF topLeft, double width, const QString &text, const QFont &font,
                const QColor &color = Qt::black, Align align = Align::Left);
    void fill(const QRectF &rect, const QColor &color, double radius = 0);
    void outline(const QRectF &rect, double penWidth, const QColor &color, double radius = 0, bool dashed = false,
                 double dashOn = 3, double dashOff = 3);
    // The image scaled to fit and centred in `box`.
    void image(const QRectF &box, const QImage &image);
    // False when the text cannot be encoded; nothing is drawn then.
    bool qrCode(const QRectF &area, const QString &text);

private:
    double drawLines(QPointF topLeft, double width, const QStringList &lines, const QList<bool> &lastOfParagraph,
                     const TextStyle &style);
    QList<QStringList> splitParagraphs(const QFont &font, const QString &text, double width, int maxLines,
                                       QList<bool> *lastFlags) const;

    QSizeF m_pageSize;
    mutable std::deque<std::pair<QFont, QFontMetricsF>> m_metrics;
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 1;
    bool m_finished = false;
};

// --- tables ---------------------------------------------------------------

struct TableColumn {
    QString title;
    std::optional<Align> align; // none: header centred, data left
};

struct TableStyle {
    QFont headerFont;
    QFont cellFont;
    double padding = 5;
    double minRowHeight = 20;
    QColor headerShade = grey(224);
    double rule = 1;
};

// Lays out rows of texts under a header row across a fixed width; column
// widths follow the content. Rows are never split across pages.
class TablePaginator
{
public:
    TablePaginator(const PdfCanvas &canvas, QList<TableColumn> columns, QList<QStringList> rows, double width,
                   TableStyle style);

    // Row ranges per page: the first page has `firstAvail` points of height
    // below its header, every further page `otherAvail`.
    struct Slice {
        int first = 0;
        int count = 0;
    };
    QList<Slice> paginate(double firstAvail, double otherAvail) const;

    // Draws the header row and the slice's rows; returns the height used.
    double paint(PdfCanvas &canvas, QPointF topLeft, const Slice &slice) const;

    double headerHeight() const { return m_headerHeight; }
    double rowHeight(int row) const { return m_rowHeights.at(row); }

private:
    double cellHeight(const PdfCanvas &canvas, const QFont &font, int lineCount) const;

    QList<TableColumn> m_columns;
    QList<QStringList> m_rows;
    double m_width;
    TableStyle m_style;
    QList<double> m_widths;
    QList<double> m_rowHeights;
    double m_headerHeight = 0;
    QList<QList<QStringList>> m_cellLines; // wrapped lines per row and column
    QList<QStringList> m_headerLines;
};

} // namespace velto::pdf
