/*
 * Builds the card for the server address, the AI provider and its keys, and moves values between
 * the widgets, the settings holder and the app provider. The constructor fills the inputs from
 * whatever the holder has, and if those are not the stored values a coroutine loads them and fills
 * again around the user's edits. State changes go into members first and refresh() then brings the
 * widgets in line with them. The test and the save are coroutines that copy what they need before
 * suspending and check that the card still exists before touching it again.
 */
#include "views/settings/tab_pengaturan_technical_card.h"

#include "core/support/async.h"
#include "providers/app_provider.h"
#include "providers/settings_provider.h"
#include "widgets/busy_indicator.h"
#include "widgets/labels.h"
#include "widgets/form_fields.h"
#include "core/network/server_endpoints.h"
#include "widgets/icons.h"
#include "widgets/snackbar_host.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

namespace {
// The provider id, used both as the combo box's item data and as the value saved in the settings.
// Comparisons here know only this id; whatever differs from it is treated as OpenAI.
const QString kGemini = QStringLiteral("gemini");

QString keyHintText()
{
    return QStringLiteral("AIza... / sk-...");
}

// Puts `late` right after `before` among their parent's children, where a
// screen reader would have found it had it been made in order.
void placeAfter(QWidget *late, QWidget *before)
{
    // stackUnder() can only put a widget beneath a sibling. The first call makes the two
    // neighbours in the order late, before; the second swaps them to before, late. Both need the
    // same parent, which is why the late parts are made with the card as parent.
    late->stackUnder(before);
    before->stackUnder(late);
}
} // namespace

TechnicalSettingsCard::TechnicalSettingsCard(AppProvider &app, SettingsProvider &settings, QWidget *parent)
    : Card(QStringLiteral("Konfigurasi Server API & AI Assistant"), parent), m_app(app), m_settings(settings)
{
    auto *c = contentLayout();
    c->setSpacing(10);
    // Every part is made inside the card: one moved in later is re-styled.
    c->addWidget(form_fields::helperLabel(
        QStringLiteral("Pengaturan endpoint sinkronisasi offline-online dan API key kecerdasan buatan."), this));

    auto *serverRow = new QHBoxLayout;
    c->addLayout(serverRow);
    // Captions and fields sit in the card's own layouts: a container widget
    // per field costs a polish and a layout of its own.
    serverRow->addLayout(form_fields::labelledColumn(QStringLiteral("URL SERVER API HOSTING"), [this](QWidget *column) {
        m_serverUrl = form_fields::lineEdit(server_endpoints::localHttp(), {}, column);
        m_serverUrl->setObjectName(QStringLiteral("technicalServerUrlField"));
        return m_serverUrl;
    }, {}, this), 1);
    m_test = new BusyButton(QStringLiteral("Uji Koneksi Server"),
                            icons::tinted(icons::standard(QStyle::SP_DriveNetIcon), theme::palette().primary), this);
    m_test->setObjectName(QStringLiteral("technicalTestButton"));
    serverRow->addWidget(m_test, 0, Qt::AlignBottom);
    // Kept so that testResultLabel() can look up the row's position when the first answer arrives.
    m_column = c;
    m_serverRow = serverRow;

    auto *aiRow = new QHBoxLayout;
    c->addLayout(aiRow);
    aiRow->addLayout(form_fields::labelledColumn(QStringLiteral("AI PROVIDER"), [this](QWidget *column) {
        m_providerBox = new QComboBox(column);
        m_providerBox->setObjectName(QStringLiteral("technicalProviderBox"));
        m_providerBox->addItem(QStringLiteral("Google Gemini AI"), kGemini);
        m_providerBox->addItem(QStringLiteral("OpenAI ChatGPT"), QStringLiteral("openai"));
        return m_providerBox;
    }, {}, this), 1);

    m_keyLayout = new QVBoxLayout;
    m_keyLayout->setSpacing(4);
    m_keyLabel = form_fields::fieldLabel(QStringLiteral("GEMINI API KEY"), this);
    m_keyLabel->setObjectName(QStringLiteral("technicalKeyLabel"));
    m_keyLayout->addWidget(m_keyLabel);
    m_geminiKey = new SecretLineEdit(keyHintText(), this);
    m_geminiKey->setObjectName(QStringLiteral("technicalGeminiKeyField"));
    m_keyLayout->addWidget(m_geminiKey);
    aiRow->addLayout(m_keyLayout, 2);

    m_save = new QPushButton(icons::tinted(icons::standard(QStyle::SP_DialogApplyButton), Qt::white),
                             QStringLiteral("Simpan Pengaturan Teknis"), this);
    m_save->setObjectName(QStringLiteral("technicalSaveButton"));
    theme::setRole(m_save, theme::Role::violet);
    aiRow->addWidget(m_save, 0, Qt::AlignBottom);

    // activated fires for a user's pick only, not for the setCurrentIndex() in refresh(). So
    // refresh() can't loop back here, and m_providerChosen is true only after a real choice.
    connect(m_providerBox, &QComboBox::activated, this, [this](int index) {
        m_providerChosen = true;
        setAiProvider(m_providerBox->itemData(index).toString());
    });
    connect(m_test, &QPushButton::clicked, this, [this] { detach(_testConnection(), "[TabPengaturanView] testConnection"); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { detach(_saveAiAndServerSettings(), "[TabPengaturanView] saveTechnical"); });

    // Nothing can have been edited yet, so every input is overwritten. This must come before
    // refresh(), which picks the visible key field from m_aiProvider.
    applySettings(false);
    // The holder's values are the stored ones until the vault is written
    // again; only then does an opening read the vault (seven reads in a row).
    m_loaded = m_settings.holdsStoredValues();
    // When m_loaded is already true here, loadedValuesApplied is not emitted at all, so a listener
    // has to ask hasLoadedValues() first.
    refresh();
    if (!m_loaded)
        detach(followFirstLoad(), "[TabPengaturanView] settings load");
}

QCoro::Task<> TechnicalSettingsCard::followFirstLoad()
{
    // The holder may still be reading the vault, or the vault changed since
    // it read; a load of our own ends after the stored values are in.
    QPointer<TechnicalSettingsCard> self(this);
    // Taken out of the card so that the coroutine holds the provider itself; self is checked
    // before any member is used after the wait.
    SettingsProvider &settings = m_settings;
    co_await settings.loadSettings();
    if (!self)
        co_return;
    applySettings(true);
    // Set before the signal, so that a slot asking hasLoadedValues() gets true.
    m_loaded = true;
    refresh();
    Q_EMIT loadedValuesApplied();
}

void TechnicalSettingsCard::applySettings(bool onlyUntouched)
{
    // setText() clears QLineEdit's modified flag and typing sets it, so the flag tells user edits
    // from values filled in here. Text typed while the load was running survives it; untouched
    // fields take the stored value.
    auto fill = [onlyUntouched](QLineEdit *edit, const QString &value) {
        if (!onlyUntouched || !edit->isModified())
            edit->setText(value);
    };
    fill(m_serverUrl, m_settings.serverBaseUrl());
    fill(m_geminiKey, m_settings.geminiApiKey());
    if (m_openAiKey)
        fill(m_openAiKey, m_settings.openAiApiKey());
    else
        m_openAiKeyText = m_settings.openAiApiKey();
    // The card has no input for the model, so there is no edit to protect.
    m_aiModel = m_settings.aiModel();
    if (!onlyUntouched || !m_providerChosen)
        m_aiProvider = m_settings.aiProvider();
}

// Only the displayed provider changes here; the settings see it when the user saves.
void TechnicalSettingsCard::setAiProvider(const QString &provider)
{
    m_aiProvider = provider;
    refresh();
}

// Makes the field on first need and returns the same one afterwards. From then on the field holds
// the key and m_openAiKeyText is no longer updated, which is why applySettings() and the save both
// ask whether the field exists.
SecretLineEdit *TechnicalSettingsCard::openAiKeyField()
{
    if (!m_openAiKey) {
        m_openAiKey = new SecretLineEdit(keyHintText(), this);
        m_openAiKey->setObjectName(QStringLiteral("technicalOpenAiKeyField"));
        m_openAiKey->setAccessibleName(QStringLiteral("OPENAI API KEY"));
        m_openAiKey->setText(m_openAiKeyText);
        // The caption is at index 0 and the Gemini field at 1, so the new field goes in at 2. The
        // layout settles only where it is drawn; child order and tab order are set separately
        // below.
        m_keyLayout->insertWidget(m_keyLayout->indexOf(m_geminiKey) + 1, m_openAiKey);
        placeAfter(m_openAiKey, m_geminiKey);
        QWidget::setTabOrder(m_geminiKey, m_openAiKey);
    }
    return m_openAiKey;
}

QLabel *TechnicalSettingsCard::testResultLabel()
{
    if (!m_testResultLabel) {
        m_testResultLabel = labels::plain(QString(), this);
        m_testResultLabel->setObjectName(QStringLiteral("technicalTestResultLabel"));
        m_testResultLabel->setWordWrap(true);
        // Under the server's row.
        m_column->insertWidget(m_column->indexOf(m_serverRow) + 1, m_testResultLabel);
        placeAfter(m_testResultLabel, m_test);
    }
    return m_testResultLabel;
}

void TechnicalSettingsCard::refresh()
{
    const bool gemini = m_aiProvider == kGemini;
    const int index = m_providerBox->findData(gemini ? kGemini : QStringLiteral("openai"));
    m_providerBox->setCurrentIndex(index);
    m_keyLabel->setText(gemini ? QStringLiteral("GEMINI API KEY") : QStringLiteral("OPENAI API KEY"));
    m_geminiKey->setAccessibleName(QStringLiteral("GEMINI API KEY"));
    // For OpenAI this call is also what creates the field, so it has to run before the visibility
    // lines below, which skip a missing one.
    m_keyLabel->setBuddy(gemini ? static_cast<QWidget *>(m_geminiKey) : openAiKeyField());
    m_geminiKey->setVisible(gemini);
    if (m_openAiKey)
        m_openAiKey->setVisible(!gemini);
    m_test->setBusy(m_isTesting);
    if (m_testResult) {
        QLabel *label = testResultLabel();
        // The colour follows the wording: the success text in _testConnection() must keep
        // "Berhasil", or it would be shown in the error tone.
        const bool ok = m_testResult->contains(QLatin1String("Berhasil"));
        label->setText(*m_testResult);
        theme::setTone(label, ok ? theme::Tone::success : theme::Tone::error);
        theme::setStrong(label);
        // Needed from the second test on, since starting a test empties the result and the branch
        // below hides the label.
        label->show();
    } else if (m_testResultLabel) {
        m_testResultLabel->clear();
        m_testResultLabel->hide();
    }
}

QCoro::Task<> TechnicalSettingsCard::_testConnection()
{
    // One test at a time: a click during a running test is dropped.
    if (m_isTesting)
        co_return;
    const QString address = m_serverUrl->text().trimmed();
    if (address.isEmpty()) {
        m_testResult = QStringLiteral("Gagal terhubung ke Server API: URL server belum diisi.");
        refresh();
        co_return;
    }
    m_isTesting = true;
    // The old answer goes before the wait, so it can't be read as the answer for the new address.
    m_testResult.reset();
    refresh();
    QPointer<TechnicalSettingsCard> self(this);
    AppProvider &app = m_app;
    PingOutcome answer;
    try {
        answer = co_await app.checkServerConnection(address);
    } catch (const std::exception &e) {
        // The failure is logged and the flow goes on, so that the busy state below is still
        // cleared.
        qWarning() << "[TabPengaturanView] Connection test failed:" << e.what();
    }
    if (!self)
        co_return;
    m_isTesting = false;
    if (answer.success)
        m_testResult = QStringLiteral("Koneksi ke Server Hosting Berhasil (Status: Online)");
    else if (answer.untrustedCertificate)
        m_testResult = QStringLiteral("Gagal terhubung ke Server API: ") + answer.message;
    else
        m_testResult = QStringLiteral("Gagal terhubung ke Server API. Pastikan URL benar dan server aktif.");
    refresh();
}

QCoro::Task<> TechnicalSettingsCard::_saveAiAndServerSettings()
{
    // All inputs are copied before the first wait, so what is saved is the form as it was at the
    // click. With settings held as a local, the second step still runs if the card is closed
    // during the first.
    QPointer<TechnicalSettingsCard> self(this);
    SettingsProvider &settings = m_settings;
    const QString address = m_serverUrl->text().trimmed();
    const QString geminiKey = m_geminiKey->text().trimmed();
    const QString openAiKey = (m_openAiKey ? m_openAiKey->text() : m_openAiKeyText).trimmed();
    const QString provider = m_aiProvider;
    QString model = m_aiModel.trimmed();
    if (model.isEmpty())
        model = provider == kGemini ? QStringLiteral("gemini-1.5-flash") : QStringLiteral("gpt-4o-mini");

    AppProvider &app = m_app;
    const Outcome stored = co_await app.useServer(address);
    // The AI settings are written only once the server address was accepted; a failure of either
    // step ends in the same message.
    bool saved = stored.success;
    if (saved) {
        // Stores the chosen provider's key; the holder keeps both typed keys.
        saved = co_await settings.saveAiSettings(geminiKey, model, openAiKey, provider);
    }
    if (!self)
        co_return;
    if (!saved) {
        showResultSnackbar(this, QStringLiteral("Gagal menyimpan konfigurasi server dan AI. Isian tetap di formulir, silakan coba lagi."),
                           false);
        co_return;
    }
    m_aiModel = model;
    showResultSnackbar(this, QStringLiteral("Konfigurasi server dan AI berhasil disimpan secara lokal."), true);
}

} // namespace velto
