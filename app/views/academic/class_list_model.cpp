/*
 * Presents classes in two forms, a table and a grid of cards, both fed by ClassListModel, whose
 * shape decides how many columns it has and what data() answers. The delegates fetch the whole
 * ClassModel through recordAt and paint from it, using the model's static text helpers so that the
 * painted and the accessible wording agree. Edit and delete icons are drawn and hit-tested by
 * RowActions; a click travels from there through the delegate's triggered signal with the action
 * and row. The views show no scroll bars: fitRows gives them the height of their rows, so it has
 * to run again whenever the row count changes.
 */
#include "views/academic/class_list_model.h"

#include "widgets/chip.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace velto {

namespace {

// The gap between cards. The card width, grid cell and height in fitRows are all worked out from
// it.
constexpr int kSpacing = 16;
constexpr int kIcon = 26;

// Each look serves both the RowActions object that paints and handles the mouse and the static
// actionRect, so the rectangle reported for an icon follows the place where it is drawn.
const RowActions::Look kTableLook{kIcon, 4, Qt::AlignCenter, QPoint(), RowActions::Ground::None};
const RowActions::Look kCardLook{kIcon, 4, Qt::AlignRight | Qt::AlignTop, QPoint(12, 12), RowActions::Ground::None};

// Draws a rounded box with centred text. The painter is saved and restored, so the caller's pen,
// brush and font survive the call.
void paintBadge(QPainter *painter, const QRect &r, const QString &text, const QFont &base, labels::Size size)
{
    const auto &pal = theme::palette();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.primaryContainer);
    painter->drawRoundedRect(r, 6, 6);
    painter->setFont(labels::font(base, size, labels::Weight::bold));
    painter->setPen(pal.primary);
    painter->drawText(r, Qt::AlignCenter, text);
    painter->restore();
}

// Follows the same rule as statusText: "active" is green, and every other value, an unknown one
// included, is grey.
QColor statusColour(const ClassModel &c)
{
    return c.status == QLatin1String("active") ? theme::palette().success : theme::palette().grey;
}

} // namespace

// ---- ClassListModel ----

ClassListModel::ClassListModel(QObject *parent) : RecordRowsModel(parent) {}

ClassListModel::ClassListModel(Shape shape, QObject *parent) : RecordRowsModel(parent), m_shape(shape) {}

int ClassListModel::columnCount(const QModelIndex &parent) const
{
    // The model is flat, so a row has no children and reports no columns beneath it.
    if (parent.isValid())
        return 0;
    return m_shape == Shape::Cards ? 1 : ColumnCount;
}

QString ClassListModel::cardText(const ClassModel &c)
{
    // Each arg call fills the lowest numbers still open: the first takes %1 to %3, the student
    // count %4, the capacity %5, and the last call %6 and %7. Changing the order of the calls
    // would put values in the wrong places. A result reads "7A, Kelas 7, 2025/2026, 30 dari 32
    // siswa, wali Belum Ditentukan, Aktif".
    return QStringLiteral("%1, %2, %3, %4 dari %5 siswa, wali %6, %7")
        .arg(c.name, c.gradeLevel, c.academicYear)
        .arg(c.totalStudents)
        .arg(c.capacity)
        .arg(homeroomText(c), statusText(c));
}

QString ClassListModel::homeroomText(const ClassModel &c)
{
    // A missing name, an empty one and a lone dash all count as no homeroom teacher.
    if (!c.homeroomTeacherName || c.homeroomTeacherName->isEmpty() || *c.homeroomTeacherName == QLatin1String("-"))
        return QStringLiteral("Belum Ditentukan");
    return *c.homeroomTeacherName;
}

QString ClassListModel::statusText(const ClassModel &c)
{
    return c.status == QLatin1String("active") ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif");
}

QString ClassListModel::cardBadge(const ClassModel &c)
{
    // The grade number comes first, then the first two characters of the name, then "K". Order 7
    // gives "7"; order 0 with the name "Melati" gives "Me".
    if (c.gradeOrder >= 1)
        return QString::number(c.gradeOrder);
    if (c.name.isEmpty())
        return QStringLiteral("K");
    return c.name.left(2);
}

QString ClassListModel::tableBadge(const ClassModel &c)
{
    // Unlike the card badge this one does not fall back on the name, which the table prints right
    // beside it.
    return c.gradeOrder >= 1 ? QString::number(c.gradeOrder) : QStringLiteral("K");
}

QVariant ClassListModel::data(const QModelIndex &index, int role) const
{
    // The model can be asked about a row that is gone by then, so the row is checked before m_rows
    // is read.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ClassModel &c = m_rows.at(index.row());
    // A card is a single cell, so its accessible text has to carry the whole record, and its
    // description names the actions that are otherwise just painted icons.
    if (m_shape == Shape::Cards) {
        if (role == Qt::DisplayRole)
            return c.name;
        if (role == Qt::AccessibleTextRole)
            return cardText(c);
        if (role == Qt::AccessibleDescriptionRole)
            return RowActions::accessibleText(ClassTableDelegate::actions());
        return {};
    }
    // The accessible text equals the visible text except in the Actions column, where the display
    // text stays empty because the delegate paints icons there and screen readers get the action
    // names instead.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case No:
            // The number is the position in the list counted from 1, not an id, so it changes when
            // rows move.
            return index.row() + 1;
        case Name:
            return c.name;
        case Grade:
            return c.gradeLevel;
        case Year:
            return c.academicYear;
        case Homeroom:
            return homeroomText(c);
        case Students:
            return QStringLiteral("%1 / %2").arg(c.totalStudents).arg(c.capacity);
        case Status:
            return statusText(c);
        case Actions:
            return role == Qt::AccessibleTextRole ? RowActions::accessibleText(ClassTableDelegate::actions()) : QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case No:
        case Students:
        case Status:
        case Actions:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Tints every second row, starting with the one numbered 2.
    if (role == Qt::BackgroundRole && index.row() % 2 == 1)
        return theme::palette().background;
    return {};
}

QVariant ClassListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole) {
        // These are the same columns that data() centres, so the headings line up with their
        // cells; a change to one list belongs in the other too.
        const bool centred = section == No || section == Students || section == Status || section == Actions;
        return int((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    // The labels are found by position, so their order has to match the column numbers. value()
    // gives an empty string for a section outside the list.
    static const QStringList labels = {
        QStringLiteral("#"),          QStringLiteral("Nama Rombel"),       QStringLiteral("Tingkat"),
        QStringLiteral("Tahun Ajaran"), QStringLiteral("Wali Kelas"),      QStringLiteral("Siswa / Kapasitas"),
        QStringLiteral("Status"),     QStringLiteral("Aksi"),
    };
    return labels.value(section);
}

void ClassListModel::setClasses(const QList<ClassModel> &classes)
{
    // Two rows count as the same class when both ids agree. A class with a local id that later
    // gains a server id is therefore a different row by this test.
    replaceRows(classes, [](const ClassModel &a, const ClassModel &b) {
        return a.id == b.id && a.serverId == b.serverId;
    });
}

// ---- ClassTableDelegate ----

ClassTableDelegate::ClassTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(actions(), kTableLook, this))
{
    // RowActions reports a plain number, the position in actions(), and the cast turns it into a
    // ClassAction. The order of that list and the values of the enum must stay in step.
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(ClassAction(action), index.row()); });
}

const QList<RowAction> &ClassTableDelegate::actions()
{
    const auto &pal = theme::palette();
    // Built on the first call and then shared by both delegates and by the accessible texts in
    // data().
    static const QList<RowAction> list{
        {icons::Glyph::Edit, QStringLiteral("Ubah Rombel"), false, QKeySequence(Qt::Key_F2), pal.primary},
        {icons::Glyph::Delete, QStringLiteral("Hapus Rombel"), true, {}, pal.error},
    };
    return list;
}

QRect ClassTableDelegate::actionRect(const QRect &cell, ClassAction action)
{
    // `cell` has to be the same rectangle that paint() gives to RowActions, which is the full
    // rectangle of the Actions cell.
    return RowActions::place(kTableLook, int(actions().size()), cell, int(action));
}

void ClassTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast works when the view sits directly on a ClassListModel. With any other model, such
    // as a proxy, there is no record and the cell gets the standard painting.
    const auto *model = qobject_cast<const ClassListModel *>(index.model());
    const ClassModel *c = model ? model->recordAt(index.row()) : nullptr;
    const int column = index.column();
    if (!c || (column != ClassListModel::Name && column != ClassListModel::Status && column != ClassListModel::Actions)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The style still draws the background, selection and focus of the cell, but with the text
    // removed, so the custom content painted next does not land on top of it.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const QRect r = option.rect;
    if (column == ClassListModel::Name) {
        const QRect badge(r.left() + 6, r.center().y() - 11, 22, 22);
        paintBadge(painter, badge, ClassListModel::tableBadge(*c), option.font, labels::Size::chip);
        QFont bold = option.font;
        bold.setBold(true);
        painter->save();
        painter->setFont(bold);
        painter->setPen(theme::palette().onSurface);
        // The text starts 36 pixels in: 6 before the badge, 22 for the badge and 8 after it. The 4
        // on the right keep a long name off the next column.
        const QRect text = r.adjusted(badge.width() + 14, 0, -4, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(bold).elidedText(c->name, Qt::ElideRight, text.width()));
        painter->restore();
    } else if (column == ClassListModel::Status) {
        const QString text = ClassListModel::statusText(*c);
        // The pill is taken to be 20 pixels wider than its text, and half of that total is
        // subtracted from the cell's centre to get its left edge.
        const int width = QFontMetrics(option.font).horizontalAdvance(text) + 20;
        paintPill(painter, QPoint(r.center().x() - width / 2, r.center().y()), text, statusColour(*c), option.font);
    } else {
        m_actions->paint(painter, r, index);
    }
}

bool ClassTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // RowActions sees the event first, and true ends the handling here. Events it does not take go
    // on to the standard delegate.
    if (index.column() == ClassListModel::Actions && m_actions->mouse(event, option.rect, index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ClassTableDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (index.column() == ClassListModel::Actions && m_actions->help(event, view, option.rect, index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- ClassCardDelegate ----

ClassCardDelegate::ClassCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_actions(new RowActions(ClassTableDelegate::actions(), kCardLook, this))
{
    // Both delegates share one action list, so the number is cast to ClassAction in the same way
    // as in the table.
    connect(m_actions, &RowActions::triggered, this,
            [this](int action, const QModelIndex &index) { Q_EMIT triggered(ClassAction(action), index.row()); });
}

QRect ClassCardDelegate::actionRect(const QRect &card, ClassAction action)
{
    // `card` is the painted card, one pixel narrower and lower than the item's rectangle. Passing
    // the full item rectangle would shift the result by a pixel, since the icons are aligned to
    // the right edge.
    return RowActions::place(kCardLook, int(ClassTableDelegate::actions().size()), card, int(action));
}

QSize ClassCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width comes from setCardWidth, which ClassGridView::fitRows calls; the hint does not
    // depend on the content.
    return QSize(m_width, cardHeight);
}

void ClassCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ClassListModel *>(index.model());
    const ClassModel *c = model ? model->recordAt(index.row()) : nullptr;
    if (!c)
        return;
    const auto &pal = theme::palette();
    // The last pixel on the right and bottom is left out so that the outline stays inside the
    // item. The mouse and tooltip handlers shrink the rectangle in the same way.
    const QRect card = option.rect.adjusted(0, 0, -1, -1);
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(focused ? pal.primary : pal.outlineVariant, focused ? 2 : 1));
    painter->setBrush(pal.surface);
    painter->drawRoundedRect(card, 10, 10);

    const QFont base = option.font;
    const QRect badge(card.left() + 14, card.top() + 14, 40, 40);
    paintBadge(painter, badge, ClassListModel::cardBadge(*c), base, labels::Size::cardBadge);

    // Name and status badge.
    const QFont bold = labels::font(base, labels::Size::cardName, labels::Weight::bold);
    // The name and the status pill share the space between the badge and the first icon, so both
    // edges are needed before the name can be shortened.
    const int textLeft = badge.right() + 12;
    const int textRight = actionRect(card, ClassAction::Edit).left() - 8;
    const QString status = ClassListModel::statusText(*c);
    const int pillWidth = QFontMetrics(base).horizontalAdvance(status) + 20;
    const QFontMetrics boldMetrics(bold);
    // The pill's width is taken off first, so a long name is cut and not the status. With a left
    // edge of 65, a right edge of 220 and a pill of 60, the name gets 220 - 65 - 60 - 8 = 87
    // pixels. The minimum of 20 keeps the width positive on a very narrow card.
    const int nameRoom = std::max(20, textRight - textLeft - pillWidth - 8);
    const QString name = boldMetrics.elidedText(c->name, Qt::ElideRight, nameRoom);
    painter->setFont(bold);
    painter->setPen(pal.onSurface);
    // The rectangle is as wide as the shortened name and no wider, because the pill is placed 8
    // pixels after its right edge.
    const QRect nameRect(textLeft, badge.top(), boldMetrics.horizontalAdvance(name) + 2, 22);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    paintPill(painter, QPoint(nameRect.right() + 8, nameRect.center().y()), status, statusColour(*c), base);

    // "Tingkat: grade • year".
    painter->setFont(base);
    painter->setPen(pal.onSurfaceVariant);
    const QString line = QStringLiteral("Tingkat: ") + c->gradeLevel + QStringLiteral(" \u2022 ") + c->academicYear;
    // This line sits lower than the name and may run on to the card's right margin instead of
    // stopping at the icons.
    const QRect lineRect(textLeft, badge.top() + 24, card.right() - 12 - textLeft, 18);
    painter->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(base).elidedText(line, Qt::ElideRight, lineRect.width()));

    m_actions->paint(painter, card, index);

    // Divider, homeroom, capacity and the filling bar.
    const int dividerY = badge.bottom() + 14;
    painter->setPen(QPen(pal.outlineVariant, 1));
    painter->drawLine(card.left() + 14, dividerY, card.right() - 14, dividerY);
    const QFontMetrics metrics(base);
    const int rowHeight = metrics.height() + 6;
    const QRect rowArea(card.left() + 14, dividerY + 8, card.width() - 28, rowHeight);
    QFont valueFont = base;
    valueFont.setWeight(QFont::DemiBold);
    // Draws a caption on the left and its value on the right of one row. The value is shortened to
    // the width the caption leaves free, measured in the value font, which is the painter's font
    // by then.
    const auto pair = [&](const QRect &r, const QString &caption, const QString &value) {
        painter->setPen(pal.onSurfaceVariant);
        painter->setFont(base);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter->setFont(valueFont);
        painter->setPen(pal.onSurface);
        const int captionWidth = metrics.horizontalAdvance(caption) + 8;
        const QRect valueRect = r.adjusted(captionWidth, 0, 0, 0);
        painter->drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(value, Qt::ElideRight, valueRect.width()));
    };
    pair(rowArea, QStringLiteral("Wali Kelas:"), ClassListModel::homeroomText(*c));
    pair(rowArea.translated(0, rowHeight), QStringLiteral("Kapasitas / Terisi:"),
         QStringLiteral("%1 / %2 Siswa").arg(c->totalStudents).arg(c->capacity));

    // A capacity below 1 would mean dividing by zero or a negative share, so it counts as empty.
    // The cast to qreal avoids integer division: 30 of 32 gives 0.9375. An overfull class, such as
    // 40 of 32, stops at 1 and the bar stays within its track.
    const qreal fill = c->capacity < 1 ? 0.0 : std::clamp(qreal(c->totalStudents) / c->capacity, 0.0, 1.0);
    const QRectF bar(card.left() + 14, rowArea.top() + 2 * rowHeight + 6, card.width() - 28, 6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.outlineVariant);
    painter->drawRoundedRect(bar, 3, 3);
    if (fill > 0) {
        painter->setBrush(pal.primary);
        painter->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fill, bar.height()), 3, 3);
    }
    painter->restore();
}

bool ClassCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // The rectangle must equal the card used in paint(), or clicks would be tested against icons
    // one pixel away from where they are drawn.
    if (m_actions->mouse(event, option.rect.adjusted(0, 0, -1, -1), index))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ClassCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (m_actions->help(event, view, option.rect.adjusted(0, 0, -1, -1), index))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- ClassGridView ----

ClassGridView::ClassGridView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    // Icon mode by itself lets the user drag items around; Static keeps the cards in model order.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setUniformItemSizes(true);
    setSpacing(kSpacing / 2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without this, move events arrive just while a button is held down, and nothing could react
    // to the pointer passing over an icon.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Transparent and borderless by the application sheet: a sheet of its own
    // would give the view, its viewport and its bars a style of their own.
    theme::setRole(this, theme::Role::cardGrid);
}

int ClassGridView::columnsFor(int width)
{
    // Each limit belongs to the larger count: 779 gives one column, 780 and 1179 give two, and
    // 1180 gives three.
    if (width < 780)
        return 1;
    if (width < 1180)
        return 2;
    return 3;
}

void ClassGridView::setCardDelegate(ClassCardDelegate *delegate)
{
    // The view keeps the pointer because fitRows has to tell the delegate the card width.
    // setItemDelegate does not take ownership, so the delegate needs an owner elsewhere.
    m_delegate = delegate;
    setItemDelegate(delegate);
    connect(delegate, &ClassCardDelegate::triggered, this, &ClassGridView::actionRequested);
    delegate->rowActions()->attach(this);
}

void ClassGridView::fitRows()
{
    const int columns = columnsFor(width());
    // One gap per column and one more are taken off before dividing. At a width of 800 there are
    // two columns, and (800 - 48) / 2 - 1 gives 375. The two cells of 391 then take 782 pixels,
    // and the slack keeps the last column from wrapping to the next line.
    const int cardWidth = std::max(160, (width() - (columns + 1) * kSpacing) / columns - 1);
    if (m_delegate)
        m_delegate->setCardWidth(cardWidth);
    setGridSize(QSize(cardWidth + kSpacing, ClassCardDelegate::cardHeight + kSpacing));
    const int count = model() ? model()->rowCount() : 0;
    // Rounds up, so a partly filled row counts in full: 7 cards in 2 columns make (7 + 1) / 2 = 4
    // rows. No cards give 0 rows and a height of one gap.
    const int rows = (count + columns - 1) / columns;
    setFixedHeight(rows * (ClassCardDelegate::cardHeight + kSpacing) + kSpacing);
    // The card width has just changed in the delegate, which does not announce it, so the layout
    // is redone at once.
    doItemsLayout();
}

void ClassGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Setting the height here can cause another resize event. That settles, because the height
    // depends on the width and the row count and not on the old height.
    fitRows();
}

// ---- ClassTableView ----

ClassTableView::ClassTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(44);
    horizontalHeader()->setHighlightSections(false);
    // The user cannot drag the columns; their widths come from spreadColumns.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header cells of the tab's tables: small, bold, grey, slightly spaced.
    QFont header = labels::font(font(), labels::Size::tableHeader, labels::Weight::bold);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    horizontalHeader()->setFont(header);
    setShowGrid(false);
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ClassTableView::fitRows()
{
    // Adds up header, rows, frame and 2 spare pixels; ten rows at the default 44 take 440. The
    // header's size hint is used because its actual height may not be set before the first layout.
    const int rows = model() ? model()->rowCount() : 0;
    setFixedHeight(horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize()
                   + 2 * frameWidth() + 2);
    spreadColumns();
}

void ClassTableView::spreadColumns()
{
    // The widths below are meant for the full set of columns, so a missing model or one in the
    // card shape is left alone.
    if (!model() || model()->columnCount() != ClassListModel::ColumnCount)
        return;
    // The number and action columns have fixed widths of 48 and 96; the six between them share the
    // rest, which is held at 0 when the view is narrower than that.
    const int rest = std::max(0, viewport()->width() - 48 - 96);
    static const double ratios[] = {3, 1.5, 2, 3.5, 2, 1.5};
    // Has to equal the total of the ratios. With 675 pixels to share, one unit is 50 and the
    // columns get 150, 75, 100, 175, 100 and 75.
    const double sum = 13.5;
    setColumnWidth(ClassListModel::No, 48);
    int used = 0;
    for (int i = 0; i < 6; ++i) {
        // The other widths are rounded down, so the last column takes what is left and no gap
        // remains. Of 700 pixels the first five use 619 and the last gets 81.
        const int width = i == 5 ? rest - used : int(rest * ratios[i] / sum);
        setColumnWidth(ClassListModel::Name + i, width);
        used += width;
    }
    setColumnWidth(ClassListModel::Actions, 96);
}

void ClassTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A new width changes the columns but not the height of the table, so fitRows is not needed
    // here.
    spreadColumns();
}

} // namespace velto
