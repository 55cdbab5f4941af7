/*
 * Shows the sign-in screen and drives its three jobs: loading the stored server address, testing a
 * server, and signing in. The widgets are made once in build(); after that, handlers change member
 * fields such as m_isLoading, m_connectionResult and m_errorMessage, and refresh() turns them into
 * what is seen. Work that waits is written as QCoro coroutines started through detach(), so the
 * view may be destroyed, or a newer check started, before one resumes. A start runs build(),
 * refresh(), then the address load, whose silent check is held until the first paint. Storing an
 * address and signing in go through AppProvider.
 */
#include "views/auth/login_view.h"

#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/support/async.h"
#include "core/support/error_text.h"
#include "providers/app_provider.h"
#include "views/auth/server_presets.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "views/layout/shell_icons.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/painted_shadow.h"
#include "widgets/theme.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

namespace velto {

namespace {

const QString kIdentifierRequired = QStringLiteral("Email, username, atau NIP wajib diisi");
const QString kPasswordRequired = QStringLiteral("Kata sandi wajib diisi");
const QString kLoginFailed = QStringLiteral("Login gagal. Periksa email/username dan password.");
const QString kAddressRequired = QStringLiteral("Isi alamat server terlebih dahulu.");

// VELTO_DEBUG_READY_MARK: one line on stderr once the screen's first frame
// is out, for start-up timing from outside the process.
class FirstFrameMark : public QObject
{
public:
    using QObject::QObject;

protected:
    // Waits for the first Paint event sent to the watched widget, then takes itself off, so the
    // line is written once and later paints cost nothing. The object deletes itself after writing;
    // if the view goes first, it goes along as its child, and the timer, bound to this, does not
    // fire.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The frame is flushed when the paint pass that holds this paint ends.
            QTimer::singleShot(0, this, [this] {
                std::fputs("[ready] sign-in painted\n", stderr);
                std::fflush(stderr);
                deleteLater();
            });
        }
        // False lets the event go on to the widget; true would swallow the paint.
        return false;
    }
};

// The screen's pictures, listed once so they can be drawn ahead on a worker.
ShadowLook cardShadow()
{
    // Shared by prepareArtwork() and build(), so the shadow drawn ahead and the one attached to
    // the card have the same values. The colour is black at alpha 38 of 255, about 15 percent.
    return {28, {0, 6}, QColor(0, 0, 0, 38), 16};
}

// Where each icon stands in shellDrawings().
enum ShellIcon { kEmblem, kServer, kCloudPreset, kLocalPreset, kCheck, kIdentifier, kPassword };

// Built on the first call and kept for the life of the process, so the palette colours are those
// in force at that moment. The rows must stay in the order of ShellIcon: kServer is 1 and must
// find the server glyph in the second row. A new icon needs an entry at the same place in both.
const QList<shell_icons::Drawing> &shellDrawings()
{
    using shell_icons::Glyph;
    static const QList<shell_icons::Drawing> drawings = [] {
        const auto &pal = theme::palette();
        return QList<shell_icons::Drawing>{
            {Glyph::school, Qt::white, 34},
            {Glyph::server, pal.primary, 18},
            {Glyph::cloud, pal.primary, 18},
            {Glyph::laptop, pal.success, 18},
            {Glyph::search, Qt::white, 16},
            {Glyph::person, pal.onSurfaceVariant, 18},
            {Glyph::lock, pal.onSurfaceVariant, 18},
        };
    }();
    return drawings;
}

QIcon shellIcon(ShellIcon which)
{
    const shell_icons::Drawing &d = shellDrawings().at(which);
    return shell_icons::icon(d.glyph, d.color, d.size);
}

// An eye, crossed out while the password is hidden.
QIcon eyeIcon(bool crossed, const QColor &color)
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3));
    QPainterPath eye;
    eye.moveTo(4, 20);
    // Each lid is a quadratic curve that gets halfway to its control point: from y 20 towards 4 it
    // peaks at 0.5 * 20 + 0.5 * 4 = 12, and the lower lid at 28. The eye is thus 16 high and 32
    // wide.
    eye.quadTo(20, 4, 36, 20);
    eye.quadTo(20, 36, 4, 20);
    p.drawPath(eye);
    // Set after the outline is drawn, so the lids stay unfilled and the pupil alone is solid.
    p.setBrush(color);
    p.drawEllipse(QPointF(20, 20), 5, 5);
    if (crossed)
        p.drawLine(QPointF(7, 33), QPointF(33, 7));
    return QIcon(pm);
}

} // namespace

void LoginView::prepareArtwork()
{
    PaintedShadow::prepare(cardShadow());
    shell_icons::prepare(shellDrawings());
}

// The order matters: refresh() writes to widgets that build() makes, and _loadServerUrl() fills
// the address field. A QCoro task starts running at the call, not at the next turn of the event
// loop, so the load comes last, when what it touches exists. AppProvider::changed is tied to
// refreshHeading() alone, because the school name is the one thing refresh() reads from there.
LoginView::LoginView(AppProvider &app, QWidget *parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("loginView"));
    if (qEnvironmentVariableIsSet("VELTO_DEBUG_READY_MARK"))
        installEventFilter(new FirstFrameMark(this));
    build();
    refresh();
    connect(&m_app, &AppProvider::changed, this, &LoginView::refreshHeading);
    detach(_loadServerUrl(), "[LoginView] loadServerUrl");
}

LoginView::~LoginView() = default;

bool LoginView::event(QEvent *event)
{
    // Works with _loadServerUrl() so that the first silent check starts once, whichever comes
    // first. Address before paint: m_checkWhenPainted is set, and this paint takes and clears it.
    // Paint before address: m_painted is already true, and the load starts the check itself.
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // After the paint pass that holds this paint.
        if (std::exchange(m_checkWhenPainted, false))
            QTimer::singleShot(0, this, [this] { detach(_checkConnection(true), "[LoginView] silent check"); });
    }
    return QWidget::event(event);
}

// Makes the widgets and connects their signals, once; texts and visibility that depend on state
// are left to refresh(), which must follow. Widgets that change later are kept in members, the
// rest in locals owned by their Qt parent.
void LoginView::build()
{
    const auto &pal = theme::palette();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, pal.background);
    setPalette(p);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The scroll area keeps the whole card reachable in a window smaller than it.
    // setWidgetResizable lets the canvas grow to the viewport, without which the stretches around
    // the card would have no spare room to centre it.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    theme::setRole(scroll, theme::Role::clear);
    outer->addWidget(scroll);
    // Made without a parent: setWidget() below takes ownership.
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("loginCanvas"));
    theme::setRole(canvas, theme::Role::page);
    scroll->setWidget(canvas);
    auto *centre = new QVBoxLayout(canvas);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch();

    auto *card = new QFrame(canvas);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(500);
    theme::setRole(card, theme::Role::panel);
    PaintedShadow::attach(card, cardShadow());
    // Centred by stretches, not by alignment: an aligned item gets its plain
    // size hint, and the card would not grow for a message of more lines.
    auto *middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(card);
    middle->addStretch();
    centre->addLayout(middle);
    centre->addStretch();

    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(36, 32, 36, 32);
    col->setSpacing(6);

    // 1-3: emblem, heading, subheading.
    auto *emblem = new QLabel(card);
    emblem->setFixedSize(64, 64);
    emblem->setAlignment(Qt::AlignCenter);
    theme::setRole(emblem, theme::Role::emblem);
    emblem->setPixmap(shellIcon(kEmblem).pixmap(34, 34));
    col->addWidget(emblem, 0, Qt::AlignHCenter);
    col->addSpacing(10);
    m_heading = new QLabel(card);
    m_heading->setObjectName(QStringLiteral("loginHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setWordWrap(true);
    theme::setRole(m_heading, theme::Role::heading);
    col->addWidget(m_heading);
    auto *sub = new QLabel(QStringLiteral("Aplikasi Administrasi & Persuratan Resmi"), card);
    sub->setTextFormat(Qt::PlainText);
    sub->setAlignment(Qt::AlignCenter);
    theme::setTone(sub, theme::Tone::secondary);
    col->addWidget(sub);
    col->addSpacing(16);

    // 4: the server box.
    auto *server = new QFrame(card);
    server->setObjectName(QStringLiteral("serverBox"));
    theme::setRole(server, theme::Role::box);
    auto *sc = new QVBoxLayout(server);
    sc->setContentsMargins(14, 12, 14, 12);
    sc->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    auto *serverIcon = new QLabel(server);
    serverIcon->setPixmap(shellIcon(kServer).pixmap(18, 18));
    auto *serverTitle = new QLabel(QStringLiteral("Konfigurasi Server API"), server);
    serverTitle->setTextFormat(Qt::PlainText);
    theme::setStrong(serverTitle);
    m_badge = new Pill(QString(), pal.success, server);
    m_badge->setObjectName(QStringLiteral("connectionBadge"));
    m_badge->hide();
    titleRow->addWidget(serverIcon);
    titleRow->addWidget(serverTitle, 1);
    titleRow->addWidget(m_badge);
    sc->addLayout(titleRow);

    auto *presets = new QHBoxLayout;
    presets->setSpacing(8);
    m_cloudPreset = new QPushButton(QStringLiteral("Online (velto)"), server);
    m_cloudPreset->setObjectName(QStringLiteral("cloudPreset"));
    m_cloudPreset->setIcon(shellIcon(kCloudPreset));
    m_localPreset = new QPushButton(QStringLiteral("Offline / Lokal"), server);
    m_localPreset->setObjectName(QStringLiteral("localPreset"));
    m_localPreset->setIcon(shellIcon(kLocalPreset));
    for (QPushButton *b : {m_cloudPreset, m_localPreset}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(34);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        presets->addWidget(b, 1);
    }
    connect(m_cloudPreset, &QPushButton::clicked, this,
            [this] { detach(_selectPreset(server_presets::cloud()), "[LoginView] preset"); });
    connect(m_localPreset, &QPushButton::clicked, this,
            [this] { detach(_selectPreset(server_presets::local()), "[LoginView] preset"); });
    sc->addLayout(presets);

    auto *urlRow = new QHBoxLayout;
    urlRow->setSpacing(8);
    m_serverUrl = new QLineEdit(server);
    m_serverUrl->setObjectName(QStringLiteral("serverUrlField"));
    m_serverUrl->setAccessibleName(QStringLiteral("Alamat Server API"));
    m_serverUrl->setFont(labels::mono(font()));
    m_serverUrl->setPlaceholderText(server_presets::cloud() + QStringLiteral(" atau ") + server_presets::local());
    theme::setRole(m_serverUrl, theme::Role::field);

    // Runs for typing and for setText() alike, so an old address error goes and the preset
    // highlight follows as soon as the text changes. It uses m_serverError, which is made further
    // down: the field's text must not be set before that.
    connect(m_serverUrl, &QLineEdit::textChanged, this, [this] {
        m_serverError->hide();
        refreshPresets();
    });
    m_checkButton = new QPushButton(QStringLiteral("Cek Koneksi"), server);
    m_checkButton->setObjectName(QStringLiteral("checkConnectionButton"));
    m_checkButton->setAccessibleName(QStringLiteral("Cek Koneksi"));
    m_checkButton->setIcon(shellIcon(kCheck));
    m_checkButton->setCursor(Qt::PointingHandCursor);
    m_checkButton->setFixedHeight(34);
    m_serverUrl->setFixedHeight(34);
    theme::setRole(m_checkButton, theme::Role::primary);
    m_checkSpinner = new BusyIndicator(14, 2, Qt::white, m_checkButton);
    // Placed by hand, not by a layout: a ring of 14 in a button of 34 leaves (34 - 14) / 2 = 10
    // above and below.
    m_checkSpinner->move(8, 10);
    m_checkSpinner->hide();
    connect(m_checkButton, &QPushButton::clicked, this,
            [this] { detach(_checkConnection(false), "[LoginView] checkConnection"); });
    // Enter in the address checks it, as its button does.
    connect(m_serverUrl, &QLineEdit::returnPressed, m_checkButton, [this] {
        if (m_checkButton->isEnabled())
            m_checkButton->click();
    });
    urlRow->addWidget(m_serverUrl, 1);
    urlRow->addWidget(m_checkButton);
    sc->addLayout(urlRow);
    m_serverError = labels::fieldError(server);
    m_serverError->setObjectName(QStringLiteral("serverUrlError"));
    sc->addWidget(m_serverError);

    // Icon and text sit in the box's own layout, so the box grows with a
    // message of any number of lines.
    auto *resultLayout = new QHBoxLayout;
    resultLayout->setContentsMargins(0, 0, 0, 0);
    m_resultIcon = new QLabel(server);
    m_resultText = new QLabel(server);
    m_resultText->setObjectName(QStringLiteral("connectionMessage"));
    m_resultText->setTextFormat(Qt::PlainText);
    m_resultText->setWordWrap(true);
    resultLayout->addWidget(m_resultIcon, 0, Qt::AlignTop);
    resultLayout->addWidget(m_resultText, 1);
    m_resultIcon->hide();
    m_resultText->hide();
    sc->addLayout(resultLayout);
    col->addWidget(server);
    col->addSpacing(14);

    // 5: identifier.
    auto *identifierLabel = labels::strong(QStringLiteral("Email atau Username Pengguna"), card);
    col->addWidget(identifierLabel);
    m_identifier = new QLineEdit(card);
    m_identifier->setObjectName(QStringLiteral("identifierField"));
    m_identifier->setPlaceholderText(QStringLiteral("admin@sekolah.sch.id atau username / NIP"));
    form_fields::leadingIcon(m_identifier, shellIcon(kIdentifier), 18);
    theme::setRole(m_identifier, theme::Role::field);
    form_fields::nameByCaption(identifierLabel, m_identifier);
    m_identifier->setMinimumHeight(36);
    col->addWidget(m_identifier);
    m_identifierError = labels::fieldError(card);
    m_identifierError->setObjectName(QStringLiteral("identifierError"));
    col->addWidget(m_identifierError);
    col->addSpacing(8);

    // 6: password with the reveal button.
    auto *passwordLabel = labels::strong(QStringLiteral("Kata Sandi"), card);
    col->addWidget(passwordLabel);
    auto *pwRow = new QHBoxLayout;
    pwRow->setSpacing(4);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordField"));

    m_password->setPlaceholderText(QStringLiteral("••••••••"));
    form_fields::leadingIcon(m_password, shellIcon(kPassword), 18);
    theme::setRole(m_password, theme::Role::field);
    form_fields::nameByCaption(passwordLabel, m_password);
    m_password->setMinimumHeight(36);
    m_reveal = new QToolButton(card);
    m_reveal->setObjectName(QStringLiteral("revealPasswordButton"));
    m_reveal->setAutoRaise(true);
    m_reveal->setIconSize(QSize(20, 20));
    m_reveal->setCursor(Qt::PointingHandCursor);
    theme::setRole(m_reveal, theme::Role::icon);
    connect(m_reveal, &QToolButton::clicked, this, [this] {
        m_obscurePassword = !m_obscurePassword;
        refresh();
    });
    pwRow->addWidget(m_password, 1);
    pwRow->addWidget(m_reveal);
    col->addLayout(pwRow);
    m_passwordError = labels::fieldError(card);
    m_passwordError->setObjectName(QStringLiteral("passwordError"));
    col->addWidget(m_passwordError);
    col->addSpacing(8);

    // 7: the error box.
    m_errorBox = new QFrame(card);
    m_errorBox->setObjectName(QStringLiteral("loginErrorBox"));
    theme::setRole(m_errorBox, theme::Role::errorBox);
    auto *errRow = new QHBoxLayout(m_errorBox);
    errRow->setContentsMargins(10, 8, 10, 8);
    // Its picture is loaded with the first error: the style's icon files cost
    // start-up time a screen without errors never needs.
    m_errorIcon = new QLabel(m_errorBox);
    m_errorText = new QLabel(m_errorBox);
    m_errorText->setObjectName(QStringLiteral("loginErrorText"));
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    theme::setTone(m_errorText, theme::Tone::error);
    errRow->addWidget(m_errorIcon, 0, Qt::AlignTop);
    errRow->addWidget(m_errorText, 1);
    m_errorBox->hide();
    col->addWidget(m_errorBox);
    col->addSpacing(6);

    // 8: sign in.
    m_loginButton = new QPushButton(QStringLiteral("Masuk ke Sistem"), card);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    // The label gives way to the ring while signing in; the name stays.
    m_loginButton->setAccessibleName(QStringLiteral("Masuk ke Sistem"));
    m_loginButton->setCursor(Qt::PointingHandCursor);
    m_loginButton->setMinimumHeight(44);
    m_loginButton->setDefault(true);
    theme::setRole(m_loginButton, theme::Role::hero);
    m_loginSpinner = new BusyIndicator(22, 2.5, Qt::white, m_loginButton);
    m_loginSpinner->hide();
    connect(m_loginButton, &QPushButton::clicked, this, [this] { detach(_handleLogin(), "[LoginView] login"); });
    // Enter in either field goes through the button, and click() does nothing on a disabled one.
    // As refresh() disables it while m_isLoading is set, Enter cannot begin a second sign-in
    // during the first.
    connect(m_identifier, &QLineEdit::returnPressed, m_loginButton, &QPushButton::click);
    connect(m_password, &QLineEdit::returnPressed, m_loginButton, &QPushButton::click);
    col->addWidget(m_loginButton);
}

// Compares the trimmed text exactly, so a preset address with an extra slash or other letter case
// matches neither and gives an empty string. Both buttons are then unselected.
QString LoginView::highlightedPreset() const
{
    const QString text = m_serverUrl->text().trimmed();
    if (text == server_presets::cloud())
        return QStringLiteral("cloud");
    if (text == server_presets::local())
        return QStringLiteral("local");
    return {};
}

void LoginView::refreshHeading()
{
    const auto &school = m_app.school();
    m_heading->setText(school ? school->name : QStringLiteral("Velto Administrator"));
}

void LoginView::refreshPresets()
{
    const QString highlighted = highlightedPreset();
    auto style = [](QPushButton *b, bool on, theme::Tone tone) {
        theme::setRole(b, theme::Role::option);
        theme::setTone(b, on ? tone : theme::Tone::none);
        theme::setSelected(b, on);
        b->setProperty("highlighted", on);
    };
    style(m_cloudPreset, highlighted == QLatin1String("cloud"), theme::Tone::primary);
    style(m_localPreset, highlighted == QLatin1String("local"), theme::Tone::success);
}

// The one place that turns the state fields into widgets. Callers change m_isLoading,
// m_obscurePassword, m_errorMessage or the connection fields first and call this after; it starts
// no work and may be called any number of times. The errors under the single fields are outside it
// and are set by validate().
void LoginView::refresh()
{
    const auto &pal = theme::palette();
    refreshHeading();
    refreshPresets();

    // Connection test state and result.
    m_checkButton->setEnabled(!m_isCheckingConnection);
    // The leading blanks keep the text clear of the ring at the left edge of the button.
    m_checkButton->setText(m_isCheckingConnection ? QStringLiteral("     Cek...") : QStringLiteral("Cek Koneksi"));
    m_checkSpinner->setVisible(m_isCheckingConnection);
    // Without a result, badge, icon and text are all hidden: before the first check, and while a
    // non-silent one runs, since it clears the old result.
    if (m_connectionResult) {
        const bool ok = m_connectionResult->success;
        const QColor color = ok ? pal.success : pal.error;
        m_badge->setText(ok ? QStringLiteral("Terhubung") : QStringLiteral("Terputus"));
        m_badge->setColors(Qt::white, color);
        m_badge->show();
        m_resultIcon->setPixmap(
            icons::tinted(icons::standard(ok ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical), color)
                .pixmap(16, 16));
        m_resultText->setText(m_connectionResult->message);
        theme::setTone(m_resultText, ok ? theme::Tone::success : theme::Tone::error);
        // A new message may take another number of lines: the box grows with it.
        m_resultText->updateGeometry();
        m_resultIcon->show();
        m_resultText->show();
    } else {
        m_badge->hide();
        m_resultIcon->hide();
        m_resultText->hide();
    }

    // Password visibility.
    m_password->setEchoMode(m_obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
    m_reveal->setIcon(eyeIcon(m_obscurePassword, pal.onSurfaceVariant));
    const QString revealName = m_obscurePassword ? QStringLiteral("Tampilkan kata sandi")
                                                 : QStringLiteral("Sembunyikan kata sandi");
    m_reveal->setToolTip(revealName);
    m_reveal->setAccessibleName(revealName);

    // Error box and the sign-in button.
    m_errorText->setText(m_errorMessage.value_or(QString()));
    if (m_errorMessage && m_errorIcon->pixmap().isNull())
        m_errorIcon->setPixmap(
            icons::tinted(icons::standard(QStyle::SP_MessageBoxCritical), theme::palette().error).pixmap(18, 18));
    m_errorBox->setVisible(m_errorMessage.has_value());
    m_loginButton->setEnabled(!m_isLoading);
    m_loginButton->setText(m_isLoading ? QString() : QStringLiteral("Masuk ke Sistem"));
    m_loginSpinner->setRunningCentred(m_isLoading);
}

// Tests all three fields without stopping at the first problem, so a single press shows each
// message that applies and hides those that no longer do. An identifier of two blanks is refused,
// as it is empty once trimmed, while a password of two blanks passes.
bool LoginView::validate()
{
    bool ok = true;
    const bool identifierBlank = m_identifier->text().trimmed().isEmpty();
    m_identifierError->setText(kIdentifierRequired);
    m_identifierError->setVisible(identifierBlank);
    ok = ok && !identifierBlank;
    // Blanks are a valid password; only an empty field is refused.
    const bool passwordEmpty = m_password->text().isEmpty();
    m_passwordError->setText(kPasswordRequired);
    m_passwordError->setVisible(passwordEmpty);
    ok = ok && !passwordEmpty;
    const QString problem = server_presets::addressProblem(m_serverUrl->text().trimmed());
    m_serverError->setText(problem);
    m_serverError->setVisible(!problem.isEmpty());
    return ok && problem.isEmpty();
}

// Fills the field from the credential vault. If reading throws, the field stays as it is and no
// check follows; the user can still type an address.
QCoro::Task<> LoginView::_loadServerUrl()
{
    QPointer<LoginView> self(this);
    QString address;
    try {
        address = co_await CredentialVault::instance().getServerBaseUrl();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[LoginView] stored server address unreadable:" << e.what();
        co_return;
    }
    // The view may be gone after the wait. The QPointer lives in the coroutine's own frame and
    // turns null with the view, so it can be tested where a member could not be read.
    if (!self)
        co_return;
    // Through textChanged this also updates the preset highlight, so no refresh() is needed.
    m_serverUrl->setText(address);
    // The silent check goes out once the screen is painted: looking up the
    // proxy and the server is no reason to paint it later.
    if (m_painted)
        detach(_checkConnection(true), "[LoginView] silent check");
    else
        m_checkWhenPainted = true;
}

// Tests the address in the field and, if the server answers well, stores it through AppProvider. A
// silent check shows no busy state and passes over an empty field without a word; a malformed
// address and the final result are shown in both modes.
QCoro::Task<> LoginView::_checkConnection(bool silent)
{
    QPointer<LoginView> self(this);
    // The last check started wins: an older one neither stores nor shows.
    const quint64 generation = ++m_checkGeneration;
    const QString address = m_serverUrl->text().trimmed();
    if (address.isEmpty()) {
        if (!silent) {
            m_connectionResult = Outcome::failure(kAddressRequired);
            refresh();
        }
        co_return;
    }
    // A malformed address never goes out and is never stored.
    const QString problem = server_presets::addressProblem(address);
    if (!problem.isEmpty()) {
        m_connectionResult = Outcome::failure(problem);
        refresh();
        co_return;
    }
    if (!silent) {
        m_isCheckingConnection = true;
        m_connectionResult.reset();
        refresh();
    }
    Outcome result;
    try {
        const PingOutcome ping = co_await ApiClient::instance().testConnection(address);
        result = {ping.success, ping.message};
        // self is tested before m_checkGeneration because && stops at the first false, and the
        // member must not be read from a destroyed view. An address is stored here only after a
        // good ping, so a failed test does not replace the stored one.
        if (ping.success && self && generation == m_checkGeneration) {
            AppProvider &app = m_app;
            const Outcome stored = co_await app.useServer(address);
            // A good ping with a failed store counts as a failure: the badge reads connected only
            // when both went well.
            if (!stored)
                result = Outcome::failure(QStringLiteral("Gagal menguji koneksi: ") + stored.message);
        }
    } catch (const std::exception &e) {
        result = Outcome::failure(QStringLiteral("Gagal menguji koneksi: ") + errorText(e));
    }
    // Tested again, as storing was a second wait. Check A takes number 1, check B takes 2: when A
    // resumes, 1 differs from 2 and its result is dropped, leaving busy state and message to B.
    if (!self || generation != m_checkGeneration)
        co_return;
    if (result.message.isEmpty())
        result.message = result.success ? QStringLiteral("Server terhubung.") : QStringLiteral("Server tidak dapat dihubungi.");
    m_isCheckingConnection = false;
    m_connectionResult = result;
    refresh();
}

QCoro::Task<> LoginView::_selectPreset(QString address)
{
    QPointer<LoginView> self(this);
    // The check reads the address from the field, not from the parameter, so the text must be set
    // first. The parameter is a value, so the coroutine keeps its own copy.
    m_serverUrl->setText(address);
    refresh();
    co_await _checkConnection(false);
    Q_UNUSED(self);
}

// Runs in a fixed order: guard, validate, mark busy, store the address, sign in, show the outcome.
// The address goes to useServer() before login(), and a failed store ends the attempt there with
// its own message, so login() is not called after it.
QCoro::Task<> LoginView::_handleLogin()
{
    QPointer<LoginView> self(this);
    if (m_isLoading)
        co_return;
    if (!validate())
        co_return;
    // Busy from here on: a second Enter while the address is being stored
    // must not start a second sign-in.
    m_isLoading = true;
    m_errorMessage.reset();
    refresh();
    const QString address = m_serverUrl->text().trimmed();
    if (!address.isEmpty()) {
        AppProvider &app = m_app;
        const Outcome stored = co_await app.useServer(address);
        if (!stored) {
            if (self) {
                m_isLoading = false;
                m_errorMessage = QStringLiteral("Gagal menyimpan alamat server: ") + stored.message;
                refresh();
            }
            co_return;
        }
    }
    if (!self)
        co_return;

    SignInOutcome result;
    try {
        // The identifier is trimmed and the password passed as typed, the same reading of the
        // fields that validate() uses.
        result = co_await m_app.login(m_identifier->text().trimmed(), m_password->text());
    } catch (const std::exception &e) {
        // A thrown error becomes an ordinary failure, so the busy state is cleared below in one
        // place for both.
        result = SignInOutcome::failure(errorText(e));
    }
    if (!self)
        co_return;
    m_isLoading = false;
    // On success nothing here leaves the screen: RootAuthRouter listens to AppProvider::changed
    // and replaces this view once authState() is authenticated. m_errorMessage was reset at the
    // start, so a success shows no old error.
    if (!result.success)
        m_errorMessage = result.message.isEmpty() ? kLoginFailed : result.message;
    refresh();
}

} // namespace velto
