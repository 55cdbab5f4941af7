/*
 * Lays a one-shot menu layer over a given window and reports what the user picked. The constructor
 * builds the panel, wires its three buttons to choose(), fits the layer to the window and takes
 * the keyboard focus. After that an event filter on the window keeps the layer at full size and
 * the panel centred. Closing runs through choose() or dismiss(), which both hide the layer and
 * schedule its deletion before they emit, so an instance is not reused.
 */
#include "views/layout/file_menu_overlay.h"

#include "widgets/icons.h"
#include "widgets/labels.h"
#include "widgets/painted_shadow.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velto {

FileMenuOverlay::FileMenuOverlay(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("fileMenuOverlay"));
    const auto &pal = theme::palette();

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("fileMenuPanel"));
    m_panel->setFixedWidth(480);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    theme::setRole(m_panel, theme::Role::menuPanel);
    PaintedShadow::attach(m_panel, {24, {0, 4}, QColor(0, 0, 0, 80), 12});

    auto *col = new QVBoxLayout(m_panel);
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *folder = new QLabel(m_panel);
    folder->setPixmap(icons::tinted(icons::standard(QStyle::SP_DirIcon), pal.primary).pixmap(24, 24));
    auto *heading = new QLabel(QStringLiteral("Menu Berkas (Backstage)"), m_panel);
    heading->setTextFormat(Qt::PlainText);
    labels::setSize(heading, labels::Size::title, labels::Weight::bold);
    head->addWidget(folder);
    head->addWidget(heading, 1);
    col->addLayout(head);
    auto *line = new QFrame(m_panel);
    line->setFrameShape(QFrame::HLine);
    theme::setRole(line, theme::Role::hline);
    col->addWidget(line);

    m_sync = entry(QStringLiteral("Sinkronisasi Data dengan Server"),
                   QStringLiteral("Kirim surat pending & ambil pembaruan dari internet"), QStyle::SP_BrowserReload, false);
    m_sync->setObjectName(QStringLiteral("fileMenuSyncEntry"));
    m_settings = entry(QStringLiteral("Konfigurasi & Pengaturan"),
                       QStringLiteral("Ubah server URL, API Key AI, dan profil sekolah"), QStyle::SP_ComputerIcon, false);
    m_settings->setObjectName(QStringLiteral("fileMenuSettingsEntry"));
    m_logout = entry(QStringLiteral("Keluar (Logout)"),
                     QStringLiteral("Kunci sesi offline dan kembali ke layar autentikasi"), QStyle::SP_DialogCloseButton,
                     true);
    m_logout->setObjectName(QStringLiteral("fileMenuLogoutEntry"));
    col->addWidget(m_sync);
    col->addWidget(m_settings);
    col->addWidget(m_logout);
    connect(m_sync, &QPushButton::clicked, this, [this] { choose(&FileMenuOverlay::syncChosen); });
    connect(m_settings, &QPushButton::clicked, this, [this] { choose(&FileMenuOverlay::settingsChosen); });
    connect(m_logout, &QPushButton::clicked, this, [this] { choose(&FileMenuOverlay::logoutChosen); });

    // No layout manages the overlay, so it has to watch the window itself to learn of a resize.
    window->installEventFilter(this);
    setGeometry(window->rect());
    // The width is fixed but the height comes from the entries, so the panel is sized before it is
    // centred. In a 1280 by 800 window a panel 300 high lands at x = (1280 - 480) / 2 = 400 and y
    // = 250.
    m_panel->adjustSize();
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
    raise();
    show();
    m_sync->setFocus(Qt::TabFocusReason);
}

QPushButton *FileMenuOverlay::entry(const QString &title, const QString &subtitle, QStyle::StandardPixmap icon,
                                    bool danger)
{
    const auto &pal = theme::palette();
    const QColor accent = danger ? pal.error : pal.primary;
    auto *button = new QPushButton(m_panel);
    button->setObjectName(QStringLiteral("fileMenuEntry"));
    // The visible text sits in child labels and the button has none of its own, so without this a
    // screen reader would find it nameless.
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    theme::setRole(button, theme::Role::menuEntry);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 6, 10, 6);
    auto *iconLabel = new QLabel(button);
    iconLabel->setPixmap(icons::tinted(icons::standard(icon), accent).pixmap(24, 24));
    iconLabel->setFixedWidth(28);
    iconLabel->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleLabel = new QLabel(title, button);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont tf = titleLabel->font();
    tf.setBold(true);
    titleLabel->setFont(tf);
    if (danger)
        theme::setTone(titleLabel, theme::Tone::error);
    else
        theme::setTone(titleLabel, theme::Tone::onSurface);
    auto *subLabel = new QLabel(subtitle, button);
    subLabel->setTextFormat(Qt::PlainText);
    theme::setTone(subLabel, theme::Tone::secondary);
    texts->addWidget(titleLabel);
    texts->addWidget(subLabel);
    row->addWidget(iconLabel);
    row->addSpacing(8);
    row->addLayout(texts, 1);
    // The labels cover most of the button. Letting the mouse pass through them leaves press, hover
    // and click to the button underneath.
    for (QLabel *l : {iconLabel, titleLabel, subLabel})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// The caller passes the signal to emit as a member pointer. deleteLater() only takes effect back
// in the event loop, so this object and the clicked button still exist during both emits; a direct
// delete would not allow that. dismissed() is left out, so a listener can tell a choice from a
// plain close.
void FileMenuOverlay::choose(void (FileMenuOverlay::*signal)())
{
    hide();
    deleteLater();
    Q_EMIT (this->*signal)();
    Q_EMIT closed();
}

void FileMenuOverlay::dismiss()
{
    hide();
    deleteLater();
    Q_EMIT dismissed();
    Q_EMIT closed();
}

// Qt passes a child's Tab request up through its parents, so the override catches it here, and
// returning true keeps focus from moving to the window behind. Going back adds count - 1 instead
// of subtracting, which avoids a negative index: from entry 0 of 3, (0 + 2) % 3 = 2. If no entry
// has focus, either direction starts at the first.
bool FileMenuOverlay::focusNextPrevChild(bool next)
{
    const QList<QPushButton *> entries{m_sync, m_settings, m_logout};
    const auto at = entries.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    const auto count = entries.size();
    const auto to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    entries.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool FileMenuOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The window already has its new size when this event arrives. The event is then passed on, so
    // the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

// A press on an empty part of the panel also ends up here, hence the geometry test. The event
// stays accepted either way, so it does not reach the window below.
void FileMenuOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void FileMenuOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        dismiss();
    else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
        focusNextPrevChild(event->key() == Qt::Key_Down);
    else
        QWidget::keyPressEvent(event);
}

void FileMenuOverlay::paintEvent(QPaintEvent *)
{
    // Black at alpha 90 of 255, about 35 percent, so the window stays visible but dimmed. The
    // panel is a child and is painted on top of this.
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

} // namespace velto
