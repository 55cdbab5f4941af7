/*
 * Draws the letter lists and sizes the view that holds them. The view asks its delegate for row
 * heights, adds them up and reports the sum as its own size, and the delegates then paint inside
 * those heights, so sizing and painting have to agree on fonts and insets. What a row is comes
 * from the model's roles: a header flag picks a separate drawing path, and an active flag picks
 * colours, weight and button text. Text measures and radio marks are kept in function-level caches
 * on the GUI thread. A click or an accepted key on a selectable row leaves the view as one signal.
 */
#include "views/letters/letter_list_views.h"

#include "views/letters/letter_list_models.h"
#include "widgets/icons.h"
#include "widgets/kept_text.h"
#include "widgets/labels.h"
#include "widgets/theme.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <unordered_map>
#include <utility>

namespace velto {

namespace {

// The lists show the same few names on every visit and every repaint:
// their measures are kept for the program, by font and text.
int advanceOf(const QFont &font, const QString &text)
{
    // Never freed: fonts and pictures outlive the application object otherwise.
    static auto &kept = *new QHash<std::pair<QFont, QString>, int>;
    const std::pair<QFont, QString> key{font, text};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // Bounded: every width a window is dragged through makes new pieces.
    if (kept.size() > 4096)
        kept.clear();
    kept.insert(key, width);
    return width;
}

// Keyed by the font alone and without a size limit, since the number of entries follows the few
// fonts in use and not the texts or widths.
int lineSpacingOf(const QFont &font)
{
    static auto &kept = *new QHash<QFont, int>;
    const auto found = kept.constFind(font);
    if (found != kept.constEnd())
        return *found;
    const int spacing = QFontMetrics(font).lineSpacing();
    kept.insert(font, spacing);
    return spacing;
}

// The width is part of the key, so one name has an entry for each width it was cut to. The result
// is returned by value and stays valid when a later call clears the cache.
QString elided(const QFont &font, const QString &text, int width)
{
    struct Key
    {
        QFont font;
        QString text;
        int width;
        bool operator==(const Key &o) const { return width == o.width && text == o.text && font == o.font; }
    };
    struct KeyHash
    {
        // Hash and equality cover the same three fields. A field added to one has to go into the
        // other, or equal keys could land in different buckets.
        size_t operator()(const Key &k) const { return qHashMulti(0, k.font, k.text, k.width); }
    };
    static auto &kept = *new std::unordered_map<Key, QString, KeyHash>;
    Key key{font, text, width};
    const auto found = kept.find(key);
    if (found != kept.end())
        return found->second;
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    if (kept.size() > 4096)
        kept.clear();
    kept.emplace(std::move(key), cut);
    return cut;
}

// The radio mark of a row, stroked once per look and pixel ratio.
QPixmap radioMark(bool active, qreal ratio)
{
    const auto &pal = theme::palette();
    static auto &kept = *new QHash<std::pair<bool, qreal>, QPixmap>;
    const std::pair<bool, qreal> key{active, ratio};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return *found;
    // The pen reaches 0.75 outside the 14-wide circle.
    QPixmap mark(QSize(16, 16) * ratio);
    // At ratio 2 the pixmap holds 32 by 32 pixels, and from here on the painter counts in 16 by 16
    // logical units. This has to be set before the painter opens.
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    // With this shift the outer edge of the stroke runs from 0.25 to 15.75 and stays inside the
    // 16-unit picture. The row painter takes the same unit off again when it places the mark.
    p.translate(1, 1);
    const QRect radio(0, 0, 14, 14);
    p.setPen(QPen(active ? pal.violet : pal.outline, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(radio);
    if (active) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.violet);
        // Three units off each side leave a dot 8 wide, centred in the circle.
        p.drawEllipse(radio.adjusted(3, 3, -3, -3));
    }
    // The painter lets go of the pixmap before it is copied into the cache and returned.
    p.end();
    kept.insert(key, mark);
    return mark;
}

bool isHeader(const QModelIndex &index)
{
    return index.data(letter_roles::IsHeader).toBool();
}

// Shared by both delegates; `badge` chooses the tile list's look. It changes font, pen and brush
// without restoring them, so callers wrap it in save and restore.
void paintHeader(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index, bool badge)
{
    const auto &pal = theme::palette();
    const QRect r = option.rect.adjusted(4, 2, -4, -2);
    const QIcon folder = icons::tinted(icons::standard(QStyle::SP_DirIcon), pal.violet);
    folder.paint(p, QRect(r.left(), r.center().y() - 8, 16, 16));
    QFont f = option.font;
    f.setBold(true);
    p->setFont(f);
    p->setPen(pal.onSurface);
    const QString count = QString::number(index.data(letter_roles::Count).toInt());
    const QString badgeText = count + QStringLiteral(" Surat");
    // The width is measured in the bold font that draws it, before the title gets its room. In a
    // row 300 wide, r is 292 wide; a badge of 60 leaves the title 292 - 22 - 66 = 204.
    const int badgeWidth = badge ? advanceOf(f, badgeText) + 16 : advanceOf(f, count) + 8;
    const QRect text = r.adjusted(22, 0, -badgeWidth - 6, 0);
    const QString category = index.data(Qt::DisplayRole).toString();
    // Upper case is applied before the cut, because capitals are usually wider and would overrun a
    // width measured on the plain text.
    kept_text::draw(p, text, Qt::AlignVCenter | Qt::AlignLeft, elided(f, badge ? category.toUpper() : category, text.width()));
    const QRect b(r.right() - badgeWidth, r.center().y() - 10, badgeWidth, 20);
    if (badge) {
        p->setPen(Qt::NoPen);
        p->setBrush(pal.violetContainer);
        p->drawRoundedRect(b, 10, 10);
    }
    p->setPen(badge ? pal.violet : pal.onSurfaceVariant);
    kept_text::draw(p, b, Qt::AlignCenter, badge ? badgeText : count);
}

} // namespace

// ---------------------------------------------------------------------------

void LetterRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    // Both ways out below restore the painter, which the view shares between rows.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (isHeader(index)) {
        p->fillRect(option.rect, pal.background);
        paintHeader(p, option, index, false);
        p->restore();
        return;
    }
    // The active look comes from the model's role, not from the view's selection, and its
    // background takes precedence over the hover one.
    const bool active = index.data(letter_roles::Active).toBool();
    if (active)
        p->fillRect(option.rect, pal.violetContainer);
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(option.rect, pal.background);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(pal.primary, 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        // One less in width and height, because a one-pixel outline reaches a pixel past the
        // rectangle's right and bottom edges and would spill into the next row.
        p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    const QRect r = option.rect.adjusted(8, 4, -6, -4);
    const QRect radio(r.left(), r.top() + 2, 14, 14);
    // Moved back by the mark's one-unit margin, so that the circle itself lands on `radio`.
    p->drawPixmap(radio.topLeft() - QPoint(1, 1), radioMark(active, p->device()->devicePixelRatioF()));
    QFont f = option.font;
    f.setBold(active);
    p->setFont(f);
    p->setPen(pal.onSurface);
    // The 22 on the left are the 14 of the radio mark and a gap of 8.
    const QRect text = r.adjusted(22, 0, -6, 0);
    const int lineSpacing = lineSpacingOf(f);
    // Up to two lines, the second cut with an ellipsis.
    QString name = index.data(Qt::DisplayRole).toString();
    QString first = name;
    QString second;
    if (advanceOf(f, name) > text.width()) {
        // Steps back from space to space until the first part fits. For "Surat Keterangan Aktif"
        // (22 characters) a first miss moves the cut to 16, giving "Surat Keterangan" and "Aktif".
        // The test for cut > 0 also keeps a start index of -1, which means the last character, out
        // of lastIndexOf.
        int cut = name.size();
        while (cut > 0 && advanceOf(f, name.left(cut)) > text.width())
            cut = name.lastIndexOf(QLatin1Char(' '), cut - 1);
        if (cut <= 0)
            cut = int(name.size() / 2);
        first = name.left(cut);
        second = elided(f, name.mid(cut).trimmed(), text.width());
    }
    // The first line goes through the ellipsis as well: a single long word is split in half by
    // count, and that half may still be too wide.
    kept_text::draw(p, QRect(text.left(), text.top(), text.width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter,
                    elided(f, first, text.width()));
    kept_text::draw(p, QRect(text.left(), text.top() + lineSpacing, text.width(), lineSpacing),
                    Qt::AlignLeft | Qt::AlignVCenter, second);
    p->restore();
}

QSize LetterRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QFont bold = option.font;
    bold.setBold(true);
    const int lineSpacing = lineSpacingOf(bold);
    if (isHeader(index))
        return {200, lineSpacing + 12};
    int width = option.rect.width();
    // The viewport's width is preferred to the option's rectangle, which need not carry the final
    // width while the view is still measuring. The fallback of 280 serves a view that has no width
    // yet.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    if (width <= 0)
        width = 280;
    // Measured in bold, as the current row is drawn.
    const bool twoLines = advanceOf(bold, index.data(Qt::DisplayRole).toString()) > width - 36;
    // With a line spacing of 18, a one-line row is 28 high and a two-line row 46. Painting takes 4
    // of that at the top and 4 at the bottom.
    return {200, lineSpacing * (twoLines ? 2 : 1) + 10};
}

// ---------------------------------------------------------------------------

QRect TemplateTileDelegate::buttonRect(const QRect &cell, const QFont &font, bool active)
{
    // Repeats the two insets that paint applies, the tile's and then its padding, so the rectangle
    // matches the drawn button. For a cell 400 wide at 0 and a label 80 wide, r.right() is 385,
    // the button is 104 wide and it starts at 281. Change the insets in both places together.
    const QRect r = QRectF(cell).adjusted(4, 3, -4, -3).toRect().adjusted(10, 6, -10, -6);
    QFont button = font;
    button.setBold(true);
    const QString label = active ? QStringLiteral("Sedang Aktif") : QStringLiteral("Terapkan");
    const int bw = QFontMetrics(button).horizontalAdvance(label) + 24;
    return {r.right() - bw, r.center().y() - 13, bw, 26};
}

void TemplateTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &pal = theme::palette();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (isHeader(index)) {
        paintHeader(p, option, index, true);
        p->restore();
        return;
    }
    const bool active = index.data(letter_roles::Active).toBool();
    const QRectF tile = QRectF(option.rect).adjusted(4, 3, -4, -3);
    p->setPen(QPen(active ? pal.violet : pal.outlineVariant, active ? 1.5 : 1));
    p->setBrush(active ? pal.violetContainer : pal.surface);
    p->drawRoundedRect(tile, 8, 8);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(pal.primary, 1, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        // Two units inside the tile with a radius smaller by two, so the focus ring follows the
        // tile's corners.
        p->drawRoundedRect(tile.adjusted(2, 2, -2, -2), 6, 6);
    }
    const QRect r = tile.toRect().adjusted(10, 6, -10, -6);
    icons::tinted(icons::standard(QStyle::SP_FileIcon), pal.violet).paint(p, QRect(r.left(), r.center().y() - 10, 20, 20));

    QFont button = option.font;
    button.setBold(true);
    const QString label = active ? QStringLiteral("Sedang Aktif") : QStringLiteral("Terapkan");
    // Takes the unchanged option font: buttonRect makes its own bold copy to measure the label.
    const QRect b = buttonRect(option.rect, option.font, active);
    const int bw = b.width();
    p->setPen(Qt::NoPen);
    p->setBrush(active ? pal.success : pal.violet);
    p->drawRoundedRect(b, 6, 6);
    p->setFont(button);
    p->setPen(Qt::white);
    p->drawText(b, Qt::AlignCenter, label);

    // Leaves 30 for the icon of 20 and its gap, and stops 10 before the button, so a long title is
    // cut instead of running under it.
    const QRect text = r.adjusted(30, 0, -bw - 10, 0);
    QFont title = option.font;
    title.setBold(active);
    const QString subtitle = index.data(letter_roles::Subtitle).toString();
    const QFontMetrics fm(title);
    p->setFont(title);
    p->setPen(pal.onSurface);
    // Without a subtitle the title is centred in the tile; with one it moves to the top to make
    // room below.
    const QRect titleRect(text.left(), subtitle.isEmpty() ? text.center().y() - fm.height() / 2 : text.top(), text.width(),
                          fm.height());
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    if (!subtitle.isEmpty()) {
        const QFont small = labels::font(option.font, labels::Size::small);
        p->setFont(small);
        p->setPen(pal.onSurfaceVariant);
        // bottom() is the last pixel row inside the title, so adding 2 leaves one free row between
        // the two texts.
        p->drawText(QRect(text.left(), titleRect.bottom() + 2, text.width(), QFontMetrics(small).height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, text.width()));
    }
    p->restore();
}

QSize TemplateTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics fm(option.font);
    if (isHeader(index))
        return {400, fm.lineSpacing() + 18};
    // Two lines are allowed for with or without a subtitle, so tiles in one font come out equally
    // high at any width.
    return {400, fm.lineSpacing() * 2 + 22};
}

// ---------------------------------------------------------------------------

GrowingListView::GrowingListView(QWidget *parent) : QListView(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setMouseTracking(true);
    // With uniform sizes the view would take the first row's height for all rows, but headers,
    // one-line and two-line rows differ.
    setUniformItemSizes(false);
    // Row heights depend on the width: lay the rows out again on resize.
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Rows whose model flags lack ItemIsSelectable can be clicked without being announced as
        // chosen.
        if (index.flags() & Qt::ItemIsSelectable)
            Q_EMIT rowActivated(index);
    });
}

// Adds up what the delegate wants for each row, plus the spacing above and below it. The option
// carries the viewport's width because a delegate may need it to decide on a second line. The cost
// grows with the row count on every call.
QSize GrowingListView::sizeHint() const
{
    int height = 2 * frameWidth();
    if (model()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, viewport()->width(), 0);
        for (int row = 0; row < model()->rowCount(rootIndex()); ++row)
            height += itemDelegate()->sizeHint(option, model()->index(row, 0, rootIndex())).height() + 2 * spacing();
    }
    return {QListView::sizeHint().width(), height};
}

QSize GrowingListView::minimumSizeHint() const
{
    // The full height is also the minimum: with the scroll bars off, a layout that squeezed the
    // list would cut rows away. A width of 0 lets the panel narrow it freely.
    return {0, sizeHint().height()};
}

void GrowingListView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // The surrounding layout keeps the last size hint until told otherwise, so these changes to
    // the rows have to announce a new height.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
}

void GrowingListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A new width can turn one-line rows into two-line ones, which changes the height to ask for.
    updateGeometry();
}

void GrowingListView::keyPressEvent(QKeyEvent *event)
{
    // On a valid, selectable current row these keys act like a click and go no further. On other
    // rows they reach the base class with its usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && currentIndex().isValid() && (currentIndex().flags() & Qt::ItemIsSelectable)) {
        Q_EMIT rowActivated(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace velto
