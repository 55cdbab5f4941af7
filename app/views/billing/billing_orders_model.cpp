#include "views/billing/billing_orders_model.h"

#include "core/support/number_format.h"
#include "views/billing/tab_tagihan_figures.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace velto {

namespace {
constexpr int kCellPadX = 6;
constexpr int kArrowSize = 16;

QRect arrowRect(const QRect &cell)
{
    return QRect(cell.center().x() - 12, cell.center().y() - 12, 24, 24);
}
} // namespace

BillingOrdersModel::BillingOrdersModel(QObject *parent) : RecordRowsModel(parent) {}

void BillingOrdersModel::setOrders(const QList<BillingOrderModel> &orders)
{
    replaceRows(orders, [](const BillingOrderModel &a, const BillingOrderModel &b) {
        return a.id == b.id && a.orderNumber == b.orderNumber;
    });
}

int BillingOrdersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillingOrdersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const BillingOrderModel &order = m_rows.at(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (column) {
        case Number:
            return order.orderNumber;
        case Package:
            return role == Qt::AccessibleTextRole ? order.packageName + QStringLiteral(", ") + order.duration
                                                  : order.packageName;
        case Date:
            return order.createdAt;
        case Total:
            return number_format::money(order.totalAmount);
        case Method:
            return order.paymentMethod.toUpper();
        case Status:
            return billing_figures::orderStatus(order).label;
        case Action:
            return role == Qt::AccessibleTextRole ? QVariant(QStringLiteral("Lihat Faktur")) : QVariant();
        }
    }
    switch (role) {
    case Qt::FontRole:
        if (column == Number) {
            QFont mono = labels::mono();
            mono.setBold(true);
            return mono;
        }
        break;
    case Qt::ToolTipRole:
        if (column == Action)
            return QStringLiteral("Lihat Faktur");
        break;
    case PillColorRole:
        if (column == Method)
            return theme::palette().primary;
        if (column == Status)
            return billing_figures::toneColor(billing_figures::orderStatus(order).tone);
        break;
    case SecondLineRole:
        if (column == Package)
            return order.duration;
        break;
    case ActionRole:
        return column == Action;
    }
    return {};
}

QVariant BillingOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles{QStringLiteral("NO. ORDER"),         QStringLiteral("PAKET / LAYANAN"),
                                    QStringLiteral("TANGGAL"),           QStringLiteral("TOTAL TAGIHAN"),
                                    QStringLiteral("METODE PEMBAYARAN"), QStringLiteral("STATUS"),
                                    QStringLiteral("AKSI")};
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}

void BillingOrdersDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant pill = index.data(BillingOrdersModel::PillColorRole);
    const QString second = index.data(BillingOrdersModel::SecondLineRole).toString();
    const bool action = index.data(BillingOrdersModel::ActionRole).toBool();
    if (!pill.isValid() && second.isEmpty() && !action) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The cell's background (hover, focus) without text; a plain cell has none to draw.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const bool plainCell = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus))
                           && opt.backgroundBrush.style() == Qt::NoBrush && opt.icon.isNull()
                           && !(opt.features & QStyleOptionViewItem::HasCheckIndicator);
    if (!plainCell) {
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    painter->save();
    const QRect cell = option.rect;
    if (pill.isValid()) {
        paintPill(painter, QPoint(cell.left() + kCellPadX, cell.center().y()), index.data().toString(),
                  pill.value<QColor>(), opt.font);
    } else if (!second.isEmpty()) {
        const auto &pal = theme::palette();
        QFont main = opt.font;
        const QFont small = labels::font(opt.font, labels::Size::caption);
        const QFontMetrics fm(main), sm(small);
        // Two lines sharing the cell's height, as a two-label column would.
        const QRect text = cell.adjusted(kCellPadX, 2, -kCellPadX, -2);
        const QRect top(text.left(), text.top(), text.width(), text.height() / 2);
        const QRect bottom(text.left(), top.bottom() + 1, text.width(), text.height() - top.height());
        painter->setFont(main);
        painter->setPen(pal.onSurface);
        painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setFont(small);
        painter->setPen(pal.grey);
        painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(second, Qt::ElideRight, text.width()));
    } else {
        const QRect target = arrowRect(cell);
        if (opt.state & QStyle::State_MouseOver) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme::palette().violetContainer);
            painter->drawRoundedRect(target, 4, 4);
        }
        static const QIcon arrow = icons::tinted(icons::standard(QStyle::SP_ArrowRight), theme::palette().violet);
        const QRect iconRect(target.center().x() - kArrowSize / 2 + 1, target.center().y() - kArrowSize / 2 + 1,
                             kArrowSize, kArrowSize);
        arrow.paint(painter, iconRect);
    }
    painter->restore();
}

bool BillingOrdersDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (index.data(BillingOrdersModel::ActionRole).toBool() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && arrowRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT openRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace velto
