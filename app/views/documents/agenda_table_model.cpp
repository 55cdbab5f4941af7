/*
 * Shows one page of letters as table rows and draws the quick actions in the last column.
 * refresh() copies the provider's page, selection and letters into the model, and data() answers
 * the view from that stored state. The delegate hands painting, clicks and tooltips of the action
 * column to a shared helper and leaves the other columns to the standard delegate. A click comes
 * out as a signal with action and row; nothing is printed or deleted here.
 */
#include "views/documents/agenda_table_model.h"

#include "providers/letter_provider.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace velto {

// Fills the model at once. No connection to the provider is made here, so refresh() has to be
// called when its letters, page or selection change.
AgendaTableModel::AgendaTableModel(LetterProvider &letters, QObject *parent)
    : RecordRowsModel(parent), m_letters(letters)
{
    refresh();
}

void AgendaTableModel::refresh()
{
    // Empty both when nothing is selected and when the selected letter has no id.
    const auto selected = m_letters.selectedLetter() ? m_letters.selectedLetter()->id : std::nullopt;
    // Only the highlight moves when the same letters show another selection.
    QList<int> roles;
    if (selected != m_selectedId)
        roles = {Qt::BackgroundRole};
    m_selectedId = selected;
    const int page = m_letters.currentPage();
    // Letters count as unchanged when uuid, id and sync status all agree. The new page number is
    // handed over as a step of the reset instead of being stored beforehand, because the number
    // column is worked out from it and must change together with the rows.
    replaceRows(
        m_letters.letters(),
        [](const LetterModel &a, const LetterModel &b) {
            return a.uuid == b.uuid && a.id == b.id && a.syncStatus == b.syncStatus;
        },
        RowRefresh().resetUnless(m_page == page, [this, page] { m_page = page; }).withRoles(roles));
}

int AgendaTableModel::columnCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has no columns.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AgendaTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("No"),        QStringLiteral("Nomor Surat"),
                                    QStringLiteral("Tanggal"),   QStringLiteral("Perihal / Subjek"),
                                    QStringLiteral("Tujuan / Penerima"), QStringLiteral("Jenis"),
                                    QStringLiteral("Sync"),      QStringLiteral("Aksi Cepat")};
    // value() gives an empty string for a section outside the list, where at() would not allow it.
    return titles.value(section);
}

QVariant AgendaTableModel::data(const QModelIndex &index, int role) const
{
    // Null when the row has no letter; every role then gets an empty answer.
    const LetterModel *l = recordAt(index.row());
    if (!l)
        return {};
    const auto &pal = theme::palette();
    const bool outgoing = l->correspondenceType == QLatin1String("outgoing");
    const bool synced = l->syncStatus == QLatin1String("synced");
    if (role == LetterIdRole)
        return l->id ? QVariant(*l->id) : QVariant();
    if (role == Qt::BackgroundRole) {
        // m_selectedId is tested first because two empty ids compare equal: without it, every
        // letter lacking an id would be highlighted while nothing is selected.
        if (m_selectedId && l->id == m_selectedId)
            return pal.primaryContainer;
        // Stripes: row 0 is white, row 1 has the background colour, and so on.
        return index.row() % 2 ? pal.background : QColor(Qt::white);
    }
    if (role == Qt::FontRole && index.column() == Number) {
        QFont f = labels::mono();
        f.setWeight(QFont::DemiBold);
        return f;
    }
    if (role == Qt::ForegroundRole) {
        if (index.column() == Kind)
            return outgoing ? pal.primary : pal.success;
        if (index.column() == Sync)
            return synced ? pal.success : pal.amber;
        // An empty answer leaves the other columns in the view's normal text colour.
        return {};
    }
    if (role == Qt::TextAlignmentRole && (index.column() == No || index.column() == Kind || index.column() == Sync))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case No:
        // Numbers run on across pages. Row 0 of page 1 gives 0 + 0 + 1, shown as "01"; page 2 goes
        // on after pageSize letters. Two digits are a minimum, so 100 is not cut.
        return QStringLiteral("%1").arg((m_page - 1) * LetterProvider::pageSize + index.row() + 1, 2, 10,
                                        QLatin1Char('0'));
    case Number:
        return l->referenceNumber && !l->referenceNumber->isEmpty() ? *l->referenceNumber : QStringLiteral("-");
    case Date:
        return l->date;
    case Subject:
        return l->subject;
    case Recipient:
        return l->recipient && !l->recipient->isEmpty() ? *l->recipient : QStringLiteral("-");
    case Kind:
        return outgoing ? QStringLiteral("Keluar") : QStringLiteral("Masuk");
    case Sync:
        // Only the cell itself shows the sign; the tooltip and the screen reader get words.
        if (role == Qt::DisplayRole)
            // A tick and a clock face that the usual fonts carry (DejaVu
            // Sans, Segoe UI Symbol); the timer-clock sign is a box in most.
            return synced ? QStringLiteral("\u2714") : QStringLiteral("\u25F7");
        return synced ? QStringLiteral("Tersinkron") : QStringLiteral("Menunggu sinkronisasi");
    case Actions:
        // The cell has no text of its own because the delegate paints the buttons, but a screen
        // reader still needs their names.
        return role == Qt::DisplayRole ? QVariant() : QVariant(RowActions::accessibleText(AgendaActionsDelegate::actions()));
    default:
        return {};
    }
}

// --- actions delegate --------------------------------------------------------

namespace {
// Used both for the buttons as drawn and for actionRect(), so the two agree on where a button
// lies.
const RowActions::Look kLook{24, 6, Qt::AlignLeft | Qt::AlignVCenter, QPoint(6, 0), RowActions::Ground::None};
} // namespace

AgendaActionsDelegate::AgendaActionsDelegate(std::function<bool(AgendaAction, int)> enabled, QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), kLook, this))
{
    // Without a callback no action is enabled. The helper knows only plain numbers, which are
    // turned back into AgendaAction here.
    m_actions->setEnabled([enabled = std::move(enabled)](int action, const QModelIndex &index) {
        return enabled && enabled(AgendaAction(action), index.row());
    });
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(AgendaAction(action), index.row()); });
}

// The order must match the values of AgendaAction, since an action is used as the index into this
// list. The list is built on the first call and keeps the colours the palette had then.
const QList<RowAction> &AgendaActionsDelegate::actions()
{
    const auto &pal = theme::palette();
    static const QList<RowAction> list{
        {icons::Glyph::Printer, QStringLiteral("Cetak Surat Langsung"), false, {}, pal.primary},
        {icons::Glyph::Envelope, QStringLiteral("Cetak Amplop 11x23 cm"), false, {}, pal.primary},
        {icons::Glyph::Delete, QStringLiteral("Hapus Surat Lokal"), true, {}, pal.error},
    };
    return list;
}

// Works out a button's place without a delegate or a view, from the cell's rectangle alone.
QRect AgendaActionsDelegate::actionRect(const QRect &cell, AgendaAction action)
{
    return RowActions::place(kLook, int(actions().size()), cell, int(action));
}

QString AgendaActionsDelegate::tooltip(AgendaAction action)
{
    return actions().at(int(action)).tooltip;
}

QSize AgendaActionsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != AgendaTableModel::Actions)
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(m_actions->width(), 32);
}

void AgendaActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    if (index.column() != AgendaTableModel::Actions) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The style is to draw just the cell's ground, with selection and stripes; the buttons are
    // then painted on top.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    m_actions->paint(painter, option.rect, index);
}

bool AgendaActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // Only a mouse event the helper has used ends here; the rest goes to the standard handling, as
    // do all events of other columns.
    if (index.column() == AgendaTableModel::Actions && m_actions->mouse(event, option.rect, index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool AgendaActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // The helper gets the first chance to show a button's tooltip; if it declines, the cell's own
    // tooltip from data() is used.
    if (index.column() == AgendaTableModel::Actions && m_actions->help(event, view, option.rect, index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
