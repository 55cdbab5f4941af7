#pragma once

// Previews of image addresses typed in the settings tab. An address is read
// only when it is http(s), a data: URI, or a file inside the program's own
// folders; anything else (another local path, a network share) is ignored.
// Downloads have a time limit.

#include "core/support/image_source.h"

#include <QCoroTask>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto::image_preview {

using image_source::classify;
using image_source::load;
using image_source::Source;

} // namespace velto::image_preview

namespace velto {

// An 80 x 80 preview: the placeholder icon without an address, the image
// with rounded corners, a broken-image icon when it cannot be read.
class ImagePreview : public QLabel
{
    Q_OBJECT
public:
    enum class State { Placeholder, Loading, Loaded, Broken };

    explicit ImagePreview(const QIcon &placeholder, QWidget *parent = nullptr);
    void setAddress(const std::optional<QString> &address);
    State state() const { return m_state; }

Q_SIGNALS:
    void stateChanged();

private:
    void display(State state, const QPixmap &pixmap = {});

    QIcon m_placeholder;
    State m_state = State::Placeholder;
    quint64 m_generation = 0;
};

} // namespace velto
