/*
 * Builds a two-column settings page and keeps its parts in step with the settings provider and
 * with a connection test. The card builders run first, since they create the widgets that the
 * refresh methods and coroutines write to. The token is redrawn whenever the provider signals a
 * change, and the stored client key arrives later through a coroutine. A ping tests the typed
 * address, hands it to the app provider only if the server answered, and leaves its result in
 * members that refreshPing() draws. Both coroutines check that the view still exists after each
 * wait.
 */
#include "views/settings/tab_pengaturan_integration_view.h"

#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/support/async.h"
#include "core/support/dates.h"
#include "providers/app_provider.h"
#include "providers/settings_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "core/network/server_endpoints.h"
#include "widgets/card.h"
#include "widgets/chip.h"

#include <QDateTime>
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

ApiIntegrationView::ApiIntegrationView(AppProvider &app, SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_app(app), m_settings(settings)
{
    setObjectName(QStringLiteral("ApiIntegrationView"));
    QWidget *content = form_fields::scrollingPage(this, QStringLiteral("integrationContent"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(20, 16, 20, 20);
    row->setSpacing(14);
    // Every part is made inside the page: one moved in later is re-styled.
    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    row->addLayout(left, 1);
    left->addWidget(_buildApiTokenCard(content));
    left->addWidget(_buildClientWebhookCard(content));
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(14);
    row->addLayout(right, 1);
    right->addWidget(_buildPublicEndpointsCard(content));
    right->addWidget(_buildTargetServerCard(content));
    right->addStretch(1);

    connect(&m_settings, &SettingsProvider::changed, this, &ApiIntegrationView::refreshToken);
    // The signal reports later changes only, so the first fill is a direct call. refreshPing()
    // then hides the ping label, because no result exists yet.
    refreshToken();
    refreshPing();
    // A constructor cannot co_await, so the key is loaded in the background and the field shows
    // the default meanwhile.
    detach(loadClientKey(), "[TabPengaturanView] client key");
}

// The field starts empty and is filled by refreshToken(). Both buttons go to the settings
// provider, so what is copied does not depend on how the field displays it.
Card *ApiIntegrationView::_buildApiTokenCard(QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *card = new Card(QStringLiteral("Token Akses API Institusi"), parent);
    auto *c = card->contentLayout();
    c->addWidget(form_fields::helperLabel(QStringLiteral(
        "Gunakan token rahasia ini untuk menghubungkan aplikasi eksternal seperti bel otomatis desktop, mesin absensi "
        "fingerprint, atau sistem informasi pihak ketiga."), card));
    auto *tokenLabel = form_fields::fieldLabel(QStringLiteral("API SECRET TOKEN"), card);
    c->addWidget(tokenLabel);
    auto *box = new QHBoxLayout;
    c->addLayout(box);
    m_token = new SecretLineEdit(QString(), card);
    m_token->setObjectName(QStringLiteral("integrationTokenField"));
    m_token->setReadOnly(true);
    m_token->setFont(labels::mono(m_token->font()));
    form_fields::leadingIcon(m_token, icons::tinted(icons::standard(QStyle::SP_DialogYesButton), pal.success));
    form_fields::nameByCaption(tokenLabel, m_token);
    box->addWidget(m_token, 1);
    m_copy = new QPushButton(icons::tinted(icons::standard(QStyle::SP_FileDialogNewFolder), pal.primary),
                             QStringLiteral("Salin"), card);
    m_copy->setObjectName(QStringLiteral("integrationCopyButton"));
    box->addWidget(m_copy);
    auto *bottom = new QHBoxLayout;
    c->addLayout(bottom);
    m_tokenUpdated = form_fields::helperLabel(QString(), card);
    m_tokenUpdated->setObjectName(QStringLiteral("integrationTokenUpdatedLabel"));
    bottom->addWidget(m_tokenUpdated, 1);
    m_generate = new QToolButton(card);
    m_generate->setObjectName(QStringLiteral("integrationGenerateButton"));
    m_generate->setText(QStringLiteral("Generate Token Baru"));
    m_generate->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), pal.error));
    m_generate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_generate->setAutoRaise(true);
    theme::setTone(m_generate, theme::Tone::error);
    theme::setStrong(m_generate);
    bottom->addWidget(m_generate);

    connect(m_copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_settings.apiToken());
        showResultSnackbar(this, QStringLiteral("API Secret Token berhasil disalin ke clipboard!"), true);
    });
    // QCoro::connect() calls the inner lambda when the task finishes and skips it if the view,
    // passed as context, is gone by then. The lambda only reports the result; redrawing the field
    // is left to refreshToken().
    connect(m_generate, &QToolButton::clicked, this, [this] {
        QCoro::connect(m_settings.generateNewApiToken(), this, [this](bool kept) {
            if (!kept) {
                showResultSnackbar(this, QStringLiteral("Gagal menyimpan token baru; token lama tetap berlaku."), false);
                return;
            }
            // The token is a local setting: say where it went, so nobody
            // expects the server to know it already.
            showSnackbar(this,
                         QStringLiteral("Token baru berhasil di-generate! Token lama tidak berlaku lagi di aplikasi ini; "
                                        "token baru disimpan di perangkat ini dan belum dikirim ke server."),
                         SnackbarKind::Violet);
        });
    });
    return card;
}

Card *ApiIntegrationView::_buildClientWebhookCard(QWidget *parent)
{
    auto *card = new Card(QStringLiteral("Konfigurasi Klien & Webhook"), parent);
    auto *row = new QHBoxLayout;
    card->contentLayout()->addLayout(row);
    row->addWidget(form_fields::labelled(QStringLiteral("DESKTOP CLIENT KEY"), [this](QWidget *column) {
        m_clientKey = new SecretLineEdit(QString(), column);
        m_clientKey->setObjectName(QStringLiteral("integrationClientKeyField"));
        // setText() clears the line edit's modified flag, so the default does not count as typing
        // when loadClientKey() checks isModified().
        m_clientKey->setText(defaultClientKey());
        return m_clientKey;
    }, QStringLiteral("Kunci autentikasi aplikasi desktop ke server"), card), 1);
    row->addWidget(form_fields::labelled(QStringLiteral("WEBHOOK URL"), [this](QWidget *column) {
        m_webhook = form_fields::lineEdit(QString(), {}, column);
        m_webhook->setObjectName(QStringLiteral("integrationWebhookField"));
        m_webhook->setText(defaultWebhookUrl());
        return m_webhook;
    }, QStringLiteral("URL penerima notifikasi callback sistem"), card), 1);
    return card;
}

// Replaces the default key with the stored one. If reading throws, the error is logged, stored
// stays empty and the default remains in the field.
QCoro::Task<> ApiIntegrationView::loadClientKey()
{
    // The view may be deleted during the wait. The QPointer lives in the coroutine frame and turns
    // null then, so it can be tested without touching the view.
    QPointer<ApiIntegrationView> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await CredentialVault::instance().getDesktopClientKey();
    } catch (const std::exception &e) {
        qWarning() << "[TabPengaturanView] Reading the client key failed:" << e.what();
    }
    if (!self)
        co_return;
    // A missing or empty key leaves the default in place, and text the user typed while the key
    // was being read is not overwritten.
    if (stored && !stored->isEmpty() && !m_clientKey->isModified())
        m_clientKey->setText(*stored);
}

// The header line is three labels in a row, because the middle one needs its own font and tone;
// with zero spacing they read as one sentence.
Card *ApiIntegrationView::_buildPublicEndpointsCard(QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *card = new Card(QStringLiteral("Endpoint Publik API"), parent);
    auto *c = card->contentLayout();
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    c->addLayout(line);
    auto *lead = form_fields::helperLabel(QStringLiteral("Endpoint resmi yang dapat diakses dengan header "), card);
    lead->setWordWrap(false);
    line->addWidget(lead);
    auto *header = labels::plain(QStringLiteral("Authorization: Bearer <TOKEN>"), card);
    header->setFont(labels::mono(header->font()));
    theme::setTone(header, theme::Tone::violet);
    line->addWidget(header);
    line->addWidget(form_fields::helperLabel(QStringLiteral("."), card));
    line->addStretch(1);
    const QColor blue = pal.primary;
    c->addWidget(_buildEndpointItem(card, QStringLiteral("Jadwal bel dan waktu jam pelajaran harian"), QStringLiteral("GET"),
                                    pal.success, pal.successContainer, QStringLiteral("/api/jam-pelajaran")));
    c->addWidget(_buildEndpointItem(card, QStringLiteral("Jadwal mapel dan kelas aktif mingguan"), QStringLiteral("GET"),
                                    pal.success, pal.successContainer, QStringLiteral("/api/jadwal-pelajaran")));
    c->addWidget(_buildEndpointItem(card, QStringLiteral("Sinkronisasi log presensi RFID/Fingerprint"), QStringLiteral("POST"),
                                    blue, pal.primaryContainer, QStringLiteral("/api/student-attendance/scan")));
    return card;
}

// Method name and colours are separate arguments, so the caller must keep them matched: above, GET
// comes with the success pair and POST with the primary pair.
QWidget *ApiIntegrationView::_buildEndpointItem(QWidget *parent, const QString &description, const QString &method,
                                                const QColor &fg, const QColor &bg, const QString &path)
{
    auto *item = new QWidget(parent);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    column->addLayout(row);
    auto *badge = new Pill(method, fg, item);
    badge->setColors(fg, bg);
    row->addWidget(badge);
    auto *pathLabel = labels::plain(path, item);
    pathLabel->setFont(labels::mono(pathLabel->font()));
    row->addWidget(pathLabel, 1);
    column->addWidget(form_fields::helperLabel(description, item));
    return item;
}

// The address field is only a draft: it starts with the cloud address, the presets overwrite it,
// and nothing is stored until _ping() gets an answer for it.
Card *ApiIntegrationView::_buildTargetServerCard(QWidget *parent)
{
    const auto &pal = theme::palette();
    auto *card = new Card(QStringLiteral("Target Server API & Pengujian"), parent);
    auto *c = card->contentLayout();
    c->setSpacing(8);
    c->addWidget(form_fields::labelled(QStringLiteral("BASE URL GATEWAY"), [this, &pal](QWidget *column) {
        m_gateway = form_fields::lineEdit(
            QString(), icons::tinted(icons::standard(QStyle::SP_FileLinkIcon), pal.onSurfaceVariant), column);
        m_gateway->setObjectName(QStringLiteral("integrationGatewayField"));
        m_gateway->setFont(labels::mono(m_gateway->font()));
        m_gateway->setText(server_endpoints::cloud());
        return m_gateway;
    }, {}, card));
    auto *presets = new QHBoxLayout;
    c->addLayout(presets);
    presets->addWidget(_buildPresetButton(card, server_endpoints::localHost(), server_endpoints::localHttp()), 1);
    presets->addWidget(_buildPresetButton(card, QStringLiteral("Localhost (8000)"), server_endpoints::loopback()), 1);
    presets->addWidget(_buildPresetButton(card, QStringLiteral("Cloud velto"), server_endpoints::cloud()), 1);
    m_ping = new BusyButton(QStringLiteral("Uji Koneksi Server (Ping)"),
                            icons::tinted(icons::standard(QStyle::SP_MediaPlay), Qt::white), card);
    m_ping->setObjectName(QStringLiteral("integrationPingButton"));
    theme::setRole(m_ping, theme::Role::violet);
    c->addWidget(m_ping);
    m_pingLabel = labels::plain(QString(), card);
    m_pingLabel->setObjectName(QStringLiteral("integrationPingLabel"));
    m_pingLabel->setWordWrap(true);
    c->addWidget(m_pingLabel);
    connect(m_ping, &QPushButton::clicked, this, [this] { detach(_ping(), "[TabPengaturanView] ping"); });
    return card;
}

QPushButton *ApiIntegrationView::_buildPresetButton(QWidget *parent, const QString &label, const QString &address)
{
    auto *button = new QPushButton(label, parent);
    // The address is captured by copy, since the parameter refers to a string that may be gone
    // when the button is clicked. Clicking only fills the field; it neither tests nor saves.
    connect(button, &QPushButton::clicked, this, [this, address] { m_gateway->setText(address); });
    return button;
}

QString ApiIntegrationView::shownStamp(const QString &stamp)
{
    // "2026-12-17T09:05:00" (or with a blank, seconds optional) reads as
    // "17 Desember 2026 09.05"; any other text stays as it is.
    const QString text = stamp.trimmed();
    // The first format that gives a valid time wins. A pattern has to match the whole text, so the
    // minutes pattern cannot read a stamp with seconds and the third one covers that. An empty
    // stamp fails all three and comes back empty.
    QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return text;
    // A stamp with a zone is shifted before its date is read, because the day can change: at
    // UTC+7, "2026-12-17T20:00:00Z" is shown as "18 Desember 2026 03.00". Without a zone the stamp
    // already counts as local time.
    if (at.timeSpec() != Qt::LocalTime)
        at = at.toLocalTime();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(at.date().day())
        .arg(dates::monthName(at.date().month()))
        .arg(at.date().year())
        .arg(at.time().toString(QStringLiteral("HH.mm")));
}

void ApiIntegrationView::refreshToken()
{
    m_token->setText(m_settings.apiToken());
    // setText() leaves the cursor at the end, which would scroll a long token to its tail;
    // position 0 shows its start.
    m_token->setCursorPosition(0);
    m_tokenUpdated->setText(QStringLiteral("Terakhir diperbarui: ") + shownStamp(m_settings.apiTokenUpdatedAt()));
}

// Draws the button and label from the three ping members, so callers set those first. Before the
// first result the label is hidden. During a later ping the previous result stays visible, since
// _ping() replaces the message only at its end.
void ApiIntegrationView::refreshPing()
{
    m_ping->setBusy(m_isPinging);
    if (!m_pingMessage) {
        m_pingLabel->hide();
        return;
    }
    m_pingLabel->setText(*m_pingMessage);
    theme::setTone(m_pingLabel, m_pingOk ? theme::Tone::success : theme::Tone::error);
    theme::setStrong(m_pingLabel);
    m_pingLabel->show();
}

QCoro::Task<> ApiIntegrationView::_ping()
{
    // A second click during a running test ends here. The flag must be set before the first
    // co_await, or two tests could run at once.
    if (m_isPinging)
        co_return;
    m_isPinging = true;
    refreshPing();
    QPointer<ApiIntegrationView> self(this);
    AppProvider &app = m_app;
    // The address is copied once, so typing or a preset click during the wait cannot change it:
    // the text that was tested is also the one stored and reported.
    const QString address = m_gateway->text().trimmed();

    // A real request: the status and the time measured are what is shown.
    const PingOutcome answer = co_await ApiClient::instance().testConnection(address);
    if (!self)
        co_return;
    QString message;
    bool ok = answer.success;
    if (ok) {
        // Only an address that answered becomes the server base address.
        const Outcome saved = co_await app.useServer(address);
        const bool stored = saved.success;
        // A second wait needs a second check. If the view is gone here, only the report is
        // dropped; the address may already have been stored.
        if (!self)
            co_return;
        const QString status = QString::number(answer.statusCode);
        const QString latency = QString::number(answer.latencyMs);
        if (stored) {
            message = QStringLiteral("Koneksi ke ") + address + QStringLiteral(" berhasil (HTTP ") + status
                      + QStringLiteral(" - Latency: ") + latency + QStringLiteral("ms). Alamat disimpan sebagai server API.");
        } else {
            // The server answered but the address was not kept, so the label and snackbar must
            // show a failure.
            ok = false;
            message = QStringLiteral("Gagal menyimpan alamat server. Server ") + address
                      + QStringLiteral(" menjawab (HTTP ") + status + QStringLiteral(" - Latency: ") + latency
                      + QStringLiteral("ms), tetapi alamatnya tidak tersimpan.");
        }
    } else {
        QString reason = answer.message;
        if (reason.isEmpty())
            reason = QStringLiteral("server tidak dapat dijangkau.");
        // An empty address with no reason given reads "Gagal terhubung ke (URL kosong): server
        // tidak dapat dijangkau. Alamat server tidak diubah."
        message = QStringLiteral("Gagal terhubung ke ") + (address.isEmpty() ? QStringLiteral("(URL kosong)") : address)
                  + QStringLiteral(": ") + reason + QStringLiteral(" Alamat server tidak diubah.");
    }
    // All three members are set before refreshPing(), which reads them together.
    m_isPinging = false;
    m_pingOk = ok;
    m_pingMessage = message;
    refreshPing();
    showResultSnackbar(this, message, ok);
}

} // namespace velto
