#include "widgets/painted_shadow.h"

#include <QEvent>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRegion>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace velto {

namespace {

// One horizontal or vertical box-blur pass over an alpha image.
void boxBlur(QImage &image, int radius, bool horizontal)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Addressed through the bits once: scanLine() checks for sharing on every call.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const qsizetype lineStep = horizontal ? stride : 1;
    const qsizetype pixelStep = horizontal ? 1 : stride;
    std::vector<int> src(length);
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar *first = bits + line * lineStep;
        for (int i = 0; i < length; ++i)
            src[i] = first[i * pixelStep];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += src[std::clamp(i, 0, length - 1)];
        for (int i = 0; i < length; ++i) {
            first[i * pixelStep] = uchar(sum / window);
            sum += src[std::min(i + radius + 1, length - 1)] - src[std::max(i - radius, 0)];
        }
    }
}

// A blurred rounded square whose middle row and column stretch: drawn as
// nine pieces it makes the shadow of a panel of any size. Painting into an
// image needs no GUI thread.
QImage drawShadowTile(ShadowLook look)
{
    const int blur = look.blurRadius;
    const int corner = std::max(look.cornerRadius, 1);
    const int side = 2 * (blur + corner) + 1;
    QImage alpha(side, side, QImage::Format_Alpha8);
    alpha.fill(Qt::transparent);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(blur, blur, side - 2 * blur, side - 2 * blur), corner, corner);
    }
    // Three box passes come close to a Gaussian spread over the blur radius.
    const int pass = std::max(1, blur / 3);
    for (int i = 0; i < 3; ++i) {
        boxBlur(alpha, pass, true);
        boxBlur(alpha, pass, false);
    }
    QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, alpha);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), look.color);
    }
    return tinted;
}

QString keyOf(const ShadowLook &look)
{
    return QStringLiteral("%1/%2/%3").arg(look.blurRadius).arg(look.cornerRadius).arg(look.color.rgba());
}

// Tiles drawn on a worker and not taken yet; used from the GUI thread only.
QHash<QString, QFuture<QImage>> &pendingTiles()
{
    static auto &futures = *new QHash<QString, QFuture<QImage>>;
    return futures;
}

// Screens show the same few looks many times over.
QPixmap shadowTile(const ShadowLook &look)
{
    // Never destroyed: pixmaps must not outlive the application object.
    static auto &tiles = *new QHash<QString, QPixmap>;
    const QString key = keyOf(look);
    if (auto found = tiles.constFind(key); found != tiles.constEnd())
        return *found;
    // A tile the worker has finished is taken; one still being drawn is
    // drawn here too rather than waited for.
    QImage image;
    if (auto prepared = pendingTiles().find(key); prepared != pendingTiles().end()) {
        if (prepared->isFinished())
            image = prepared->result();
        pendingTiles().erase(prepared);
    }
    if (image.isNull())
        image = drawShadowTile(look);
    return *tiles.insert(key, QPixmap::fromImage(std::move(image)));
}

} // namespace

void PaintedShadow::prepare(const ShadowLook &look)
{
    const QString key = keyOf(look);
    if (!pendingTiles().contains(key))
        pendingTiles().insert(key, QtConcurrent::run(&drawShadowTile, look));
}

PaintedShadow *PaintedShadow::attach(QWidget *panel, const ShadowLook &look)
{
    return new PaintedShadow(panel, look);
}

PaintedShadow::PaintedShadow(QWidget *panel, const ShadowLook &look)
    : QWidget(panel->parentWidget())
    , m_panel(panel)
    , m_look(look)
    , m_tile(shadowTile(look))
    , m_key(QStringLiteral("velto-shadow/") + keyOf(look) + u'/')
{
    setObjectName(panel->objectName() + QStringLiteral("Shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    panel->installEventFilter(this);
    connect(panel, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    follow();
}

QRect PaintedShadow::fullRect() const
{
    const int blur = m_look.blurRadius;
    return m_panel->geometry().translated(m_look.offset).adjusted(-blur, -blur, blur, blur);
}

void PaintedShadow::follow()
{
    if (!m_panel)
        return;
    QWidget *parent = m_panel->parentWidget();
    if (parentWidget() != parent) {
        setParent(parent);
        if (!parent)
            return;
    }
    if (!parent)
        return;
    // Clipped to the parent like the panel itself; a shadow never makes its
    // parent larger or spills past it.
    setGeometry(fullRect() & parent->rect());
    const bool shown = m_panel->isVisibleTo(parent) && !m_panel->isWindow();
    setVisible(shown);
    if (shown)
        stackUnder(m_panel);
    update();
}

bool PaintedShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Nine pieces of the tile: corners as they are, edges and middle
// stretched. The middle lies under the panel's opaque face unless the
// offset moves it past the panel's rounding, so it is left out then.
void PaintedShadow::drawPieces(QPainter &p, const ShadowLook &look, const QRect &target)
{
    drawPieces(p, shadowTile(look), look, target);
}

void PaintedShadow::drawPieces(QPainter &p, const QPixmap &tile, const ShadowLook &look, const QRect &target)
{
    const int corner = std::max(look.cornerRadius, 1);
    const int edge = look.blurRadius + corner;
    const int side = tile.width();
    const int sourceCuts[] = {0, edge, side - edge, side};
    const int xCuts[] = {target.left(), target.left() + edge, target.right() + 1 - edge, target.right() + 1};
    const int yCuts[] = {target.top(), target.top() + edge, target.bottom() + 1 - edge, target.bottom() + 1};
    const bool middleHidden = std::abs(look.offset.x()) <= corner && std::abs(look.offset.y()) <= corner;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1 && middleHidden)
                continue;
            const QRect to(QPoint(xCuts[column], yCuts[row]), QPoint(xCuts[column + 1] - 1, yCuts[row + 1] - 1));
            const QRect from(QPoint(sourceCuts[column], sourceCuts[row]),
                             QPoint(sourceCuts[column + 1] - 1, sourceCuts[row + 1] - 1));
            if (to.isValid() && from.isValid())
                p.drawPixmap(to, tile, from);
        }
    }
}

void PaintedShadow::paintEvent(QPaintEvent *)
{
    if (!m_panel)
        return;
    QPainter p(this);
    const QRect target = fullRect().translated(-pos());
    const int corner = std::max(m_look.cornerRadius, 1);
    const int edge = m_look.blurRadius + corner;
    const bool middleHidden = std::abs(m_look.offset.x()) <= corner && std::abs(m_look.offset.y()) <= corner;
    if (!middleHidden || target.width() <= 2 * edge || target.height() <= 2 * edge || devicePixelRatioF() != 1) {
        drawPieces(p, m_tile, m_look, target);
        return;
    }
    // Stretching the edges is most of a shadow's paint, and screens repaint
    // the same panels at the same sizes: the stretched shadow is kept by
    // look and size and its band copied as it is (over a transparent
    // picture the pieces land unchanged, so the result is the same).
    const QString key = m_key + QString::number(target.width()) + u'x' + QString::number(target.height());
    QPixmap whole;
    if (!QPixmapCache::find(key, &whole)) {
        whole = QPixmap(target.size());
        whole.fill(Qt::transparent);
        QPainter into(&whole);
        drawPieces(into, m_tile, m_look, QRect(QPoint(0, 0), target.size()));
        into.end();
        QPixmapCache::insert(key, whole);
    }
    const int w = target.width();
    const int h = target.height();
    // The band's inner half lies under the panel's opaque face, all but its
    // rounded corners: only what shows is blended.
    const QRect panel = m_panel->geometry().translated(-pos() - target.topLeft());
    QRegion shown(0, 0, w, edge);
    shown += QRect(0, h - edge, w, edge);
    shown += QRect(0, edge, edge, h - 2 * edge);
    shown += QRect(w - edge, edge, edge, h - 2 * edge);
    shown -= panel.adjusted(corner, 0, -corner, 0);
    shown -= panel.adjusted(0, corner, 0, -corner);
    for (const QRect &piece : shown)
        p.drawPixmap(piece.topLeft() + target.topLeft(), whole, piece);
}

} // namespace velto
