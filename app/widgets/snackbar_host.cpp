/*
 * Shows one message at a time over the bottom of a main window and removes it after its time, on
 * its close button or on its action. The showSnackbar helpers find or create the window's host
 * through of() and pass the message to showMessage, which fills the widgets, places the host and
 * starts the timer. Timer, close button and action button all close through dismiss(), while
 * showMessage itself reports the end of a message it replaces. An event filter on the window keeps
 * the host in place on a resize and above newly added children.
 */
#include "widgets/snackbar_host.h"

#include "widgets/measured_label.h"

#include "widgets/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace velto {

namespace {
constexpr int kMaxWidth = 720;
constexpr int kMargin = 16;

// A dialog's messages belong to the window that opened it.
QWidget *mainWindowOf(QWidget *widget)
{
    QWidget *window = widget->window();
    // Climbs through nested dialogs to the window beneath them. A dialog without a parent ends the
    // climb and is used as the window itself.
    while (window && (qobject_cast<QDialog *>(window) || window->windowType() == Qt::Dialog) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}
// A message is an alert to a screen reader, so it is read out when it
// shows, even while the keyboard is in a dialog above the window.
class SnackbarAccessible : public QAccessibleWidget
{
public:
    explicit SnackbarAccessible(QWidget *host) : QAccessibleWidget(host, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        // Read from the host on each request, so the name is empty while no message is up.
        if (t == QAccessible::Name)
            return static_cast<const SnackbarHost *>(widget())->currentText();
        return QAccessibleWidget::text(t);
    }
};

// Returning nullptr leaves the object to the other accessibility factories.
QAccessibleInterface *snackbarAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(SnackbarHost::staticMetaObject.className()) && object && object->isWidgetType())
        return new SnackbarAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

QColor snackbarColor(SnackbarKind kind)
{
    const theme::Palette &p = theme::palette();
    switch (kind) {
    case SnackbarKind::Success:
        return p.success;
    case SnackbarKind::Failure:
        return p.error;
    case SnackbarKind::Violet:
        return p.violet;
    case SnackbarKind::Warning:
        return p.orange;
    case SnackbarKind::Neutral:
        break;
    }
    // Neutral ends up here, as would a value outside the enum.
    return p.neutralSnackbar;
}

SnackbarHost::SnackbarHost(QWidget *window)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("SnackbarHost"));
    // A local static is initialised once per process, so further hosts do not install the factory
    // again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(snackbarAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(10);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(20, 20);
    m_iconLabel->hide();
    row->addWidget(m_iconLabel, 0, Qt::AlignVCenter);

    m_text = new MeasuredLabel(this);
    m_text->setObjectName(QStringLiteral("SnackbarText"));
    // Plain text keeps characters such as "<" in a message from being read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    theme::setTone(m_text, theme::Tone::onPrimary);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);

    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("SnackbarAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    theme::setRole(m_action, theme::Role::onDark);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &SnackbarHost::runAction);
    row->addWidget(m_action, 0, Qt::AlignVCenter);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("SnackbarClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAccessibleName(QStringLiteral("Tutup pesan"));
    m_close->setToolTip(QStringLiteral("Tutup"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    theme::setRole(m_close, theme::Role::onDark);
    m_close->hide();
    connect(m_close, &QToolButton::clicked, this, &SnackbarHost::dismiss);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackbarHost::dismiss);

    if (window)
        window->installEventFilter(this);
    // An explicit hide keeps the empty host from appearing together with its window; showMessage
    // makes it visible.
    QWidget::hide();
}

SnackbarHost::~SnackbarHost() = default;

SnackbarHost *SnackbarHost::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = mainWindowOf(widget);
    if (!window)
        return nullptr;
    // Only direct children count, which is where the constructor puts the host, so a window keeps
    // reusing the one it has.
    if (auto *host = window->findChild<SnackbarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackbarHost(window);
}

void SnackbarHost::showMessage(const Snackbar &snackbar)
{
    // Replaces whatever is on screen; the old one's timer must not close the new one.
    const bool wasShowing = m_showing;
    const QString oldText = m_current.text;
    m_timer->stop();
    // Listeners still find the old message current here, since m_current and m_showing change only
    // afterwards.
    if (wasShowing)
        Q_EMIT dismissed(oldText);

    m_current = snackbar;
    m_showing = true;
    m_text->setText(snackbar.text);
    if (snackbar.icon.isNull()) {
        m_iconLabel->hide();
    } else {
        m_iconLabel->setPixmap(snackbar.icon.pixmap(20, 20));
        m_iconLabel->show();
    }
    const bool hasAction = !snackbar.actionLabel.isEmpty();
    m_action->setText(snackbar.actionLabel);
    m_action->setVisible(hasAction);
    // A message that stays needs a way out.
    m_close->setVisible(snackbar.durationMs < 0);

    // Needs the text, icon and buttons in their final state, because the height is worked out from
    // them.
    reposition();
    QWidget::show();
    raise();
    // paintEvent takes the ground colour from m_current, so a new message of the same size still
    // needs a repaint.
    update();
    // A message that replaces one on screen does not show anew: say it.
    if (wasShowing) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // Zero also starts the timer and closes the message as soon as the event loop runs; a negative
    // duration leaves it stopped.
    if (snackbar.durationMs >= 0)
        m_timer->start(snackbar.durationMs);
    Q_EMIT shown(snackbar.text);
}

// Does nothing when no message is up, so a second call emits no second signal. The state is
// cleared before the signal goes out, which lets a listener show a new message from within it; the
// text is copied first because clearing m_current would lose it.
void SnackbarHost::dismiss()
{
    m_timer->stop();
    if (!m_showing)
        return;
    m_showing = false;
    const QString text = m_current.text;
    m_current = Snackbar{};
    QWidget::hide();
    Q_EMIT dismissed(text);
}

void SnackbarHost::runAction()
{
    // Close first: the action may show a new message or a dialog.
    auto action = m_current.action;
    // The action was copied out beforehand because dismiss() empties m_current. Listeners of
    // dismissed run before the action does.
    dismiss();
    if (action)
        action();
}

bool SnackbarHost::isShowing() const
{
    return m_showing;
}

QString SnackbarHost::currentText() const
{
    return m_showing ? m_current.text : QString();
}

// Does not look at m_showing: after a dismissal m_current holds the defaults, so this gives
// Neutral and currentDurationMs() gives 4000.
SnackbarKind SnackbarHost::currentKind() const
{
    return m_current.kind;
}

int SnackbarHost::currentDurationMs() const
{
    return m_current.durationMs;
}

// In a window of 1000 by 700 the width is min(720, 968) = 720. With a height of 48 the left edge
// is 499 - 360 = 139 and the top is 699 - 16 - 48 = 635. The host is kept at least 120 wide and 48
// high.
void SnackbarHost::reposition()
{
    if (!m_window)
        return;
    const QRect area = m_window->rect();
    const int width = std::max(120, std::min(kMaxWidth, area.width() - 2 * kMargin));
    // Wrapped text grows taller as the width shrinks, so the layout is asked for the height at
    // this width; the size hint serves when it gives no positive answer.
    const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    setGeometry(area.center().x() - width / 2, area.bottom() - kMargin - height, width, height);
}

bool SnackbarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && m_showing)
        reposition();
    // A new child is stacked on top, and it may still be under construction when this event
    // arrives, so raising waits for the event loop. By then the message may be gone, hence the
    // second check.
    if (watched == m_window && event->type() == QEvent::ChildAdded && m_showing)
        QTimer::singleShot(0, this, [this] { if (m_showing) raise(); });
    return QWidget::eventFilter(watched, event);
}

void SnackbarHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, snackbarColor(m_current.kind));
}

void showSnackbar(QWidget *context, const Snackbar &snackbar)
{
    if (SnackbarHost *host = SnackbarHost::of(context))
        host->showMessage(snackbar);
}

void showSnackbar(QWidget *context, const QString &text, SnackbarKind kind, int durationMs)
{
    Snackbar s;
    s.text = text;
    s.kind = kind;
    s.durationMs = durationMs;
    showSnackbar(context, s);
}

void showResultSnackbar(QWidget *context, const QString &text, bool success, int durationMs)
{
    showSnackbar(context, text, success ? SnackbarKind::Success : SnackbarKind::Failure, durationMs);
}

} // namespace velto
