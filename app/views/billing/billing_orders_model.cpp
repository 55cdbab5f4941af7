#include "views/billing/billing_orders_model.h"

#include "core/support/number_format.h"
#include "views/billing/billing_text.h"
#include "views/billing/tab_tagihan_figures.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/kept_text.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QSignalBlocker>

namespace velto {

namespace {
constexpr int kCellPadX = 6;
constexpr int kArrowSize = 16;

QRect arrowRect(const QRect &cell)
{
    return QRect(cell.center().x() - 12, cell.center().y() - 12, 24, 24);
}

// One line left and centred in `box`, elided to its width.
void drawLine(QPainter *painter, const QRect &box, const QString &text, const QFont &font)
{
    constexpr Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    painter->setFont(font);
    if (kept_text::width(text, font) <= box.width())
        kept_text::draw(painter, box, align, text);
    else
        painter->drawText(box, align, QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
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
            return role == Qt::AccessibleTextRole ? QVariant(RowActions::accessibleText(BillingOrdersDelegate::actions()))
                                                  : QVariant();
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

BillingOrdersDelegate::BillingOrdersDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), this))
{
    connect(m_actions, &RowActions::triggered, this,
            [this](int, const QModelIndex &index) { Q_EMIT openRequested(index.row()); });
}

const QList<RowAction> &BillingOrdersDelegate::actions()
{
    static const QList<RowAction> list{{icons::Glyph::View, QStringLiteral("Lihat Faktur")}};
    return list;
}

void BillingOrdersDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant pill = index.data(BillingOrdersModel::PillColorRole);
    const QString second = index.data(BillingOrdersModel::SecondLineRole).toString();
    const bool action = index.data(BillingOrdersModel::ActionRole).toBool();
    if (!pill.isValid() && second.isEmpty() && !action) {
        paintPlain(painter, option, index);
        return;
    }

    // The cell's background (hover, focus) without text; a plain cell has none to draw.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = index.data().toString();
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
        paintPill(painter, QPoint(cell.left() + kCellPadX, cell.center().y()), text, pill.value<QColor>(), opt.font);
    } else if (!second.isEmpty()) {
        const auto &pal = theme::palette();
        const QFont &main = opt.font;
        const QFont small = labels::font(opt.font, labels::Size::caption);
        // Two lines sharing the cell's height, as a two-label column would.
        const QRect box = cell.adjusted(kCellPadX, 2, -kCellPadX, -2);
        const QRect top(box.left(), box.top(), box.width(), box.height() / 2);
        const QRect bottom(box.left(), top.bottom() + 1, box.width(), box.height() - top.height());
        painter->setPen(pal.onSurface);
        drawLine(painter, top, text, main);
        painter->setPen(pal.grey);
        drawLine(painter, bottom, second, small);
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

BillingOrdersHeader::BillingOrdersHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // As the table's own header is made.
    setSectionsClickable(true);
    setHighlightSections(true);
}

// Until the table is first shown, it is not told of column resizes: each
// would queue a repaint of the whole table, run after its first frame. It
// lays itself out as it is shown, and after the header's first resize.
void BillingOrdersHeader::setColumnWidths(std::initializer_list<int> widths)
{
    const QSignalBlocker quiet(this);
    int column = 0;
    for (int width : widths)
        resizeSection(column++, width);
}

// The first resize comes as the header is shown, before anything is
// painted: the last column stretches then.
bool BillingOrdersHeader::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::Resize || viewport()->isVisible())
        return QHeaderView::viewportEvent(event);
    bool handled = false;
    {
        const QSignalBlocker quiet(this);
        handled = QHeaderView::viewportEvent(event);
    }
    // What the table would do on hearing of the resize, without the repaint.
    if (parentWidget())
        QMetaObject::invokeMethod(parentWidget(), "updateGeometries", Qt::DirectConnection);
    return handled;
}

QSize BillingOrdersHeader::sectionSizeFromContents(int logicalIndex) const
{
    ensurePolished();
    // The header measures every title again for each size hint it is asked,
    // and forgets its hint on each column resize: the titles measure the same
    // on every visit, so each size is kept by what it depends on here (the
    // model gives no header font, icon or size of its own).
    // The header is asked before and after its page's style reaches it, in
    // two fonts: both are kept.
    struct Kept
    {
        QString sheet;
        const QStyle *style = nullptr;
        bool sortShown = false;
        QHash<std::pair<QString, QFont>, QSize> sizes;
    };
    static auto &kept = *new Kept;
    const QString sheet = qApp->styleSheet();
    if (kept.style != style() || kept.sortShown != isSortIndicatorShown()
        || !(kept.sheet.isSharedWith(sheet) || kept.sheet == sheet)) {
        kept.sheet = sheet;
        kept.style = style();
        kept.sortShown = isSortIndicatorShown();
        kept.sizes.clear();
    }
    // A few titles in a font or two; more only if fonts keep changing.
    if (kept.sizes.size() >= 256)
        kept.sizes.clear();
    std::pair key(model() ? model()->headerData(logicalIndex, orientation()).toString() : QString(), font());
    auto found = kept.sizes.constFind(key);
    if (found == kept.sizes.constEnd())
        found = kept.sizes.insert(std::move(key), QHeaderView::sectionSizeFromContents(logicalIndex));
    return *found;
}

void BillingOrdersDelegate::paintPlain(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style's text box: the cell less its focus margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    // One line of text on a bare cell is drawn as the style draws it, from a
    // kept layout; anything else (a background, an icon, wrapped or elided
    // text) the style draws.
    const bool bare = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing))
                      && opt.backgroundBrush.style() == Qt::NoBrush && opt.icon.isNull()
                      && !(opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::WrapText))
                      && opt.direction == Qt::LeftToRight && !opt.text.isEmpty()
                      && !opt.text.contains(QLatin1Char('\n')) && !opt.text.contains(QChar::LineSeparator)
                      && kept_text::width(opt.text, opt.font) <= box.width();
    if (!bare) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const int height = billing_text::itemLineHeight(box.width(), align, opt.text, opt.font);
    const QRect line = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, QSize(box.width(), height), box);
    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->setPen(opt.palette.color(group, QPalette::Text));
    billing_text::drawItemLine(painter, QPointF(box.x(), line.top()), box.width(), align, opt.text, opt.font);
    painter->restore();
}

bool BillingOrdersDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (index.data(BillingOrdersModel::ActionRole).toBool() && row_actions::clickedIn(event, arrowRect(option.rect))) {
        m_actions->trigger(0, index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace velto
