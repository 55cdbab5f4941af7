#include "views/academic/lesson_cards_model.h"

#include "views/academic/row_actions.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velto {

namespace {

QString orDefault(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

} // namespace

QVariant LessonCardsModel::data(const QModelIndex &index, int role) const
{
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
    case NotesRole:
        return l->notes.value_or(QString());
    case Qt::AccessibleTextRole:
        return QStringList{data(index, TimeRole).toString(), data(index, Qt::DisplayRole).toString(),
                           data(index, TeacherRole).toString(), data(index, ClassRole).toString()}
            .join(QStringLiteral(", "));
    default:
        return {};
    }
}

QRect LessonCardDelegate::cardRect(const QRect &cell)
{
    return cell.adjusted(0, 0, -Gap, -Gap);
}

QRect LessonCardDelegate::actionRect(const QRect &cell, LessonAction action)
{
    const QRect card = cardRect(cell);
    const int size = 26;
    const int right = card.right() - 12 - (action == LessonAction::Edit ? size + 6 : 0);
    return QRect(right - size + 1, card.top() + 12, size, size);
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
    painter->setPen(QPen(option.state & QStyle::State_HasFocus ? pal.violet : pal.outlineVariant, 1));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QRect inner = card.adjusted(14, 12, -14, -12);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(option.font.pointSizeF());
    mono.setWeight(QFont::DemiBold);
    const QFontMetrics monoFm(mono);
    painter->setFont(mono);
    painter->setPen(pal.violet);
    const QString time = index.data(LessonCardsModel::TimeRole).toString();
    const QRect timeRect(inner.left(), inner.top() + 2, monoFm.horizontalAdvance(time), 22);
    painter->drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter, time);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    small.setWeight(QFont::DemiBold);
    const QString sem = index.data(LessonCardsModel::SemesterRole).toString();
    const QSize semSize = row_actions::chipSize(sem, small);
    row_actions::paintChip(painter, QPoint(timeRect.right() + 8, timeRect.center().y() - semSize.height() / 2), sem,
                           pal.primary, small);
    const QList<row_actions::Action> icons{{row_actions::Glyph::Edit, QStringLiteral("Ubah Jadwal"), false},
                                           {row_actions::Glyph::Delete, QStringLiteral("Hapus Jadwal"), true}};
    for (LessonAction a : {LessonAction::Edit, LessonAction::Delete}) {
        const QRect r = actionRect(option.rect, a);
        const bool danger = a == LessonAction::Delete;
        painter->setPen(Qt::NoPen);
        painter->setBrush(danger ? pal.errorContainer : pal.violetContainer);
        painter->drawRoundedRect(QRectF(r), 6, 6);
        row_actions::paintGlyph(painter, QRectF(r), icons.at(int(a)).glyph, danger ? pal.error : pal.violet);
    }

    QFont title = option.font;
    title.setPointSizeF(option.font.pointSizeF() * 1.15);
    title.setWeight(QFont::Bold);
    const QFontMetrics titleFm(title);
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
    const QRect chip = row_actions::paintChip(painter, QPoint(inner.left(), inner.bottom() - clsSize.height()), cls,
                                              pal.violet, small);
    const QString notes = index.data(LessonCardsModel::NotesRole).toString();
    if (!notes.isEmpty()) {
        QFont italic = small;
        italic.setItalic(true);
        italic.setWeight(QFont::Normal);
        painter->setFont(italic);
        painter->setPen(pal.grey);
        const QRect notesRect(chip.right() + 8, chip.top(), inner.right() - chip.right() - 8, chip.height());
        painter->drawText(notesRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(italic).elidedText(notes, Qt::ElideRight, notesRect.width()));
    }
    painter->restore();
}

bool LessonCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (LessonAction a : {LessonAction::Edit, LessonAction::Delete}) {
            if (mouse->button() == Qt::LeftButton && actionRect(option.rect, a).contains(mouse->position().toPoint())) {
                Q_EMIT triggered(a, index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool LessonCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        for (LessonAction a : {LessonAction::Edit, LessonAction::Delete}) {
            if (actionRect(option.rect, a).contains(event->pos())) {
                QToolTip::showText(event->globalPos(),
                                   a == LessonAction::Edit ? QStringLiteral("Ubah Jadwal") : QStringLiteral("Hapus Jadwal"),
                                   view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace velto
