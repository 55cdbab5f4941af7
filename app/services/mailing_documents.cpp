// The 11 x 23 cm envelope and the sheet of twelve "103" address labels,
// with their own font theme (web fonts, else Helvetica).

#include "services/direct_print_service.h"

#include "core/support/async.h"
#include "core/support/clock.h"
#include "core/support/file_names.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace velto {

using namespace pdf;

namespace {

// --- page formats ----------------------------------------------------------

const QSizeF kEnvelope(230 * kMm, 110 * kMm);
// The label grid (198 x 137 mm) is wider than the 165 mm sheet, so the sheet
// is used turned: 210 x 165 mm.
const QSizeF kLabelSheet(210 * kMm, 165 * kMm);
// Three columns and two gaps make 3 x 64 + 2 x 3 = 198 mm; four rows and three gaps make 4 x 32 +
// 3 x 3 = 137 mm. A change to one of these sizes must still fit both sheets used by
// buildSticker103.
constexpr double kLabelWidth = 64 * kMm;
constexpr double kLabelHeight = 32 * kMm;
constexpr double kLabelGap = 3 * kMm;
const QColor kEnvelopeBlue(13, 71, 161);

// --- web fonts -------------------------------------------------------------

const QString kDefaultFontCss =
    QStringLiteral("https://fonts.googleapis.com/css2?family=Roboto:ital,wght@0,400;0,700;1,400");

// The state behind the font theme. An empty kept means that no load has finished yet; once set, to
// web fonts or to Helvetica, it serves every later document until setWebFontSourceForTests clears
// it.
struct FontSource {
    QString cssUrl = kDefaultFontCss;
    int limitMs = 5000;
    std::optional<FontTheme> kept;
};

// The single shared instance, created on first use. Callers get a reference, so a change made
// through it is seen by loads that start later.
FontSource &fontSource()
{
    static FontSource source;
    return source;
}

// Accepts http and https with a host. A bare file name has no scheme and is refused here, which is
// why font addresses are resolved against the style sheet before they are downloaded.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// One manager serves all font downloads. It is created on first use and not deleted, so no
// destructor runs for it during static teardown, when the Qt application object may already be
// gone.
QNetworkAccessManager &fontNetwork()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

// Fetches one address and gives nothing for a refused address, a network error or a reply that
// vanished. The parameters are taken by value because the coroutine still needs them after it has
// been suspended.
QCoro::Task<std::optional<QByteArray>> download(QUrl url, int limitMs)
{
    if (!isWebAddress(url))
        co_return std::nullopt;
    QNetworkRequest request(url);
    // The transfer timeout aborts a stalled request; the redirect policy follows redirects but
    // refuses one that leads from https to http.
    request.setTransferTimeout(limitMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply can be destroyed while the coroutine waits. The QPointer then turns null, which
    // the check after the wait relies on.
    QPointer<QNetworkReply> reply = fontNetwork().get(request);
    co_await reply.get();
    if (!reply)
        co_return std::nullopt;
    // Deletion is deferred to the event loop, so the reply can still be read below as long as
    // nothing is awaited in between.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    co_return reply->readAll();
}

// The three faces named by a web-font style sheet, registered with Qt.
QCoro::Task<std::optional<FontTheme>> fetchWebFonts(QString cssUrl, int limitMs)
{
    // Works in two stages: it picks three font addresses out of the style sheet, then downloads
    // and registers them one after another. The result is all or nothing, so a theme is not
    // returned with a face missing.
    const QUrl base(cssUrl);
    const auto css = co_await download(base, limitMs);
    if (!css)
        co_return std::nullopt;
    // Captures the body of a font-face block up to the first closing brace; the three patterns
    // after it are applied to that body, so values of different blocks cannot mix.
    static const QRegularExpression face(QStringLiteral("@font-face\\s*\\{([^}]*)\\}"));
    static const QRegularExpression style(QStringLiteral("font-style:\\s*(\\w+)"));
    static const QRegularExpression weight(QStringLiteral("font-weight:\\s*(\\d+)"));
    static const QRegularExpression src(QStringLiteral("url\\(\\s*['\"]?([^'\")]+)['\"]?\\s*\\)"));
    QString regular, bold, italic;
    auto it = face.globalMatch(QString::fromUtf8(*css));
    while (it.hasNext()) {
        const QString block = it.next().captured(1);
        const QString s = style.match(block).captured(1);
        const QString w = weight.match(block).captured(1);
        const QString u = src.match(block).captured(1);
        if (u.isEmpty())
            continue;
        // The isEmpty() tests make the first matching block win. If a sheet has two blocks with
        // style normal and weight 400, the second matches no branch and is ignored, as are other
        // weights.
        if (s == QLatin1String("normal") && w == QLatin1String("400") && regular.isEmpty())
            regular = u;
        else if (s == QLatin1String("normal") && w == QLatin1String("700") && bold.isEmpty())
            bold = u;
        else if (s == QLatin1String("italic") && w == QLatin1String("400") && italic.isEmpty())
            italic = u;
    }
    if (regular.isEmpty() || bold.isEmpty() || italic.isEmpty())
        co_return std::nullopt;
    QString family;
    for (const QString &address : {regular, bold, italic}) {
        // An absolute address passes through resolved() unchanged; a relative one such as "r.ttf"
        // is looked up next to the style sheet.
        const auto bytes = co_await download(base.resolved(QUrl(address)), limitMs);
        if (!bytes || bytes->isEmpty())
            co_return std::nullopt;
        // Qt reports data it cannot use as a font with the id -1, which leaves the family list
        // empty and ends the attempt.
        const int id = QFontDatabase::addApplicationFontFromData(*bytes);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            co_return std::nullopt;
        // The regular face is loaded first and names the family; the names reported for the bold
        // and italic faces are not used.
        if (family.isEmpty())
            family = families.first();
    }
    FontTheme theme = FontTheme::helvetica();
    // The web family goes to the front, so the Helvetica families stay behind it as fallbacks.
    theme.families.prepend(family);
    theme.webFont = true;
    co_return theme;
}

// --- layout helpers ----------------------------------------------------------

QString orDash(const std::optional<QString> &value)
{
    // Only a missing value becomes a dash; a value that is present but empty stays empty.
    return value ? *value : QStringLiteral("-");
}

// Draws the sender at the top left and the recipient box at the bottom right of the area. The four
// recipient and number strings must arrive sanitized, as buildEnvelope does; the school's fields
// are sanitized here. Each paragraph() call returns the height it used, which moves y down.
void envelopeContent(PdfCanvas &canvas, const FontTheme &theme, const QRectF &area, const SchoolModel &school,
                     const QString &recipient, const QString &institution, const QString &address,
                     const QString &number)
{
    using S = DirectPrintService;
    const double left = area.left();
    const double width = area.width();
    double y = area.top();
    const QFont kop = theme.font(8.5, true);
    // The default texts replace missing letterhead lines only. A line that is set but empty is
    // passed on as empty.
    y += canvas.paragraph(QPointF(left, y), width,
                          S::_sanitizePrintText(school.kopLine1.value_or(QStringLiteral("PEMERINTAH DAERAH"))).toUpper(),
                          TextStyle{kop});
    y += canvas.paragraph(QPointF(left, y), width,
                          S::_sanitizePrintText(school.kopLine2.value_or(QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN")))
                              .toUpper(),
                          TextStyle{kop});
    y += canvas.paragraph(QPointF(left, y), width, S::_sanitizePrintText(school.name).toUpper(),
                          TextStyle{theme.font(11, true), kEnvelopeBlue});
    // A missing phone or email shows as "-", but a missing address leaves its place empty: without
    // all three the line begins directly with " | Telp: - | Email: -".
    const QString contact = S::_sanitizePrintText(school.address.value_or(QString())) + QStringLiteral(" | Telp: ")
                            + S::_sanitizePrintText(orDash(school.phone)) + QStringLiteral(" | Email: ")
                            + S::_sanitizePrintText(orDash(school.email));
    y += canvas.paragraph(QPointF(left, y), width, contact, TextStyle{theme.font(7), grey(97)});
    // The letterhead closes with a double rule: 1.8 pt thick, a gap of 1 pt, then 0.6 pt thin.
    y += 4;
    canvas.fill(QRectF(left, y, width, 1.8), Qt::black);
    y += 1.8 + 1;
    canvas.fill(QRectF(left, y, width, 0.6), Qt::black);
    y += 0.6;
    // The height of this line is not added to y, because nothing follows in this column; the box
    // below is placed from the bottom edge.
    if (!number.isEmpty()) {
        y += 5;
        canvas.paragraph(QPointF(left, y), width, QStringLiteral("No. Surat: ") + number,
                         TextStyle{theme.font(7.5), grey(97)});
    }

    // The recipient box sits at the bottom right, 4 pt above the edge.
    const double boxWidth = std::min(105 * kMm, width);
    const double inner = boxWidth - 20;
    const TextStyle kepada{theme.font(8), grey(66)};
    const TextStyle name{theme.font(10, true)};
    const TextStyle org{theme.font(8.5), grey(33)};
    const TextStyle addr{theme.font(8.5), grey(66)};
    // The height has to be known before drawing, since the box grows upwards from its bottom edge.
    // The sum must mirror the drawing below in texts, width, styles and gaps, or the text leaves
    // the box. With an institution the fixed gaps add up to 8 + 3 + 1.5 + 2.5 + 8 = 23 pt, without
    // one to 21.5 pt.
    double h = 8 + canvas.paragraphHeight(QStringLiteral("Kepada Yth."), inner, kepada) + 3
               + canvas.paragraphHeight(recipient.toUpper(), inner, name);
    if (!institution.isEmpty())
        h += 1.5 + canvas.paragraphHeight(institution, inner, org);
    // An empty address still reserves one line, so the box keeps room for it.
    h += 2.5 + (address.isEmpty() ? canvas.lineHeight(addr.font) : canvas.paragraphHeight(address, inner, addr)) + 8;
    const QRectF box(area.right() - boxWidth, area.bottom() - 4 - h, boxWidth, h);
    canvas.fill(box, Qt::white, 4);
    canvas.outline(box, 0.8, grey(158), 4);
    double by = box.top() + 8;
    const double bx = box.left() + 10;
    by += canvas.paragraph(QPointF(bx, by), inner, QStringLiteral("Kepada Yth."), kepada) + 3;
    by += canvas.paragraph(QPointF(bx, by), inner, recipient.toUpper(), name);
    // The 1.5 pt gap appears twice on purpose: once to place the text, once to move by past the
    // gap.
    if (!institution.isEmpty())
        by += 1.5 + canvas.paragraph(QPointF(bx, by + 1.5), inner, institution, org);
    canvas.paragraph(QPointF(bx, by + 2.5), inner, address, addr);
}

// Draws one cell of the label grid. A null value marks a cell beyond the end of the list, which
// gets just a faint outline.
void label(PdfCanvas &canvas, const FontTheme &theme, const QRectF &slot, const AddressLabel *value)
{
    if (!value) {
        canvas.outline(slot, 0.3, grey(224), 3);
        return;
    }
    using S = DirectPrintService;
    canvas.fill(slot, Qt::white, 3);
    canvas.outline(slot, 0.4, grey(189), 3);
    const QString name = S::_sanitizePrintText(value->name).toUpper();
    const QString org = S::_sanitizePrintText(value->org);
    // Only a missing address gets the default; an empty one prints as a blank line whose height is
    // still counted.
    const QString address = S::_sanitizePrintText(value->address.value_or(QStringLiteral("di - Tempat")));
    const QFont small = theme.font(6.5);
    const QFont bold = theme.font(8, true);
    const double width = slot.width() - 10;
    // The sum of the line heights and gaps drawn below; both must change together, or the text is
    // no longer centred.
    double h = canvas.lineHeight(small) + 1.5 + canvas.lineHeight(bold) + 1.5 + canvas.lineHeight(small);
    if (!org.isEmpty())
        h += 1 + canvas.lineHeight(small);
    const double x = slot.left() + 5;
    // Centres the block vertically within 4 pt of padding. In a slot 90 pt high with a block of 40
    // pt, the text starts 4 + (90 - 8 - 40) / 2 = 25 pt below the top edge.
    double y = slot.top() + 4 + (slot.height() - 8 - h) / 2;
    y += canvas.line(QPointF(x, y), width, QStringLiteral("Kepada Yth."), small, grey(97)) + 1.5;
    // Name, organisation and address are shortened to the width rather than wrapped, because the
    // height above counts a single line for each.
    y += canvas.line(QPointF(x, y), width, canvas.elided(bold, name, width), bold);
    if (!org.isEmpty())
        y += 1 + canvas.line(QPointF(x, y + 1), width, canvas.elided(small, org, width), small, grey(66));
    y += 1.5;
    canvas.line(QPointF(x, y), width, canvas.elided(small, address, width), small, grey(97));
}

// Spaces become "_" as well, so the name reads as one word.
QString replaced(QString text, const QString &characters)
{
    // Each listed character becomes its own underscore, so "A/B C" reaches cleanPart as "A_B_C".
    for (const QChar c : characters)
        text.replace(c, QLatin1Char('_'));
    return file_names::cleanPart(text, QLatin1Char('_'));
}

} // namespace

// Drops control characters, zero-width characters and the byte order mark, and maps a few others
// to plain forms. Line breaks and tabs are control characters too, so the result is a single line
// and words separated only by a line break are joined.
QString DirectPrintService::_sanitizePrintText(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 0x1F || (u >= 0x7F && u <= 0x9F) || (u >= 0x200B && u <= 0x200D) || u == 0xFEFF)
            continue;
        if (u == 0x00A0)
            out += QLatin1Char(' ');
        else if (u == 0x0130)
            out += QLatin1Char('I');
        else if (u == 0x0131)
            out += QLatin1Char('i');
        else
            out += c;
    }
    // Trimming comes last, because removing an invisible character at the edge can expose a space
    // behind it.
    return out.trimmed();
}

// The theme is handed over through the kept value, not as the value of an
// awaited task: GCC 12 lost the families of a theme returned that way.
QCoro::Task<> DirectPrintService::loadPdfTheme()
{
    // Afterwards kept is set in every case, so keptPdfTheme() can be read straight after the wait.
    // Once it is set, later calls return at once without touching the network.
    FontSource &source = fontSource();
    if (source.kept)
        co_return;
    // The inner optional is the answer of fetchWebFonts; the outer one is empty when an exception
    // ended the attempt or waitAtMost gave no answer.
    std::optional<std::optional<FontTheme>> fetched;
    try {
        // The limit is passed twice: to each single transfer, and to the wait for the whole chain
        // of one style sheet and three faces.
        fetched = co_await waitAtMost(fetchWebFonts(source.cssUrl, source.limitMs), source.limitMs);
    } catch (...) {
        // A failed font download must not stop the printing, so the exception ends here and leads
        // to the Helvetica branch below.
        fetched.reset();
    }
    if (source.kept)
        co_return; // another document finished loading first
    // The fallback is kept as well, so a failed download is not repeated for each document.
    if (fetched && *fetched) {
        source.kept = **fetched;
    } else {
        qDebug().noquote() << "[DirectPrintService] web fonts not available; printing with Helvetica";
        source.kept = FontTheme::helvetica();
    }
}

// Does not load anything: before loadPdfTheme() has finished it answers with Helvetica.
pdf::FontTheme DirectPrintService::keptPdfTheme()
{
    return fontSource().kept.value_or(FontTheme::helvetica());
}

QCoro::Task<FontTheme> DirectPrintService::_buildPdfTheme()
{
    co_await loadPdfTheme();
    co_return keptPdfTheme();
}

// An empty address restores the default style sheet and a limit of zero or less restores 5000 ms.
// Clearing kept makes the next loadPdfTheme() fetch again instead of returning the earlier theme.
void DirectPrintService::setWebFontSourceForTests(const QString &cssUrl, int limitMs)
{
    fontSource().cssUrl = cssUrl.isEmpty() ? kDefaultFontCss : cssUrl;
    fontSource().limitMs = limitMs > 0 ? limitMs : 5000;
    fontSource().kept.reset();
}


namespace {

// A name that is nothing but invisible characters counts as no name.
QString shownName(const QString &name, const QString &otherwise)
{
    const QString clean = DirectPrintService::_sanitizePrintText(name);
    return clean.isEmpty() ? otherwise : clean;
}

} // namespace

// Only spaces are replaced here, so "Ani B" gives "Amplop_Ani_B.pdf" and a slash would stay.
// buildEnvelope cuts the last four characters off again for the title, so the suffix must keep
// that length.
QString DirectPrintService::envelopeJobName(const QString &recipientName)
{
    QString name = shownName(recipientName, QStringLiteral("Penerima"));
    return QStringLiteral("Amplop_") + name.replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".pdf");
}

// Stricter than the job name, since this one names a file: characters such as slashes and colons
// are replaced too. No suffix is added here.
QString DirectPrintService::envelopeFileName(const QString &recipientName)
{
    const QString name = shownName(recipientName, QStringLiteral("Penerima"));
    return QStringLiteral("Amplop_") + replaced(name, QStringLiteral("\\/:*?\"<>| "));
}

QString DirectPrintService::stickerFileName(const QString &fileName)
{
    return replaced(fileName, QStringLiteral("\\/:*?\"<>| "));
}

AddressLabel DirectPrintService::placeholderLabel()
{
    return {QStringLiteral("BAPAK / IBU WALI MURID"), QString(), QStringLiteral("di - Tempat")};
}

// Builds the page synchronously with the theme it is given, so the fonts must be loaded
// beforehand. A missing address prints as "di - Tempat", while an address that is given but empty
// stays empty.
PdfDocument DirectPrintService::buildEnvelope(const FontTheme &theme, bool printOnA4Sheet,
                                              const std::optional<QString> &address, const QString &recipientName,
                                              const std::optional<QString> &institution,
                                              const std::optional<QString> &letterNumber, const SchoolModel &school)
{
    const QString recipient = shownName(recipientName, QStringLiteral("Bapak / Ibu Wali Murid"));
    const QString org = _sanitizePrintText(institution.value_or(QString()));
    const QString addr = address ? _sanitizePrintText(*address) : QStringLiteral("di - Tempat");
    const QString number = _sanitizePrintText(letterNumber.value_or(QString()));
    // The envelope outline does not fit between the margins of a portrait
    // A4 page; the page is turned.
    const QSizeF page = printOnA4Sheet ? kA4Landscape : kEnvelope;
    const QString title = envelopeJobName(recipientName).chopped(4);
    PdfCanvas canvas(page, title);
    if (printOnA4Sheet) {
        // The envelope is centred on the turned A4 page: (297 - 230) / 2 = 33.5 mm from the sides
        // and (210 - 110) / 2 = 50 mm from top and bottom. The dashed outline shows its edge, and
        // the content is inset from that outline, not from the page.
        const QRectF outline(QPointF((page.width() - kEnvelope.width()) / 2, (page.height() - kEnvelope.height()) / 2),
                             kEnvelope);
        canvas.outline(outline, 0.5, grey(189), 0, true, 3, 3);
        envelopeContent(canvas, theme, outline.adjusted(10 * kMm, 10 * kMm, -10 * kMm, -10 * kMm), school, recipient,
                        org, addr, number);
    } else {
        // On the envelope itself the content area is 230 - 24 = 206 mm wide and 110 - 16 = 94 mm
        // high.
        envelopeContent(canvas, theme, QRectF(12 * kMm, 8 * kMm, page.width() - 24 * kMm, page.height() - 16 * kMm),
                        school, recipient, org, addr, number);
    }
    PdfDocument doc;
    doc.title = title;
    doc.pageSize = page;
    doc.pageCount = canvas.pageCount();
    doc.bytes = canvas.finish();
    return doc;
}

PdfDocument DirectPrintService::buildSticker103(const FontTheme &theme, const QList<AddressLabel> &labels,
                                                bool printOnA4Sheet)
{
    QList<AddressLabel> all = labels;
    // An empty list gives one full sheet of placeholders, which also guarantees at least one page
    // below.
    if (all.isEmpty())
        all = QList<AddressLabel>(12, placeholderLabel());
    const QSizeF page = printOnA4Sheet ? kA4Portrait : kLabelSheet;
    const double top = printOnA4Sheet ? 15 * kMm : 9 * kMm;
    const double gridWidth = 3 * kLabelWidth + 2 * kLabelGap;
    // The grid is centred across the page (6 mm each side on both sheets).
    const double left = (page.width() - gridWidth) / 2;
    const QString title = QStringLiteral("Stiker_Label_103");
    PdfCanvas canvas(page, title);
    // Rounds up to whole sheets: 12 labels give 23 / 12 = 1 page, 13 give 24 / 12 = 2.
    const int pages = int((all.size() + 11) / 12);
    for (int p = 0; p < pages; ++p) {
        // The canvas is used for the first sheet as it is; a new page is started only from the
        // second on.
        if (p > 0)
            canvas.newPage();
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 3; ++k) {
                // Cells fill row by row. Page 1, row 2, column 1, all counted from zero, is index
                // 12 + 6 + 1 = 19, the twentieth label.
                const int i = p * 12 + r * 3 + k;
                const QRectF slot(left + k * (kLabelWidth + kLabelGap), top + r * (kLabelHeight + kLabelGap),
                                  kLabelWidth, kLabelHeight);
                // The pointer refers into the local list, which must not change while the sheets
                // are drawn.
                label(canvas, theme, slot, i < all.size() ? &all.at(i) : nullptr);
            }
        }
    }
    PdfDocument doc;
    doc.title = title;
    doc.pageSize = page;
    doc.pageCount = canvas.pageCount();
    doc.bytes = canvas.finish();
    return doc;
}

// Loads the theme before building, the order buildEnvelope needs. The arguments are copies, so
// they outlast the wait for the fonts.
QCoro::Task<PdfDocument> DirectPrintService::generateEnvelope11x23Pdf(bool printOnA4Sheet,
                                                                      std::optional<QString> address,
                                                                      QString recipientName,
                                                                      std::optional<QString> institution,
                                                                      std::optional<QString> letterNumber,
                                                                      SchoolModel school)
{
    co_await loadPdfTheme();
    co_return buildEnvelope(keptPdfTheme(), printOnA4Sheet, address, recipientName, institution, letterNumber, school);
}

QCoro::Task<PrintStatus> DirectPrintService::printEnvelope11x23(std::optional<QString> address, QString recipientName,
                                                                std::optional<QString> institution,
                                                                std::optional<QString> letterNumber,
                                                                SchoolModel school, bool printOnA4Sheet)
{
    PdfDocument doc = co_await generateEnvelope11x23Pdf(printOnA4Sheet, address, recipientName, institution,
                                                        letterNumber, school);
    // Copied before the document is moved away: the order in which arguments are evaluated is not
    // fixed, so reading doc.pageSize within the call could come after the move.
    const QSizeF paper = doc.pageSize;
    co_return co_await print(std::move(doc), envelopeJobName(recipientName), paper, false);
}

QCoro::Task<QString> DirectPrintService::saveEnvelope11x23Pdf(bool printOnA4Sheet, std::optional<QString> address,
                                                              QString recipientName, std::optional<QString> institution,
                                                              std::optional<QString> letterNumber, SchoolModel school)
{
    PdfDocument doc = co_await generateEnvelope11x23Pdf(printOnA4Sheet, address, recipientName, institution,
                                                        letterNumber, school);
    co_return co_await save(std::move(doc), envelopeFileName(recipientName));
}

QCoro::Task<PdfDocument> DirectPrintService::generateSticker103Pdf(QList<AddressLabel> labels, bool printOnA4Sheet)
{
    co_await loadPdfTheme();
    co_return buildSticker103(keptPdfTheme(), labels, printOnA4Sheet);
}

QCoro::Task<PrintStatus> DirectPrintService::printSticker103(QList<AddressLabel> labels, bool printOnA4Sheet)
{
    PdfDocument doc = co_await generateSticker103Pdf(labels, printOnA4Sheet);
    // The current time in milliseconds tells the jobs of successive label sheets apart; the title
    // inside the document stays the same.
    const QString job = QStringLiteral("Stiker_Label_103_") + QString::number(Clock::currentMSecsSinceEpoch())
                        + QStringLiteral(".pdf");
    const QSizeF paper = doc.pageSize;
    co_return co_await print(std::move(doc), job, paper, false);
}

QCoro::Task<QString> DirectPrintService::saveSticker103Pdf(QString fileName, QList<AddressLabel> labels,
                                                           bool printOnA4Sheet)
{
    PdfDocument doc = co_await generateSticker103Pdf(labels, printOnA4Sheet);
    co_return co_await save(std::move(doc), stickerFileName(fileName));
}

} // namespace velto
