/*
 * Loads an image address and shows the outcome in an 80-pixel square. setAddress() switches to
 * Placeholder or Loading at once, and the answer that arrives later switches to Loaded or Broken.
 * Each switch goes through display(), which keeps state, picture and signal together.
 */
#include "widgets/image_preview.h"

#include "widgets/icons.h"
#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>



namespace velto {

namespace {
constexpr int kSide = 80;

QPixmap rounded(const QImage &image)
{
    QPixmap out(kSide, kSide);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kSide, kSide), 10, 10);
    p.setClipPath(clip);
    // Fits the whole image without cropping: 400 x 200 becomes 80 x 40, drawn at y = 20 with
    // transparent bands above and below.
    const QImage scaled = image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((kSide - scaled.width()) / 2, (kSide - scaled.height()) / 2, scaled);
    return out;
}
} // namespace

ImagePreview::ImagePreview(const QIcon &placeholder, QWidget *parent)
    : QLabel(parent), m_placeholder(placeholder)
{
    setFixedSize(kSide, kSide);
    setAlignment(Qt::AlignCenter);
    theme::setRole(this, theme::Role::dropZone);
    display(State::Placeholder);
}

void ImagePreview::setAddress(const std::optional<QString> &address)
{
    // Raised before the check for an empty address, so clearing the field also outdates a load
    // still under way.
    const quint64 generation = ++m_generation;
    if (!address || address->trimmed().isEmpty()) {
        display(State::Placeholder);
        return;
    }
    display(State::Loading);
    QPointer<ImagePreview> self(this);
    // The last address typed wins; an older answer is dropped.
    QCoro::connect(image_source::load(*address), this,
                   [self, generation](std::optional<QImage> image) {
                       // The preview may be gone by the time the answer comes, so `self` is tested
                       // before its counter is read.
                       if (!self || generation != self->m_generation)
                           return;
                       if (image && !image->isNull())
                           self->display(State::Loaded, rounded(*image));
                       else
                           self->display(State::Broken);
                   });
}

void ImagePreview::display(State state, const QPixmap &pixmap)
{
    m_state = state;
    switch (state) {
    case State::Placeholder:
        setPixmap(icons::tinted(m_placeholder, theme::palette().grey).pixmap(32, 32));
        setToolTip(QString());
        break;
    case State::Loading:
        setPixmap(QPixmap());
        setText(QStringLiteral("…"));
        break;
    case State::Loaded:
        setPixmap(pixmap);
        setToolTip(QString());
        break;
    case State::Broken:
        setPixmap(icons::tinted(icons::standard(QStyle::SP_MessageBoxWarning), theme::palette().error).pixmap(32, 32));
        setToolTip(QStringLiteral("Gambar tidak dapat dimuat"));
        break;
    }
    // Sent on every call, even when the state stays the same, as when one loaded image replaces
    // another.
    Q_EMIT stateChanged();
}

} // namespace velto
