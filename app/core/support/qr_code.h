#pragma once

// QR symbols through libqrencode, wrapped once: the letter page's widget and
// every PDF draw the same modules.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

class QPainter;

namespace velto::qr {

struct QrMatrix {
    int size = 0;            // modules per side
    QVector<bool> dark;      // row-major, size * size

    bool isDark(int x, int y) const { return dark.at(y * size + x); }
};

// Error correction level low, version and mode chosen by the encoder, case
// kept. nullopt when the text cannot be encoded (e.g. too long).
std::optional<QrMatrix> encode(const QString &text);

// Paints the symbol filling `area` (modules stretched to its width and height),
// dark modules only. False when the text cannot be encoded; nothing is painted.
bool paint(QPainter &painter, const QRectF &area, const QString &text, const QColor &color = Qt::black);

// Scheme and host of the vendor's letter verification site.
inline constexpr char kVerificationBase[] = "https://verify.velto.id";

// The address a letter's QR code holds: the verification base, "/verify/doc/"
// and the reference number reduced to its ASCII letters and digits.
QString verificationAddress(const QString &referenceNumber);

} // namespace velto::qr
