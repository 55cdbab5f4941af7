/*
 * Serves the school's subjects as table cells and paints them as chips, two-line names and action
 * icons. The model hands the description and the teacher list to the delegate through DetailRole,
 * so painting needs the index alone and never the record. Row height and painting both measure
 * teacher chips with chipBoxes and chipFont. Mouse and hover events in the actions column go to
 * one RowActions object first, and what it triggers leaves the delegate as a SubjectAction with a
 * row number.
 */
#include "views/academic/subjects_table_model.h"

#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velto {

namespace {

// Used for measuring as well as for drawing: a different font in sizeHint than in paint would give
// boxes that don't fit their text.
QFont chipFont(const QFont &base)
{
    QFont f = labels::font(base, labels::Size::caption);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Lays the teacher chips out in rows within `width`; returns their boxes.
QList<QRect> chipBoxes(const QStringList &names, const QFont &font, int width)
{
    QList<QRect> boxes;
    int x = 0;
    int y = 0;
    for (const QString &name : names) {
        const QSize s = row_actions::chipSize(name, font);
        // A chip wraps when it would pass the right edge, but the first of a row stays even if it
        // is too wide, so no empty row appears. With width 200 and chips of 90, 100 and 60, the
        // second starts at 94 and ends at 194; the third would end at 258 and moves to the next
        // row.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += s.height() + 4;
        }
        // One box per name in the same order; paint pairs them by index.
        boxes.append(QRect(QPoint(x, y), s));
        x += s.width() + 4;
    }
    return boxes;
}

} // namespace

SubjectsTableModel::SubjectsTableModel(QObject *parent) : RecordRowsModel(parent) {}

QStringList SubjectsTableModel::teacherNames(const SubjectModel &subject)
{
    if (!subject.teachers.isEmpty())
        return subject.teachers;
    // An empty name counts as no teacher, so the cell shows its placeholder and not a blank chip.
    if (subject.teacherName && !subject.teacherName->isEmpty())
        return {*subject.teacherName};
    return {};
}

void SubjectsTableModel::setSubjects(const QList<SubjectModel> &subjects)
{
    // Both ids must agree, so a record that has gained a server id since the last call compares as
    // a different subject.
    replaceRows(subjects, [](const SubjectModel &a, const SubjectModel &b) {
        return a.id == b.id && a.serverId == b.serverId;
    });
}

int SubjectsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SubjectsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((section == No || section == Status || section == Actions ? Qt::AlignHCenter : Qt::AlignLeft)
                   | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("#"),
                                    QStringLiteral("KODE MAPEL"),
                                    QStringLiteral("NAMA MATA PELAJARAN"),
                                    QStringLiteral("KELOMPOK / KATEGORI"),
                                    QStringLiteral("GURU PENGAMPU"),
                                    QStringLiteral("STATUS"),
                                    QStringLiteral("AKSI")};
    // Titles stand in Column order; value() gives an empty string for a section outside the list.
    return titles.value(section);
}

QVariant SubjectsTableModel::data(const QModelIndex &index, int role) const
{
    const SubjectModel *s = recordAt(index.row());
    if (!s)
        return {};
    const auto &pal = theme::palette();
    if (role == Qt::BackgroundRole)
        return index.row() % 2 ? theme::tone(pal.outline, 97) : QColor(Qt::white);
    // Read by sizeHint and paint. An empty description comes back invalid, which paint reads as an
    // empty string and then centres the name alone.
    if (role == DetailRole) {
        if (index.column() == Name)
            return s->description && !s->description->isEmpty() ? QVariant(*s->description) : QVariant();
        if (index.column() == Teachers)
            return teacherNames(*s);
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == No)
        return int(Qt::AlignCenter);
    // The switch below serves display, tooltip and accessible text together; a case looks at the
    // role only where these differ.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case No:
        return index.row() + 1;
    case Code:
        return s->code.isEmpty() ? QStringLiteral("-") : s->code;
    case Name:
        // The description is drawn as a second line but isn't in the display text, so it is added
        // here for screen readers.
        if (role == Qt::AccessibleTextRole && s->description && !s->description->isEmpty())
            return s->name + QStringLiteral(", ") + *s->description;
        return s->name;
    case Category:
        return s->category;
    case Teachers: {
        const QStringList names = teacherNames(*s);
        return names.isEmpty() ? QStringLiteral("Belum ditugaskan") : names.join(QStringLiteral(", "));
    }
    case Status:
        // The delegate compares the display text with "Aktif" to choose the chip colour, so a
        // change of wording has to be made in both places.
        return s->isActive ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif");
    case Actions:
        if (role == Qt::AccessibleTextRole)
            return RowActions::accessibleText(SubjectsTableDelegate::actions());
        // No display text, since the delegate draws icons here; the role left at this point is the
        // tooltip, which names the three actions.
        return role == Qt::DisplayRole ? QVariant()
                                       : QVariant(QStringLiteral("Tugaskan Guru Pengampu, Detail Mapel, Hapus dari Sekolah"));
    default:
        return {};
    }
}

// --- delegate ----------------------------------------------------------------

SubjectsTableDelegate::SubjectsTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), this))
{
    // The action number is the position in actions() and is cast straight to the enum: 2 becomes
    // SubjectAction::Delete. Reordering one without the other would fire the wrong action.
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(SubjectAction(action), index.row()); });
}

const QList<RowAction> &SubjectsTableDelegate::actions()
{
    static const QList<RowAction> list{
        {icons::Glyph::Person, QStringLiteral("Tugaskan Guru Pengampu")},
        {icons::Glyph::Detail, QStringLiteral("Detail Mapel")},
        {icons::Glyph::Delete, QStringLiteral("Hapus dari Sekolah"), true},
    };
    return list;
}

QString SubjectsTableDelegate::tooltip(SubjectAction action)
{
    return actions().at(int(action)).tooltip;
}

QSize SubjectsTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int line = option.fontMetrics.height();
    int height = line * 2 + 18;
    if (index.column() == SubjectsTableModel::Teachers) {
        const QStringList names = index.data(SubjectsTableModel::DetailRole).toStringList();
        // The 16 pixels are the 8 that paint takes off each side, so chips wrap here as they will
        // when drawn. An option without a width falls back to 220.
        const int width = option.rect.width() > 0 ? option.rect.width() - 16 : 220;
        const QList<QRect> boxes = chipBoxes(names, chipFont(option.font), width);
        // The last box lies in the lowest row. Three rows of 20-pixel chips start at 0, 24 and 48,
        // so the bottom is 67 and the height 85, against 50 for a 16-pixel text line.
        if (!boxes.isEmpty())
            height = qMax(height, boxes.last().bottom() + 18);
    }
    if (index.column() == SubjectsTableModel::Actions)
        return QSize(m_actions->width(), height);
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
}

void SubjectsTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The style draws just the cell's background and selection; the text is cleared because each
    // column draws its own below, and the focus frame is dropped.
    base.text.clear();
    base.state &= ~QStyle::State_HasFocus;
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const auto &pal = theme::palette();
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    switch (index.column()) {
    case SubjectsTableModel::Code: {
        const QFont mono = labels::mono(option.font, labels::Size::small);
        const QSize s = row_actions::chipSize(text, mono);
        row_actions::paintChip(painter, QPoint(r.left(), r.center().y() - s.height() / 2), text, pal.onSurface, mono);
        break;
    }
    case SubjectsTableModel::Name: {
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics fm(bold);
        const QString description = index.data(SubjectsTableModel::DetailRole).toString();
        // With the centre at 30 and a 16-pixel font, a lone name starts at 22; with a description
        // the name starts at 14 and the second line at 32.
        const int top = description.isEmpty() ? r.center().y() - fm.height() / 2 : r.center().y() - fm.height();
        painter->setFont(bold);
        painter->setPen(pal.onSurface);
        painter->drawText(QRect(r.left(), top, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(text, Qt::ElideRight, r.width()));
        if (!description.isEmpty()) {
            painter->setFont(option.font);
            painter->setPen(pal.onSurfaceVariant);
            painter->drawText(QRect(r.left(), top + fm.height() + 2, r.width(), option.fontMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(description, Qt::ElideRight, r.width()));
        }
        break;
    }
    case SubjectsTableModel::Category: {
        const QFont f = chipFont(option.font);
        const QSize s = row_actions::chipSize(text, f);
        row_actions::paintChip(painter, QPoint(r.left(), r.center().y() - s.height() / 2), text, pal.primary, f);
        break;
    }
    case SubjectsTableModel::Teachers: {
        const QStringList names = index.data(SubjectsTableModel::DetailRole).toStringList();
        // This branch must leave before the chip code, because boxes.last() needs at least one
        // box.
        if (names.isEmpty()) {
            QFont italic = option.font;
            italic.setItalic(true);
            painter->setFont(italic);
            painter->setPen(pal.grey);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
            break;
        }
        const QFont f = chipFont(option.font);
        const QList<QRect> boxes = chipBoxes(names, f, r.width());
        // QRect::bottom() is the last pixel inside the box, hence the 1. The whole block of rows
        // is then centred in the cell.
        const int height = boxes.last().bottom() + 1;
        const QPoint origin(r.left(), r.center().y() - height / 2);
        for (int i = 0; i < names.size(); ++i)
            row_actions::paintChip(painter, origin + boxes.at(i).topLeft(), names.at(i), pal.violet, f);
        break;
    }
    case SubjectsTableModel::Status: {
        const QFont f = chipFont(option.font);
        const QSize s = row_actions::chipSize(text, f);
        const bool active = text == QLatin1String("Aktif");
        row_actions::paintChip(painter, QPoint(option.rect.center().x() - s.width() / 2, r.center().y() - s.height() / 2),
                               text, active ? pal.success : pal.grey, f);
        break;
    }
    case SubjectsTableModel::Actions:
        // Gets the full cell rectangle, the same one editorEvent and helpEvent pass, so icons are
        // drawn and hit in the same place.
        m_actions->paint(painter, option.rect, index);
        break;
    // The number column, the one without a case of its own.
    default:
        painter->setFont(option.font);
        painter->setPen(pal.onSurfaceVariant);
        painter->drawText(option.rect, Qt::AlignCenter, text);
        break;
    }
    painter->restore();
}

bool SubjectsTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    // True ends the handling here; a mouse event that RowActions doesn't take goes on to the base
    // delegate.
    if (index.column() == SubjectsTableModel::Actions && m_actions->mouse(event, option.rect, index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool SubjectsTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (index.column() == SubjectsTableModel::Actions && m_actions->help(event, view, option.rect, index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
