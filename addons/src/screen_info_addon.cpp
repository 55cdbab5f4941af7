/*
 * Answers questions about the screens and the cursor, each from Qt's state at the moment of the
 * call, so nothing is cached and the handler needs no add-on state. Screens are turned into maps
 * by displayMap(), with sizes and positions in Qt's device-independent pixels. The add-on's
 * lifetime only decides how long the handler stays on the channel.
 */
#include "screen_info_addon.h"

#include "velto_channels.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace velto::addons {

namespace {
QVariantMap sizeMap(const QSize &s)
{
    return {{QStringLiteral("width"), double(s.width())}, {QStringLiteral("height"), double(s.height())}};
}
QVariantMap pointMap(const QPoint &p)
{
    return {{QStringLiteral("x"), double(p.x())}, {QStringLiteral("y"), double(p.y())}};
}
} // namespace

QVariantMap displayMap(const QScreen *screen)
{
    // Without any screen the primary display is answered with an empty map, still as a success.
    if (!screen)
        return {};
    // The available area leaves out panels and task bars where the platform reports them, so it
    // can be smaller than the full size.
    const QRect available = screen->availableGeometry();
    return {
        {QStringLiteral("id"), screen->name()},
        {QStringLiteral("name"), screen->name()},
        {QStringLiteral("size"), sizeMap(screen->geometry().size())},
        {QStringLiteral("visiblePosition"), pointMap(available.topLeft())},
        {QStringLiteral("visibleSize"), sizeMap(available.size())},
        {QStringLiteral("scaleFactor"), screen->devicePixelRatio()},
    };
}

ScreenInfoAddon::ScreenInfoAddon(Binding *binding)
    : m_binding(binding)
{
    m_binding->setMethodHandler(
        QString::fromLatin1(channels::kScreenInfo), [](const QString &method, const QVariant &, ReplyCallback reply) {
            if (method == QLatin1String(channels::kGetPrimaryDisplay)) {
                reply(ChannelReply::success(displayMap(QGuiApplication::primaryScreen())));
            } else if (method == QLatin1String(channels::kGetAllDisplays)) {
                QVariantList list;
                // The primary screen goes first and is skipped in the loop, so it is listed once.
                QScreen *primary = QGuiApplication::primaryScreen();
                if (primary)
                    list.append(displayMap(primary));
                for (QScreen *s : QGuiApplication::screens())
                    if (s != primary)
                        list.append(displayMap(s));
                reply(ChannelReply::success(list));
            } else if (method == QLatin1String(channels::kGetCursorScreenPoint)) {
                reply(ChannelReply::success(pointMap(QCursor::pos())));
            } else {
                reply(ChannelReply::notImplemented(method));
            }
        });
}

ScreenInfoAddon::~ScreenInfoAddon()
{
    m_binding->setMethodHandler(QString::fromLatin1(channels::kScreenInfo), {});
}

} // namespace velto::addons
