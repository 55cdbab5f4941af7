#include "widgets/kept_text.h"

#include <QCoreApplication>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <memory>
#include <vector>

namespace velto::kept_text {

namespace {

// What a layout's lines depend on.
struct Key
{
    QString text;
    QFont font;
    qreal lineWidth = 0;
    int direction = 0;
    int dpiX = 0;
    int dpiY = 0;

    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.lineWidth, key.direction, key.dpiX, key.dpiY);
}

struct Line
{
    qreal top = 0;     // where QPainter puts the line, from the top of the text
    qreal bottom = 0;  // the text's height down to this line's end
    qreal width = 0;   // the widest line so far
    qreal advance = 0; // this line's own advance, for centring
};

struct Laid
{
    explicit Laid(const Key &key) : layout(key.text, key.font) {}

    QTextLayout layout;
    std::vector<Line> lines;
};

// A screen shows a few hundred texts; widths that change with the window
// add more, so the store starts over when it grows past this.
constexpr qsizetype kMaxKept = 2048;

QHash<Key, std::shared_ptr<Laid>> &kept()
{
    // Never destroyed: the fonts it holds must not outlive the application object.
    static auto &store = *new QHash<Key, std::shared_ptr<Laid>>;
    return store;
}

// The lines as QPainter breaks them: every line on a whole pixel, each
// after the font's leading.
std::shared_ptr<Laid> layOut(const Key &key)
{
    auto laid = std::make_shared<Laid>(key);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirection(key.direction));
    option.setAlignment(Qt::AlignLeft);
    laid->layout.setTextOption(option);
    laid->layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(key.font).leading();
    qreal height = -leading;
    qreal width = 0;
    laid->layout.beginLayout();
    while (true) {
        QTextLine line = laid->layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(key.lineWidth);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        const qreal top = height;
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        laid->lines.push_back({top, height, width, line.horizontalAdvance()});
    }
    laid->layout.endLayout();
    return laid;
}

std::shared_ptr<Laid> laidOut(const Key &key)
{
    auto &store = kept();
    auto found = store.constFind(key);
    if (found == store.constEnd()) {
        if (store.size() >= kMaxKept)
            store.clear();
        found = store.insert(key, layOut(key));
    }
    return *found;
}

// Whether the kept layouts draw this exactly as QPainter would.
bool covered(const QPainter *painter, int flags, const QString &text)
{
    // Tabs are expanded only where there is one, and those go to QPainter.
    constexpr int handled = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask | Qt::TextSingleLine
                            | Qt::TextDontClip | Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::TextHideMnemonic
                            | Qt::TextForceLeftToRight | Qt::TextExpandTabs;
    if ((flags & ~handled) || (flags & Qt::AlignJustify))
        return false;
    // Right-to-left text places its lines by widths Qt keeps to itself.
    if (!(flags & Qt::TextForceLeftToRight)
        && (painter->layoutDirection() == Qt::RightToLeft
            || (painter->layoutDirection() == Qt::LayoutDirectionAuto && text.isRightToLeft())))
        return false;
    for (const QChar c : text)
        if (c == u'\t' || c == u'\r' || c == u'\x9c')
            return false;
    const QFont &font = painter->font();
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    const QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void draw(QPainter *painter, const QRect &rect, int asked, const QString &text)
{
    int flags = asked;
    if (text.isEmpty() || painter->pen().style() == Qt::NoPen)
        return;
    if (!covered(painter, flags, text)) {
        painter->drawText(rect, flags, text);
        return;
    }
    const Qt::LayoutDirection direction =
        (flags & Qt::TextForceLeftToRight) ? Qt::LeftToRight : painter->layoutDirection();
    flags = int(QStyle::visualAlignment(direction, Qt::Alignment(flags))) | (flags & ~Qt::AlignHorizontal_Mask);
    const bool wrap = flags & Qt::TextWordWrap;
    QString shown = text;
    shown.replace(u'\n', (flags & Qt::TextSingleLine) ? QChar(u' ') : QChar(QChar::LineSeparator));
    if ((flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) && shown.contains(u'&')) {
        // "&&" shows one "&"; a mnemonic QPainter underlines is left to it.
        QString plain;
        plain.reserve(shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] == u'&') {
                if (++i == shown.size())
                    break;
                if (shown[i] != u'&' && !(flags & Qt::TextHideMnemonic)) {
                    painter->drawText(rect, asked, text);
                    return;
                }
            }
            plain += shown[i];
        }
        shown = plain;
    }
    const QRectF r(rect);
    const QPaintDevice *device = painter->device();
    Key key{shown, painter->font(), wrap ? qMax<qreal>(0, r.width()) : qreal(0x01000000), int(direction),
            device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
    const std::shared_ptr<Laid> laid = laidOut(key);
    if (laid->lines.empty())
        return;

    // QPainter stops at the first line that reaches the bottom of the box.
    const bool clipped = !(flags & Qt::TextDontClip);
    size_t count = 0;
    while (count < laid->lines.size()) {
        ++count;
        if (clipped && laid->lines[count - 1].bottom >= r.height())
            break;
    }
    const qreal height = laid->lines[count - 1].bottom;
    const qreal width = laid->lines[count - 1].width;
    qreal yoff = 0;
    qreal xoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    const bool restore = clipped && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    if (restore) {
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
    }
    for (size_t i = 0; i < count; ++i) {
        const Line &line = laid->lines[i];
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = r.width() - line.advance;
        else if (flags & Qt::AlignHCenter)
            x = (r.width() - line.advance) / 2;
        laid->layout.lineAt(int(i)).draw(painter, QPointF(r.x() + x, r.y() + yoff));
    }
    if (restore)
        painter->restore();
}

qreal width(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return 0;
    const std::shared_ptr<Laid> laid = laidOut(Key{text, font, qreal(0x01000000), int(Qt::LeftToRight), 0, 0});
    return laid->lines.empty() ? 0 : laid->lines.back().width;
}

KeptTextStyle::KeptTextStyle(QStyle *base) : QProxyStyle(base) {}

void KeptTextStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                                 const QString &text, QPalette::ColorRole textRole) const
{
    // The pen as Fusion sets it; a greyed text takes its colour from the palette.
    Q_UNUSED(enabled);
    if (text.isEmpty())
        return;
    const QPen saved = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), saved.widthF()));
    draw(painter, rect, flags, text);
    painter->setPen(saved);
}

} // namespace velto::kept_text
