/*
 * Writes finished PDFs to the document output folder and sends them to the system print dialog.
 * Printing goes both ways over the channels: print() keeps the bytes under a job id and calls the
 * print channel, and while that call is open the layout handler answers requests for the id with
 * those bytes. The entry lives until the call ends, so handler and print() share one table.
 * Inside, a failed write or channel call travels as DocumentError; printOutcome and saveOutcome
 * wrap a task and turn what it throws into an Outcome with text for the user.
 */
#include "services/direct_print_service.h"

#include "core/support/error_text.h"
#include "core/support/file_names.h"
#include "core/support/file_write.h"
#include "platform/channel_call.h"
#include "platform/engine_channels.h"
#include "platform/file_opener.h"
#include "platform/known_folders.h"
#include "velto_channels.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QtConcurrent>

#include <atomic>

namespace velto {

namespace ch = velto::channels;

namespace {

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// PDFs waiting for the add-on to ask for them, by job id (UI thread only).
QHash<int, QByteArray> &pendingJobs()
{
    static QHash<int, QByteArray> jobs;
    return jobs;
}

// Starts at 1, so a request without a readable jobId, which toInt() turns into 0, matches no job.
std::atomic<int> g_nextJobId{1};

void serveLayoutRequests()
{
    // Registered again for every job: a new binding (a test's, or the
    // engine's after a reload) must know the handler too.
    EngineChannels::instance().setMethodHandler(
        s(ch::kPrintingLayout), [](const QString &method, const QVariant &args, ReplyCallback reply) {
            if (method != s(ch::kPrintOnLayout))
                return reply(ChannelReply::notImplemented(method));
            const int jobId = args.toMap().value(QStringLiteral("jobId")).toInt();
            // Only looked up, not taken out: the same job can be asked for again while its call is
            // open. print() removes the entry.
            const auto it = pendingJobs().constFind(jobId);
            if (it == pendingJobs().constEnd())
                return reply(ChannelReply::failure(s(ch::kErrorLayoutFailed), QStringLiteral("unknown job")));
            reply(ChannelReply::success(*it));
        });
}

// Picks the text by the error's code; a code not listed here gets the general "tidak tersedia"
// text. print() throws the result as its DocumentError.
QString printFailureText(const ChannelException &e)
{
    const QString &code = e.code();
    if (code == s(ch::kErrorBusy))
        return QStringLiteral("dialog cetak lain masih terbuka");
    if (code == s(ch::kErrorPrintFailed))
        return QStringLiteral("printer tidak dapat mencetak dokumen");
    if (code == s(ch::kErrorLayoutFailed))
        return QStringLiteral("dokumen tidak dapat disiapkan untuk dicetak");
    // Whole seconds by integer division: a limit of 2500 ms would read as 2.
    if (code == QLatin1String("no_reply_in_time"))
        return QStringLiteral("layanan cetak tidak menjawab dalam %1 detik").arg(defaultChannelReplyLimitMs() / 1000);
    return QStringLiteral("layanan cetak tidak tersedia");
}

} // namespace

DirectPrintService &DirectPrintService::instance()
{
    static DirectPrintService service;
    return service;
}

// Turns any text into a usable file name without its suffix, never an empty one. The order
// matters: trimming comes before the device name check, so "CON " becomes "CON" and then "_CON",
// and the fallback comes last, so "..." ends as "Dokumen". "a/b?. " gives "a_b_".
QString DirectPrintService::cleanFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f || file_names::isBidiControl(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Windows drops trailing dots and spaces and keeps device names for
    // itself; both would save somewhere else than asked.
    while (!out.isEmpty() && (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' '))))
        out.chop(1);
    // Matches a device name alone or before a dot, in any letter case: "com1.txt" is caught,
    // "COM10" is not.
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (reserved.match(out).hasMatch())
        out.prepend(QLatin1Char('_'));
    if (out.isEmpty())
        out = QStringLiteral("Dokumen");
    return out;
}

// Takes the name without ".pdf" and uses it as cleaned, with no search for a free one;
// saveWordLetterPdfNative does that first. The file is opened and revealed only after the write
// reported no problem.
QCoro::Task<QString> DirectPrintService::save(PdfDocument document, QString fileName)
{
    const QString folder = platform::documentOutputFolder();
    const QString path = QDir(folder).filePath(cleanFileName(fileName) + QStringLiteral(".pdf"));
    const QByteArray bytes = document.bytes;
    const QString problem = co_await file_write::writeInFolder(folder, path, bytes);
    if (!problem.isEmpty())
        throw DocumentError(problem);
    platform::openWithDefaultApplication(path);
    platform::revealInFileManager(path);
    co_return path;
}

QCoro::Task<PrintStatus> DirectPrintService::print(PdfDocument document, QString jobName, QSizeF proposed,
                                                   bool dynamicLayout)
{
    if (document.bytes.isEmpty())
        throw DocumentError(QStringLiteral("dokumen kosong"));
    // The dialog offers the job's name as the file of "print to file": a name
    // made from data is cleaned as every file name is.
    const bool pdfSuffix = jobName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    // The suffix comes off before cleaning, else it would hide what cleaning trims at the end:
    // "Surat..pdf" becomes "Surat.pdf", and ".pdf" alone becomes "Dokumen.pdf".
    if (pdfSuffix)
        jobName.chop(4);
    jobName = cleanFileName(jobName) + (pdfSuffix ? QStringLiteral(".pdf") : QString());
    const int jobId = g_nextJobId++;
    // Bytes and handler must be in place before the call below, as the add-on asks for the layout
    // while that call is still open.
    pendingJobs().insert(jobId, document.bytes);
    serveLayoutRequests();
    const QVariantMap args{{QStringLiteral("jobId"), jobId},
                           {QStringLiteral("name"), jobName},
                           {QStringLiteral("width"), proposed.width()},
                           {QStringLiteral("height"), proposed.height()},
                           {QStringLiteral("dynamicLayout"), dynamicLayout}};
    QVariant reply;
    try {
        // The answer comes when the clerk closes the system print dialog,
        // however long that takes.
        reply = co_await callChannel(s(ch::kPrinting), s(ch::kPrintLayoutPdf), args, kNoReplyLimit);
    } catch (const ChannelException &e) {
        // Removed on this path too, or the PDF's bytes would stay in the table.
        pendingJobs().remove(jobId);
        qWarning().noquote() << "[DirectPrintService]" << jobName << e.code() << e.message();
        throw DocumentError(printFailureText(e));
    }
    pendingJobs().remove(jobId);
    const QString status = reply.toMap().value(QStringLiteral("status")).toString();
    // Only the cancelled status is told apart; any other reply counts as Printed.
    co_return status == s(ch::kPrintStatusCancelled) ? PrintStatus::Cancelled : PrintStatus::Printed;
}

// Returns the name without the suffix. Each try starts again from the base, so numbers don't pile
// up: with "Surat.pdf" and "Surat (2).pdf" present, the result is "Surat (3)".
QString DirectPrintService::freeFileName(const QString &folder, const QString &fileName, const QString &suffix)
{
    const QString base = cleanFileName(fileName);
    QString name = base;
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name + suffix)); ++n)
        name = base + QStringLiteral(" (%1)").arg(n);
    return name;
}

QCoro::Task<QString> DirectPrintService::saveWordLetterPdfNative(PdfDocument document, QString fileName)
{
    // Letters to different people may share a name: an earlier one is kept.
    const QString name = freeFileName(platform::documentOutputFolder(), fileName, QStringLiteral(".pdf"));
    // save() cleans the name a second time, which leaves an already cleaned and numbered name as
    // it is.
    co_return co_await save(std::move(document), name);
}

QCoro::Task<PrintStatus> DirectPrintService::printWordLetterNative(PdfDocument document, QString jobName)
{
    co_return co_await print(std::move(document), jobName + QStringLiteral(".pdf"), pdf::kA4Portrait, true);
}

// The task is awaited inside the try, so an exception thrown in print() surfaces here and becomes
// a failure. A cancelled dialog is a success with its own text, a print one with an empty text.
QCoro::Task<Outcome> printOutcome(QCoro::Task<PrintStatus> task)
{
    try {
        const PrintStatus status = co_await std::move(task);
        co_return Outcome::ok(status == PrintStatus::Cancelled ? QStringLiteral("Pencetakan dibatalkan.")
                                                               : QString());
    } catch (...) {
        co_return Outcome::failure(QStringLiteral("Gagal mencetak: ") + errorText(std::current_exception()));
    }
}

// On success the Outcome's text is the path of the saved file.
QCoro::Task<Outcome> saveOutcome(QCoro::Task<QString> task)
{
    try {
        const QString path = co_await std::move(task);
        co_return Outcome::ok(path);
    } catch (...) {
        co_return Outcome::failure(QStringLiteral("Gagal menyimpan PDF: ")
                                   + errorText(std::current_exception()));
    }
}

} // namespace velto
