// The letter's ways out: printed or saved as PDF by the letters holder
// (which enters it in the register), or summarised in a CSV file here.

#include "views/letters/tab_persuratan_view.h"

#include "core/support/clock.h"
#include "core/support/csv_text.h"
#include "core/support/dates.h"
#include "core/support/file_write.h"
#include "platform/file_opener.h"
#include "platform/known_folders.h"
#include "providers/letter_provider.h"
#include "services/letter_kinds.h"
#include "widgets/snackbar_host.h"

#include <QDir>
#include <QPointer>

namespace velto {

namespace {

QString orText(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

// The order of the tests matters: success is settled first, then a cancelled outcome is told apart
// from a real failure, so a clerk who backs out gets a neutral message instead of an error.
SnackbarKind kindOf(const Outcome &outcome)
{
    if (outcome)
        return SnackbarKind::Success;
    return outcome.wasCancelled() ? SnackbarKind::Neutral : SnackbarKind::Failure;
}

} // namespace

QCoro::Task<> TabPersuratanView::_triggerPrint()
{
    // The view can be closed while the coroutine waits for the printer. From the first co_await
    // on, this may be used only after self has been tested.
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    // The context is gathered before the wait, so the letter printed is the one on screen at the
    // click.
    LetterContext context = letterContext();
    const Outcome printed = co_await letters->printDraft(std::move(context));
    if (self)
        showSnackbar(this, printed.message, kindOf(printed));
}

QCoro::Task<> TabPersuratanView::_triggerExportPdf()
{
    QPointer<TabPersuratanView> self(this);
    LetterProvider *letters = &m_letters;
    LetterContext context = letterContext();
    const LetterProvider::SavedPdf saved = co_await letters->saveDraftPdf(std::move(context));
    if (!self)
        co_return;
    // Without a path there is no folder to open, so the message goes out plain, without the button
    // added below.
    if (saved.path.isEmpty()) {
        showSnackbar(this, saved.outcome.message, SnackbarKind::Failure);
        co_return;
    }
    Snackbar message;
    message.text = saved.outcome.message;
    message.kind = kindOf(saved.outcome);
    // The message stays until it is dismissed, which leaves the clerk time to reach its button.
    message.durationMs = Snackbar::UntilDismissed;
    message.actionLabel = QStringLiteral("Buka Folder");
    // The button may be pressed long after this coroutine has ended, so the action holds its own
    // copy of the path and a guarded pointer to the view.
    message.action = [path = saved.path, where = QPointer<QWidget>(this)] {
        platform::revealInFileManager(path, [where](const QString &why) {
            if (where)
                showSnackbar(where, QStringLiteral("Gagal membuka folder: ") + why, SnackbarKind::Failure);
        });
    };
    if (auto *host = SnackbarHost::of(this))
        host->showMessage(message);
}

QCoro::Task<> TabPersuratanView::_triggerExportCsv()
{
    QPointer<TabPersuratanView> self(this);
    // The date is read once and used in both the file name and the row, so the two agree even when
    // midnight passes in between.
    const QString today = dates::isoDate(Clock::today());
    const QString folder = platform::documentOutputFolder();
    // The name varies only by day: two exports on one day aim at the same path.
    const QString path = QDir(folder).filePath(QStringLiteral("Rekap_Persuratan_TU_") + today + QStringLiteral(".csv"));
    const std::optional<StudentModel> s = m_draft.student();
    // The cells stand in the order of the header below, eight of each. A column added or moved
    // must change in both places.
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
    // The result string is empty on success; it is looked at only once the view is known to be
    // alive.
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
