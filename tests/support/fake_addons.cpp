#include "support/fake_addons.h"

#include "velto_channels.h"

#include <QTimer>

#include <algorithm>

namespace velto::test {

namespace ch = velto::channels;

namespace {
QString s(const char *text)
{
    return QString::fromLatin1(text);
}
// Sizes and points travel as doubles, so a width of 1920 arrives as 1920.0 and the variant holds a
// double rather than an int.
QVariantMap sizeMap(QSize size)
{
    return {{"width", double(size.width())}, {"height", double(size.height())}};
}
QVariantMap pointMap(QPoint p)
{
    return {{"x", double(p.x())}, {"y", double(p.y())}};
}
} // namespace

// --- connectivity ----------------------------------------------------------

FakeConnectivity::FakeConnectivity(Binding &binding, QStringList kinds)
    : m_binding(binding), m_kinds(std::move(kinds))
{
    m_binding.setMethodHandler(s(ch::kConnectivity), [this](const QString &method, const QVariant &, ReplyCallback r) {
        if (method != s(ch::kConnectivityCheck))
            return r(ChannelReply::notImplemented(method));
        // Counted before the failure branch: checks() includes the checks that were made to fail,
        // but not calls of unknown methods.
        ++m_checks;
        if (!m_failCode.isEmpty())
            return r(ChannelReply::failure(m_failCode, QStringLiteral("fake connectivity failure")));
        r(ChannelReply::success(m_kinds));
    });
    StreamHandler stream;
    // Listening only stores the sink. No event is sent at this moment, so a new listener hears
    // nothing until the next change() or failStream().
    stream.onListen = [this](const QVariant &, EventSinkPtr sink) { m_sinks.push_back(std::move(sink)); };
    stream.onCancel = [this](const EventSinkPtr &sink) {
        // Removes the cancelled sink by pointer identity; the others stay in the order they
        // subscribed.
        m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
    };
    m_binding.setStreamHandler(s(ch::kConnectivityChanges), stream);
}

FakeConnectivity::~FakeConnectivity()
{
    m_binding.setMethodHandler(s(ch::kConnectivity), {});
    m_binding.setStreamHandler(s(ch::kConnectivityChanges), {});
}

void FakeConnectivity::change(QStringList kinds)
{
    // The kinds are stored before they are sent, so a listener that answers the event with a check
    // already gets the new ones.
    m_kinds = std::move(kinds);
    for (const auto &sink : m_sinks)
        sink->success(m_kinds);
}

void FakeConnectivity::failStream(const QString &code, const QString &message)
{
    // An error ends nothing here: the sinks stay registered and the kinds unchanged, so a later
    // change() still reaches the same listeners.
    for (const auto &sink : m_sinks)
        sink->error(code, message);
}

int FakeConnectivity::listeners() const
{
    // Asks each sink whether it is active instead of taking the size of the list, so a stored but
    // inactive sink does not count.
    return int(std::count_if(m_sinks.begin(), m_sinks.end(), [](const EventSinkPtr &p) { return p->isActive(); }));
}

// --- printing --------------------------------------------------------------

FakePrinting::FakePrinting(Binding &binding)
    : m_binding(binding)
{
    m_binding.setMethodHandler(s(ch::kPrinting), [this](const QString &method, const QVariant &args, ReplyCallback r) {
        if (method != s(ch::kPrintLayoutPdf))
            return r(ChannelReply::notImplemented(method));
        // Without a dialog time the request is handled inside the call itself, so with Cancel or
        // Fail the reply comes before the caller's invocation returns.
        if (m_dialogMs <= 0)
            return answer(args.toMap(), std::move(r));
        // The timer has no context object and can fire after the fake is gone. The weak pointer
        // expires together with m_alive, and the request is then dropped without a reply.
        std::weak_ptr<bool> alive = m_alive;
        const QVariantMap m = args.toMap();
        QTimer::singleShot(m_dialogMs, [this, alive, m, r]() mutable {
            if (!alive.expired())
                answer(m, std::move(r));
        });
    });
}

// Settles one print request according to the outcome the test chose. Each path adds the job to the
// list before it replies, so code that reacts to the reply already finds it in jobs().
void FakePrinting::answer(const QVariantMap &m, ReplyCallback r)
{
    {
        Job job;
        job.jobId = m.value("jobId").toInt();
        job.name = m.value("name").toString();
        job.proposed = QSizeF(m.value("width").toDouble(), m.value("height").toDouble());
        job.dynamicLayout = m.value("dynamicLayout").toBool();
        // Cancelling is a successful reply with its own status, not an error. No layout is
        // requested, so the job keeps an empty paper size and no PDF.
        if (m_outcome == Outcome::Cancel) {
            m_jobs.append(job);
            return r(ChannelReply::success(QVariantMap{{"status", s(ch::kPrintStatusCancelled)}}));
        }
        if (m_outcome == Outcome::Fail) {
            m_jobs.append(job);
            return r(ChannelReply::failure(s(ch::kErrorPrintFailed), QStringLiteral("fake printer failure")));
        }
        // The chosen paper counts only if the job allows dynamic layout. With 595 x 842 proposed
        // and 420 x 595 chosen, a dynamic job is laid out for 420 x 595 and a fixed one for 595 x
        // 842. An unset choice is an empty size and falls back to the proposal.
        job.laidOutFor = job.dynamicLayout && !m_chosen.isEmpty() ? m_chosen : job.proposed;
        const QVariantMap layoutArgs{{"jobId", job.jobId},      {"width", job.laidOutFor.width()},
                                     {"height", job.laidOutFor.height()}, {"marginLeft", 0.0},
                                     {"marginTop", 0.0},        {"marginRight", 0.0},
                                     {"marginBottom", 0.0}};
        std::weak_ptr<bool> alive = m_alive;
        // This call goes the other way, from the add-on to the logic, which returns the PDF bytes.
        // The job is recorded only once that reply arrives, so a pending layout does not show in
        // jobs() yet.
        m_binding.invokeMethod(s(ch::kPrintingLayout), s(ch::kPrintOnLayout), layoutArgs,
                               [this, alive, job, r](const ChannelReply &layout) mutable {
                                   if (alive.expired())
                                       return;
                                   // A layout that succeeds with no bytes counts as failed too.
                                   // The job is still recorded, with the paper it was meant for
                                   // but without a PDF.
                                   if (!layout.ok || layout.value.toByteArray().isEmpty()) {
                                       m_jobs.append(job);
                                       return r(ChannelReply::failure(s(ch::kErrorLayoutFailed),
                                                                      layout.ok ? QStringLiteral("no PDF")
                                                                                : layout.error.message));
                                   }
                                   job.pdf = layout.value.toByteArray();
                                   m_jobs.append(job);
                                   r(ChannelReply::success(QVariantMap{{"status", s(ch::kPrintStatusPrinted)}}));
                               });
    }
}

// Waiting timers and layout replies are not cancelled. They find their weak pointer expired once
// m_alive is destroyed, which happens after this body.
FakePrinting::~FakePrinting()
{
    *m_alive = false;
    m_binding.setMethodHandler(s(ch::kPrinting), {});
}

// --- screen information ----------------------------------------------------

FakeScreenInfo::FakeScreenInfo(Binding &binding)
    : m_binding(binding)
{
    // One display exists from the start, so queries work before setDisplays(). Its visible area is
    // 1040 high instead of 1080, which leaves 40 units at the bottom outside it.
    m_displays = {{QStringLiteral("primary"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0}};
    m_binding.setMethodHandler(s(ch::kScreenInfo), [this](const QString &method, const QVariant &, ReplyCallback r) {
        m_calls.append(method);
        auto map = [](const Display &d) {
            QVariantMap m{{"id", d.id}, {"name", d.id}, {"size", sizeMap(d.geometry.size())}, {"scaleFactor", d.scale}};
            // Both visible keys are left out together when the area is empty, so the logic can be
            // tested against a display that does not report them.
            if (!d.visible.isEmpty()) {
                m.insert("visiblePosition", pointMap(d.visible.topLeft()));
                m.insert("visibleSize", sizeMap(d.visible.size()));
            }
            return m;
        };
        // With no displays the reply is a success holding an empty map, not an error.
        if (method == s(ch::kGetPrimaryDisplay))
            return r(ChannelReply::success(m_displays.isEmpty() ? QVariantMap() : map(m_displays.first())));
        if (method == s(ch::kGetAllDisplays)) {
            QVariantList list;
            for (const auto &d : m_displays)
                list.append(map(d));
            return r(ChannelReply::success(list));
        }
        if (method == s(ch::kGetCursorScreenPoint))
            return r(ChannelReply::success(pointMap(m_cursor)));
        r(ChannelReply::notImplemented(method));
    });
}

FakeScreenInfo::~FakeScreenInfo()
{
    m_binding.setMethodHandler(s(ch::kScreenInfo), {});
}

// --- window control --------------------------------------------------------

FakeWindowControl::FakeWindowControl(Binding &binding)
    : m_binding(binding)
{
    m_binding.setMethodHandler(s(ch::kWindowControl),
                               [this](const QString &method, const QVariant &args, ReplyCallback r) {
                                   // Recorded before it is handled, so calls() also shows methods
                                   // that end up as not implemented.
                                   m_calls.append({method, args});
                                   r(handle(method, args));
                               });
}

FakeWindowControl::~FakeWindowControl()
{
    m_binding.setMethodHandler(s(ch::kWindowControl), {});
}

QStringList FakeWindowControl::methods() const
{
    QStringList out;
    for (const auto &c : m_calls)
        out.append(c.method);
    return out;
}

// Applies one window call to the state. The setters use the comma operator: the assignment runs
// first, then `ok` becomes the returned value. A missing argument reads as false, zero or an empty
// string, because the lookups convert an invalid variant.
ChannelReply FakeWindowControl::handle(const QString &method, const QVariant &args)
{
    const QVariantMap m = args.toMap();
    auto &st = m_state;
    const auto ok = ChannelReply::success();
    if (method == "ensureInitialized" || method == "waitUntilReadyToShow")
        return ok;
    if (method == "isFullScreen")
        return ChannelReply::success(st.fullScreen);
    if (method == "setFullScreen")
        return st.fullScreen = m.value("isFullScreen").toBool(), ok;
    if (method == "isMaximized")
        return ChannelReply::success(st.maximized);
    if (method == "maximize")
        return st.maximized = true, ok;
    if (method == "unmaximize")
        return st.maximized = false, ok;
    if (method == "isMinimized")
        return ChannelReply::success(st.minimized);
    if (method == "minimize")
        return st.minimized = true, ok;
    // Clears only the minimised flag. The flags are independent, so a window that was maximised
    // before it was minimised is still maximised afterwards.
    if (method == "restore")
        return st.minimized = false, ok;
    if (method == "getSize")
        return ChannelReply::success(sizeMap(st.size));
    // Rounds to the nearest whole number, so a width of 1279.6 is stored as 1280. The minimum size
    // is not enforced here.
    if (method == "setSize")
        return st.size = QSize(qRound(m.value("width").toDouble()), qRound(m.value("height").toDouble())), ok;
    if (method == "getPosition")
        return ChannelReply::success(pointMap(st.position));
    if (method == "setPosition")
        return st.position = QPoint(qRound(m.value("x").toDouble()), qRound(m.value("y").toDouble())), ok;
    if (method == "setMinimumSize")
        return st.minimumSize = QSize(qRound(m.value("width").toDouble()), qRound(m.value("height").toDouble())), ok;
    // Acknowledged only; the stored position does not move.
    if (method == "center")
        return ok;
    if (method == "getTitle")
        return ChannelReply::success(st.title);
    if (method == "setTitle")
        return st.title = m.value("title").toString(), ok;
    if (method == "setTitleBarStyle") {
        st.titleBarStyle = m.value("style").toString();
        // Buttons stay visible unless the caller explicitly passes false, since a missing key
        // defaults to true.
        st.buttonsVisible = m.value("windowButtonVisibility", true).toBool();
        return ok;
    }
    if (method == "setBackgroundColor")
        return st.background = m, ok;
    if (method == "setSkipTaskbar")
        return st.skipTaskbar = m.value("skip").toBool(), ok;
    // Showing also ends the minimised state but does not set the focus flag; that takes a separate
    // "focus" call.
    if (method == "show")
        return st.visible = true, st.minimized = false, ok;
    if (method == "focus")
        return st.focused = true, ok;
    return ChannelReply::notImplemented(method);
}

} // namespace velto::test
