// The official letter: one A4 page with the letterhead, the body (ordinary
// or decree) and one or two signature blocks with the verification code.

#include "services/direct_print_service.h"

#include "core/support/image_source.h"
#include "core/support/resource_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace velto {

using namespace pdf;

namespace {

constexpr double kMarginX = 40;
constexpr double kMarginY = 34;
constexpr int kLogoFetchLimitMs = 5000;
const QString kSampleRegency = QStringLiteral("PEMERINTAH KABUPATEN BIMA");

// Empty and undecodable bytes both give nullopt, so a returned image has always been decoded
// successfully.
std::optional<QImage> imageFromBytes(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

// Keeps a number that already carries its label: "123" becomes "NIP. 123", while "NIP. 123" and
// "NIP 123" stay as they are. The test is case-sensitive. Each signature block passes its own text
// for an empty number.
QString nipLine(const QString &nip, const QString &emptyText)
{
    if (nip.startsWith(QLatin1String("NIP")))
        return nip;
    if (!nip.isEmpty())
        return QStringLiteral("NIP. ") + nip;
    return emptyText;
}

// startsWith is shorter than the prefix so that other spellings count as already labelled: with
// "kab", both "Kabupaten Bima" and "KAB. Bima" stay, and "Bima" becomes "Kab. Bima".
QString withPrefix(const QString &value, const QString &prefix, const QString &startsWith)
{
    return value.startsWith(startsWith, Qt::CaseInsensitive) ? value : prefix + value;
}

// Makes an unset value and an empty one look the same, so one isEmpty() test covers both.
QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// One line of a centred block: text, font, colour and the gap after it.
struct BlockLine {
    QString text;
    QFont font;
    QColor color = Qt::black;
    double gapAfter = 0;
    QSizeF box = {};     // non-empty: a verification box instead of text
    QString qrData = {};
};

// Widest entry of the block, counting a verification box by its width. Gives 0 for an empty list.
double blockWidth(const PdfCanvas &canvas, const QList<BlockLine> &lines)
{
    double w = 0;
    for (const BlockLine &l : lines)
        w = std::max(w, l.box.isEmpty() ? canvas.textWidth(l.font, l.text) : l.box.width());
    return w;
}

void verificationBox(PdfCanvas &canvas, const QRectF &box, const QString &qrData)
{
    canvas.fill(box, Qt::white);
    canvas.outline(box, 0.5, grey(189));
    // The code is inset by 2.5 on each side to leave a white border inside the outline: a 58 box
    // holds a 53 code, a 52 box a 47 one.
    canvas.qrCode(box.adjusted(2.5, 2.5, -2.5, -2.5), qrData);
}

// Draws the lines downwards from top, each centred in the given width, and returns the height
// used, including the gap after the last line.
double paintBlock(PdfCanvas &canvas, double left, double width, double top, const QList<BlockLine> &lines)
{
    double y = top;
    for (const BlockLine &l : lines) {
        if (!l.box.isEmpty()) {
            // Centres the box by hand, since Align::Center applies to text only: a 58 box in a 210
            // column starts 76 from its left edge.
            const QRectF box(left + (width - l.box.width()) / 2, y, l.box.width(), l.box.height());
            verificationBox(canvas, box, l.qrData);
            y += l.box.height();
        } else {
            y += canvas.line(QPointF(left, y), width, l.text, l.font, l.color, Align::Center);
        }
        y += l.gapAfter;
    }
    return y - top;
}

} // namespace

// Tries three sources in order: an embedded data URI, a file in the program's own folders, then
// the built-in resource. A source that is recognised but can't be read or decoded gives nullopt
// and leaves the logo out; the built-in image is used only when neither of the first two applies.
std::optional<QImage> DirectPrintService::_resolveLogo(const std::optional<QString> &source,
                                                       const QString &resourcePath)
{
    const QString value = source.value_or(QString());
    if (!value.isEmpty() && value.startsWith(QLatin1String("data:image"))) {
        // Takes what follows the last comma. Without a comma lastIndexOf() gives -1, so the whole
        // string is decoded, and its ":" makes the strict decoder refuse it.
        const QByteArray encoded = value.mid(value.lastIndexOf(QLatin1Char(',')) + 1).toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        // An empty payload is not an error here; it falls through to the steps below.
        if (!decoded.decoded.isEmpty())
            return imageFromBytes(decoded.decoded);
    }
    if (!value.isEmpty()) {
        // Only files of the program's own folders are read; any other path
        // (another folder, a network share) is treated as not there.
        QString path;
        if (image_source::classify(value, &path) == image_source::Source::ProgramFile) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return imageFromBytes(file.readAll());
        }
    }
    // Resource paths are written with a leading "assets/", but the resource folder is already that
    // level: "assets/images/logo_sekolah.png" is opened as "images/logo_sekolah.png" inside it.
    QFile resource(QDir(resources::applicationResourceFolder()).filePath(
        resourcePath.startsWith(QLatin1String("assets/")) ? resourcePath.mid(7) : resourcePath));
    if (!resource.open(QIODevice::ReadOnly))
        return std::nullopt;
    return imageFromBytes(resource.readAll());
}

namespace {
// A web logo is fetched (as the letter page shows it), anything else is
// resolved locally; a failed fetch falls back to the built-in image.
QCoro::Task<std::optional<QImage>> letterLogo(std::optional<QString> source, QString resourcePath)
{
    if (source && image_source::classify(*source) == image_source::Source::Web) {
        auto fetched = co_await image_source::load(*source, kLogoFetchLimitMs);
        if (fetched && !fetched->isNull())
            co_return fetched;
        // Passing nullopt skips the web address and goes straight to the built-in image.
        co_return DirectPrintService::_resolveLogo(std::nullopt, resourcePath);
    }
    co_return DirectPrintService::_resolveLogo(source, resourcePath);
}
} // namespace

// Does the waiting so that buildWordLetter() can draw without suspending. The logos are loaded one
// after the other, so two slow web logos add up: with a limit of 5000 ms each, about ten seconds
// at worst. The letter is taken by value so that it survives these waits.
QCoro::Task<PdfDocument> DirectPrintService::generateWordLetterPdfDoc(OfficialLetter letter)
{
    const QString regencyResource = QStringLiteral("assets/images/logo_kabupaten.png");
    const QString schoolResource = QStringLiteral("assets/images/logo_sekolah.png");
    const std::optional<QString> regencySource = letter.school.regencyLogoUrl;
    const std::optional<QString> schoolSource = letter.school.logoUrl;
    const auto regency = co_await letterLogo(regencySource, regencyResource);
    const auto logo = co_await letterLogo(schoolSource, schoolResource);
    co_return buildWordLetter(letter, regency, logo);
}

// Lays the letter out from top to bottom with y as the running position: each part draws at y and
// then adds its own height and gap. A part that is left out must add nothing, or the rest of the
// page shifts. A missing logo is simply not drawn.
PdfDocument DirectPrintService::buildWordLetter(const OfficialLetter &letter, const std::optional<QImage> &regencyLogo,
                                                const std::optional<QImage> &schoolLogo)
{
    const FontTheme theme = FontTheme::helvetica();
    const SchoolModel &school = letter.school;
    const QString title = letter.title + QStringLiteral(" - ") + letter.letterNumber;
    PdfCanvas canvas(kA4Portrait, title);
    const double left = kMarginX;
    const double width = kA4Portrait.width() - 2 * kMarginX;
    double y = kMarginY;

    // 1. Letterhead.
    const QString line1 = school.kopLine1 ? school.kopLine1->toUpper() : kSampleRegency;
    const QString line2 = school.kopLine2 ? school.kopLine2->toUpper()
                                          : QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN");
    // The label is always there, even when no address field is filled. The parts are joined with
    // blanks, which is why the province brings its own dash.
    QStringList address{QStringLiteral("Alamat :")};
    if (!text(school.address).isEmpty())
        address << *school.address;
    if (!text(school.village).isEmpty())
        address << withPrefix(*school.village, QStringLiteral("Desa "), QStringLiteral("desa"));
    if (!text(school.district).isEmpty())
        address << withPrefix(*school.district, QStringLiteral("Kec. "), QStringLiteral("kec"));
    if (!text(school.state).isEmpty())
        address << withPrefix(*school.state, QStringLiteral("Kab. "), QStringLiteral("kab"));
    if (!text(school.province).isEmpty())
        address << QStringLiteral("- ") + *school.province;
    QStringList contact;
    if (!text(school.email).isEmpty())
        contact << QStringLiteral("E-mail : ") + *school.email;
    if (!text(school.website).isEmpty())
        contact << QStringLiteral("Website : ") + *school.website;
    if (!text(school.phone).isEmpty())
        contact << QStringLiteral("Telp. ") + *school.phone;

    // The text column lies between the logos: 58 for the left one, 55 for the right one, and a gap
    // of 8 beside each, which makes the 16. The space is kept even without logos, so the heading
    // stays in the same place.
    const double middleLeft = left + 58 + 8;
    const double middleWidth = width - 58 - 55 - 16;
    const QFont kopFont = theme.font(10, false, false, 0.5);
    const QFont nameFont = theme.font(14.5, true, false, 0.8);
    const QFont smallFont = theme.font(7.8);
    const TextStyle addressStyle{smallFont, Qt::black, Align::Center};
    const QString addressText = address.join(QLatin1Char(' '));
    const QString contactText = contact.join(QStringLiteral(" | "));
    // Measures the text column before anything is drawn, because the logos and the text are
    // centred against each other. The gaps (1, 2, 2, and 1 before the contact line) must match
    // those in the drawing code below; change both together or the text sits off centre.
    double middleHeight = canvas.lineHeight(kopFont) * 2 + 1 + 2 + canvas.lineHeight(nameFont) + 2
                          + canvas.paragraphHeight(addressText, middleWidth, addressStyle);
    if (!contactText.isEmpty())
        middleHeight += 1 + canvas.paragraphHeight(contactText, middleWidth, addressStyle);
    // The tallest of the three sets the row. With text 50 high the row is 58, the text starts 4
    // lower and the 55 logo 1.5 lower.
    const double rowHeight = std::max({58.0, 55.0, middleHeight});
    if (regencyLogo)
        canvas.image(QRectF(left, y + (rowHeight - 58) / 2, 58, 58), *regencyLogo);
    if (schoolLogo)
        canvas.image(QRectF(left + width - 55, y + (rowHeight - 55) / 2, 55, 55), *schoolLogo);
    double my = y + (rowHeight - middleHeight) / 2;
    my += canvas.line(QPointF(middleLeft, my), middleWidth, line1, kopFont, Qt::black, Align::Center) + 1;
    my += canvas.line(QPointF(middleLeft, my), middleWidth, line2, kopFont, Qt::black, Align::Center) + 2;
    my += canvas.line(QPointF(middleLeft, my), middleWidth, school.name.toUpper(), nameFont, Qt::black, Align::Center)
          + 2;
    my += canvas.paragraph(QPointF(middleLeft, my), middleWidth, addressText, addressStyle);
    // The gap of 1 goes into the position only; my isn't needed afterwards, since y moves on by
    // the whole row height.
    if (!contactText.isEmpty())
        canvas.paragraph(QPointF(middleLeft, my + 1), middleWidth, contactText, addressStyle);
    y += rowHeight;

    // 2. Rules.
    y += 5;
    canvas.fill(QRectF(left, y, width, 2.4), Qt::black);
    // The thick rule, the gap of 1.5 and the thin rule form one double line. With the spacing
    // above and below, this part moves y by 21.7.
    y += 2.4 + 1.5;
    canvas.fill(QRectF(left, y, width, 0.8), Qt::black);
    y += 0.8 + 12;

    // 3, 4. Title and number.
    y += canvas.line(QPointF(left, y), width, letter.title.toUpper(), theme.font(11.5, true, false, 0, true),
                     Qt::black, Align::Center)
         + 2;
    y += canvas.line(QPointF(left, y), width, QStringLiteral("Nomor: ") + letter.letterNumber, theme.font(9.5),
                     Qt::black, Align::Center)
         + 10;

    // 5. Body.
    const QFont body = theme.font(9.5);
    const QFont bodyBold = theme.font(9.5, true);
    // Considerations alone decide the layout. Without them the legal bases, observations and
    // decisions are not printed; with them the recipient heading, identity block and details are
    // not.
    const bool decree = letter.considerations && !letter.considerations->isEmpty();
    if (decree) {
        const TextStyle item{theme.font(8.8), Qt::black, Align::Justify, 1.2};
        if (!letter.openingText.isEmpty()) {
            y += canvas.paragraph(QPointF(left, y), width, letter.openingText,
                                  TextStyle{bodyBold, Qt::black, Align::Center})
                 + 8;
        }
        // Label, colon and text columns add up to the full width, so a change to c1 or c2 is taken
        // out of the text column.
        const double c1 = 95, c2 = 10, c3 = width - c1 - c2;
        const QFont label = theme.font(9, true);
        // Draws one labelled row and moves y, which it captures by reference, to the row's end.
        // "above" is added once before the row, "below" after every item, the last one included.
        auto tableRow = [&](const QString &name, const QStringList &items, double below, double above) {
            double rowTop = y + above;
            canvas.line(QPointF(left, rowTop), c1, name, label);
            canvas.line(QPointF(left + c1, rowTop), c2, QStringLiteral(":"), label);
            double iy = rowTop;
            for (const QString &it : items)
                iy += canvas.paragraph(QPointF(left + c1 + c2, iy), c3, it, item) + below;
            // Keeps the row at least as high as its label, so the next row can't overlap it when
            // the items take up less height.
            y = std::max(iy, rowTop + canvas.lineHeight(label));
        };
        tableRow(QStringLiteral("Menimbang"), *letter.considerations, 3, 0);
        if (letter.legalBases && !letter.legalBases->isEmpty())
            tableRow(QStringLiteral("Mengingat"), *letter.legalBases, 2, 4);
        if (letter.observations && !letter.observations->isEmpty())
            tableRow(QStringLiteral("Memperhatikan"), *letter.observations, 2, 4);
        y += 6;
        y += canvas.line(QPointF(left, y), width, QStringLiteral("MEMUTUSKAN:"), bodyBold, Qt::black, Align::Center)
             + 4;
        if (letter.decisions && !letter.decisions->isEmpty()) {
            for (const QString &it : *letter.decisions)
                y += canvas.paragraph(QPointF(left, y), width, it, item) + 3;
        }
        // The decree's closing ("Ditetapkan di …"), as the page shows it.
        if (!letter.closingText.trimmed().isEmpty())
            y += 5 + canvas.paragraph(QPointF(left, y + 5), width, letter.closingText, item);
        y += 12;
    } else {
        const TextStyle justified{body, Qt::black, Align::Justify, 1.3};
        if (!letter.recipientHeading.isEmpty())
            y += canvas.paragraph(QPointF(left, y), width, letter.recipientHeading, TextStyle{body}) + 3;
        // The indent of 14 is also taken off the width, so that the block still ends at the right
        // margin.
        if (!letter.identityBlock.isEmpty())
            y += canvas.paragraph(QPointF(left + 14, y), width - 14, letter.identityBlock, TextStyle{bodyBold}) + 6;
        if (!letter.openingText.isEmpty())
            y += canvas.paragraph(QPointF(left, y), width, letter.openingText, justified) + 6;
        if (!letter.details.isEmpty()) {
            // Indent and columns (16, 110, 12 and the rest) fill the width exactly, so long values
            // wrap at the right margin.
            const double dl = left + 16, w1 = 110, w2 = 12, w3 = width - 16 - w1 - w2;
            for (const auto &[name, value] : letter.details) {
                const double h1 = canvas.paragraph(QPointF(dl, y), w1, name, TextStyle{body});
                canvas.line(QPointF(dl + w1, y), w2, QStringLiteral(":"), body);
                const double h3 = canvas.paragraph(QPointF(dl + w1 + w2, y), w3, value, TextStyle{bodyBold});
                // The name and the value can each wrap, so the taller one sets the row. A name of
                // two lines beside a value of one moves y by two lines; the plain line height is
                // the minimum when both are empty.
                y += std::max({h1, h3, canvas.lineHeight(body)});
            }
            y += 8;
        }
        if (!letter.closingText.isEmpty())
            y += canvas.paragraph(QPointF(left, y), width, letter.closingText, justified) + 16;
    }

    // 6. Signature.
    const QFont nameUnderlined = theme.font(9.5, true, false, 0, true);
    const QFont nipFont = theme.font(8.5);
    // With a single signer only the right-hand fields are used; the left signer's fields are not
    // printed. The block is a fixed column of 210 ending at the right margin, and its lines are
    // centred in it.
    if (letter.isSingleSigner) {
        const QList<BlockLine> lines{
            {letter.placeAndDate, body, Qt::black, 1},
            {letter.signerRightTitle, bodyBold, Qt::black, 4},
            {QString(), body, Qt::black, 4, QSizeF(58, 58), letter.qrData},
            {letter.signerRightName, nameUnderlined, Qt::black, 2},
            {nipLine(letter.signerRightNip, QStringLiteral("-")), nipFont},
        };
        paintBlock(canvas, left + width - 210, 210, y, lines);
    } else {
        // The left block carries no verification code; a gap of 38 between title and name takes
        // its place. The code belongs to the right-hand signer only.
        const QList<BlockLine> leftLines{
            {QStringLiteral("Mengetahui,"), body},
            {letter.signerLeftTitle, bodyBold, Qt::black, 38},
            {letter.signerLeftName, nameUnderlined, Qt::black, 2},
            {nipLine(letter.signerLeftNip, QStringLiteral("-")), nipFont},
        };
        const QList<BlockLine> rightLines{
            {letter.placeAndDate, body},
            {letter.signerRightTitle, bodyBold, Qt::black, 4},
            {QString(), body, Qt::black, 4, QSizeF(52, 52), letter.qrData},
            {letter.signerRightName, nameUnderlined, Qt::black, 2},
            {nipLine(letter.signerRightNip, QStringLiteral("Staf Administrasi Resmi")), nipFont,
             grey(97)},
        };
        // Each block is as wide as its widest entry. Centring then happens within the block, so
        // the left one starts at the left margin and the right one ends at the right margin. Both
        // start at the same y.
        const double lw = blockWidth(canvas, leftLines);
        const double rw = blockWidth(canvas, rightLines);
        paintBlock(canvas, left, lw, y, leftLines);
        paintBlock(canvas, left + width - rw, rw, y, rightLines);
    }

    PdfDocument doc;
    // The same string the canvas was created with: letter title, dash and letter number.
    doc.title = title;
    doc.pageSize = kA4Portrait;
    doc.pageCount = canvas.pageCount();
    doc.bytes = canvas.finish();
    return doc;
}

} // namespace velto
