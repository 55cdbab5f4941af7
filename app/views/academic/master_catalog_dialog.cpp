/*
 * Shows the master catalogue as a searchable table and adopts subjects from it into the school,
 * one by one or as a checked group. The model turns the provider's lists into rows and keeps the
 * checked ids, the delegate draws the cells and reports clicks on the adopt button, and the dialog
 * sends the requests. Search input, check marks and provider changes all lead to redraw(), which
 * rebuilds the rows and brings the counter, the pages and the bulk button in line. Requests run as
 * detached coroutines that check whether the dialog still exists before using it.
 */
#include "views/academic/master_catalog_dialog.h"

#include "core/support/async.h"
#include "providers/academic_provider.h"
#include "widgets/snackbar_host.h"
#include "widgets/labels.h"
#include "views/academic/academic_section_parts.h"
#include "widgets/row_actions.h"
#include "widgets/busy_indicator.h"
#include "widgets/form_fields.h"
#include "widgets/state_area.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velto {

// --- model -------------------------------------------------------------------

MasterCatalogModel::MasterCatalogModel(AcademicProvider &academic, QObject *parent)
    : QAbstractTableModel(parent), m_academic(academic)
{
}

// Rebuilds the rows from the provider's current lists. The checked ids are left alone, so a
// subject checked under one search stays checked when another search hides its row.
void MasterCatalogModel::refresh(const QString &search)
{
    // Codes are compared in upper case: a school subject "mtk" marks the catalogue entry "MTK" as
    // adopted even if the entry itself does not say so.
    QSet<QString> schoolCodes;
    for (const SubjectModel &s : m_academic.subjects())
        schoolCodes.insert(s.code.toUpper());
    const QString needle = search.toLower();
    QList<Row> rows;
    for (const MasterSubject &m : m_academic.masterSubjects()) {
        // A search of nothing but spaces counts as no search. Otherwise a row stays when its name
        // or its code contains the text, in upper or lower case.
        if (!search.trimmed().isEmpty() && !m.name.toLower().contains(needle) && !m.code.toLower().contains(needle))
            continue;
        rows.append(Row{m.id, m.code, m.name, m.categoryName.isEmpty() ? QStringLiteral("Umum") : m.categoryName,
                        m.isAdopted || schoolCodes.contains(m.code.toUpper())});
    }
    // The rows are swapped between begin and end so that views drop their old indexes first. Rows
    // are addressed by number, so an index kept across a refresh could point at another subject.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

qint64 MasterCatalogModel::keyAt(int row) const
{
    // 0 stands for "no such row"; adoptSingle() ignores keys that are not positive.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).key : 0;
}

bool MasterCatalogModel::isAdoptedAt(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).adopted;
}

int MasterCatalogModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children. The same holds for
    // the columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MasterCatalogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Qt::ItemFlags MasterCatalogModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Makes the check box of a row usable just while the subject is not adopted. data() and
    // setData() follow the same rule, and the three must stay in step.
    if (index.column() == Pick && !isAdoptedAt(index.row()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant MasterCatalogModel::data(const QModelIndex &index, int role) const
{
    // Also covers an invalid index, whose row is -1.
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const auto &pal = theme::palette();
    const bool selected = m_selection.contains(row.key);
    if (role == AdoptedRole)
        return row.adopted;
    if (role == CategoryRole)
        return QStringLiteral("Kategori: ") + row.category;
    if (role == CodeRole)
        return row.code;
    // Adopted goes before selected: a row that was checked and has since been adopted takes the
    // adopted shade, not the selection colour.
    if (role == Qt::BackgroundRole)
        return row.adopted ? theme::tone(pal.outline, 95) : selected ? pal.violetContainer : QColor(Qt::white);
    // Adopted rows return no check state, so the style draws no box and the delegate has room for
    // its tick.
    if (role == Qt::CheckStateRole && index.column() == Pick && !row.adopted)
        return selected ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (index.column() == Subject)
            return row.name;
        if (index.column() == Action)
            return row.adopted ? QStringLiteral("Sudah di Sekolah") : QStringLiteral("Adopsi");
        // The check column displays no text, so a screen reader gets its meaning from here, along
        // with the subject's name where it can still be picked.
        if (index.column() == Pick && role == Qt::AccessibleTextRole)
            return row.adopted ? QStringLiteral("Sudah di Sekolah") : QStringLiteral("Pilih ") + row.name;
    }
    return {};
}

bool MasterCatalogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Adopted rows are refused here as well as in flags(), so a caller that skips the flags cannot
    // check them either.
    if (role != Qt::CheckStateRole || index.column() != Pick || isAdoptedAt(index.row()))
        return false;
    const qint64 key = keyAt(index.row());
    const bool on = value.toInt() == Qt::Checked;
    // Tested before appending so that a key is held once; the selection's size is the number on
    // the bulk button.
    if (on && !m_selection.contains(key))
        m_selection.append(key);
    else if (!on)
        m_selection.removeAll(key);
    // The whole row is announced, not just the check cell, because the background of its other
    // cells depends on the selection too.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    // Comes last because the dialog answers with redraw(), which resets the model; after this no
    // index from before may be used.
    Q_EMIT selectionChanged();
    return true;
}

// --- delegate ----------------------------------------------------------------

QRect MasterCatalogDelegate::adoptButtonRect(const QRect &cell)
{
    // Used for painting and for hit testing, so the visible button and the clickable area stay the
    // same. In a cell whose x runs from 0 to 129 the button covers 49 to 120, which leaves 9
    // pixels free on the right.
    return QRect(cell.right() - 80, cell.center().y() - 14, 72, 28);
}

QSize MasterCatalogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Room for the two text lines of the subject cell: a font 16 high gives 52. In the dialog the
    // rows take their height from the vertical header's fixed section size.
    s.setHeight(option.fontMetrics.height() * 2 + 20);
    return s;
}

void MasterCatalogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    if (index.column() == MasterCatalogModel::Pick) {
        // An adopted row gets the normal cell background and then a tick of two strokes, down to
        // the low point and up to the right, in place of a check box.
        if (index.data(MasterCatalogModel::AdoptedRole).toBool()) {
            QStyleOptionViewItem base = option;
            initStyleOption(&base, index);
            QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(pal.success, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c = QRectF(option.rect).center();
            painter->drawLine(c + QPointF(-6, 0), c + QPointF(-2, 4));
            painter->drawLine(c + QPointF(-2, 4), c + QPointF(6, -5));
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The style is to paint the background alone; with the text left in, it would appear a second
    // time beneath the text drawn below.
    base.text.clear();
    base.state &= ~QStyle::State_HasFocus;
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    painter->save();
    const bool adopted = index.data(MasterCatalogModel::AdoptedRole).toBool();
    if (index.column() == MasterCatalogModel::Subject) {
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        const QFontMetrics fm(option.font);
        // Centres the two lines around the cell's middle. With a font 16 high and the middle at
        // 26, the name starts at 10 and the category at 30, after a gap of 4.
        const int top = r.center().y() - fm.height();
        const QFont mono = labels::mono(option.font, labels::Size::small);
        const QString code = index.data(MasterCatalogModel::CodeRole).toString();
        // Moves along as parts are drawn: the name starts 8 pixels after the code chip, or at the
        // left edge when there is no code.
        int x = r.left();
        if (!code.isEmpty())
            x = row_actions::paintChip(painter, QPoint(x, top - 2), code, pal.violet, mono).right() + 8;
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        painter->setFont(bold);
        painter->setPen(pal.onSurface);
        const QRect nameRect(x, top, r.right() - x, fm.height());
        // Shortened with the metrics of the bold font, since the normal font's widths would let a
        // long name run past its rectangle.
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
        painter->setFont(option.font);
        painter->setPen(pal.onSurfaceVariant);
        painter->drawText(QRect(r.left(), top + fm.height() + 4, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(MasterCatalogModel::CategoryRole).toString());
    } else if (adopted) {
        painter->setPen(pal.success);
        painter->drawText(option.rect.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
    } else {
        const QRect b = adoptButtonRect(option.rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(pal.violet, 1));
        painter->setBrush(Qt::white);
        // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and stays
        // sharp under antialiasing.
        painter->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setPen(pal.violet);
        painter->drawText(b, Qt::AlignCenter, index.data().toString());
    }
    painter->restore();
}

bool MasterCatalogDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // An adopted row has text where the button would be, so a click there must not ask for another
    // adoption.
    if (index.column() == MasterCatalogModel::Action && !index.data(MasterCatalogModel::AdoptedRole).toBool()
        && row_actions::clickedIn(event, adoptButtonRect(option.rect))) {
        Q_EMIT adoptRequested(index.row());
        return true;
    }
    // The base class handles the check box: it toggles checkable cells through setData().
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// --- dialog ------------------------------------------------------------------

MasterCatalogDialog::MasterCatalogDialog(AcademicProvider &academic, QWidget *parent)
    : QDialog(parent), m_academic(academic)
{
    const section_parts::DialogFrame f = section_parts::dialogFrame(
        this, QStringLiteral("masterCatalogDialog"), QStringLiteral("Adopsi dari Katalog Master"),
        QStringLiteral("Pilih mata pelajaran dari kurikulum nasional untuk diadopsi ke sekolah."), 580);
    QVBoxLayout *root = f.content;
    m_search = form_fields::lineEdit(QStringLiteral("Cari di katalog master..."),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView), this);
    m_search->setObjectName(QStringLiteral("catalogSearchField"));
    m_search->setAccessibleName(QStringLiteral("Cari di katalog master"));
    connect(m_search, &QLineEdit::textChanged, this, &MasterCatalogDialog::redraw);
    root->addWidget(m_search);

    m_state = new StateArea(this);
    // A fixed size keeps the dialog from jumping as the loading, empty, failed and list pages take
    // turns.
    m_state->setFixedSize(580, 300);
    m_state->setBusyRing(theme::palette().violet, 28, 3);
    m_state->busyPage()->setObjectName(QStringLiteral("catalogLoading"));
    QLabel *none = m_state->setEmptyText(QStringLiteral("Tidak ada mata pelajaran yang cocok."));
    m_state->setFailedPage(QStringLiteral("memuat katalog mapel"), [this] {
        detach(m_academic.fetchMasterSubjects(), "[MasterCatalogDialog] fetchMasterSubjects");
    });
    none->setObjectName(QStringLiteral("catalogNoMatch"));
    theme::setTone(none, theme::Tone::secondary);
    m_model = new MasterCatalogModel(m_academic, this);
    m_table = new QTableView(m_state);
    m_table->setObjectName(QStringLiteral("catalogList"));
    m_table->setAccessibleName(QStringLiteral("Katalog master mata pelajaran"));
    // Set before the column widths below, since the header has no sections to size until the table
    // has a model.
    m_table->setModel(m_model);
    // setItemDelegate() does not take ownership, so the table is made the parent to have the
    // delegate deleted with it.
    auto *delegate = new MasterCatalogDelegate(m_table);
    m_table->setItemDelegate(delegate);
    // The selection lives in the model's check marks; highlighted table rows would be a second,
    // unrelated one.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Check boxes still work without edit triggers, because the delegate toggles them from the
    // mouse event itself.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 2 + 22);
    // Fixes all columns first; the subject column is then set to stretch and takes what 40 and 130
    // leave. In the reverse order this call would undo the stretching.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->resizeSection(MasterCatalogModel::Pick, 40);
    m_table->horizontalHeader()->setSectionResizeMode(MasterCatalogModel::Subject, QHeaderView::Stretch);
    m_table->horizontalHeader()->resizeSection(MasterCatalogModel::Action, 130);
    m_state->addContent(m_table);
    root->addWidget(m_state);
    // The row is turned into a key at the moment of the click, as a later refresh may renumber the
    // rows.
    connect(delegate, &MasterCatalogDelegate::adoptRequested, this,
            [this](int row) { adoptSingle(m_model->keyAt(row)); });
    connect(m_model, &MasterCatalogModel::selectionChanged, this, &MasterCatalogDialog::redraw);

    m_error = section_parts::failureLine(this, root, QStringLiteral("catalogError"));
    QHBoxLayout *bottom = f.buttons;
    m_total = labels::plain(QString(), this);
    m_total->setObjectName(QStringLiteral("catalogTotal"));
    theme::setTone(m_total, theme::Tone::secondary);
    // Put in front with the stretch, so the counter fills the free space and the buttons stay on
    // the right.
    bottom->insertWidget(0, m_total, 1);
    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("catalogCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    m_bulk = new BusyButton(QString(), style()->standardIcon(QStyle::SP_DialogApplyButton), this);
    m_bulk->setObjectName(QStringLiteral("catalogAdoptSelectedButton"));
    m_bulk->setBusyText(QString());
    theme::setRole(m_bulk, theme::Role::violet);
    connect(m_bulk, &QPushButton::clicked, this, &MasterCatalogDialog::adoptSelected);
    bottom->addWidget(m_bulk);

    // The catalogue comes when the dialog opens; the dialog follows the
    // holder while it is open so the loaded list shows.
    connect(&m_academic, &AcademicProvider::changed, this, &MasterCatalogDialog::redraw);
    // Needs the widgets above, so it comes after they are created. A catalogue the provider
    // already holds appears at once, before the new read answers.
    redraw();
    detach(m_academic.fetchMasterSubjects(), "[MasterCatalogDialog] fetchMasterSubjects");
}

void MasterCatalogDialog::redraw()
{
    // Loading is shown just while there is nothing to display; a repeated read leaves the present
    // list in place.
    const bool busy = m_academic.isLoadingMasterSubjects() && m_academic.masterSubjects().isEmpty();
    if (!busy)
        m_model->refresh(m_search->text());
    // A failed read hides no rows kept from an earlier one.
    const bool failed = !m_academic.masterSubjectsRead() && m_academic.masterSubjects().isEmpty();
    m_state->showState(busy, m_model->rowCount() == 0, failed ? m_academic.masterSubjectsRead() : Outcome::ok());
    // Must follow showState(), since it asks which page is now current. A count would mean little
    // beside a failed read.
    m_total->setVisible(m_state->currentWidget() != m_state->failedPage());
    // Counts the whole catalogue, not the rows the search leaves.
    m_total->setText(QStringLiteral("Total katalog: %1 mapel").arg(m_academic.masterSubjects().size()));
    // Includes checked subjects that the present search hides; they are adopted along with the
    // visible ones.
    const int selected = int(m_model->selection().size());
    m_bulk->setIdle(QStringLiteral("Jadikan Mapel Sekolah (%1)").arg(selected),
                    style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_bulk->setBusy(m_submitting);
    m_bulk->setAllowed(selected > 0 && !m_submitting);
}

namespace {

// The names of the catalogue entries with these ids, for a failure's text.
QString namesOf(const AcademicProvider &academic, const QList<qint64> &keys)
{
    QStringList names;
    // Names come in catalogue order, not in the order of checking. An entry without a name is
    // given by its code, and an id not in the catalogue is left out.
    for (const MasterSubject &m : academic.masterSubjects())
        if (keys.contains(m.id))
            names.append(m.name.isEmpty() ? m.code : m.name);
    return names.join(QStringLiteral(", "));
}

} // namespace

void MasterCatalogDialog::adoptSingle(qint64 key)
{
    if (key <= 0)
        return;
    m_error->hide();
    QPointer<MasterCatalogDialog> self(this);
    AcademicProvider *academic = &m_academic;
    // Looked up before the request, as the provider's list may have changed by the time a failure
    // needs the names.
    const QString names = namesOf(m_academic, {key});
    // The values go in as parameters rather than captures, because the lambda object is gone by
    // the time the coroutine resumes.
    detach([](QPointer<MasterCatalogDialog> self, AcademicProvider *academic, qint64 key,
              QString names) -> QCoro::Task<> {
        const Outcome outcome = co_await academic->adoptSingleSubjectOutcome(key);
        if (!self)
            co_return;
        // Runs on success and failure alike. The dialog stays open after a single adoption so that
        // the clerk can go on choosing.
        self->redraw();
        if (!outcome) {
            self->m_error->setText(outcome.failureText(QStringLiteral("mengadopsi ") + names));
            self->m_error->show();
        }
    }(self, academic, key, names),
           "[MasterCatalogDialog] adoptSingleSubject");
}

void MasterCatalogDialog::adoptSelected()
{
    if (m_submitting || m_model->selection().isEmpty())
        return;
    // Set before redraw(), which reads it to turn the button busy. It also stops a second click
    // from sending the same group again.
    m_submitting = true;
    m_error->hide();
    redraw();
    QPointer<MasterCatalogDialog> self(this);
    QPointer<QWidget> host(parentWidget());
    AcademicProvider *academic = &m_academic;
    // A copy, so that check marks changed during the wait affect neither the ids sent nor the
    // names in a failure's text.
    const QList<qint64> keys = m_model->selection();
    const QString names = namesOf(m_academic, keys);
    detach([](QPointer<MasterCatalogDialog> self, QPointer<QWidget> host, AcademicProvider *academic,
              QList<qint64> keys, QString names) -> QCoro::Task<> {
        const Outcome outcome = co_await academic->adoptMasterSubjectsOutcome(keys);
        if (!self)
            co_return;
        // Cleared before redraw() in the failure path; otherwise the button would be drawn busy
        // again and block the next try.
        self->m_submitting = false;
        if (outcome) {
            self->accept();
            // Shown on the parent because the dialog has just been closed by accept().
            showSnackbar(host, outcome.message, SnackbarKind::Success);
            co_return;
        }
        // The selection stays so the clerk can try again.
        self->redraw();
        self->m_error->setText(outcome.failureText(QStringLiteral("mengadopsi ") + names));
        self->m_error->show();
    }(self, host, academic, keys, names),
           "[MasterCatalogDialog] adoptMasterSubjects");
}

} // namespace velto
