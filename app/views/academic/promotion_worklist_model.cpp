/*
 * Shows the students up for promotion as table rows and lets the decision and the target class be
 * edited in place. The model keeps a copy of the provider's list; an edit goes from the delegate's
 * combo through setData to the provider, and the rows follow when refresh copies the list again.
 * Flags, colours and texts all depend on the decision, and the delegate reads them through the
 * model's roles. Both classes get the target classes from a callback, so they see the choices
 * valid at that moment.
 */
#include "views/academic/promotion_worklist_model.h"

#include "providers/academic_provider.h"
#include "widgets/chip.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>

namespace velto {

namespace {

// Must give the same value as the function of this name in the promotion section, because the
// default target picked there is looked up here by this id.
qint64 pickerId(const ClassModel &c)
{
    return c.serverId.value_or(c.id.value_or(0));
}

QColor decisionColor(PromotionAction action)
{
    const auto &pal = theme::palette();
    if (action == PromotionAction::Promote)
        return pal.success;
    if (action == PromotionAction::Repeat)
        return pal.amber;
    // Graduate lands here, as would a value outside the three decisions.
    return pal.primary;
}

} // namespace

PromotionWorklistModel::PromotionWorklistModel(AcademicProvider &academic, TargetClasses targets, QObject *parent)
    : RecordRowsModel(parent), m_academic(academic), m_targets(std::move(targets))
{
    refresh();
}

// One list serves both the editor's entries, in this order, and the cell labels, so the two cannot
// drift apart.
QList<std::pair<QString, PromotionAction>> PromotionWorklistModel::decisions()
{
    return {{QStringLiteral("Naik Kelas"), PromotionAction::Promote},
            {QStringLiteral("Tinggal Kelas"), PromotionAction::Repeat},
            {QStringLiteral("Lulus (Alumni)"), PromotionAction::Graduate}};
}

QString PromotionWorklistModel::decisionLabel(PromotionAction action)
{
    for (const auto &[label, value] : decisions())
        if (value == action)
            return label;
    // Reached for an action that is not in the list above.
    return promotionActionName(action);
}

// Empty both when no class is set and when the id is not among the current target classes, for
// example after the target year changed. The Target cell shows its hint in both cases.
QString PromotionWorklistModel::targetName(const std::optional<qint64> &classId) const
{
    if (!classId)
        return {};
    for (const ClassModel &c : m_targets())
        if (pickerId(c) == *classId)
            return c.name;
    return {};
}

void PromotionWorklistModel::refresh()
{
    replaceRows(
        m_academic.promotionStudents(),
        [](const PromotionStudentItem &a, const PromotionStudentItem &b) {
            // The number alone does not identify a student: a local id 5 and a server id 5 can
            // belong to different people, so the kind of id is compared too.
            return a.id == b.id && a.idIsServerId == b.idIsServerId;
        },
        RowRefresh().columns(Decision, Target));
}

int PromotionWorklistModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no columns.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PromotionWorklistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("No"), QStringLiteral("Nama Siswa"), QStringLiteral("NIS / NISN"),
                                    QStringLiteral("Keputusan Promosi"), QStringLiteral("Rombel Tujuan (Jika Naik)")};
    return titles.value(section);
}

Qt::ItemFlags PromotionWorklistModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Decision)
        f |= Qt::ItemIsEditable;
    // A target class makes sense only for a student who moves up. The row is checked first, since
    // flags can be asked for an index beyond the rows. The delegate reads this flag to decide
    // whether to draw the cell as a picker.
    if (index.column() == Target && index.row() < m_rows.size() && m_rows.at(index.row()).action == PromotionAction::Promote)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PromotionWorklistModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const PromotionStudentItem &item = m_rows.at(index.row());
    const auto &pal = theme::palette();
    // Rows alternate, with row 0 white and row 1 tinted.
    if (role == Qt::BackgroundRole)
        return index.row() % 2 ? theme::tone(pal.primary, 98) : QColor(Qt::white);
    if (role == GenderRole && index.column() == Name)
        return item.isMale() ? QStringLiteral("Laki-laki") : QStringLiteral("Perempuan");
    // The raw value for the editor, where DisplayRole gives the text: the decision as an int, or
    // the class id. Without a target it is an invalid QVariant, which setEditorData shows as no
    // selection.
    if (role == ValueRole) {
        if (index.column() == Decision)
            return static_cast<int>(item.action);
        if (index.column() == Target)
            return item.targetClassId ? QVariant(*item.targetClassId) : QVariant();
        return {};
    }
    if (role == Qt::ForegroundRole) {
        if (index.column() == Decision)
            return decisionColor(item.action);
        // Without a promotion the cell holds a fixed remark and takes the decision's colour. A
        // promotion still lacking its class is muted, and one with a class gets no colour here, so
        // the delegate uses its default.
        if (index.column() == Target && item.action != PromotionAction::Promote)
            return decisionColor(item.action);
        if (index.column() == Target && !item.targetClassId)
            return pal.onSurfaceVariant;
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == No)
        return int(Qt::AlignCenter);
    // The three roles share the texts below; only the name differs for accessibility.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case No:
        return index.row() + 1;
    case Name:
        // The gender is drawn as a second line in the cell and is not part of the display text, so
        // a screen reader gets it here.
        if (role == Qt::AccessibleTextRole)
            return item.name + QStringLiteral(", ") + (item.isMale() ? QStringLiteral("Laki-laki") : QStringLiteral("Perempuan"));
        return item.name;
    case Number:
        // An empty NIS or a lone dash counts as missing: "-" with NISN "0051" shows "0051".
        return item.nis.isEmpty() || item.nis == QLatin1String("-") ? item.nisn : item.nis;
    case Decision:
        return decisionLabel(item.action);
    case Target: {
        if (item.action == PromotionAction::Promote) {
            const QString name = targetName(item.targetClassId);
            return name.isEmpty() ? QStringLiteral("-- Pilih Rombel Baru --") : name;
        }
        return item.action == PromotionAction::Repeat ? QStringLiteral("Tetap di tingkat ini") : QStringLiteral("Tercatat sebagai Alumni");
    }
    default:
        return {};
    }
}

// Does not touch m_rows. The provider holds the real state, and the cell shows the new value after
// the next refresh.
bool PromotionWorklistModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != ValueRole || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    // A copy and not a reference, because the provider's changed signal may run refresh and
    // replace m_rows while the update is still using the item.
    const PromotionStudentItem item = m_rows.at(index.row());
    if (index.column() == Decision) {
        bool known = false;
        const int chosen = value.toInt(&known);
        // The value must convert to a number; otherwise it would pass as 0 and be taken for a
        // decision.
        if (!known)
            return false;
        // The current target goes along, so changing the decision does not itself drop the class.
        m_academic.updateStudentAction(item, static_cast<PromotionAction>(chosen), item.targetClassId);
        return true;
    }
    // Repeats the rule from flags, so a caller that bypasses the view cannot set a class for a
    // student who stays or graduates.
    if (index.column() == Target && item.action == PromotionAction::Promote && value.isValid()) {
        m_academic.updateStudentAction(item, PromotionAction::Promote, value.toLongLong());
        return true;
    }
    return false;
}

// --- delegate ----------------------------------------------------------------

PromotionWorklistDelegate::PromotionWorklistDelegate(TargetClasses targets, QObject *parent)
    : QStyledItemDelegate(parent), m_targets(std::move(targets))
{
}

QSize PromotionWorklistDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // At least two lines plus 16, as the name cell needs; a font height of 16 gives a minimum of
    // 48.
    s.setHeight(qMax(s.height(), option.fontMetrics.height() * 2 + 16));
    return s;
}

void PromotionWorklistDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const int column = index.column();
    // The No and Number columns need nothing special. They leave before the painter state is
    // saved, so there is nothing to restore.
    if (column != PromotionWorklistModel::Name && column != PromotionWorklistModel::Decision
        && column != PromotionWorklistModel::Target) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The text is cleared after initStyleOption, which fills it in from the model. The style then
    // draws only the cell's ground, and the text is drawn by hand below without being doubled.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const auto &pal = theme::palette();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    painter->save();
    if (column == PromotionWorklistModel::Name) {
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics fm(bold);
        // Places the two lines around the cell's middle: in a cell 50 high with a centre at 24 and
        // a font height of 16, the name starts at 8 and the gender at 8 + 16 + 2 = 26.
        const int top = r.center().y() - fm.height();
        painter->setFont(bold);
        painter->setPen(pal.onSurface);
        painter->drawText(QRect(r.left(), top, r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(text, Qt::ElideRight, r.width()));
        const QString gender = index.data(PromotionWorklistModel::GenderRole).toString();
        const QFont small = labels::font(option.font, labels::Size::small);
        painter->setFont(small);
        // Compares with the text that the model returns for GenderRole, so the two strings must
        // stay the same.
        painter->setPen(gender == QLatin1String("Laki-laki") ? pal.primary : pal.pink);
        painter->drawText(QRect(r.left(), top + fm.height() + 2, r.width(), fm.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, gender);
    } else {
        // Invalid when the model gives no colour; both branches below then use the normal text
        // colour.
        const QColor colour = index.data(Qt::ForegroundRole).value<QColor>();
        const bool editable = index.flags().testFlag(Qt::ItemIsEditable);
        if (editable) {
            // A picker look: a framed box with a drop-down mark.
            const QRect box = r.adjusted(0, 6, 0, -6);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(pal.outlineVariant, 1));
            painter->setBrush(Qt::white);
            // The half pixel inset puts the 1 pixel outline on whole pixels and keeps it inside
            // the box.
            painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            painter->setPen(colour.isValid() ? colour : pal.onSurface);
            // The 24 on the right keep the text clear of the drop-down mark, which is centred 12
            // from the edge and reaches 4 to either side.
            const QRect textRect = box.adjusted(10, 0, -24, 0);
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
            painter->setPen(QPen(pal.onSurfaceVariant, 1.4));
            const QPointF c(box.right() - 12, box.center().y());
            painter->drawLine(c + QPointF(-4, -2), c + QPointF(0, 2));
            painter->drawLine(c + QPointF(0, 2), c + QPointF(4, -2));
        } else {
            painter->setPen(colour.isValid() ? colour : pal.onSurface);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
        }
    }
    painter->restore();
}

// Opened for the Decision and Target columns, the two that flags can make editable, so the else
// branch serves Target. Each entry carries the value that ValueRole uses, which lets setEditorData
// find the current one.
QWidget *PromotionWorklistDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    auto *combo = new QComboBox(parent);
    if (index.column() == PromotionWorklistModel::Decision) {
        combo->setObjectName(QStringLiteral("promotionDecisionPicker"));
        combo->setAccessibleName(QStringLiteral("Keputusan Promosi"));
        for (const auto &[label, value] : PromotionWorklistModel::decisions())
            combo->addItem(label, static_cast<int>(value));
    } else {
        combo->setObjectName(QStringLiteral("promotionTargetPicker"));
        combo->setAccessibleName(QStringLiteral("Rombel Tujuan"));
        combo->setPlaceholderText(QStringLiteral("-- Pilih Rombel Baru --"));
        for (const ClassModel &c : m_targets())
            combo->addItem(c.name, pickerId(c));
    }
    // A choice is taken at once, not when the editor loses focus.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // Commit comes before close because setModelData reads the choice from the combo. The
        // casts are needed because this function is const and the signals are not.
        Q_EMIT const_cast<PromotionWorklistDelegate *>(this)->commitData(combo);
        Q_EMIT const_cast<PromotionWorklistDelegate *>(this)->closeEditor(combo);
    });
    return combo;
}

void PromotionWorklistDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const QVariant value = index.data(PromotionWorklistModel::ValueRole);
    // findData returns -1 for a class that is no longer offered, so the combo shows its hint and
    // not a wrong class.
    combo->setCurrentIndex(value.isValid() ? combo->findData(value) : -1);
}

void PromotionWorklistDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                             const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    // With nothing picked the model is left alone, so opening an empty picker and leaving it
    // changes nothing.
    if (!combo || combo->currentIndex() < 0)
        return;
    model->setData(index, combo->currentData(), PromotionWorklistModel::ValueRole);
}

} // namespace velto
