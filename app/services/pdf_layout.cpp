/*
 * Builds a PDF in memory: text, boxes, images and tables are drawn through one painter whose
 * output collects in a byte array. The canvas opens buffer, writer and painter in its constructor,
 * takes drawing calls and page turns, and is closed by finish(), which hands back the bytes. Text
 * is first wrapped against font metrics taken from the writer, then drawn line by line, and
 * measuring uses the same wrapping and height formula. A table measures and wraps its cells on
 * construction, is then cut into slices of rows, and paints one slice per call; turning the page
 * between slices is left to the caller.
 */
#include "services/pdf_layout.h"

#include "core/support/qr_code.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace velto::pdf {

FontTheme FontTheme::helvetica()
{
    return {{QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
             QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Sans L")},
            false};
}

QFont FontTheme::font(double sizePt, bool bold, bool italic, double letterSpacing, bool underline) const
{
    QFont f;
    f.setFamilies(families);
    // Steers the font matching towards another sans serif face when none of the listed families is
    // installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(sizePt);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Metrics as designed, not hinted to a screen's pixels.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    // Absolute spacing counts in pixels, which are points at the 72 dpi the canvas sets. Zero
    // leaves the font's spacing untouched.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// --- canvas ----------------------------------------------------------------

PdfCanvas::PdfCanvas(QSizeF pageSizePt, const QString &title)
    : m_pageSize(pageSizePt)
{
    // The order matters: the buffer must be open before the writer sends bytes to it, and
    // resolution and page layout must be set before the painter begins, because that starts the
    // first page.
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(72);
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Velto Desktop"));
    // Portrait size plus orientation: exact points, never snapped to a
    // standard size with whole-point dimensions.
    const bool landscape = pageSizePt.width() > pageSizePt.height();
    // A landscape A4 of 841.89 by 595.28 is turned to 595.28 by 841.89 here, and the orientation
    // in the layout below turns it back. A square page counts as portrait.
    const QSizeF portrait = landscape ? pageSizePt.transposed() : pageSizePt;
    const QPageSize size(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch);
    m_writer->setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    // Beginning opens page one, which is why m_pages starts at 1 and newPage() is needed only from
    // the second page on.
    m_painter.begin(m_writer.get());
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
}

PdfCanvas::~PdfCanvas()
{
    // Covers a canvas dropped without finish(): the painter has to end while the writer and the
    // buffer it draws into still exist.
    if (m_painter.isActive())
        m_painter.end();
}

void PdfCanvas::newPage()
{
    // The painter stays active across the page break, so call this between drawing calls and
    // before finish().
    m_writer->newPage();
    ++m_pages;
}

QByteArray PdfCanvas::finish()
{
    // Ending the painter writes the closing parts of the PDF, so the bytes are complete only after
    // it and the buffer closes last. Later calls skip this and return the same bytes.
    if (!m_finished) {
        m_finished = true;
        m_painter.end();
        m_buffer.close();
    }
    return m_bytes;
}

// Looks the font up in a small cache and adds it on a miss, so even const measuring may grow
// m_metrics. The metrics are made for the writer, not the screen, so measured widths match the
// drawn ones. The reference lasts as long as the canvas.
const QFontMetricsF &PdfCanvas::metrics(const QFont &font) const
{
    // A document uses a handful of fonts for thousands of measurements; a
    // metrics object costs a font lookup to make.
    for (const auto &[kept, fm] : m_metrics) {
        if (kept == font)
            return fm;
    }
    // A deque keeps earlier entries in place: a reference handed out stays good.
    m_metrics.emplace_back(font, QFontMetricsF(font, m_writer.get()));
    return m_metrics.back().second;
}

double PdfCanvas::textWidth(const QFont &font, const QString &text) const
{
    return metrics(font).horizontalAdvance(text);
}

double PdfCanvas::lineHeight(const QFont &font) const
{
    return metrics(font).height();
}

QString PdfCanvas::elided(const QFont &font, const QString &text, double width) const
{
    return metrics(font).elidedText(text, Qt::ElideRight, width);
}

// Does the wrapping for both measuring and painting. The outer list holds a single entry with the
// lines of all paragraphs in order, which callers take with value(0). lastFlags, when given, runs
// parallel to those lines and marks the ones that end a paragraph.
QList<QStringList> PdfCanvas::splitParagraphs(const QFont &font, const QString &text, double width, int maxLines,
                                              QList<bool> *lastFlags) const
{
    const QFontMetricsF &fm = metrics(font);
    QList<QStringList> out;
    QStringList lines;
    QList<bool> last;
    // Empty parts are kept, so "a\n\nb" gives three lines with an empty one in the middle, and an
    // empty text gives one empty line rather than none.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        // Runs of spaces collapse to one, and spaces at either end of a paragraph are dropped.
        const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString current;
        auto push = [&](const QString &l) {
            lines.append(l);
            last.append(false);
        };
        // A paragraph that fits is one line: each shorter candidate would
        // fit too, so the word-by-word walk below ends with the same line.
        if (words.size() > 1) {
            const QString whole = words.join(QLatin1Char(' '));
            if (fm.horizontalAdvance(whole) <= width) {
                push(whole);
                last.back() = true;
                continue;
            }
        }
        // The word is taken by value because the loop that breaks long words shortens it.
        for (QString word : words) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= width) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty()) {
                push(current);
                current.clear();
            }
            // A word wider than the line is broken where it must be.
            while (fm.horizontalAdvance(word) > width && word.size() > 1) {
                // Finds the longest prefix that fits, but takes at least one character, so the
                // word shrinks on each pass and the loop ends even when the width is below one
                // character. With room for 4 equal letters, a word of 10 becomes pieces of 4 and
                // 4, with 2 left over.
                int n = word.size() - 1;
                while (n > 1 && fm.horizontalAdvance(word.left(n)) > width)
                    --n;
                push(word.left(n));
                word = word.mid(n);
            }
            // What is left of the word opens the next line, and following words may still join it.
            current = word;
        }
        // Emits the line still being filled; for a paragraph without words this is the empty line
        // that keeps its place.
        push(current);
        last.back() = true;
    }
    // With 5 lines and maxLines 3, the first two stay and lines three to five are joined and
    // elided into the third. That line is flagged as a paragraph's last so justification does not
    // stretch it.
    if (maxLines > 0 && lines.size() > maxLines) {
        const QString rest = QStringList(lines.mid(maxLines - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, maxLines - 1);
        last = last.mid(0, maxLines - 1);
        lines.append(fm.elidedText(rest, Qt::ElideRight, width));
        last.append(true);
    }
    out.append(lines);
    if (lastFlags)
        *lastFlags = last;
    return out;
}

QStringList PdfCanvas::wrap(const QFont &font, const QString &text, double width, int maxLines) const
{
    return splitParagraphs(font, text, width, maxLines, nullptr).value(0);
}

double PdfCanvas::paragraphHeight(const QString &text, double width, const TextStyle &style) const
{
    // Wraps and measures as paragraph() does, so the result is the height that call will return
    // for the same text, width and style.
    return linesHeight(style.font, int(wrap(style.font, text, width, style.maxLines).size()), style.extraLeading);
}

double PdfCanvas::linesHeight(const QFont &font, int count, double extraLeading) const
{
    const QFontMetricsF &fm = metrics(font);
    // Leading goes between lines only, not after the last. With a height of 12, line spacing of 14
    // and extra leading of 2, three lines take 12 + 2 * 16 = 44.
    return count <= 0 ? 0 : fm.height() + (count - 1) * (fm.lineSpacing() + extraLeading);
}

double PdfCanvas::wrappedLines(QPointF topLeft, double width, const QStringList &lines, const TextStyle &style)
{
    // With no flags passed, each line counts as the end of a paragraph, so a Justify style is
    // drawn flush left here.
    return drawLines(topLeft, width, lines, {}, style);
}

double PdfCanvas::drawLines(QPointF topLeft, double width, const QStringList &lines, const QList<bool> &lastOfParagraph,
                            const TextStyle &style)
{
    const QFontMetricsF &fm = metrics(style.font);
    m_painter.save();
    m_painter.setFont(style.font);
    m_painter.setPen(style.color);
    double y = topLeft.y();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &text = lines.at(i);
        // drawText() places text by its baseline, so the ascent is added to make y the top of the
        // line.
        const double baseline = y + fm.ascent();
        const bool justify = style.align == Align::Justify && !lastOfParagraph.value(i, true);
        if (justify) {
            const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() > 1) {
                double wordsWidth = 0;
                for (const QString &word : words)
                    wordsWidth += fm.horizontalAdvance(word);
                // The gap replaces the normal space between words: words of 40, 50 and 60 in a
                // width of 200 leave 50, shared as two gaps of 25. A line with a single word has
                // no gap and is drawn at the left below.
                const double gap = (width - wordsWidth) / (words.size() - 1);
                double x = topLeft.x();
                for (const QString &word : words) {
                    m_painter.drawText(QPointF(x, baseline), word);
                    x += fm.horizontalAdvance(word) + gap;
                }
                y += fm.lineSpacing() + style.extraLeading;
                continue;
            }
        }
        double x = topLeft.x();
        // Nothing is clipped: text wider than the box sticks out on both sides when centred, and
        // on the left when right-aligned.
        if (style.align == Align::Center)
            x += (width - fm.horizontalAdvance(text)) / 2;
        else if (style.align == Align::Right)
            x += width - fm.horizontalAdvance(text);
        m_painter.drawText(QPointF(x, baseline), text);
        y += fm.lineSpacing() + style.extraLeading;
    }
    m_painter.restore();
    // By now y has also moved past the spacing after the last line, so the height is computed
    // afresh, with the formula of linesHeight().
    return lines.isEmpty() ? 0 : fm.height() + (lines.size() - 1) * (fm.lineSpacing() + style.extraLeading);
}

double PdfCanvas::paragraph(QPointF topLeft, double width, const QString &text, const TextStyle &style)
{
    QList<bool> last;
    const QStringList lines = splitParagraphs(style.font, text, width, style.maxLines, &last).value(0);
    return drawLines(topLeft, width, lines, last, style);
}

double PdfCanvas::line(QPointF topLeft, double width, const QString &text, const QFont &font, const QColor &color,
                       Align align)
{
    // The text is neither broken nor shortened, so a caller with limited room passes it through
    // elided() first.
    TextStyle style{font, color, align == Align::Justify ? Align::Left : align, 0, 0};
    return drawLines(topLeft, width, {text}, {true}, style);
}

void PdfCanvas::fill(const QRectF &rect, const QColor &color, double radius)
{
    // Pen and brush are set on the shared painter, which callers can also reach through painter();
    // saving and restoring keeps them from leaking into later drawing.
    m_painter.save();
    // Without a pen the shape covers just the rectangle, with no stroke widening it.
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    if (radius > 0)
        m_painter.drawRoundedRect(rect, radius, radius);
    else
        m_painter.drawRect(rect);
    m_painter.restore();
}

void PdfCanvas::outline(const QRectF &rect, double penWidth, const QColor &color, double radius, bool dashed,
                        double dashOn, double dashOff)
{
    m_painter.save();
    QPen pen(color, penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    // With a pen of 0.5, 3 points on and 3 off become a pattern of 6 and 6.
    if (dashed) {
        // Qt counts dashes in pen widths.
        pen.setDashPattern({dashOn / penWidth, dashOff / penWidth});
        // Other cap styles would lengthen each dash by half the pen width at both ends and eat
        // into the gaps.
        pen.setCapStyle(Qt::FlatCap);
    }
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    // The stroke sits inside the rectangle, as a border does.
    const QRectF r = rect.adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
    if (radius > 0)
        m_painter.drawRoundedRect(r, radius, radius);
    else
        m_painter.drawRect(r);
    m_painter.restore();
}

void PdfCanvas::image(const QRectF &box, const QImage &img)
{
    if (img.isNull() || box.isEmpty())
        return;
    // A 200 by 100 image in a 100 by 100 box becomes 100 by 50, with 25 points free above and
    // below. Images smaller than the box are scaled up.
    const QSizeF size = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(target, img);
    m_painter.restore();
}

bool PdfCanvas::qrCode(const QRectF &area, const QString &text)
{
    return qr::paint(m_painter, area, text, Qt::black);
}

// --- tables ----------------------------------------------------------------

TablePaginator::TablePaginator(const PdfCanvas &canvas, QList<TableColumn> columns, QList<QStringList> rows,
                               double width, TableStyle style)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_width(width), m_style(std::move(style))
{
    const int n = int(m_columns.size());
    const double pad = m_style.padding;
    // Per column, natural is the widest unbroken line and minimum the widest single word, both
    // with padding on each side.
    QList<double> natural(n, 0), minimum(n, 0);
    // One metrics object per font for the whole table; each line and word
    // measured once.
    const QFontMetricsF headerMetrics = canvas.metrics(m_style.headerFont);
    const QFontMetricsF cellMetrics = canvas.metrics(m_style.cellFont);
    // A cell of one line with single spaces is its own wrapped text when it
    // fits: its width, measured here, then settles it without a second look.
    auto plain = [](const QString &text) {
        return !text.contains(QLatin1Char('\n')) && !text.startsWith(QLatin1Char(' '))
               && !text.endsWith(QLatin1Char(' ')) && !text.contains(QLatin1String("  "));
    };
    // One entry per cell, row after row, so cell c of row r is at r * n + c. A value of -1 marks a
    // cell that has to go through wrap().
    QList<double> plainWidths;
    plainWidths.reserve(m_rows.size() * n);
    auto measureLines = [&](int c, const QFontMetricsF &fm, const QString &text) {
        if (plain(text)) {
            const double w = fm.horizontalAdvance(text);
            natural[c] = std::max(natural[c], w + 2 * pad);
            return w;
        }
        for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
            natural[c] = std::max(natural[c], fm.horizontalAdvance(line.toString()) + 2 * pad);
        return -1.0;
    };
    auto measureWords = [&](int c, const QFontMetricsF &fm, const QString &text) {
        for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
            for (QStringView word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                minimum[c] = std::max(minimum[c], fm.horizontalAdvance(word.toString()) + 2 * pad);
    };
    for (int c = 0; c < n; ++c)
        measureLines(c, headerMetrics, m_columns.at(c).title);
    // value(c) gives an empty text for a row shorter than the column list, and cells beyond the
    // last column are ignored.
    for (const QStringList &row : m_rows)
        for (int c = 0; c < n; ++c)
            plainWidths.append(measureLines(c, cellMetrics, row.value(c)));
    // Content decides: natural widths when they fit (the rest shared out in
    // their proportion), else every column keeps its longest word and the
    // rest goes to the columns that want more. The words are measured only
    // in that second case.
    double sumNatural = 0, sumMin = 0;
    for (int c = 0; c < n; ++c)
        sumNatural += natural[c];
    if (!(sumNatural <= m_width && sumNatural > 0)) {
        for (int c = 0; c < n; ++c)
            measureWords(c, headerMetrics, m_columns.at(c).title);
        for (const QStringList &row : m_rows)
            for (int c = 0; c < n; ++c)
                measureWords(c, cellMetrics, row.value(c));
        for (int c = 0; c < n; ++c) {
            // Keeps the minimum from exceeding the natural width, so the share added on top of it
            // below cannot be negative.
            minimum[c] = std::min(minimum[c], natural[c]);
            sumMin += minimum[c];
        }
    }
    m_widths.resize(n);
    // Natural widths of 100 and 200 in a table of 600 become 200 and 400.
    if (sumNatural <= m_width && sumNatural > 0) {
        for (int c = 0; c < n; ++c)
            m_widths[c] = natural[c] * m_width / sumNatural;
    } else if (sumMin >= m_width) {
        // Even the longest words do not fit side by side, so the minimums shrink in proportion:
        // 150 and 250 in a width of 200 become 75 and 125, and wrap() then breaks the words.
        for (int c = 0; c < n; ++c)
            m_widths[c] = minimum[c] * m_width / sumMin;
    } else {
        // Natural widths 300 and 100 with minimums of 50 each, in a table of 250: 150 is left over
        // for 300 wanted, so each column gets half its wish, giving 175 and 75.
        const double wanted = sumNatural - sumMin;
        for (int c = 0; c < n; ++c)
            m_widths[c] = minimum[c] + (natural[c] - minimum[c]) * (m_width - sumMin) / wanted;
    }

    m_headerHeight = m_style.minRowHeight;
    // Each cell is wrapped once; its height and its painting use those lines.
    for (int c = 0; c < n; ++c) {
        m_headerLines.append(canvas.wrap(m_style.headerFont, m_columns.at(c).title, m_widths[c] - 2 * pad));
        m_headerHeight = std::max(m_headerHeight,
                                  cellHeight(canvas, m_style.headerFont, int(m_headerLines.back().size())));
    }
    m_rowHeights.reserve(m_rows.size());
    m_cellLines.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        const QStringList &row = m_rows.at(r);
        double h = m_style.minRowHeight;
        QList<QStringList> lines;
        for (int c = 0; c < n; ++c) {
            const QString text = row.value(c);
            const double known = plainWidths.at(r * n + c);
            // The cell's text was measured as a single line, so it is reused as it stands when it
            // fits between the paddings.
            if (known >= 0 && known <= m_widths[c] - 2 * pad)
                lines.append(QStringList{text});
            else
                lines.append(canvas.wrap(m_style.cellFont, text, m_widths[c] - 2 * pad));
            // The tallest cell sets the height of the row, and minRowHeight is its floor.
            h = std::max(h, cellHeight(canvas, m_style.cellFont, int(lines.back().size())));
        }
        m_rowHeights.append(h);
        m_cellLines.append(lines);
    }
}

double TablePaginator::cellHeight(const PdfCanvas &canvas, const QFont &font, int lineCount) const
{
    return canvas.linesHeight(font, lineCount) + 2 * m_style.padding;
}

QList<TablePaginator::Slice> TablePaginator::paginate(double firstAvail, double otherAvail) const
{
    QList<Slice> slices;
    Slice current;
    // The header row is charged to each page, so both limits must include room for it. With a
    // header of 20, rows of 30 and 100 available, two rows reach 80 and the third would reach 110,
    // so it opens the next slice.
    double used = m_headerHeight;
    double avail = firstAvail;
    for (int r = 0; r < m_rows.size(); ++r) {
        const double h = m_rowHeights.at(r);
        // A page holds at least one row, even one taller than the page.
        if (current.count > 0 && used + h > avail) {
            slices.append(current);
            current = {r, 0};
            used = m_headerHeight;
            avail = otherAvail;
        }
        used += h;
        ++current.count;
    }
    // Appended even when there are no rows, so an empty table still yields one slice and its
    // header gets painted.
    slices.append(current);
    return slices;
}

double TablePaginator::paint(PdfCanvas &canvas, QPointF topLeft, const Slice &slice) const
{
    const int n = int(m_columns.size());
    const double pad = m_style.padding;
    // Holds the column edges, one more than there are columns, for placing cells and later for the
    // vertical rules.
    QList<double> xs{topLeft.x()};
    for (int c = 0; c < n; ++c)
        xs.append(xs.back() + m_widths.at(c));

    auto drawRow = [&](double y, double h, const QList<QStringList> &cells, const QFont &font, bool header) {
        for (int c = 0; c < n; ++c) {
            const auto align = m_columns.at(c).align;
            const Align horizontal = header ? (align ? *align : Align::Center) : align.value_or(Align::Left);
            TextStyle style{font, Qt::black, horizontal};
            const QStringList &lines = cells.at(c);
            // In a row of 40, content of 12 has 14 above and below when centred. Unaligned data
            // cells start at the padding instead, so their first lines are level across the row.
            const double contentH = canvas.linesHeight(font, int(lines.size()));
            // Aligned columns sit in the middle of the row; the others at the top.
            const double top = align || header ? y + (h - contentH) / 2 : y + pad;
            TextStyle s = style;
            // The stored lines carry no paragraph ends, so justified cells are set flush left.
            if (s.align == Align::Justify)
                s.align = Align::Left;
            canvas.wrappedLines(QPointF(xs.at(c) + pad, top), m_widths.at(c) - 2 * pad, lines, s);
        }
    };

    double y = topLeft.y();
    // The shade goes down first so that header text and rules are drawn over it.
    canvas.fill(QRectF(topLeft.x(), y, m_width, m_headerHeight), m_style.headerShade);
    drawRow(y, m_headerHeight, m_headerLines, m_style.headerFont, true);
    QList<double> ys{y};
    y += m_headerHeight;
    ys.append(y);
    // The slice indexes the stored heights and lines directly, so it must lie within the table's
    // rows, as those from paginate() do.
    for (int r = slice.first; r < slice.first + slice.count; ++r) {
        drawRow(y, m_rowHeights.at(r), m_cellLines.at(r), m_style.cellFont, false);
        y += m_rowHeights.at(r);
        ys.append(y);
    }
    // Rules around and between every row and column.
    QPainter &p = canvas.painter();
    p.save();
    QPen pen(Qt::black, m_style.rule);
    // Square caps run half a pen width past each end, which closes the outer corners. The rules
    // are centred on the edges, so with a rule of 1 the frame reaches 0.5 outside the table's box.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    for (double ry : ys)
        p.drawLine(QPointF(xs.front(), ry), QPointF(xs.back(), ry));
    for (double cx : xs)
        p.drawLine(QPointF(cx, ys.front()), QPointF(cx, ys.back()));
    p.restore();
    // Header plus rows, without the half rule that lies outside the box.
    return y - topLeft.y();
}

} // namespace velto::pdf
