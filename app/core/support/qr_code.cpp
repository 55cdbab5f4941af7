#include "core/support/qr_code.h"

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
    const double mw = area.width() / matrix->size;
    const double mh = area.height() / matrix->size;
    // One path per symbol, runs of a row as one rectangle: fewer seams
    // between modules in a PDF viewer.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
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
            path.addRect(QRectF(area.left() + x * mw, area.top() + y * mh, (end - x) * mw, mh));
            x = end;
        }
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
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
