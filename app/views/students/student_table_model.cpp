/*
 * Feeds the student table from the provider's current page and draws its cells. refresh() copies
 * the page into the model, data() answers text, colours, initials and second lines through roles,
 * and the delegate asks for those roles while painting, so it needs no access to StudentModel. The
 * row buttons are handled by one RowActions object, which gets paint, mouse and help events for
 * the Actions column, and its clicks leave the delegate as a signal with action and row.
 */
#include "views/students/student_table_model.h"

#include "providers/student_provider.h"
#include "views/students/tab_siswa_view.h"
#include "widgets/kept_text.h"
#include "widgets/chip.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velto {

namespace {

// Only the exact code P counts. Any other value, an empty one included, takes the other branch in
// data().
bool isFemaleMark(const StudentModel &s)
{
    return s.gender == QLatin1String("P");
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The same students with the same cells: every field a cell shows.
bool sameCells(const QList<StudentModel> &shown, const QList<StudentModel> &fresh)
{
    if (shown.size() != fresh.size())
        return false;
    // Compared by position, so the same students in another order count as changed.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const StudentModel &a = shown.at(i);
        const StudentModel &b = fresh.at(i);
        // A field that a cell starts to show must be added here too. Otherwise a reload that
        // changes only that field would be taken as unchanged, and the old text would stay on
        // screen.
        if (a.id != b.id || a.name != b.name || a.email != b.email || a.nis != b.nis || a.nisn != b.nisn
            || a.className != b.className || a.gender != b.gender)
            return false;
    }
    return true;
}


} // namespace

StudentTableModel::StudentTableModel(StudentProvider &students, QObject *parent)
    : RecordRowsModel(parent), m_students(students)
{
    // Takes over the page the provider already holds, so the model has rows before the first
    // reload.
    refresh();
}

void StudentTableModel::refresh()
{
    const int page = m_students.currentPage();
    // A reload that brings the page back unchanged repaints nothing; the
    // records are still taken, for the fields no cell shows.
    if (page == m_page && sameCells(m_rows, m_students.students())) {
        // No signal is sent for this assignment, which is right only because the compared fields
        // are equal.
        m_rows = m_students.students();
        return;
    }
    // Rows are matched by id and not by content, so a renamed student is still the same row.
    const auto sameId = [](const StudentModel &a, const StudentModel &b) { return a.id == b.id; };
    // The page number is handed over as a callback instead of being set first, because data()
    // computes the NO column from m_page. A page change alters those numbers even where the ids
    // match.
    replaceRows(m_students.students(), sameId,
                RowRefresh().resetUnless(m_page == page, [this, page] { m_page = page; }));
}

int StudentTableModel::columnCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children, so a valid parent has no columns.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StudentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the column numbers, since the section is used as the position. value()
    // gives an empty string for a section outside the list.
    static const QStringList titles{QStringLiteral("NO"),     QStringLiteral("SISWA"),  QStringLiteral("NIS / NISN"),
                                    QStringLiteral("KELAS"),  QStringLiteral("GENDER"), QStringLiteral("STATUS"),
                                    QStringLiteral("AKSI")};
    return titles.value(section);
}

// The special roles are answered first and return early. What remains is display, tooltip and
// accessible text, which share the switch at the end and differ only where a case asks for the
// role.
QVariant StudentTableModel::data(const QModelIndex &index, int role) const
{
    const StudentModel *s = recordAt(index.row());
    if (!s)
        return {};
    const auto &pal = theme::palette();
    const QString email = s->email && !s->email->isEmpty() ? *s->email : QStringLiteral("Tanpa email");
    // Answered for every column, as it depends on the row alone.
    if (role == InitialsRole)
        return TabSiswaView::_getInitials(s->name);
    // paint() uses this colour for the class and status pills and the gender sign. The other
    // columns return nothing and keep their own colours.
    if (role == Qt::ForegroundRole) {
        if (index.column() == Class)
            return s->className.isEmpty() ? pal.grey : pal.primary;
        if (index.column() == Gender)
            return isFemaleMark(*s) ? pal.violet : pal.primary;
        if (index.column() == Status)
            return pal.success;
        return {};
    }
    // The smaller text under the first line, given only for the two columns drawn with two lines.
    if (role == SecondLineRole) {
        if (index.column() == Student)
            return email;
        if (index.column() == Numbers)
            return QStringLiteral("NISN: ") + orDash(s->nisn);
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == No)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case No:
        // Numbers run on across pages. With a page size of 20, the third row of page 2 has index 2
        // and shows 20 + 2 + 1 = 23.
        return (m_page - 1) * StudentProvider::pageSize + index.row() + 1;
    case Student:
        if (role == Qt::AccessibleTextRole)
            return s->name + QStringLiteral(", ") + email;
        return s->name;
    case Numbers:
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("NIS ") + orDash(s->nis) + QStringLiteral(", NISN ") + orDash(s->nisn);
        return orDash(s->nis);
    case Class:
        return s->className.isEmpty() ? QStringLiteral("Belum diatur") : s->className;
    case Gender:
        return isFemaleMark(*s) ? QStringLiteral("Perempuan") : QStringLiteral("Laki-laki");
    case Status:
        return QStringLiteral("Aktif");
    case Actions:
        // The cell shows icons, so it has no display text, but a screen reader still gets the
        // names of the actions.
        if (role == Qt::DisplayRole)
            return {};
        return RowActions::accessibleText(StudentTableDelegate::actions());
    default:
        return {};
    }
}

// --- delegate -----------------------------------------------------------------


namespace {
// Shared by the RowActions object and actionRect(), so that the rectangle reported for a button is
// computed from the same look as the one used for drawing.
const RowActions::Look kLook{26, 4, Qt::AlignLeft | Qt::AlignVCenter, QPoint(6, 0), RowActions::Ground::None};
} // namespace

const QList<RowAction> &StudentTableDelegate::actions()
{
    const auto &pal = theme::palette();
    // The order must match the values of StudentAction, because actionRect() and the triggered
    // signal convert between an action and its position here. The list is built on the first call
    // and reused afterwards.
    static const QList<RowAction> list{
        {icons::Glyph::View, QStringLiteral("Lihat Detail"), false, {}, pal.primary},
        {icons::Glyph::Edit, QStringLiteral("Edit Siswa"), false, QKeySequence(Qt::Key_F2), pal.amber},
        {icons::Glyph::Delete, QStringLiteral("Hapus Siswa"), true, {}, pal.error},
    };
    return list;
}

QRect StudentTableDelegate::actionRect(const QRect &cell, StudentAction action)
{
    return RowActions::place(kLook, int(actions().size()), cell, int(action));
}

StudentTableDelegate::StudentTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), kLook, this))
{
    // Translates the plain number back into a StudentAction and passes the row on. The row counts
    // within the current page, not across all students.
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(StudentAction(action), index.row()); });
}

QSize StudentTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // 50 pixels leave room for the 34-pixel avatar and for two text lines; a larger hint from the
    // style is kept.
    size.setHeight(qMax(size.height(), 50));
    if (index.column() == StudentTableModel::Actions)
        size.setWidth(m_actions->width());
    return size;
}

const StudentTableDelegate::CellFonts &StudentTableDelegate::fontsFor(const QFont &base) const
{
    // The derived fonts are rebuilt only when the base font changes, which spares that work for
    // each painted cell. The returned reference is valid until a call with another font replaces
    // the set.
    if (!m_fonts || m_fonts->base != base) {
        QFont bold = base;
        bold.setBold(true);
        m_fonts = CellFonts{base, bold, labels::font(base, labels::Size::caption),
                            labels::font(base, labels::Size::titleLarge, labels::Weight::bold)};
    }
    return *m_fonts;
}

void StudentTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    // The number is an ordinary centred text, so the base class draws it from the display and
    // alignment roles.
    if (column == StudentTableModel::No) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as a plain cell, the content drawn here. A
    // cell neither selected nor focused has nothing of the style's to show
    // (the model gives no background, the style no hover look).
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        // The text is cleared on a copy so that the style draws only background, selection and
        // focus; otherwise it would appear under the content drawn below.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    }

    const QColor accent = index.data(Qt::ForegroundRole).value<QColor>();
    const QPoint left(option.rect.left() + 8, option.rect.center().y());
    switch (column) {
    case StudentTableModel::Student:
        paintStudent(painter, option, index);
        break;
    case StudentTableModel::Numbers:
        paintTwoLines(painter, option, index);
        break;
    case StudentTableModel::Class:
    case StudentTableModel::Status:
        paintPill(painter, left, index.data().toString(), accent, option.font);
        break;
    case StudentTableModel::Gender: {
        painter->save();
        // Depends on the exact word data() returns for this column, so both must be changed
        // together.
        const bool female = index.data().toString() == QLatin1String("Perempuan");
        const CellFonts &fonts = fontsFor(option.font);
        painter->setFont(fonts.mark);
        painter->setPen(accent);
        // The sign takes 18 pixels from 6 to 24 and the text starts at 28, which keeps the words
        // aligned whatever the width of the sign.
        const QRect markBox(option.rect.left() + 6, option.rect.top(), 18, option.rect.height());
        kept_text::draw(painter, markBox, Qt::AlignCenter, female ? QStringLiteral("\u2640") : QStringLiteral("\u2642"));
        painter->setFont(fonts.base);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect textBox = option.rect.adjusted(28, 0, -4, 0);
        // The text is shortened to the width of its box, so a narrow column ends in an ellipsis.
        kept_text::draw(painter, textBox, Qt::AlignVCenter | Qt::AlignLeft,
                        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textBox.width()));
        painter->restore();
        break;
    }
    case StudentTableModel::Actions:
        m_actions->paint(painter, option.rect, index);
        break;
    default:
        break;
    }
}

void StudentTableDelegate::paintStudent(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int d = 34;
    // Centred on the row's height. In a cell starting at x 100 the circle spans 108 to 142.
    const QRect avatar(option.rect.left() + 8, option.rect.center().y() - d / 2, d, d);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.primaryContainer);
    painter->drawEllipse(avatar);
    painter->setFont(fontsFor(option.font).bold);
    painter->setPen(pal.primary);
    kept_text::draw(painter, avatar, Qt::AlignCenter, index.data(StudentTableModel::InitialsRole).toString());
    painter->restore();

    QStyleOptionViewItem text = option;
    // Moves the text past the avatar: 34 + 16 = 50, so a cell at x 100 gives 150, and
    // paintTwoLines() adds its own margin of 6, putting the text at 156.
    text.rect = option.rect.adjusted(d + 16, 0, 0, 0);
    paintTwoLines(painter, text, index);
}

void StudentTableDelegate::paintTwoLines(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    painter->save();
    const QRect area = option.rect.adjusted(6, 6, -6, -6);
    const CellFonts &fonts = fontsFor(option.font);
    const QFont &first = fonts.bold;
    const QFont &second = fonts.caption;
    const QFontMetrics firstMetrics(first);
    const QFontMetrics secondMetrics(second);
    // Both lines and the 2-pixel gap are centred as one block. In a 50-pixel cell the area is 38
    // high; with line heights of 18 and 14 the block is 34 and starts 2 pixels down. If the fonts
    // need more room than there is, qMax keeps the block at the top of the area.
    const int total = firstMetrics.height() + 2 + secondMetrics.height();
    const int top = area.top() + qMax(0, (area.height() - total) / 2);
    // Each line drawn at its baseline: one line needs no paragraph layout.
    painter->setFont(first);
    painter->setPen(pal.onSurface);
    painter->drawText(QPoint(area.left(), top + firstMetrics.ascent()),
                      firstMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
    painter->setFont(second);
    painter->setPen(pal.onSurfaceVariant);
    const QString line = index.data(StudentTableModel::SecondLineRole).toString();
    painter->drawText(QPoint(area.left(), top + firstMetrics.height() + 2 + secondMetrics.ascent()),
                      secondMetrics.elidedText(line, Qt::ElideRight, area.width()));
    painter->restore();
}

bool StudentTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // The buttons get the event first, and true marks it as used. Events they decline, and those
    // of the other columns, go to the base class.
    if (index.column() == StudentTableModel::Actions && m_actions->mouse(event, option.rect, index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool StudentTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // The same order as for the mouse: a button's own help comes first, then the base class shows
    // the tooltip from data().
    if (index.column() == StudentTableModel::Actions && m_actions->help(event, view, option.rect, index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
