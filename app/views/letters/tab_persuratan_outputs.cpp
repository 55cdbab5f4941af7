// The letter's ways out: printed, saved as PDF (each entered in the letter
// register) or summarised in a CSV file. The document carries what the page
// shows: the same filled-in texts, identity block, signer and number.

#include "views/letters/tab_persuratan_view.h"

#include "core/support/clock.h"
#include "core/support/csv_text.h"
#include "core/support/dates.h"
#include "core/support/error_text.h"
#include "core/support/file_write.h"
#include "core/support/qr_code.h"
#include "platform/file_opener.h"
#include "platform/known_folders.h"
#include "providers/app_provider.h"
#include "providers/letter_provider.h"
#include "services/letter_kinds.h"
#include "services/letter_sample_values.h"
#include "widgets/snackbar_host.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QTextDocument>

namespace velto {

namespace {

// The letterhead of a letter made without a school profile.
SchoolModel sampleLetterSchool(const QString &principalName, const QString &principalNip)
{
    const SchoolModel &sample = sample_values::school();
    SchoolModel s;
    s.id = 3;
    s.name = sample.name;
    s.schoolCode = sample.schoolCode;
    s.address = sample.address;
    s.phone = sample.phone;
    s.email = sample.email;
    s.website = sample.website;
    s.kopLine1 = sample.kopLine1;
    s.kopLine2 = QStringLiteral("DINAS PENDIDIKAN DAN KEBUDAYAAN");
    s.principalName = principalName;
    s.principalNip = principalNip;
    s.village.reset();
    s.district.reset();
    s.state.reset();
    s.province.reset();
    s.logoUrl.reset();
    s.regencyLogoUrl.reset();
    return s;
}

QString orText(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

OfficialLetter TabPersuratanView::letterValues() const
{
    const auto &school = m_app.school();
    const LetterBodyContent body = _buildPreviewCanvas(school, m_app);
    const SignatureContent signature = signatureContent(school);
    OfficialLetter letter;
    letter.school = school ? *school : sampleLetterSchool(text(_signerLeftNameCtrl), text(_signerLeftNipCtrl));
    // The letterhead's first line as the page shows it when the profile has none.
    if (!letter.school.kopLine1)
        letter.school.kopLine1 = letterheadContent(school).line1;
    letter.title = body.title;
    letter.letterNumber = body.number;
    letter.openingText = body.opening;
    letter.closingText = body.closing;
    if (body.decree) {
        letter.considerations = body.considerations;
        letter.legalBases = body.legalBases;
        letter.observations = body.observations;
        letter.decisions = body.decisions;
    } else {
        letter.recipientHeading = body.heading;
        QStringList identity;
        for (const IdentityLine &line : body.identity)
            identity << line.text;
        letter.identityBlock = identity.join(QLatin1Char('\n'));
        letter.details = body.details;
    }
    letter.placeAndDate = signature.placeAndDate;
    letter.isSingleSigner = signature.singleSigner;
    if (signature.singleSigner) {
        // The one signer is the one the page shows.
        letter.signerRightTitle = signature.leftTitle.toUpper();
        letter.signerRightName = signature.leftName;
        letter.signerRightNip = signature.leftNip;
    } else {
        letter.signerLeftTitle = signature.leftTitle;
        letter.signerLeftName = signature.leftName;
        letter.signerLeftNip = signature.leftNip;
        letter.signerRightTitle = signature.rightTitle;
        letter.signerRightName = signature.rightName;
        letter.signerRightNip = signature.rightNip;
    }
    letter.qrData = signature.qrData;
    return letter;
}

QCoro::Task<QString> TabPersuratanView::ensureLetterNumber()
{
    // An example number left in the field is no number: the letter gets its own.
    const QString typed = text(_nomorSuratCtrl).trimmed();
    if (!typed.isEmpty() && !letter_kinds::isSampleNumber(typed))
        co_return QString();
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    const QString category = appliedTemplate ? appliedTemplate->category : QStringLiteral("Kedinasan & Umum");
    const QString subject = text(_judulSuratCtrl).trimmed();
    const LetterProvider::NumberResult result = co_await letters->takeReferenceNumber(category, subject);
    if (!self)
        co_return QStringLiteral("layar surat sudah ditutup.");
    if (!result.number)
        co_return result.problem.isEmpty() ? QStringLiteral("nomor surat tidak dapat dibuat.") : result.problem;
    _nomorSuratCtrl->setPlainText(*result.number);
    co_return QString();
}

QCoro::Task<> TabPersuratanView::_triggerPrint()
{
    QPointer<TabPersuratanView> self(this);
    const QString numberProblem = co_await ensureLetterNumber();
    if (!self)
        co_return;
    if (!numberProblem.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal mencetak: ") + numberProblem, SnackbarKind::Failure);
        Q_EMIT outputFinished();
        co_return;
    }
    const OfficialLetter values = letterValues();
    QString person;
    if (_activeTargetType() == LetterTargetType::guru)
        person = selectedEmployee ? selectedEmployee->name : QStringLiteral("Pegawai");
    else
        person = selectedStudent ? selectedStudent->name : QStringLiteral("Dokumen");
    const QString jobName = QStringLiteral("Surat_") + currentTemplateKey + QLatin1Char('_') + person;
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
    Q_EMIT outputFinished();
}

QCoro::Task<> TabPersuratanView::_triggerExportPdf()
{
    QPointer<TabPersuratanView> self(this);
    const QString numberProblem = co_await ensureLetterNumber();
    if (!self)
        co_return;
    if (!numberProblem.isEmpty()) {
        showSnackbar(this, QStringLiteral("Gagal menyimpan PDF: ") + numberProblem, SnackbarKind::Failure);
        Q_EMIT outputFinished();
        co_return;
    }
    const OfficialLetter values = letterValues();
    const QString kind = letter_kinds::kindTitle(currentTemplateKey).value_or(QStringLiteral("Surat"));
    const QString fileName = kind + QLatin1Char('_') + (selectedStudent ? selectedStudent->name : QStringLiteral("Siswa"));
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
        Q_EMIT outputFinished();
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
    Q_EMIT outputFinished();
}

QCoro::Task<> TabPersuratanView::_triggerExportCsv()
{
    QPointer<TabPersuratanView> self(this);
    const QString today = dates::isoDate(Clock::today());
    const QString folder = platform::documentOutputFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("Rekap_Persuratan_TU_") + today + QStringLiteral(".csv"));
    const std::optional<StudentModel> &s = selectedStudent;
    const QStringList row{
        csv_text::field(letter_kinds::kindTitle(currentTemplateKey).value_or(QStringLiteral("-"))),
        csv_text::field(text(_nomorSuratCtrl)),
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
    Q_EMIT outputFinished();
}

} // namespace velto
