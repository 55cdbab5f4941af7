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
    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    left->addWidget(_buildApiTokenCard());
    left->addWidget(_buildClientWebhookCard());
    left->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(14);
    right->addWidget(_buildPublicEndpointsCard());
    right->addWidget(_buildTargetServerCard());
    right->addStretch(1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);

    connect(&m_settings, &SettingsProvider::changed, this, &ApiIntegrationView::refreshToken);
    refreshToken();
    refreshPing();
    detach(loadClientKey(), "[TabPengaturanView] client key");
}

Card *ApiIntegrationView::_buildApiTokenCard()
{
    const auto &pal = theme::palette();
    auto *card = new Card(QStringLiteral("Token Akses API Institusi"));
    auto *c = card->contentLayout();
    c->addWidget(form_fields::helperLabel(QStringLiteral(
        "Gunakan token rahasia ini untuk menghubungkan aplikasi eksternal seperti bel otomatis desktop, mesin absensi "
        "fingerprint, atau sistem informasi pihak ketiga.")));
    auto *tokenLabel = form_fields::fieldLabel(QStringLiteral("API SECRET TOKEN"));
    c->addWidget(tokenLabel);
    auto *box = new QHBoxLayout;
    m_token = new SecretLineEdit;
    m_token->setObjectName(QStringLiteral("integrationTokenField"));
    m_token->setReadOnly(true);
    m_token->setFont(labels::mono(m_token->font()));
    m_token->addAction(icons::tinted(icons::standard(QStyle::SP_DialogYesButton), pal.success), QLineEdit::LeadingPosition);
    form_fields::nameByCaption(tokenLabel, m_token);
    box->addWidget(m_token, 1);
    m_copy = new QPushButton(icons::tinted(icons::standard(QStyle::SP_FileDialogNewFolder), pal.primary),
                             QStringLiteral("Salin"));
    m_copy->setObjectName(QStringLiteral("integrationCopyButton"));
    box->addWidget(m_copy);
    c->addLayout(box);
    auto *bottom = new QHBoxLayout;
    m_tokenUpdated = form_fields::helperLabel(QString());
    m_tokenUpdated->setObjectName(QStringLiteral("integrationTokenUpdatedLabel"));
    bottom->addWidget(m_tokenUpdated, 1);
    m_generate = new QToolButton;
    m_generate->setObjectName(QStringLiteral("integrationGenerateButton"));
    m_generate->setText(QStringLiteral("Generate Token Baru"));
    m_generate->setIcon(icons::tinted(icons::standard(QStyle::SP_BrowserReload), pal.error));
    m_generate->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_generate->setAutoRaise(true);
    theme::setTone(m_generate, theme::Tone::error);
    theme::setStrong(m_generate);
    bottom->addWidget(m_generate);
    c->addLayout(bottom);

    connect(m_copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_settings.apiToken());
        showResultSnackbar(this, QStringLiteral("API Secret Token berhasil disalin ke clipboard!"), true);
    });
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

Card *ApiIntegrationView::_buildClientWebhookCard()
{
    auto *card = new Card(QStringLiteral("Konfigurasi Klien & Webhook"));
    auto *row = new QHBoxLayout;
    m_clientKey = new SecretLineEdit;
    m_clientKey->setObjectName(QStringLiteral("integrationClientKeyField"));
    m_clientKey->setText(defaultClientKey());
    m_webhook = form_fields::lineEdit(QString());
    m_webhook->setObjectName(QStringLiteral("integrationWebhookField"));
    m_webhook->setText(defaultWebhookUrl());
    row->addWidget(form_fields::labelled(QStringLiteral("DESKTOP CLIENT KEY"), m_clientKey,
                                         QStringLiteral("Kunci autentikasi aplikasi desktop ke server")),
                   1);
    row->addWidget(form_fields::labelled(QStringLiteral("WEBHOOK URL"), m_webhook,
                                         QStringLiteral("URL penerima notifikasi callback sistem")),
                   1);
    card->contentLayout()->addLayout(row);
    return card;
}

QCoro::Task<> ApiIntegrationView::loadClientKey()
{
    QPointer<ApiIntegrationView> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await CredentialVault::instance().getDesktopClientKey();
    } catch (const std::exception &e) {
        qWarning() << "[TabPengaturanView] Reading the client key failed:" << e.what();
    }
    if (!self)
        co_return;
    if (stored && !stored->isEmpty() && !m_clientKey->isModified())
        m_clientKey->setText(*stored);
}

Card *ApiIntegrationView::_buildPublicEndpointsCard()
{
    const auto &pal = theme::palette();
    auto *card = new Card(QStringLiteral("Endpoint Publik API"));
    auto *c = card->contentLayout();
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    auto *lead = form_fields::helperLabel(QStringLiteral("Endpoint resmi yang dapat diakses dengan header "));
    lead->setWordWrap(false);
    line->addWidget(lead);
    auto *header = labels::plain(QStringLiteral("Authorization: Bearer <TOKEN>"));
    header->setFont(labels::mono(header->font()));
    theme::setTone(header, theme::Tone::violet);
    line->addWidget(header);
    line->addWidget(form_fields::helperLabel(QStringLiteral(".")));
    line->addStretch(1);
    c->addLayout(line);
    const QColor blue = pal.primary;
    c->addWidget(_buildEndpointItem(QStringLiteral("Jadwal bel dan waktu jam pelajaran harian"), QStringLiteral("GET"),
                                    pal.success, pal.successContainer, QStringLiteral("/api/jam-pelajaran")));
    c->addWidget(_buildEndpointItem(QStringLiteral("Jadwal mapel dan kelas aktif mingguan"), QStringLiteral("GET"),
                                    pal.success, pal.successContainer, QStringLiteral("/api/jadwal-pelajaran")));
    c->addWidget(_buildEndpointItem(QStringLiteral("Sinkronisasi log presensi RFID/Fingerprint"), QStringLiteral("POST"),
                                    blue, pal.primaryContainer, QStringLiteral("/api/student-attendance/scan")));
    return card;
}

QWidget *ApiIntegrationView::_buildEndpointItem(const QString &description, const QString &method, const QColor &fg,
                                                const QColor &bg, const QString &path)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    auto *badge = new Pill(method, fg, item);
    badge->setColors(fg, bg);
    row->addWidget(badge);
    auto *pathLabel = labels::plain(path);
    pathLabel->setFont(labels::mono(pathLabel->font()));
    row->addWidget(pathLabel, 1);
    column->addLayout(row);
    column->addWidget(form_fields::helperLabel(description));
    return item;
}

Card *ApiIntegrationView::_buildTargetServerCard()
{
    const auto &pal = theme::palette();
    auto *card = new Card(QStringLiteral("Target Server API & Pengujian"));
    auto *c = card->contentLayout();
    c->setSpacing(8);
    m_gateway = form_fields::lineEdit(QString(), icons::tinted(icons::standard(QStyle::SP_FileLinkIcon), pal.onSurfaceVariant));
    m_gateway->setObjectName(QStringLiteral("integrationGatewayField"));
    m_gateway->setFont(labels::mono(m_gateway->font()));
    m_gateway->setText(server_endpoints::cloud());
    c->addWidget(form_fields::labelled(QStringLiteral("BASE URL GATEWAY"), m_gateway));
    auto *presets = new QHBoxLayout;
    for (QPushButton *b : {_buildPresetButton(server_endpoints::localHost(), server_endpoints::localHttp()),
                           _buildPresetButton(QStringLiteral("Localhost (8000)"), server_endpoints::loopback()),
                           _buildPresetButton(QStringLiteral("Cloud velto"), server_endpoints::cloud())})
        presets->addWidget(b, 1);
    c->addLayout(presets);
    m_ping = new BusyButton(QStringLiteral("Uji Koneksi Server (Ping)"),
                            icons::tinted(icons::standard(QStyle::SP_MediaPlay), Qt::white));
    m_ping->setObjectName(QStringLiteral("integrationPingButton"));
    theme::setRole(m_ping, theme::Role::violet);
    c->addWidget(m_ping);
    m_pingLabel = labels::plain();
    m_pingLabel->setObjectName(QStringLiteral("integrationPingLabel"));
    m_pingLabel->setWordWrap(true);
    c->addWidget(m_pingLabel);
    connect(m_ping, &QPushButton::clicked, this, [this] { detach(_ping(), "[TabPengaturanView] ping"); });
    return card;
}

QPushButton *ApiIntegrationView::_buildPresetButton(const QString &label, const QString &address)
{
    auto *button = new QPushButton(label);
    connect(button, &QPushButton::clicked, this, [this, address] { m_gateway->setText(address); });
    return button;
}

QString ApiIntegrationView::shownStamp(const QString &stamp)
{
    // "2026-12-17T09:05:00" (or with a blank, seconds optional) reads as
    // "17 Desember 2026 09.05"; any other text stays as it is.
    const QString text = stamp.trimmed();
    QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return text;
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
    m_token->setCursorPosition(0);
    m_tokenUpdated->setText(QStringLiteral("Terakhir diperbarui: ") + shownStamp(m_settings.apiTokenUpdatedAt()));
}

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
    if (m_isPinging)
        co_return;
    m_isPinging = true;
    refreshPing();
    QPointer<ApiIntegrationView> self(this);
    AppProvider &app = m_app;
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
        if (!self)
            co_return;
        const QString status = QString::number(answer.statusCode);
        const QString latency = QString::number(answer.latencyMs);
        if (stored) {
            message = QStringLiteral("Koneksi ke ") + address + QStringLiteral(" berhasil (HTTP ") + status
                      + QStringLiteral(" - Latency: ") + latency + QStringLiteral("ms). Alamat disimpan sebagai server API.");
        } else {
            ok = false;
            message = QStringLiteral("Gagal menyimpan alamat server. Server ") + address
                      + QStringLiteral(" menjawab (HTTP ") + status + QStringLiteral(" - Latency: ") + latency
                      + QStringLiteral("ms), tetapi alamatnya tidak tersimpan.");
        }
    } else {
        QString reason = answer.message;
        if (reason.isEmpty())
            reason = QStringLiteral("server tidak dapat dijangkau.");
        message = QStringLiteral("Gagal terhubung ke ") + (address.isEmpty() ? QStringLiteral("(URL kosong)") : address)
                  + QStringLiteral(": ") + reason + QStringLiteral(" Alamat server tidak diubah.");
    }
    m_isPinging = false;
    m_pingOk = ok;
    m_pingMessage = message;
    refreshPing();
    showResultSnackbar(this, message, ok);
}

} // namespace velto
