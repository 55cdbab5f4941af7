#include "core/support/qr_code.h"

#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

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

bool paint(QPainter &painter, const QRectF &area, const QString &text, const QColor &color)
{
    const auto matrix = encode(text);
    if (!matrix || matrix->size <= 0 || area.isEmpty())
        return false;
    // Runs of a row as one rectangle, in module units: the painter scales
    // them to the area.
    QList<QRectF> runs;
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
            runs.append(QRectF(x, y, end - x, 1));
            x = end;
        }
    }
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(area.width() / matrix->size, area.height() / matrix->size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPaintEngine *engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Pdf) {
        // A PDF keeps the scale as one matrix and the runs in whole module
        // numbers, all filled as one path: a page of cards is half the bytes
        // of the same path written out point by point.
        painter.drawRects(runs.constData(), int(runs.size()));
    } else {
        // On pixels one path, so no seams show between the rows.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const QRectF &run : runs)
            path.addRect(run);
        painter.drawPath(path);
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
