#include "core/support/qr_code.h"

#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <optional>

#include <qrencode.h>

namespace velto::qr {

std::optional<QrMatrix> encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(code->width * code->width);
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return matrix;
}

namespace {

// A symbol as runs of dark modules, one rectangle per run of a row, in
// module units.
struct SymbolRuns
{
    QString text;
    int size = 0;
    QList<QRectF> runs;
    // Made at the first paint on pixels.
    std::optional<QPainterPath> path;
};

SymbolRuns makeRuns(const QString &text)
{
    SymbolRuns made;
    made.text = text;
    const auto matrix = encode(text);
    if (!matrix || matrix->size <= 0)
        return made;
    made.size = matrix->size;
    for (int y = 0; y < matrix->size; ++y) {
        int x = 0;
        while (x < matrix->size) {
            if (!matrix->isDark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < matrix->size && matrix->isDark(end, y))
                ++end;
            made.runs.append(QRectF(x, y, end - x, 1));
            x = end;
        }
    }
    return made;
}

// The last symbol painted on this thread: a page paints the same code on
// every repaint and every visit.
SymbolRuns &runsOf(const QString &text)
{
    thread_local std::optional<SymbolRuns> last;
    if (!last || last->text != text)
        last = makeRuns(text);
    return *last;
}

} // namespace

bool paint(QPainter &painter, const QRectF &area, const QString &text, const QColor &color)
{
    SymbolRuns &symbol = runsOf(text);
    if (symbol.size <= 0 || area.isEmpty())
        return false;
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(area.width() / symbol.size, area.height() / symbol.size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPaintEngine *engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Pdf) {
        // A PDF keeps the scale as one matrix and the runs in whole module
        // numbers, all filled as one path: a page of cards is half the bytes
        // of the same path written out point by point.
        painter.drawRects(symbol.runs.constData(), int(symbol.runs.size()));
    } else {
        // On pixels one path, so no seams show between the rows.
        if (!symbol.path) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            for (const QRectF &run : std::as_const(symbol.runs))
                path.addRect(run);
            symbol.path = path;
        }
        painter.drawPath(*symbol.path);
    }
    painter.restore();
    return true;
}

QString verificationAddress(const QString &referenceNumber)
{
    QString kept;
    kept.reserve(referenceNumber.size());
    for (const QChar c : referenceNumber) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            kept.append(c);
    }
    return QString::fromLatin1(kVerificationBase) + QStringLiteral("/verify/doc/") + kept;
}

} // namespace velto::qr
