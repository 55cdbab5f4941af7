/*
 * Feeds the current page of staff records to a table view and paints most of its cells by hand.
 * The model takes its rows from EmployeeProvider in refresh() and turns them into texts in data(),
 * with extra roles for the second lines. The delegate reads those texts back through the index and
 * decides only on layout and colour. Mouse and tooltip events over the action buttons go to a
 * RowActions object, whose signal the delegate passes on as an EmployeeAction and a row. The enum,
 * the actions() list and the sizes in kLook have to stay in step.
 */
#include "views/staff/employee_table_model.h"

#include "providers/employee_provider.h"
#include "widgets/kept_text.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace velto {

namespace {

// The 28 and the 6 also stand in EmployeeRowDelegate::actionsWidth (4 * 28 + 3 * 6 + 16 = 146).
// Change them in both places, or the column no longer fits its four buttons.
const RowActions::Look kLook{28, 6, Qt::AlignLeft | Qt::AlignVCenter, QPoint(8, 0), RowActions::Ground::Tint};

QString initialOf(const QString &name)
{
    // Trimmed first, so "  siti" gives "S" and not a blank circle. A name of nothing but spaces
    // gives "G".
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("G") : trimmed.left(1).toUpper();
}

QString phoneOf(const EmployeeModel &e)
{
    // A missing number and one made only of spaces both show as "-". A number that is there is
    // returned as stored, untrimmed.
    return e.phone && !e.phone->trimmed().isEmpty() ? *e.phone : QStringLiteral("-");
}

} // namespace

EmployeeTableModel::EmployeeTableModel(EmployeeProvider &employees, QObject *parent)
    : RecordRowsModel(parent), m_employees(employees)
{
    // Fills the rows at once, so a view given this model has data before the first changed signal.
    refresh();
}

void EmployeeTableModel::refresh()
{
    // The number column is computed from m_page, so a changed page asks for a reset even where the
    // ids would match. The new page is handed over as a step of the replacement, and the
    // comparison is made while m_page still holds the old one.
    const int page = m_employees.currentPage();
    const auto sameId = [](const EmployeeModel &a, const EmployeeModel &b) { return a.id == b.id; };
    replaceRows(m_employees.employees(), sameId,
                RowRefresh().resetUnless(m_page == page, [this, page] { m_page = page; }));
}

int EmployeeTableModel::columnCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EmployeeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("NO"),     QStringLiteral("NAMA LENGKAP & NIP"),
                                    QStringLiteral("JABATAN"), QStringLiteral("NO. TELEPON / WA AKUN LOGIN"),
                                    QStringLiteral("STATUS"), QStringLiteral("AKSI")};
    // value() gives an empty string for a section outside the list, where an index operator would
    // assert. The titles follow the order of the Column enum.
    return titles.value(section);
}

QVariant EmployeeTableModel::data(const QModelIndex &index, int role) const
{
    // No record for the row means an empty value for each role, so callers need no range check of
    // their own.
    const EmployeeModel *e = recordAt(index.row());
    if (!e)
        return {};
    const QString account = EmployeeProvider::accountName(*e);
    switch (role) {
    // Roles answered in this switch do not depend on the column, which lets the delegate and the
    // spoken texts below ask for them from whichever cell they hold.
    case NipLineRole:
        return QStringLiteral("NIP: ") + (e->nip.trimmed().isEmpty() ? QStringLiteral("Belum diisi") : e->nip);
    case AccountRole:
        return e->isUserLinked ? account : QStringLiteral("Belum Terhubung");
    case LinkedRole:
        return e->isUserLinked;
    case Qt::TextAlignmentRole:
        // Cast to int because the alignment travels in a QVariant as a plain number.
        return index.column() == No ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Shown and spoken text go on to the switch by column. Other roles end here with nothing,
        // so the model gives no background or icon, and paint() relies on that when it skips the
        // style for plain cells.
        break;
    default:
        return {};
    }
    const bool spoken = role == Qt::AccessibleTextRole;
    switch (index.column()) {
    case No:
        // Numbers run on across pages. The first row of page 1 is 0 * pageSize + 0 + 1 = 1, and
        // the first row of page 2 is pageSize + 1.
        return QString::number((m_page - 1) * EmployeeProvider::pageSize + index.row() + 1);
    case NameNip:
        // The spoken text adds the second line that is painted below the name. The nested data()
        // call ends in the first switch, so it does not recurse further.
        return spoken ? e->name + QStringLiteral(", ") + data(index, NipLineRole).toString() : e->name;
    case Position:
        return e->position;
    case PhoneAccount:
        return phoneOf(*e) + (spoken ? QStringLiteral(", akun ") + data(index, AccountRole).toString() : QString());
    case Status:
        return QStringLiteral("Aktif");
    case Actions:
        // The buttons are painted, not written, so there is no display text. A screen reader gets
        // the list of actions instead.
        return spoken ? QVariant(RowActions::accessibleText(EmployeeRowDelegate::actions())) : QVariant();
    default:
        return {};
    }
}

// --- delegate ----------------------------------------------------------------

EmployeeRowDelegate::EmployeeRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), kLook, this))
{
    // The wording can depend on the record, so it is looked up when asked for. The cast fails if
    // the index belongs to another model, such as a proxy, and the fixed tooltip from actions() is
    // used then.
    m_actions->setTooltip([](int action, const QModelIndex &index) {
        const auto *table = qobject_cast<const EmployeeTableModel *>(index.model());
        const EmployeeModel *e = table ? table->recordAt(index.row()) : nullptr;
        return e ? tooltip(EmployeeAction(action), *e) : actions().at(action).tooltip;
    });
    // The number from RowActions is a position in actions(), and the cast is right only while that
    // list follows EmployeeAction. Receivers get a row number and look the record up themselves.
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(EmployeeAction(action), index.row()); });
}

const QList<RowAction> &EmployeeRowDelegate::actions()
{
    const auto &pal = theme::palette();
    // Built once, so the colours are those of the palette at the first call. The position of an
    // entry is its EmployeeAction value: moving a line here without the enum would make one button
    // run another's action.
    static const QList<RowAction> list{
        {icons::Glyph::Link, QStringLiteral("Hubungkan Akun User"), false, {}, pal.violet},
        {icons::Glyph::Key, QStringLiteral("Reset Password Akun"), false, {}, pal.amber},
        {icons::Glyph::Edit, QStringLiteral("Ubah Data Pegawai"), false, QKeySequence(Qt::Key_F2), pal.primary},
        {icons::Glyph::Delete, QStringLiteral("Hapus Pegawai"), true, {}, pal.error},
    };
    return list;
}

QRect EmployeeRowDelegate::actionRect(const QRect &cell, EmployeeAction action)
{
    // Uses the same kLook and button count as the painted buttons, so the rectangle matches what
    // is on screen.
    return RowActions::place(kLook, int(actions().size()), cell, int(action));
}

QString EmployeeRowDelegate::tooltip(EmployeeAction action, const EmployeeModel &employee)
{
    switch (action) {
    case EmployeeAction::Link:
        // The one action whose wording depends on the record: an employee already connected is
        // synchronised, not linked.
        return employee.isConnected() ? QStringLiteral("Sinkronkan Akun User") : QStringLiteral("Hubungkan Akun User");
    case EmployeeAction::ResetPassword:
        return QStringLiteral("Reset Password Akun");
    case EmployeeAction::Edit:
        return QStringLiteral("Ubah Data Pegawai");
    case EmployeeAction::Delete:
        return QStringLiteral("Hapus Pegawai");
    }
    // Reached only by a value outside the enum, since the switch returns for all four actions.
    return {};
}

QSize EmployeeRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == EmployeeTableModel::Actions)
        return QSize(actionsWidth, 56);
    // At least 56 high, which leaves room for two lines of text. A taller base hint is kept.
    return QSize(base.width(), qMax(base.height(), 56));
}

void EmployeeRowDelegate::paintChip(QPainter *painter, const QRect &area, const QString &text, const QColor &fill,
                                    const QColor &ink, int maxWidth) const
{
    const QFontMetrics fm(painter->font());
    // The 16 taken off here is the padding added to the chip again below. With maxWidth 100 the
    // text gets 84 pixels and the chip is at most 100 wide; the floor of 20 leaves a very narrow
    // column some text.
    const QString shown = fm.elidedText(text, Qt::ElideRight, qMax(20, maxWidth - 16));
    // Only the top left corner of the area counts, so callers pass a height of 0. The height comes
    // from the painter's font, which must be set before the call.
    const QRect chip(area.left(), area.top(), fm.horizontalAdvance(shown) + 16, fm.height() + 6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
    painter->setPen(ink);
    kept_text::draw(painter, chip, Qt::AlignCenter, shown);
}

void EmployeeRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    if (column == EmployeeTableModel::No) {
        // Plain text needs no drawing of its own, so the number is left to the base class.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as a plain cell, the content drawn here. A
    // cell neither selected nor focused has nothing of the style's to show
    // (the model gives no background, the style no hover look).
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text left in, the style would draw it beneath the text painted below.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    }

    const auto &pal = theme::palette();
    const QRect cell = option.rect.adjusted(8, 0, -6, 0);
    // Pen, brush, font and antialiasing all change below. The cases leave by break, never by
    // return, so that restore() at the end is reached.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    const QFontMetrics fm(font);

    switch (column) {
    case EmployeeTableModel::NameNip: {
        const QString name = index.data(Qt::DisplayRole).toString();
        // A circle 30 pixels wide, centred on the row. The text starts at 40, which leaves a gap
        // of 10 beside it.
        const QRect avatar(cell.left(), cell.center().y() - 15, 30, 30);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pal.violetContainer);
        painter->drawEllipse(avatar);
        QFont bold = font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(pal.violet);
        kept_text::draw(painter, avatar, Qt::AlignCenter, initialOf(name));
        const QRect text = cell.adjusted(40, 0, 0, 0);
        const QFontMetrics bfm(bold);
        // Two lines around the middle. With a font height of 16 and the centre at 28, the name
        // takes 12 to 28 and the NIP line starts at 30.
        const int top = cell.center().y() - fm.height();
        painter->setPen(pal.onSurface);
        kept_text::draw(painter, QRect(text.left(), top, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        bfm.elidedText(name, Qt::ElideRight, text.width()));
        painter->setFont(font);
        painter->setPen(pal.onSurfaceVariant);
        kept_text::draw(painter, QRect(text.left(), top + fm.height() + 2, text.width(), fm.height()),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(index.data(EmployeeTableModel::NipLineRole).toString(), Qt::ElideRight,
                                      text.width()));
        break;
    }
    case EmployeeTableModel::Position:
        // Starts half a chip above the centre. The fm.height() + 6 repeats the height paintChip()
        // works out, so the two must change together.
        paintChip(painter, QRect(cell.left(), cell.center().y() - (fm.height() + 6) / 2, cell.width(), 0),
                  index.data(Qt::DisplayRole).toString(), pal.primaryContainer, pal.onPrimaryContainer, cell.width());
        break;
    case EmployeeTableModel::PhoneAccount: {
        const int top = cell.center().y() - fm.height() - 2;
        painter->setPen(pal.onSurface);
        kept_text::draw(painter, QRect(cell.left(), top, cell.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, cell.width()));
        const bool linked = index.data(EmployeeTableModel::LinkedRole).toBool();
        const QFont small = labels::font(font, labels::Size::small);
        // Set before paintChip(), which measures with the painter's font. The chip's top still
        // uses the normal font's height, as the phone line above is drawn in that font.
        painter->setFont(small);
        const QString mark = linked ? QStringLiteral("\u2713 ") : QStringLiteral("\u2715 ");
        paintChip(painter, QRect(cell.left(), top + fm.height() + 3, cell.width(), 0),
                  mark + index.data(EmployeeTableModel::AccountRole).toString(),
                  linked ? pal.successContainer : theme::tone(pal.orange, 94), linked ? pal.success : pal.orange,
                  cell.width());
        break;
    }
    case EmployeeTableModel::Status:
        paintChip(painter, QRect(cell.left(), cell.center().y() - (fm.height() + 6) / 2, cell.width(), 0),
                  index.data(Qt::DisplayRole).toString(), pal.successContainer, pal.success, cell.width());
        break;
    case EmployeeTableModel::Actions:
        // Gets the whole option.rect, not the inset cell, because editorEvent() and helpEvent()
        // pass the same rectangle. With different ones, clicks would land beside the painted
        // buttons.
        m_actions->paint(painter, option.rect, index);
        break;
    default:
        break;
    }
    painter->restore();
}

bool EmployeeRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // An event the buttons take stops here; whatever they decline still gets the base class's
    // handling.
    if (index.column() == EmployeeTableModel::Actions && m_actions->mouse(event, option.rect, index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool EmployeeRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (index.column() == EmployeeTableModel::Actions && m_actions->help(event, view, option.rect, index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
