#include "views/documents/agenda_table_model.h"

#include "providers/letter_provider.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace velto {

AgendaTableModel::AgendaTableModel(LetterProvider &letters, QObject *parent)
    : RecordRowsModel(parent), m_letters(letters)
{
    refresh();
}

void AgendaTableModel::refresh()
{
    const auto selected = m_letters.selectedLetter() ? m_letters.selectedLetter()->id : std::nullopt;
    // Only the highlight moves when the same letters show another selection.
    QList<int> roles;
    if (selected != m_selectedId)
        roles = {Qt::BackgroundRole};
    m_selectedId = selected;
    const int page = m_letters.currentPage();
    replaceRows(
        m_letters.letters(),
        [](const LetterModel &a, const LetterModel &b) {
            return a.uuid == b.uuid && a.id == b.id && a.syncStatus == b.syncStatus;
        },
        RowRefresh().resetUnless(m_page == page, [this, page] { m_page = page; }).withRoles(roles));
}

int AgendaTableModel::columnCount(const QModelIndex &parent) const
{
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
    return titles.value(section);
}

QVariant AgendaTableModel::data(const QModelIndex &index, int role) const
{
    const LetterModel *l = recordAt(index.row());
    if (!l)
        return {};
    const auto &pal = theme::palette();
    const bool outgoing = l->correspondenceType == QLatin1String("outgoing");
    const bool synced = l->syncStatus == QLatin1String("synced");
    if (role == LetterIdRole)
        return l->id ? QVariant(*l->id) : QVariant();
    if (role == Qt::BackgroundRole) {
        if (m_selectedId && l->id == m_selectedId)
            return pal.primaryContainer;
        return index.row() % 2 ? theme::tone(pal.primary, 98) : QColor(Qt::white);
    }
    if (role == Qt::FontRole && index.column() == Number) {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    if (role == Qt::ForegroundRole) {
        if (index.column() == Kind)
            return outgoing ? pal.primary : pal.success;
        if (index.column() == Sync)
            return synced ? pal.success : pal.amber;
        return {};
    }
    if (role == Qt::TextAlignmentRole && (index.column() == No || index.column() == Kind || index.column() == Sync))
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case No:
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
        if (role == Qt::DisplayRole)
            // A tick and a clock face that the usual fonts carry (DejaVu
            // Sans, Segoe UI Symbol); the timer-clock sign is a box in most.
            return synced ? QStringLiteral("\u2714") : QStringLiteral("\u25F7");
        return synced ? QStringLiteral("Tersinkron") : QStringLiteral("Menunggu sinkronisasi");
    case Actions:
        return role == Qt::DisplayRole ? QVariant() : QVariant(QStringLiteral("Cetak Surat, Cetak Amplop, Hapus"));
    default:
        return {};
    }
}

// --- actions delegate --------------------------------------------------------

AgendaActionsDelegate::AgendaActionsDelegate(std::function<bool(AgendaAction, int)> enabled, QObject *parent)
    : QStyledItemDelegate(parent), m_enabled(std::move(enabled))
{
}

QRect AgendaActionsDelegate::actionRect(const QRect &cell, AgendaAction action)
{
    const int size = 24;
    const int gap = 6;
    const int x = cell.left() + 6 + int(action) * (size + gap);
    return QRect(x, cell.center().y() - size / 2, size, size);
}

QString AgendaActionsDelegate::tooltip(AgendaAction action)
{
    switch (action) {
    case AgendaAction::Reprint:
        return QStringLiteral("Cetak Surat Langsung");
    case AgendaAction::Envelope:
        return QStringLiteral("Cetak Amplop 11x23 cm");
    case AgendaAction::Delete:
        return QStringLiteral("Hapus Surat Lokal");
    }
    return {};
}

QSize AgendaActionsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != AgendaTableModel::Actions)
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(3 * 24 + 2 * 6 + 12, 32);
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
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const auto &pal = theme::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (AgendaAction a : {AgendaAction::Reprint, AgendaAction::Envelope, AgendaAction::Delete}) {
        const QRect r = actionRect(option.rect, a);
        const bool on = m_enabled && m_enabled(a, index.row());
        const QColor colour = !on ? pal.grey : a == AgendaAction::Delete ? pal.error : pal.primary;
        painter->setPen(QPen(colour, 1.4));
        painter->setBrush(Qt::NoBrush);
        const QRectF g = QRectF(r).adjusted(5, 6, -5, -6);
        switch (a) {
        case AgendaAction::Reprint: // a printer
            painter->drawRect(g.adjusted(0, 4, 0, -2));
            painter->drawRect(QRectF(g.left() + 3, g.top(), g.width() - 6, 4));
            painter->drawRect(QRectF(g.left() + 3, g.bottom() - 4, g.width() - 6, 5));
            break;
        case AgendaAction::Envelope: // an envelope
            painter->drawRect(g);
            painter->drawLine(g.topLeft(), QPointF(g.center().x(), g.center().y() + 1));
            painter->drawLine(g.topRight(), QPointF(g.center().x(), g.center().y() + 1));
            break;
        case AgendaAction::Delete: // a bin
            painter->drawRect(QRectF(g.left() + 2, g.top() + 3, g.width() - 4, g.height() - 2));
            painter->drawLine(QPointF(g.left(), g.top() + 2), QPointF(g.right(), g.top() + 2));
            painter->drawLine(QPointF(g.center().x() - 2, g.top()), QPointF(g.center().x() + 2, g.top()));
            break;
        }
    }
    painter->restore();
}

bool AgendaActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (index.column() == AgendaTableModel::Actions && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (AgendaAction a : {AgendaAction::Reprint, AgendaAction::Envelope, AgendaAction::Delete}) {
            if (actionRect(option.rect, a).contains(mouse->position().toPoint())) {
                if (m_enabled && m_enabled(a, index.row()))
                    Q_EMIT triggered(a, index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool AgendaActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (index.column() == AgendaTableModel::Actions) {
        for (AgendaAction a : {AgendaAction::Reprint, AgendaAction::Envelope, AgendaAction::Delete}) {
            if (actionRect(option.rect, a).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tooltip(a), view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
