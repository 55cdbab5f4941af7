/*
 * Shows staff attendance as cards: the model turns the provider's rows into texts by role, and the
 * delegate paints those texts and handles the menu button. The model stores just the employee ids
 * as its row keys and reads the texts from the provider at the time of each request. refresh()
 * must therefore run after the provider's list changes, so that the row count and the views follow
 * it. A status string drives both the colours and the wording, through case-insensitive matching.
 * The delegate keeps no state; drawing, clicks and tooltips agree because they derive the button
 * from the same card rectangle.
 */
#include "views/attendance/staff_attendance_list.h"

#include "providers/attendance_provider.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velto {

namespace staff_status {

namespace {
enum class Kind { Present, Late, Excused, Absent, None };

// Ignores case. Three kinds need the whole word, but "izin" and "sakit" match anywhere, so "Izin
// Dinas" is Excused while "Hadir Pagi" is None.
Kind kindOf(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("hadir"))
        return Kind::Present;
    if (s == QLatin1String("terlambat"))
        return Kind::Late;
    if (s.contains(QLatin1String("izin")) || s.contains(QLatin1String("sakit")))
        return Kind::Excused;
    if (s == QLatin1String("alpa"))
        return Kind::Absent;
    return Kind::None;
}
} // namespace

QColor colour(const QString &status)
{
    const theme::Palette &p = theme::palette();
    switch (kindOf(status)) {
    case Kind::Present:
        return p.success;
    case Kind::Late:
        return p.amber;
    case Kind::Excused:
        return p.primary;
    case Kind::Absent:
        return p.error;
    case Kind::None:
        // Naming None instead of using a default lets a compiler warn when a new Kind has no
        // colour here.
        break;
    }
    return p.onSurfaceVariant;
}

// Uses the same classification as colour(), so an icon or text always sits on the background of
// its own kind. An unmatched status gets the neutral pair.
QColor tint(const QString &status)
{
    const theme::Palette &p = theme::palette();
    switch (kindOf(status)) {
    case Kind::Present:
        return p.successContainer;
    case Kind::Late:
        return p.amberContainer;
    case Kind::Excused:
        return p.primaryContainer;
    case Kind::Absent:
        return p.errorContainer;
    case Kind::None:
        break;
    }
    return p.background;
}

} // namespace staff_status

namespace {
// Decides which of the two text lines carries the NIP: the detail line while this is true, the
// method line otherwise. Both must use this same test, or the NIP would show twice or not at all.
bool notRecorded(const QString &status)
{
    return status.toLower().contains(QLatin1String("belum"));
}
} // namespace

StaffAttendanceListModel::StaffAttendanceListModel(AttendanceProvider &attendance, QObject *parent)
    : RecordRowsModel(parent), m_attendance(attendance)
{
    refresh();
}

QString StaffAttendanceListModel::detailLine(const QString &date, const QString &nip, const QString &timeIn,
                                             const QString &timeOut, const QString &status)
{
    // The NIP takes the place of the times here, with "-" when it is empty, so the line keeps its
    // shape.
    if (notRecorded(status))
        return date + QStringLiteral(" \u2022 NIP: ") + (nip.isEmpty() ? QStringLiteral("-") : nip);
    return date + QStringLiteral(" \u2022 Masuk: ") + timeIn + QStringLiteral(" | Pulang: ") + timeOut;
}

QString StaffAttendanceListModel::methodLine(const QString &method, const QString &nip, const QString &status)
{
    QString line = QStringLiteral("Metode: ") + method;
    if (!nip.isEmpty() && !notRecorded(status))
        line += QStringLiteral(" \u2022 NIP: ") + nip;
    return line;
}

void StaffAttendanceListModel::refresh()
{
    QList<qint64> staff;
    for (const auto &row : m_attendance.employeeAttendances())
        staff << row.employeeId;
    // Comparing ids alone means a new status or time for the same staff, in the same order,
    // doesn't count as a different list.
    replaceRows(staff, std::equal_to<qint64>());
}

QVariant StaffAttendanceListModel::data(const QModelIndex &index, int role) const
{
    const auto &rows = m_attendance.employeeAttendances();
    // The provider's list can change before refresh() runs, so the row must exist in both lists.
    // With 5 stored ids and 3 provider rows, row 4 gives an empty value instead of reading past
    // the end.
    if (!index.isValid() || index.row() >= rows.size() || index.row() >= m_rows.size())
        return {};
    const auto &row = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.employeeName;
    case StatusRole:
        return row.status;
    case DetailRole:
        return detailLine(row.date, row.nip, row.timeIn, row.timeOut, row.status);
    case MethodRole:
        return methodLine(row.method, row.nip, row.status);
    // The card is painted by hand, so a screen reader gets its content from here, including the
    // status that is otherwise only in the badge.
    case Qt::AccessibleTextRole:
        return row.employeeName + QStringLiteral(", ") + row.status + QStringLiteral(", ") +
               detailLine(row.date, row.nip, row.timeIn, row.timeOut, row.status);
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Tekan Enter untuk mencatat atau mengubah status presensi");
    default:
        return {};
    }
}

// --- delegate -----------------------------------------------------------------

QRect StaffAttendanceDelegate::menuRect(const QRect &card)
{
    // Expects the card already inset by 1 pixel on each side, as all callers pass it. A 400 by 84
    // item at (0, 0) gives a card from 1 to 398 across with its centre at y 41, so the button
    // starts at (358, 25).
    return QRect(card.right() - 40, card.center().y() - 16, 32, 32);
}

QSize StaffAttendanceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // 400 is the fallback while the option has no width yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, cardHeight);
}

void StaffAttendanceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const theme::Palette &pal = theme::palette();
    const QString status = index.data(StaffAttendanceListModel::StatusRole).toString();
    const QColor colour = staff_status::colour(status);
    const QColor tint = staff_status::tint(status);
    const QRect card = option.rect.adjusted(1, 1, -1, -1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool current = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
    painter->setPen(QPen(current ? pal.primary : pal.outlineVariant, current ? 1.5 : 1));
    painter->setBrush(pal.surface);
    // The half-pixel inset centres a 1 pixel outline on whole pixels, which keeps it sharp under
    // antialiasing.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    // The person icon in the status colours.
    const QRect avatar(card.left() + 16, card.center().y() - 22, 44, 44);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawEllipse(avatar);
    painter->setBrush(colour);
    const QPointF c = avatar.center();
    painter->drawEllipse(QRectF(c.x() - 6, c.y() - 12, 12, 12));
    QPainterPath shoulders;
    shoulders.moveTo(c.x() - 12, c.y() + 13);
    // The curve peaks 4 pixels below the centre, (13 + 3 + 3 + 13) / 8, and the head ends at the
    // centre, which leaves a gap between them.
    shoulders.cubicTo(c.x() - 12, c.y() + 1, c.x() + 12, c.y() + 1, c.x() + 12, c.y() + 13);
    shoulders.closeSubpath();
    painter->drawPath(shoulders);

    // The badge with the status in capitals, left of the menu button.
    const QFont badgeFont = labels::font(option.font, labels::Size::caption, labels::Weight::bold);
    const QFontMetrics bm(badgeFont);
    const QString badge = status.toUpper();
    const QRect menu = menuRect(card);
    // Adds 10 pixels of padding on each side. The status is never shortened, so a longer one takes
    // its room from the text column.
    const int badgeWidth = bm.horizontalAdvance(badge) + 20;
    const QRect badgeRect(menu.left() - 10 - badgeWidth, card.center().y() - 12, badgeWidth, 24);
    painter->setBrush(tint);
    painter->drawRoundedRect(badgeRect, 12, 12);
    painter->setFont(badgeFont);
    painter->setPen(colour);
    painter->drawText(badgeRect, Qt::AlignCenter, badge);

    // Three dots.
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.onSurfaceVariant);
    for (int i = -1; i <= 1; ++i)
        painter->drawEllipse(QPointF(menu.center().x() + 0.5, menu.center().y() + 0.5 + i * 6), 2, 2);

    // Name, times, method.
    const int textLeft = avatar.right() + 14;
    // All three lines stop 12 pixels before the badge. In the 400 pixel item, a 70 pixel badge
    // starts at 278 and the text at 74, leaving 192.
    const int textWidth = badgeRect.left() - 12 - textLeft;
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    const QFontMetrics nm(bold);
    const QFont small = labels::font(option.font, labels::Size::small);
    const QFontMetrics sm(small);
    const int lineGap = 3;
    // Three lines and two gaps, centred as one block. Heights of 18 and 14 give 18 + 28 + 6 = 52,
    // so the name starts 26 above the card's centre.
    const int total = nm.height() + 2 * sm.height() + 2 * lineGap;
    int y = card.center().y() - total / 2;
    painter->setFont(bold);
    painter->setPen(pal.onSurface);
    painter->drawText(QRect(textLeft, y, textWidth, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nm.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    y += nm.height() + lineGap;
    painter->setFont(small);
    painter->setPen(pal.onSurfaceVariant);
    painter->drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      sm.elidedText(index.data(StaffAttendanceListModel::DetailRole).toString(), Qt::ElideRight,
                                    textWidth));
    y += sm.height() + lineGap;
    painter->setPen(pal.grey);
    painter->drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      sm.elidedText(index.data(StaffAttendanceListModel::MethodRole).toString(), Qt::ElideRight,
                                    textWidth));
    painter->restore();
}

bool StaffAttendanceDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect menu = menuRect(option.rect.adjusted(1, 1, -1, -1));
        // The mouse position and option.rect are both in viewport coordinates, so they compare
        // directly.
        if (menu.contains(mouse->position().toPoint())) {
            const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
            // Mapped through the viewport rather than the view, whose frame would shift the point.
            const QPoint corner = view ? view->viewport()->mapToGlobal(menu.bottomLeft()) : menu.bottomLeft();
            Q_EMIT menuRequested(index.row(), corner);
            // Reports the release as handled, so the base delegate doesn't process it too.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Only the button has a tooltip. Elsewhere the base class asks the model for tooltip text, and
// data() returns none for that role.
bool StaffAttendanceDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (menuRect(option.rect.adjusted(1, 1, -1, -1)).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Catat / Ubah Status Presensi"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
