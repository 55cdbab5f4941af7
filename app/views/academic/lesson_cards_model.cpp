/*
 * Turns schedule records into the texts of a lesson card and paints each card by hand with its
 * edit and delete icons. LessonCardsModel::data() settles the fallbacks, and paint() reads the
 * finished texts through the roles, so it never handles a record itself. Painting, mouse and
 * tooltip handling all start from cardRect(), which keeps the icons' drawn and clickable places
 * together. A chosen icon leaves the delegate as triggered(), with the action and the row.
 */
#include "views/academic/lesson_cards_model.h"

#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velto {

namespace {

// A missing value and an empty one are treated alike: both give the fallback.
QString orDefault(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

QVariant LessonCardsModel::data(const QModelIndex &index, int role) const
{
    // A row without a record gives an invalid QVariant for any role.
    const ScheduleModel *l = recordAt(index.row());
    if (!l)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return orDefault(l->subjectName, QStringLiteral("Mata Pelajaran"));
    case TimeRole:
        return l->startTime + QStringLiteral(" - ") + l->endTime;
    case SemesterRole:
        return QStringLiteral("Sem. %1").arg(l->semester);
    case TeacherRole:
        return orDefault(l->teacherName, QStringLiteral("-"));
    case ClassRole:
        return orDefault(l->className, QStringLiteral("Semua Kelas"));
    // Has no fallback text: an empty result tells paint() to leave the notes out.
    case NotesRole:
        return l->notes.value_or(QString());
    // Built from the other roles, so it speaks the same fallbacks the card shows. A lesson from
    // 07:00 to 07:45 with no subject, teacher or class reads "07:00 - 07:45, Mata Pelajaran, -,
    // Semua Kelas".
    case Qt::AccessibleTextRole:
        return QStringList{data(index, TimeRole).toString(), data(index, Qt::DisplayRole).toString(),
                           data(index, TeacherRole).toString(), data(index, ClassRole).toString()}
            .join(QStringLiteral(", "));
    default:
        return {};
    }
}

// The cell holds the card plus the gap to its right and below it. sizeHint() adds the same Gap to
// the height, so the card comes out exactly CardHeight high.
QRect LessonCardDelegate::cardRect(const QRect &cell)
{
    return cell.adjusted(0, 0, -Gap, -Gap);
}

namespace {
// Used both by the RowActions object and by actionRect(), so the rectangle reported for an icon
// follows any change made here.
const RowActions::Look kLook{26, 6, Qt::AlignRight | Qt::AlignTop, QPoint(11, 12), RowActions::Ground::Container};
} // namespace

LessonCardDelegate::LessonCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), kLook, this))
{
    // Passes on only the row, which is valid for the model as it stands at that moment.
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(LessonAction(action), index.row()); });
}

const QList<RowAction> &LessonCardDelegate::actions()
{
    // The position in this list is the action's number, cast to and from LessonAction, so the
    // order here must match the enum's.
    static const QList<RowAction> list{
        {icons::Glyph::Edit, QStringLiteral("Ubah Jadwal"), false, QKeySequence(Qt::Key_F2)},
        {icons::Glyph::Delete, QStringLiteral("Hapus Jadwal"), true},
    };
    return list;
}

QRect LessonCardDelegate::actionRect(const QRect &cell, LessonAction action)
{
    return RowActions::place(kLook, int(actions().size()), cardRect(cell), int(action));
}

QSize LessonCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(m_cellWidth, CardHeight + Gap);
}

void LessonCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    const QRect card = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The border turns violet on the card with the keyboard focus.
    painter->setPen(QPen(option.state & QStyle::State_HasFocus ? pal.violet : pal.outlineVariant, 1));
    painter->setBrush(Qt::white);
    // A 1-pixel line is drawn centred on its path; moving the path in by half a pixel puts it on
    // whole pixels and inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRect inner = card.adjusted(14, 12, -14, -12);
    QFont mono = labels::mono(option.font);
    mono.setWeight(QFont::DemiBold);
    const QFontMetrics monoFm(mono);
    painter->setFont(mono);
    painter->setPen(pal.violet);
    const QString time = index.data(LessonCardsModel::TimeRole).toString();
    // As wide as the time itself, because the semester chip is placed from its right edge.
    const QRect timeRect(inner.left(), inner.top() + 2, monoFm.horizontalAdvance(time), 22);
    painter->drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter, time);
    QFont small = labels::font(option.font, labels::Size::caption);
    small.setWeight(QFont::DemiBold);
    const QString sem = index.data(LessonCardsModel::SemesterRole).toString();
    const QSize semSize = row_actions::chipSize(sem, small);
    // Centred on the time's line: with the card's top at 0, that line covers 14 to 35, its centre
    // is 24, and a chip 18 high starts at 15.
    row_actions::paintChip(painter, QPoint(timeRect.right() + 8, timeRect.center().y() - semSize.height() / 2), sem,
                           pal.primary, small);
    m_actions->paint(painter, card, index);

    const QFont title = labels::font(option.font, labels::Size::section, labels::Weight::bold);
    const QFontMetrics titleFm(title);
    // The time's line ends 2 + 22 = 24 below the inner top, so 16 pixels stay free above the
    // title.
    int y = inner.top() + 40;
    painter->setFont(title);
    painter->setPen(pal.onSurface);
    painter->drawText(QRect(inner.left(), y, inner.width(), titleFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleFm.elidedText(index.data().toString(), Qt::ElideRight, inner.width()));
    y += titleFm.height() + 4;
    painter->setFont(option.font);
    painter->setPen(pal.onSurfaceVariant);
    painter->drawText(QRect(inner.left(), y, inner.width(), option.fontMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data(LessonCardsModel::TeacherRole).toString(), Qt::ElideRight,
                                                    inner.width()));
    const QString cls = index.data(LessonCardsModel::ClassRole).toString();
    const QSize clsSize = row_actions::chipSize(cls, small);
    // Anchored to the card's bottom, not to the lines above. The returned rectangle tells the
    // notes where to begin.
    const QRect chip = row_actions::paintChip(painter, QPoint(inner.left(), inner.bottom() - clsSize.height()), cls,
                                              pal.violet, small);
    const QString notes = index.data(LessonCardsModel::NotesRole).toString();
    if (!notes.isEmpty()) {
        // The small font is semi-bold for the chips, so the weight has to be set back for the
        // notes.
        QFont italic = small;
        italic.setItalic(true);
        italic.setWeight(QFont::Normal);
        painter->setFont(italic);
        painter->setPen(pal.grey);
        // The notes get what the chip leaves: with the chip ending at 90 and the inner edge at
        // 300, they start at 98 and are 202 wide, cut with an ellipsis.
        const QRect notesRect(chip.right() + 8, chip.top(), inner.right() - chip.right() - 8, chip.height());
        painter->drawText(notesRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(italic).elidedText(notes, Qt::ElideRight, notesRect.width()));
    }
    // The view paints the other cards with the same painter, so font, pen and brush must not carry
    // over.
    painter->restore();
}

bool LessonCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // An event the icons use stops here; the others get the normal handling.
    if (m_actions->mouse(event, cardRect(option.rect), index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool LessonCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (m_actions->help(event, view, cardRect(option.rect), index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
