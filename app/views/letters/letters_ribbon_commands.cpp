/*
 * Builds the two ribbon groups of the letters tab and carries out what their buttons start.
 * Commands that need the tab first switch to it and then call the shared LetterProvider, so the
 * work itself happens there. A template synchronisation runs as a coroutine that ends in one
 * snackbar, while the variable help is a dialog built here from a fixed list. Clicks arrive long
 * after the groups were built, so the handlers hold their own copies of the scope, window and tab
 * selector.
 */
#include "views/letters/letters_ribbon_commands.h"

#include "core/support/async.h"
#include "providers/app_scope.h"
#include "providers/letter_provider.h"
#include "widgets/form_fields.h"
#include "widgets/snackbar_host.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

// The two strings go in together and the count then takes the marker that is left. With
// "menyinkronkan template", 12 and "timeout" it gives "Gagal menyinkronkan template dari Server
// API (timeout). 12 template bawaan aplikasi dipakai."
QString bundledTemplatesMessage(const QString &action, int stored, const QString &serverProblem)
{
    return QStringLiteral("Gagal %1 dari Server API (%2). %3 template bawaan aplikasi dipakai.")
        .arg(action, serverProblem)
        .arg(stored);
}

// The window is held by QPointer, passed by value, because it may be closed while the download is
// awaited; the coroutine then ends without a message. The provider is a plain pointer, so it has
// to outlive the download, and it is not touched after the await.
QCoro::Task<> syncLetterTemplates(QPointer<QWidget> window, LetterProvider *letters)
{
    const LetterProvider::TemplateDownload pull = co_await letters->downloadTemplates();
    const int stored = pull.written;
    const QString problem = pull.failure;
    if (!window)
        co_return;
    // The order of the tests matters: a failure text wins over any count, then a count of zero,
    // then templates that did not come from the server. Green success is left for a server
    // download that stored something, so 12 bundled templates still show as a failure.
    if (!problem.isEmpty())
        showSnackbar(window, QStringLiteral("Gagal menyinkronkan template: ") + problem, SnackbarKind::Failure);
    else if (stored == 0)
        // Nothing stored is not a success, whatever the list still holds.
        showSnackbar(window,
                     QStringLiteral("Gagal menyinkronkan template: tidak ada template yang tersimpan dari Server API."),
                     SnackbarKind::Failure);
    else if (!pull.fromServer)
        showSnackbar(window, bundledTemplatesMessage(QStringLiteral("menyinkronkan template"), stored, pull.serverProblem),
                     SnackbarKind::Failure);
    else
        showSnackbar(window,
                     QStringLiteral("Berhasil menyinkronkan ") + QString::number(stored)
                         + QStringLiteral(" template surat resmi dari Server API."),
                     SnackbarKind::Success);
}

// Returns one bullet line per row under a heading, such as "• {{KELAS}} : Rombel / kelas siswa".
// The rows are display text only: adding one here documents a tag but does not make any letter
// fill it in.
QString variableHelpText()
{
    // Built on the first call and kept for later ones. Where a row names two tags, the slash is
    // part of the shown text.
    static const QList<QPair<QString, QString>> rows{
        {QStringLiteral("{{NOMOR_SURAT}}"), QStringLiteral("Nomor register surat resmi")},
        {QStringLiteral("{{LAMPIRAN}}"), QStringLiteral("Lampiran berkas")},
        {QStringLiteral("{{PERIHAL}}"), QStringLiteral("Pokok / perihal surat")},
        {QStringLiteral("{{NAMA_PENERIMA}}"), QStringLiteral("Nama tujuan / penerima")},
        {QStringLiteral("{{INSTANSI_PENERIMA}}"), QStringLiteral("Instansi penerima")},
        {QStringLiteral("{{ALAMAT_PENERIMA}}"), QStringLiteral("Alamat tujuan")},
        {QStringLiteral("{{HARI_TANGGAL}}"), QStringLiteral("Hari dan tanggal kegiatan")},
        {QStringLiteral("{{WAKTU}}"), QStringLiteral("Waktu pelaksanaan")},
        {QStringLiteral("{{TEMPAT}} / {{TEMPAT_ACARA}}"), QStringLiteral("Lokasi kegiatan")},
        {QStringLiteral("{{KEPERLUAN}} / {{ISI_SURAT}}"), QStringLiteral("Uraian surat / acara")},
        {QStringLiteral("{{NAMA_SISWA}}"), QStringLiteral("Nama lengkap siswa")},
        {QStringLiteral("{{NIS_NISN}}"), QStringLiteral("NIS / NISN siswa")},
        {QStringLiteral("{{KELAS}}"), QStringLiteral("Rombel / kelas siswa")},
        {QStringLiteral("{{TTL}}"), QStringLiteral("Tempat & tanggal lahir")},
        {QStringLiteral("{{NAMA_PEGAWAI}} / {{NAMA}}"), QStringLiteral("Nama personil")},
        {QStringLiteral("{{NIP_NIK}}"), QStringLiteral("NIP / NIK pegawai")},
        {QStringLiteral("{{NAMA_SEKOLAH}}"), QStringLiteral("Nama instansi sekolah")},
        {QStringLiteral("{{NAMA_PENANDATANGAN}}"), QStringLiteral("Nama Kepala Sekolah")},
        {QStringLiteral("{{NIP_PENANDATANGAN}}"), QStringLiteral("NIP Kepala Sekolah")},
    };
    QString text = QStringLiteral("Variabel standar template surat dinas Kemendikbudristek/Kemenag:\n\n");
    for (const auto &[tags, description] : rows)
        text += QStringLiteral("• ") + tags + QStringLiteral(" : ") + description + QLatin1Char('\n');
    return text;
}

// Returns at once with the dialog already open. The dialog deletes itself on closing, so a caller
// that keeps the pointer needs a QPointer or must drop it by then.
QDialog *showVariableHelpDialog(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("variableHelpDialog"));
    dialog->setWindowTitle(QStringLiteral("Variabel Template Surat Resmi"));
    dialog->setAccessibleName(QStringLiteral("Variabel Template Surat Resmi"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(560, 480);
    auto *column = new QVBoxLayout(dialog);
    auto *title = form_fields::plainLabel(QStringLiteral("Variabel Template Surat Resmi"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    column->addWidget(title);
    auto *scroll = new QScrollArea;
    // The label follows the width of the viewport, which lets its long lines wrap and leaves the
    // rest to vertical scrolling.
    scroll->setWidgetResizable(true);
    auto *text = form_fields::plainLabel(variableHelpText());
    text->setObjectName(QStringLiteral("variableHelpText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setContentsMargins(8, 8, 8, 8);
    scroll->setWidget(text);
    column->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Tutup"));
    close->setObjectName(QStringLiteral("variableHelpClose"));
    close->setAccessibleName(QStringLiteral("Tutup"));
    // Accepting also closes the dialog, which triggers its deletion.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    // Shows the dialog modally without a nested event loop, unlike exec(), so the ribbon's click
    // handler is not held up.
    dialog->open();
    return dialog;
}

QList<RibbonCommandGroup> lettersRibbonGroups(const RibbonContext &ctx)
{
    // The context is only a reference, so what the handlers need is copied out of it. The scope
    // stays a plain pointer and must live as long as the commands do.
    AppScope *scope = ctx.scope;
    QPointer<QWidget> window = ctx.window;
    auto select = ctx.selectTab;
    // Does nothing when the context brought no tab selector; the command after it still runs.
    const auto toLetters = [select] {
        if (select)
            select(RibbonTab::Letters);
    };
    RibbonCommandGroup catalog{
        QStringLiteral("Katalog Template"),
        {{QStringLiteral("Katalog 30 Template"), QStyle::SP_DirOpenIcon, {},
          [scope, toLetters] {
              // The tab is selected before the request is made, so the catalogue opens with the
              // letters tab in front.
              toLetters();
              scope->get<LetterProvider>().openCatalogModal();
          }},
         {QStringLiteral("Sinkron Template"), QStyle::SP_BrowserReload, {},
          [scope, window, toLetters] {
              toLetters();
              // The click handler does not wait for the download; the coroutine reports its own
              // result in the window.
              detach(syncLetterTemplates(window, &scope->get<LetterProvider>()), "[OfficeRibbonScaffold] Sinkron Template");
          }},
         {QStringLiteral("Format Variabel"), QStyle::SP_FileDialogInfoView, {},
          [window] {
              // Checked at the click, since the window may be gone by then. The help needs no
              // letter data, so the current tab stays as it is.
              if (window)
                  showVariableHelpDialog(window);
          }}}};
    RibbonCommandGroup create{QStringLiteral("Pembuatan Surat"),
                              {{QStringLiteral("Surat Baru"), QStyle::SP_FileDialogNewFolder, {},
                                [scope, toLetters] {
                                    toLetters();
                                    LetterProvider &letters = scope->get<LetterProvider>();
                                    // The current letter is reset before the new one is requested;
                                    // in the other order the reset would come after the request
                                    // and could undo what it set up.
                                    letters.resetCurrentLetter();
                                    letters.triggerNewLetter();
                                }},
                               {QStringLiteral("Draf AI"), QStyle::SP_DialogHelpButton, {},
                                [scope, toLetters] {
                                    toLetters();
                                    // Unlike a new letter, this does not reset the current one
                                    // first.
                                    scope->get<LetterProvider>().triggerAiDraft();
                                }}},
                              true};
    return {catalog, create};
}

} // namespace velto
