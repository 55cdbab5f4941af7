// The letter's ways out: printed, saved as PDF (each entered in the letter
// register) or summarised in a CSV file. The document carries what the page
// shows: the same filled-in texts, identity block, signer and number.

#include "views/letters/tab_persuratan_view.h"

#include "core/support/clock.h"
#include "core/support/csv_text.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "core/support/file_write.h"
#include "platform/file_opener.h"
#include "platform/known_folders.h"
#include "providers/app_provider.h"
#include "providers/letter_provider.h"
#include "services/letter_kinds.h"
#include "widgets/snackbar_host.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QTextDocument>

namespace velto {

namespace {

QString orText(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

QCoro::Task<> TabPersuratanView::_triggerPrint()
{
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    const QString numberProblem = co_await letters->ensureDraftNumber();
    if (!self)
        co_return;
    if (!numberProblem.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal mencetak: ") + numberProblem, SnackbarKind::Failure);
        co_return;
    }
    const OfficialLetter values = m_draft.officialLetter(letterContext());
    QString person;
    if (m_draft.activeTarget() == LetterTargetType::guru)
        person = m_draft.employee() ? m_draft.employee()->name : QStringLiteral("Pegawai");
    else
        person = m_draft.student() ? m_draft.student()->name : QStringLiteral("Dokumen");
    const QString jobName = QStringLiteral("Surat_") + m_draft.templateKey() + QLatin1Char('_') + person;
    DirectPrintService &service = DirectPrintService::instance();
    std::optional<PrintStatus> status;
    QString failure;
    try {
        PdfDocument document = co_await service.generateWordLetterPdfDoc(values);
        status = co_await service.printWordLetterNative(std::move(document), jobName);
    } catch (...) {
        failure = QStringLiteral("Gagal mencetak: ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!status) {
        showSnackbar(this, failure, SnackbarKind::Failure);
    } else if (*status == PrintStatus::Cancelled) {
        // A letter that was not printed is not entered as printed.
        showSnackbar(this, QStringLiteral("Pencetakan dibatalkan; surat tidak dicatat ke BUKU AGENDA."));
    } else {
        const QString word = QStringLiteral("Tercetak");
        const Outcome recorded = co_await _recordLetterToAgenda(word);
        if (!self)
            co_return;
        if (recorded)
            showSnackbar(this, QStringLiteral("Surat dikirim ke printer & dicatat ke BUKU AGENDA."),
                         SnackbarKind::Success);
        else
            showSnackbar(this,
                         QStringLiteral("Gagal mencatat surat ke BUKU AGENDA (") + recorded.message
                             + QStringLiteral("); surat sudah dikirim ke printer."),
                         SnackbarKind::Failure);
    }
}

QCoro::Task<> TabPersuratanView::_triggerExportPdf()
{
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    const QString numberProblem = co_await letters->ensureDraftNumber();
    if (!self)
        co_return;
    if (!numberProblem.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal menyimpan PDF: ") + numberProblem, SnackbarKind::Failure);
        co_return;
    }
    const OfficialLetter values = m_draft.officialLetter(letterContext());
    const QString kind = letter_kinds::kindTitle(m_draft.templateKey()).value_or(QStringLiteral("Surat"));
    const QString fileName = kind + QLatin1Char('_') + (m_draft.student() ? m_draft.student()->name : QStringLiteral("Siswa"));
    DirectPrintService &service = DirectPrintService::instance();
    QString path;
    QString failure;
    try {
        PdfDocument document = co_await service.generateWordLetterPdfDoc(values);
        path = co_await service.saveWordLetterPdfNative(std::move(document), fileName);
    } catch (...) {
        failure = QStringLiteral("Gagal menyimpan PDF: ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (path.isEmpty()) {
        showSnackbar(this, failure, SnackbarKind::Failure);
        co_return;
    }
    const QString word = QStringLiteral("Ekspor PDF");
    const Outcome recorded = co_await _recordLetterToAgenda(word);
    if (!self)
        co_return;
    Snackbar message;
    message.durationMs = Snackbar::UntilDismissed;
    message.actionLabel = QStringLiteral("Buka Folder");
    message.action = [path, where = QPointer<QWidget>(this)] {
        platform::revealInFileManager(path, [where](const QString &why) {
            if (where)
                showSnackbar(where, QStringLiteral("Gagal membuka folder: ") + why, SnackbarKind::Failure);
        });
    };
    if (recorded) {
        message.text = QStringLiteral("Dokumen PDF berhasil disimpan ke ") + QDir::toNativeSeparators(path)
                       + QStringLiteral(" & dicatat ke BUKU AGENDA");
        message.kind = SnackbarKind::Success;
    } else {
        message.text = QStringLiteral("Gagal mencatat surat ke BUKU AGENDA (") + recorded.message
                       + QStringLiteral("); dokumen PDF tersimpan di ") + QDir::toNativeSeparators(path);
        message.kind = SnackbarKind::Failure;
    }
    if (auto *host = SnackbarHost::of(this))
        host->showMessage(message);
}

QCoro::Task<> TabPersuratanView::_triggerExportCsv()
{
    QPointer<TabPersuratanView> self(this);
    const QString today = dates::isoDate(Clock::today());
    const QString folder = platform::documentOutputFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("Rekap_Persuratan_TU_") + today + QStringLiteral(".csv"));
    const std::optional<StudentModel> s = m_draft.student();
    const QStringList row{
        csv_text::field(letter_kinds::kindTitle(m_draft.templateKey()).value_or(QStringLiteral("-"))),
        csv_text::field(m_draft.text(Text::Number)),
        csv_text::field(s ? s->name : QStringLiteral("-")),
        csv_text::field(s ? orText(s->className, QStringLiteral("-")) : QStringLiteral("-")),
        csv_text::field(s ? orText(s->nisn, QStringLiteral("-")) : QStringLiteral("-")),
        csv_text::field(s && s->nik && !s->nik->isEmpty() ? *s->nik : QStringLiteral("-")),
        csv_text::field(s && s->parentName && !s->parentName->isEmpty() ? *s->parentName : QStringLiteral("-")),
        csv_text::field(today),
    };
    const QList<QStringList> rows{row};
    const QByteArray bytes = csv_text::document(
        QStringLiteral("Jenis Surat,Nomor Surat,Nama Siswa,Kelas,NISN,NIK Siswa,Orang Tua,Tanggal"), rows);
    const QString problem = co_await file_write::writeInFolder(folder, path, bytes);
    if (!self)
        co_return;
    if (!problem.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal mengekspor CSV: ") + problem, SnackbarKind::Failure);
    } else {
        platform::revealInFileManager(path);
        showSnackbar(this, QStringLiteral("Riwayat ekspor CSV persuratan tersimpan di: ") + QDir::toNativeSeparators(path));
    }
}

} // namespace velto
