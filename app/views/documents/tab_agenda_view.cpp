#include "views/documents/tab_agenda_view.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "providers/app_scope.h"
#include "providers/letter_provider.h"
#include "services/direct_print_service.h"
#include "views/documents/agenda_table_model.h"
#include "views/layout/shell_icons.h"
#include "widgets/confirmation_dialog.h"
#include "widgets/state_area.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

const QList<std::pair<QString, QString>> &kinds()
{
    static const QList<std::pair<QString, QString>> list{
        {QStringLiteral("Semua Jenis Surat"), QStringLiteral("all")},
        {QStringLiteral("Surat Keluar"), QStringLiteral("outgoing")},
        {QStringLiteral("Surat Masuk"), QStringLiteral("incoming")},
        {QStringLiteral("Surat Internal"), QStringLiteral("internal")},
    };
    return list;
}

QPushButton *pagerButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

std::optional<QString> templateText(const LetterModel &letter, const QString &key)
{
    if (!letter.templateData)
        return std::nullopt;
    const QJsonValue v = letter.templateData->value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return std::nullopt; // other kinds: the envelope's own default
}

// Shows the failure of a print started from the tab, while the tab lives.
QCoro::Task<> reportPrint(QPointer<QWidget> screen, QCoro::Task<PrintStatus> task)
{
    const Outcome outcome = co_await printOutcome(std::move(task));
    if (screen && !outcome.success)
        showSnackbar(screen, outcome.message, SnackbarKind::Failure);
}

} // namespace

TabAgendaView::TabAgendaView(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_app(scope.get<AppProvider>()), m_letters(scope.get<LetterProvider>())
{
    setObjectName(QStringLiteral("tabAgendaView"));
    buildUi();
    connect(&m_letters, &LetterProvider::changed, this, &TabAgendaView::refresh);
    connect(&m_app, &AppProvider::changed, this, &TabAgendaView::refresh);
    refresh();
}

void TabAgendaView::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->setSpacing(10);

    // Toolbar.
    auto *toolbar = new QHBoxLayout;
    searchController = new QLineEdit(this);
    searchController->setObjectName(QStringLiteral("agendaSearchField"));
    searchController->setPlaceholderText(QStringLiteral("Cari nomor, perihal, penerima..."));
    searchController->setAccessibleName(QStringLiteral("Cari surat"));
    searchController->setFixedWidth(280);
    QAction *searchMark = searchController->addAction(
        shell_icons::icon(shell_icons::Glyph::search, theme::palette().onSurfaceVariant, 16), QLineEdit::LeadingPosition);
    searchMark->setObjectName(QStringLiteral("agendaSearchIcon"));
    // The icon is a button to a screen reader: it takes the field's name.
    searchMark->setText(searchController->accessibleName());
    theme::setRole(searchController, theme::Role::field);
    connect(searchController, &QLineEdit::returnPressed, this, &TabAgendaView::applySearch);
    // Only the clear cross (or Enter) unfilters the register: deleting the
    // text while typing a new search applies nothing yet.
    m_clearSearch = searchController->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                                                QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("agendaSearchClear"));
    m_clearSearch->setText(QStringLiteral("Hapus pencarian"));
    m_clearSearch->setToolTip(QStringLiteral("Hapus pencarian"));
    connect(m_clearSearch, &QAction::triggered, this, [this] {
        searchController->clear();
        m_letters.setSearchQuery(QString());
    });
    connect(searchController, &QLineEdit::textChanged, this, &TabAgendaView::refreshClearSearch);
    toolbar->addWidget(searchController);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("agendaKindFilter"));
    m_kind->setAccessibleName(QStringLiteral("Jenis surat"));
    for (const auto &[label, value] : kinds())
        m_kind->addItem(label, value);
    connect(m_kind, &QComboBox::activated, this, [this](int i) {
        m_letters.setTypeFilter(m_kind->itemData(i).toString());
    });
    toolbar->addWidget(m_kind);

    m_reload = new QToolButton(this);
    m_reload->setObjectName(QStringLiteral("agendaReloadButton"));
    m_reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_reload->setToolTip(QStringLiteral("Muat Ulang Data"));
    m_reload->setAccessibleName(QStringLiteral("Muat Ulang Data"));
    connect(m_reload, &QToolButton::clicked, this,
            [this] { detach(m_letters.fetchLetters(), "[TabAgendaView] fetchLetters"); });
    toolbar->addWidget(m_reload);
    toolbar->addStretch(1);
    auto *badge = new QLabel(QStringLiteral("Standar Buku Agenda: 50 Surat / Halaman"), this);
    badge->setObjectName(QStringLiteral("agendaBadge"));
    theme::setRole(badge, theme::Role::chip);
    toolbar->addWidget(badge);
    root->addLayout(toolbar);

    // Table area: spinner, empty message or the table.
    m_area = new StateArea(this);
    m_area->setBusyRing(theme::palette().primary);
    m_area->setEmptyMessage(style()->standardIcon(QStyle::SP_DirIcon).pixmap(48, 48),
                            QStringLiteral("Tidak ada surat yang cocok dengan kriteria pencarian."));
    m_area->spinner()->setObjectName(QStringLiteral("agendaSpinner"));
    m_area->emptyLabel()->setObjectName(QStringLiteral("agendaEmptyLabel"));

    m_model = new AgendaTableModel(m_letters, this);
    m_table = new QTableView(m_area);
    m_table->setObjectName(QStringLiteral("agendaTable"));
    m_table->setAccessibleName(QStringLiteral("Tabel buku agenda"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setMouseTracking(true);
    auto *delegate = new AgendaActionsDelegate(
        [this](AgendaAction a, int row) { return actionEnabled(a, row); }, m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &AgendaActionsDelegate::triggered, this, &TabAgendaView::runAction);
    delegate->rowActions()->attach(m_table);
    // Choosing a row selects its letter in the register (the envelope tab
    // starts from it).
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (const LetterModel *l = m_model->recordAt(current.row()))
                    m_letters.setSelectedLetter(*l);
            });
    m_area->addContent(m_table);
    root->addWidget(m_area, 1);

    // Footer and pager.
    auto *footer = new QHBoxLayout;
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("agendaFooter"));
    m_footer->setTextFormat(Qt::PlainText);
    footer->addWidget(m_footer, 1);
    m_first = pagerButton(QStringLiteral("<< Pertama"), QStringLiteral("agendaFirstButton"), this);
    m_previous = pagerButton(QStringLiteral("< Sebelumnya"), QStringLiteral("agendaPreviousButton"), this);
    m_pageBadge = new QLabel(this);
    m_pageBadge->setObjectName(QStringLiteral("agendaPageBadge"));
    theme::setRole(m_pageBadge, theme::Role::chip);
    m_next = pagerButton(QStringLiteral("Berikutnya >"), QStringLiteral("agendaNextButton"), this);
    m_last = pagerButton(QStringLiteral("Terakhir >>"), QStringLiteral("agendaLastButton"), this);
    connect(m_first, &QPushButton::clicked, this, [this] { m_letters.goToPage(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { m_letters.goToPage(m_letters.currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_letters.goToPage(m_letters.currentPage() + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { m_letters.goToPage(m_letters.totalPages()); });
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_previous),
                       static_cast<QWidget *>(m_pageBadge), static_cast<QWidget *>(m_next),
                       static_cast<QWidget *>(m_last)})
        footer->addWidget(w);
    root->addLayout(footer);
}

void TabAgendaView::applySearch()
{
    // The field keeps what was typed; the register gets it trimmed.
    m_letters.setSearchQuery(searchController->text().trimmed());
}

bool TabAgendaView::actionEnabled(AgendaAction action, int row) const
{
    const LetterModel *l = m_model->recordAt(row);
    if (!l)
        return false;
    if (action == AgendaAction::Delete)
        return l->id.has_value();
    return m_app.school().has_value();
}

void TabAgendaView::runAction(AgendaAction action, int row)
{
    if (!actionEnabled(action, row))
        return;
    const LetterModel letter = *m_model->recordAt(row);
    QPointer<QWidget> screen = this;
    auto &service = DirectPrintService::instance();
    switch (action) {
    case AgendaAction::Reprint:
        detach(reportPrint(screen, service.printLetterDocument(letter, *m_app.school())), "[TabAgendaView] reprint");
        break;
    case AgendaAction::Envelope: {
        const QString recipient = letter.recipient && !letter.recipient->isEmpty() ? *letter.recipient
                                                                                   : QStringLiteral("Bapak/Ibu Wali Murid");
        detach(reportPrint(screen, service.printEnvelope11x23(templateText(letter, QStringLiteral("ALAMAT_PENERIMA")),
                                                              recipient,
                                                              templateText(letter, QStringLiteral("INSTANSI_PENERIMA")),
                                                              letter.referenceNumber, *m_app.school())),
               "[TabAgendaView] envelope");
        break;
    }
    case AgendaAction::Delete: {
        ConfirmationDialog::Options options;
        options.title = QStringLiteral("Konfirmasi Hapus");
        options.message = QStringLiteral("Hapus surat \"") + letter.subject + QStringLiteral("\" dari database lokal?");
        options.confirmLabel = QStringLiteral("Hapus");
        options.cancelLabel = QStringLiteral("Batal");
        options.destructive = true;
        LetterProvider *letters = &m_letters;
        const qint64 id = *letter.id;
        auto ask = [](QPointer<QWidget> screen, ConfirmationDialog::Options options, LetterProvider *letters,
                      qint64 id) -> QCoro::Task<> {
            const bool yes = co_await ConfirmationDialog::ask(screen, options);
            if (!yes || !screen)
                co_return;
            const bool deleted = co_await letters->deleteLetter(id);
            if (!deleted && screen)
                showSnackbar(screen,
                             QStringLiteral("Gagal menghapus surat: penyimpanan di komputer ini tidak dapat diubah."),
                             SnackbarKind::Failure);
        };
        detach(ask(screen, options, letters, id), "[TabAgendaView] delete");
        break;
    }
    }
}

void TabAgendaView::refreshClearSearch()
{
    // Also shown for an empty field while the register is still filtered by
    // the text of an earlier visit.
    m_clearSearch->setVisible(!searchController->text().isEmpty() || !m_letters.searchQuery().isEmpty());
}

void TabAgendaView::refresh()
{
    m_model->refresh();
    refreshClearSearch();
    const int page = m_letters.currentPage();
    const int pages = m_letters.totalPages();
    const int count = int(m_letters.letters().size());
    m_area->showState(m_letters.isLoading(), count == 0);
    const int kind = m_kind->findData(m_letters.typeFilter());
    if (kind >= 0 && kind != m_kind->currentIndex())
        m_kind->setCurrentIndex(kind);
    m_footer->setText(QStringLiteral("Menampilkan %1 dari total %2 surat dinas (Halaman %3 dari %4)")
                          .arg(count)
                          .arg(m_letters.totalLetters())
                          .arg(page)
                          .arg(pages));
    m_pageBadge->setText(QStringLiteral("%1 / %2").arg(page).arg(pages));
    m_first->setEnabled(page >= 2);
    m_previous->setEnabled(page >= 2);
    m_next->setEnabled(page < pages);
    m_last->setEnabled(page < pages);
    m_table->viewport()->update();
    updateColumnWidths();
}

void TabAgendaView::updateColumnWidths()
{
    const int area = m_table->viewport()->width();
    auto *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(AgendaTableModel::No, 48);
    header->resizeSection(AgendaTableModel::Number, 200);
    header->resizeSection(AgendaTableModel::Date, 96);
    header->resizeSection(AgendaTableModel::Subject, area > 1100 ? area * 30 / 100 : 220);
    header->resizeSection(AgendaTableModel::Recipient, area > 1100 ? area * 20 / 100 : 160);
    header->resizeSection(AgendaTableModel::Kind, 72);
    header->resizeSection(AgendaTableModel::Sync, 56);
    header->setSectionResizeMode(AgendaTableModel::Actions, QHeaderView::Stretch);
    header->setMinimumSectionSize(40);
}

void TabAgendaView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateColumnWidths();
}

} // namespace velto
