/*
 * Shows the provider's student attendances as a sheet with status circles and editable notes. The
 * model keeps just the student ids as row identities and reads everything else live from the
 * provider, so refresh() has to follow a change of the provider's list. A clicked circle leaves
 * the delegate as statusPicked, and the receiver has to store it; typed notes travel through
 * commitData, setModelData and setData into the provider. The attendance_status helpers hold the
 * one list of statuses from which circles, letters and keys are derived.
 */
#include "views/attendance/attendance_sheet_model.h"

#include "providers/attendance_provider.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

namespace velto {

namespace attendance_status {

// The order sets the circles from left to right and the steps of the space key.
const QStringList &all()
{
    static const QStringList statuses{QStringLiteral("Hadir"), QStringLiteral("Sakit"), QStringLiteral("Izin"),
                                      QStringLiteral("Alpa")};
    return statuses;
}

QString letter(const QString &status)
{
    // Shown in the circle and used as the shortcut key, so the statuses need different first
    // letters.
    return status.left(1).toUpper();
}

QColor colour(const QString &status)
{
    const theme::Palette &p = theme::palette();
    if (status == QLatin1String("Sakit"))
        return p.primary;
    if (status == QLatin1String("Izin"))
        return p.amber;
    if (status == QLatin1String("Alpa"))
        return p.error;
    // "Hadir" and any text not known here share this colour.
    return p.success;
}

// Gives the container shade that goes with colour(), with the same fallback.
QColor tint(const QString &status)
{
    const theme::Palette &p = theme::palette();
    if (status == QLatin1String("Sakit"))
        return p.primaryContainer;
    if (status == QLatin1String("Izin"))
        return p.amberContainer;
    if (status == QLatin1String("Alpa"))
        return p.errorContainer;
    return p.successContainer;
}

// Returns the status a key press selects, or an empty string for a key that means nothing here.
QString forKey(int key, const QString &current)
{
    const QStringList &statuses = all();
    if (key == Qt::Key_Space) {
        const auto at = statuses.indexOf(current);
        // Space steps on and wraps: from "Alpa" at 3, (3 + 1) % 4 gives 0, "Hadir". A status not
        // in the list has index -1 and starts at "Hadir" too.
        return statuses.at(at < 0 ? 0 : (at + 1) % statuses.size());
    }
    for (const QString &status : statuses)
        if (key == Qt::Key_A + (letter(status).at(0).unicode() - u'A'))
            return status;
    return {};
}

void announce(QTableView *sheet, int row)
{
    // Without an active assistive tool there is nobody to tell, and no accessible objects need to
    // be created.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(sheet);
    QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface *cell = cells ? cells->cellAt(row, AttendanceSheetModel::Status) : nullptr;
    if (!cell)
        return;
    // The status is part of the cell's accessible text, so a new status is a new name. Call this
    // once the status is stored, or the old one may be read out.
    QAccessibleEvent named(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

} // namespace attendance_status

AttendanceSheetModel::AttendanceSheetModel(AttendanceProvider &attendance, QObject *parent)
    : RecordRowsModel(parent), m_attendance(attendance)
{
    refresh();
}

void AttendanceSheetModel::refresh()
{
    const auto &rows = m_attendance.studentAttendances();
    QList<qint64> students;
    for (const auto &row : rows)
        students << row.studentId;
    // Rows are matched by student id. A changed status or note leaves the ids equal, so those two
    // columns are named for refreshing explicitly.
    replaceRows(students, std::equal_to<qint64>(), RowRefresh().columns(Status, Notes));
}

int AttendanceSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AttendanceSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("NO"), QStringLiteral("NAMA SISWA"), QStringLiteral("NIS"),
                                    QStringLiteral("STATUS KEHADIRAN"), QStringLiteral("CATATAN / ALASAN")};
    return titles.value(section);
}

Qt::ItemFlags AttendanceSheetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only notes open an editor; the status is changed through its circles or keys.
    if (index.column() == Notes)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant AttendanceSheetModel::data(const QModelIndex &index, int role) const
{
    const auto &rows = m_attendance.studentAttendances();
    // The provider's list can change before refresh() runs, so both sizes are checked. If it has
    // shrunk from 30 to 28 while the model still has 30 rows, rows 28 and 29 give nothing.
    if (!index.isValid() || index.row() >= rows.size() || index.row() >= m_rows.size())
        return {};
    const auto &row = rows.at(index.row());
    const QString nisn = row.nisn && !row.nisn->isEmpty() ? *row.nisn : QStringLiteral("-");
    const QString notes = row.notes.value_or(QString());
    if (role == NisnRole)
        return nisn;
    if (role == StatusRole)
        return row.status;
    if (role == Qt::TextAlignmentRole && index.column() == No)
        return int(Qt::AlignCenter);
    if (role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case No:
            return QString::number(index.row() + 1);
        case Name:
            return row.studentName + QStringLiteral(", NISN: ") + nisn;
        case Nis:
            return row.nis;
        case Status:
            return QStringLiteral("Status kehadiran %1: %2").arg(row.studentName, row.status);
        case Notes:
            return notes.isEmpty() ? QStringLiteral("Catatan kosong") : notes;
        }
    }
    if (role == Qt::AccessibleDescriptionRole && index.column() == Status)
        return QStringLiteral("Tekan H, S, I atau A untuk mengubah status, Spasi untuk status berikutnya");
    if (role == Qt::ToolTipRole && index.column() == Status)
        return QStringLiteral("H = Hadir, S = Sakit, I = Izin, A = Alpa, Spasi = status berikutnya");
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case No:
        return index.row() + 1;
    case Name:
        return row.studentName;
    case Nis:
        return row.nis;
    case Status:
        // No display text, as the circles are drawn in its place; the delegate gets the status
        // through StatusRole.
        return role == Qt::DisplayRole ? QVariant() : QVariant(row.status);
    case Notes:
        return notes;
    }
    return {};
}

bool AttendanceSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Notes || role != Qt::EditRole)
        return false;
    // The row number is used as the position in the provider's list, so the model's rows must keep
    // the provider's order.
    m_attendance.updateStudentNotes(index.row(), value.toString());
    Q_EMIT dataChanged(index, index);
    return true;
}

// --- delegate -----------------------------------------------------------------

QRect AttendanceSheetDelegate::circleRect(const QRect &cell, int which)
{
    // Paint and editorEvent both take their circles from here, so the drawn circle is the one that
    // reacts. With a size of 30 and a gap of 8, circle 2 would start 12 + 2 * 38 = 88 pixels into
    // the cell.
    const int x = cell.left() + 12 + which * (circleSize + circleGap);
    return QRect(x, cell.center().y() - circleSize / 2 + 1, circleSize, circleSize);
}

QSize AttendanceSheetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // A 16-pixel font asks for 50 and gets the minimum of 52; a 20-pixel font gets 58.
    const int height = qMax(52, option.fontMetrics.height() * 2 + 18);
    // Room for four circles, three gaps and 12 pixels at each end; another status would need these
    // counts raised.
    if (index.column() == AttendanceSheetModel::Status)
        return QSize(24 + 4 * circleSize + 3 * circleGap, height);
    return QSize(base.width() + 16, height);
}

void AttendanceSheetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const int column = index.column();
    const theme::Palette &pal = theme::palette();
    if (column == AttendanceSheetModel::No || column == AttendanceSheetModel::Nis) {
        QStyledItemDelegate::paint(painter, option, index);
    } else {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The style paints background and selection only; the content is drawn further down.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    }
    // The one-pixel divider between rows.
    painter->save();
    // Drawn after the background, which would otherwise cover it, and before antialiasing is
    // switched on.
    painter->setPen(QPen(pal.outlineVariant, 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
    if (column == AttendanceSheetModel::No || column == AttendanceSheetModel::Nis)
        return;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect.adjusted(8, 0, -8, 0);
    if (column == AttendanceSheetModel::Name) {
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics fm(bold);
        // The name ends at the cell's centre and the NISN line starts 2 pixels under it: with the
        // centre at 26 and a 16-pixel font, the name starts at 10 and the NISN at 28.
        const QRect top(cell.left(), cell.center().y() - fm.height(), cell.width(), fm.height());
        painter->setFont(bold);
        painter->setPen(pal.onSurface);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(index.data().toString(), Qt::ElideRight, top.width()));
        const QFont small = labels::font(option.font, labels::Size::small);
        const QFontMetrics sm(small);
        const QRect bottom(cell.left(), cell.center().y() + 2, cell.width(), sm.height());
        painter->setFont(small);
        painter->setPen(pal.onSurfaceVariant);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                          sm.elidedText(QStringLiteral("NISN: ") + index.data(AttendanceSheetModel::NisnRole).toString(),
                                        Qt::ElideRight, bottom.width()));
    } else if (column == AttendanceSheetModel::Status) {
        const QString current = index.data(AttendanceSheetModel::StatusRole).toString();
        QFont bold = option.font;
        bold.setWeight(QFont::Bold);
        painter->setFont(bold);
        const QStringList &statuses = attendance_status::all();
        for (int i = 0; i < statuses.size(); ++i) {
            const QRect r = circleRect(option.rect, i);
            const QColor colour = attendance_status::colour(statuses.at(i));
            // A status outside the list matches no circle, so all four stay hollow.
            const bool on = statuses.at(i) == current;
            painter->setPen(on ? QPen(colour, 1.5) : QPen(pal.outline, 1.2));
            painter->setBrush(on ? QBrush(colour) : QBrush(Qt::transparent));
            // The inset is half of the 1.5 pen, which keeps the outline inside the rectangle that
            // takes the clicks.
            painter->drawEllipse(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75));
            painter->setPen(on ? pal.onPrimary : pal.grey);
            painter->drawText(r, Qt::AlignCenter, attendance_status::letter(statuses.at(i)));
        }
    } else if (column == AttendanceSheetModel::Notes) {
        // Looks like the one-line field it becomes when edited.
        const QRect field = cell.adjusted(0, 9, 0, -9);
        painter->setPen(QPen(pal.outline, 1));
        painter->setBrush(pal.surface);
        // The half-pixel inset puts the one-pixel outline on pixel centres, so its straight edges
        // stay sharp.
        painter->drawRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QString notes = index.data().toString();
        painter->setFont(option.font);
        // An empty note shows the same hint as the editor's placeholder, in grey so that it
        // doesn't read as a real note.
        painter->setPen(notes.isEmpty() ? pal.grey : pal.onSurface);
        const QRect text = field.adjusted(9, 0, -9, 0);
        const QString shown = notes.isEmpty() ? QStringLiteral("Keterangan opsional...") : notes;
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(shown, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

bool AttendanceSheetDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Reacts to the release, not the press; the type check is also what makes the cast to
    // QMouseEvent valid.
    if (index.column() == AttendanceSheetModel::Status && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QStringList &statuses = attendance_status::all();
        for (int i = 0; i < statuses.size(); ++i) {
            if (circleRect(option.rect, i).contains(mouse->position().toPoint())) {
                // Nothing is written to the model here, and the signal is sent even when the
                // circle is already the current one.
                Q_EMIT statusPicked(index.row(), statuses.at(i));
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget *AttendanceSheetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("attendanceNotesEditor"));
    edit->setPlaceholderText(QStringLiteral("Keterangan opsional..."));
    edit->setAccessibleName(QStringLiteral("Catatan / alasan baris ") + QString::number(index.row() + 1));
    // Each keystroke reaches the holder, so nothing typed waits for the editor to close.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        // The cast is needed because createEditor is const and commitData is not. textEdited fires
        // for typing but not for setText, so filling the editor doesn't commit again.
        Q_EMIT const_cast<AttendanceSheetDelegate *>(this)->commitData(edit);
    });
    return edit;
}

void AttendanceSheetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString notes = index.data(Qt::EditRole).toString();
    // Each keystroke is committed and comes back here through dataChanged. Setting the same text
    // again would throw the cursor to the end while the user types in the middle of a note.
    if (edit->text() != notes) {
        edit->setText(notes);
        edit->setCursorPosition(int(notes.size()));
    }
}

void AttendanceSheetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

void AttendanceSheetDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    // Covers the field that paint draws in this cell: the same 8 pixels at the sides and one pixel
    // more above and below.
    editor->setGeometry(option.rect.adjusted(8, 8, -8, -8));
}

} // namespace velto
