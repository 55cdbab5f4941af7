/*
 * Stores the sign-in, server and AI settings as scrambled text in the app_settings table and turns
 * them back on reading. The public getters and setters go through _read, _write and _delete, which
 * open the database. _read and _write also await ensureVaultKey first, so that the key is settled
 * before a value is scrambled or decoded with it. The key is cached together with the path it
 * belongs to, and a revision counter moves on with each write or delete. Reads turn failures into
 * null, while writes let them reach the caller.
 */
#include "core/security/credential_vault.h"

#include "core/support/setting_keys.h"

#include "core/database/tables.h"

#include "core/database/local_database.h"
#include "core/network/server_endpoints.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace velto {

namespace {

const QString &kServerBaseUrl = setting_keys::serverBaseUrl.key;
const QString &kAuthToken = setting_keys::authToken.key;
const QString &kTokenServerUrl = setting_keys::tokenServerUrl.key;
const QString &kUserEmail = setting_keys::userEmail.key;
const QString &kUserUsername = setting_keys::userUsername.key;
const QString &kUserName = setting_keys::userName.key;
const QString &kUserRole = setting_keys::userRole.key;
const QString &kUserSavedPassword = setting_keys::userSavedPassword.key;
const QString &kOfflineHash = setting_keys::offlineHash.key;
const QString &kOfflineHashEmail = setting_keys::offlineHashEmail.key;
const QString &kOfflineHashUsername = setting_keys::offlineHashUsername.key;
const QString &kApiToken = setting_keys::apiToken.key;
const QString &kSchoolId = setting_keys::schoolId.key;
const QString &kAiProvider = setting_keys::aiProvider.key;
const QString &kAiApiKey = setting_keys::aiApiKey.key;
const QString &kAiModel = setting_keys::aiModel.key;
const QString &kAiCustomPrompt = setting_keys::aiCustomPrompt.key;
const QString &kInstitutionApiToken = setting_keys::institutionApiToken.key;
const QString &kInstitutionApiTokenUpdatedAt = setting_keys::institutionApiTokenUpdatedAt.key;
const QString &kDesktopClientKey = setting_keys::desktopClientKey.key;

// The settings whose stored values make ensureVaultKey keep the built-in key. If a name were
// dropped, an installation holding only that value would be given a random key and could no longer
// decode it.
QStringList vaultKeyNames()
{
    return {kServerBaseUrl, kAuthToken, kTokenServerUrl, kUserEmail, kUserUsername, kUserName,
            kUserRole, kUserSavedPassword, kOfflineHash, kOfflineHashEmail, kOfflineHashUsername,
            kApiToken, kSchoolId, kAiProvider, kAiApiKey, kAiModel, kAiCustomPrompt};
}

const QString kDefaultAiProvider = QStringLiteral("gemini");
const QString kDefaultAiModel = QStringLiteral("gemini-1.5-flash");
const QString kDefaultAiPrompt = QStringLiteral(
    "Bertindaklah sebagai staf Tata Usaha profesional sekolah di Indonesia yang menguasai tata "
    "naskah dinas resmi PUEBI.");

// Stored hashes depend on it: changing it would lock out offline sign-in.
const char kOfflineSalt[] = ":pepr_morlo_8153:";

QString normalisedAddress(QString address)
{
    address = address.trimmed().toLower();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// Null and empty both count as not set.
bool present(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

CredentialVault &CredentialVault::instance()
{
    static CredentialVault vault;
    return vault;
}

QString CredentialVault::defaultServerBaseUrl()
{
    return server_endpoints::local();
}

// Installations without a key file decode their stored values with this text, so it has to stay as
// it is.
const char *CredentialVault::defaultVaultKey()
{
    return "plume_crate_oxbridge_fern_7315_lavish";
}

QString CredentialVault::vaultKeyPath()
{
    return QDir(LocalDatabase::databaseFolder()).filePath(QStringLiteral("vault.key"));
}

// The key is an installation setting kept in a file beside the database (one
// line, UTF-8), readable by its owner only. Without the file the built-in
// default applies: the key of installations from before the file existed.
QByteArray CredentialVault::vaultKey() const
{
    const QString path = vaultKeyPath();
    // The cached key holds only for the path it came from. When the database folder changes, the
    // path differs and the key is read afresh.
    if (path == m_keyPath && !m_key.isEmpty())
        return m_key;

    QFile file(path);
    // The default is returned without being cached, so a key file created later is still picked
    // up.
    if (!file.exists())
        return defaultVaultKey();
    QByteArray key;
    // ensureVaultKey ends the file with a newline; untrimmed, it would become part of the key and
    // change every scrambled value longer than the key.
    if (file.open(QIODevice::ReadOnly))
        key = file.readAll().trimmed();
    else
        qWarning().noquote() << "[CredentialVault] Cannot read the vault key file" << path;
    if (key.isEmpty())
        key = defaultVaultKey();
    m_keyPath = path;
    m_key = key;
    return m_key;
}

QByteArray CredentialVault::randomVaultKey()
{
    // The shape of the default (37 characters: words of lower-case letters,
    // a four-digit number), about 145 bits from the system's random source.
    QRandomGenerator *random = QRandomGenerator::system();
    // bounded(26) gives 0 to 25, so the letters run from 'a' to 'z'.
    const auto letters = [random](int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += char('a' + random->bounded(26));
        return out;
    };
    QByteArray digits;
    for (int i = 0; i < 4; ++i)
        digits += char('0' + random->bounded(10));
    // 24 letters, 4 digits, 4 letters and 5 underscores make the 37 characters.
    return letters(6) + '_' + letters(6) + '_' + letters(6) + '_' + letters(6) + '_' + digits + '_' + letters(4);
}

// Settles which key this installation uses, and writes the key file if there is none. It must run
// before the first value is scrambled: a value written under the default key and read under a
// later random one would come back unreadable.
QCoro::Task<> CredentialVault::ensureVaultKey(Database *db)
{
    const QString path = vaultKeyPath();
    if ((path == m_keyPath && !m_key.isEmpty()) || QFileInfo::exists(path))
        co_return;

    // Values already in the vault were scrambled with the default: keep it,
    // or nobody could read them again. A new installation gets its own key.
    QStringList names = vaultKeyNames();
    // One placeholder for each name, so the 17 names are bound as arguments and not pasted into
    // the SQL.
    QStringList marks;
    QVariantList args;
    for (const QString &name : std::as_const(names)) {
        marks << QStringLiteral("?");
        args << name;
    }
    const std::optional<qint64> held = co_await db->firstIntValue(
        QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE value IS NOT NULL AND value != '' AND key IN (%1)")
            .arg(marks.join(QLatin1Char(','))),
        args);
    if (QFileInfo::exists(path))
        co_return; // another first use wrote it meanwhile
    // A single non-empty value is enough to keep the default; a count of zero, or no count at all,
    // gives a random key.
    const QByteArray key = held.value_or(0) > 0 ? QByteArray(defaultVaultKey()) : randomVaultKey();

    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so a key written by another
    // process in the meantime is not overwritten. If no file can be created, nothing is cached and
    // vaultKey() goes on with the default.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "[CredentialVault] Cannot create the vault key file" << path << file.errorString();
        co_return;
    }
    // The extra byte is the newline. flush() brings out write errors that buffering would hide
    // until close, and removing the file keeps a cut-off key from being read as the real one next
    // time.
    if (file.write(key + '\n') != key.size() + 1 || !file.flush()) {
        qWarning().noquote() << "[CredentialVault] Cannot write the vault key file" << path;
        file.close();
        file.remove();
        co_return;
    }
    file.close();
    m_keyPath = path;
    m_key = key;
}

// Forgets the cached key but leaves the key file alone, so the next use reads it again. The
// revision moves on as it does after a write.
void CredentialVault::resetForTests()
{
    m_keyPath.clear();
    m_key.clear();
    ++m_revision;
}

// XORs the UTF-8 bytes with the key, repeated as often as needed, then encodes them as Base64
// because the result need not be valid text. With a key beginning with 'p' (0x70), "A" (0x41)
// becomes 0x31 and is stored as "MQ==". Empty text stays empty.
QString CredentialVault::_encrypt(const QString &text) const
{
    const QByteArray key = vaultKey();
    QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return QString::fromLatin1(bytes.toBase64());
}

// The same XOR with the same key undoes _encrypt: "MQ==" gives 0x31, and 0x31 with 'p' gives "A"
// again.
QString CredentialVault::_decrypt(const QString &text) const
{
    // Anything that is not our format (not base64, not UTF-8 after the
    // scramble) is returned as stored.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toBase64() pads its output to a multiple of four characters, so a text of, say, five
    // characters was not written by _encrypt.
    if (!decoded || text.size() % 4 != 0)
        return text;
    // Checked on the original text, since toLatin1() cannot represent every character.
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return text;
    }
    const QByteArray key = vaultKey();
    QByteArray bytes = *decoded;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8.decode(bytes);
    if (utf8.hasError())
        return text;
    return result;
}

QString CredentialVault::_hashCredentials(const QString &identifier, const QString &password)
{
    const QByteArray input = identifier.trimmed().toLower().toUtf8() + kOfflineSalt + password.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

// Null stands for a missing row, an empty value and a failed read alike, so callers cannot tell
// them apart; only the log shows a failure.
QCoro::Task<std::optional<QString>> CredentialVault::_read(QString key)
{
    try {
        Database *db = co_await LocalDatabase::database();
        co_await ensureVaultKey(db);
        const QVariant value = co_await setting_rows::storedValue(db, key);
        const QString text = value.isValid() ? value.toString() : QString();
        if (text.isEmpty())
            co_return std::nullopt;
        co_return _decrypt(text);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[CredentialVault] Reading" << key << "failed:" << e.what();
        co_return std::nullopt;
    }
}

namespace {

// Moves the vault's revision on when a write ends, failed or not.
struct RevisionBump
{
    std::atomic<quint64> &revision;
    // A destructor, so it also runs when an exception leaves the coroutine.
    ~RevisionBump() { ++revision; }
};

} // namespace

// Unlike _read, this lets database errors through to the caller.
QCoro::Task<> CredentialVault::_write(QString key, QString value)
{
    // Declared first and so destroyed last: the revision moves only after the insert has ended,
    // and whoever sees the new number can read the new value.
    RevisionBump bump{m_revision};
    Database *db = co_await LocalDatabase::database();
    co_await ensureVaultKey(db);
    Row row;
    row.insert(QStringLiteral("key"), key);
    row.insert(QStringLiteral("value"), _encrypt(value));
    co_await db->insert(tables::appSettings, row, ConflictAlgorithm::Replace);
}

// Needs no ensureVaultKey, since no value is scrambled or decoded.
QCoro::Task<> CredentialVault::_delete(QString key)
{
    RevisionBump bump{m_revision};
    Database *db = co_await LocalDatabase::database();
    const QVariantList args{key};
    co_await db->remove(tables::appSettings, QStringLiteral("key = ?"), args);
}

QCoro::Task<QString> CredentialVault::getServerBaseUrl()
{
    std::optional<QString> stored = co_await _read(kServerBaseUrl);
    if (!present(stored))
        co_return defaultServerBaseUrl();
    QString address = *stored;
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    co_return address;
}

// An empty address is stored as empty text, which getServerBaseUrl then answers with the default.
QCoro::Task<> CredentialVault::setServerBaseUrl(QString address)
{
    address = address.trimmed();
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    co_await _write(kServerBaseUrl, address);
}

// Gives the token only while the configured server is the one that issued it. A token of another
// server is held back, not deleted, so it counts again once the address is set back.
QCoro::Task<std::optional<QString>> CredentialVault::getAuthToken()
{
    const std::optional<QString> token = co_await _read(kAuthToken);
    if (!present(token))
        co_return std::nullopt;
    const std::optional<QString> issuer = co_await _read(kTokenServerUrl);
    const QString current = co_await getServerBaseUrl();
    // A token stored without its issuing address counts for any server.
    if (present(issuer) && normalisedAddress(*issuer) != normalisedAddress(current))
        co_return std::nullopt;
    co_return token;
}

// An empty serverUrl leaves the token without an issuer, and getAuthToken then gives it for any
// server.
QCoro::Task<> CredentialVault::updateAuthToken(QString token, QString serverUrl)
{
    co_await _write(kAuthToken, token);
    co_await _write(kTokenServerUrl, serverUrl);
}

// Each value is a write of its own, eight in all or ten with a username, and each moves the
// revision. If one throws, the later ones are not made and the earlier ones stay.
QCoro::Task<> CredentialVault::saveUserSession(UserSession session)
{
    const bool hasUsername = session.username && !session.username->isEmpty();
    co_await _write(kAuthToken, session.token);
    co_await _write(kUserName, session.name);
    co_await _write(kUserEmail, session.email);
    if (hasUsername)
        co_await _write(kUserUsername, *session.username);
    co_await _write(kUserRole, session.role);
    co_await _write(kUserSavedPassword, session.password);
    co_await _write(kTokenServerUrl, session.serverUrl);
    // The identifier is part of the hash, so email and username need one each for either to work
    // offline.
    const QString emailHash = _hashCredentials(session.email, session.password);
    co_await _write(kOfflineHash, emailHash);
    co_await _write(kOfflineHashEmail, emailHash);
    if (hasUsername)
        co_await _write(kOfflineHashUsername, _hashCredentials(*session.username, session.password));
}

QCoro::Task<> CredentialVault::clearUserSession()
{
    // Identity and offline hashes stay, so the same user can sign in offline.
    co_await _delete(kAuthToken);
    co_await _delete(kUserSavedPassword);
    co_await _delete(kTokenServerUrl);
}

// Hashes what was typed and compares it with the stored hashes, so the identifier may be the email
// or the username without saying which. With nothing stored the answer is false.
QCoro::Task<bool> CredentialVault::verifyOfflinePassword(QString identifier, QString password)
{
    QList<std::optional<QString>> stored;
    stored.append(co_await _read(kOfflineHash));
    stored.append(co_await _read(kOfflineHashEmail));
    stored.append(co_await _read(kOfflineHashUsername));
    const QString candidate = _hashCredentials(identifier, password);
    for (const auto &hash : stored) {
        if (present(hash) && *hash == candidate)
            co_return true;
    }
    co_return false;
}

// These getters hand on _read's null, so a failed read looks the same as a value never saved.
QCoro::Task<std::optional<QString>> CredentialVault::getUserEmail() { co_return co_await _read(kUserEmail); }
QCoro::Task<std::optional<QString>> CredentialVault::getUserUsername() { co_return co_await _read(kUserUsername); }
QCoro::Task<std::optional<QString>> CredentialVault::getUserName() { co_return co_await _read(kUserName); }
QCoro::Task<std::optional<QString>> CredentialVault::getUserRole() { co_return co_await _read(kUserRole); }
QCoro::Task<std::optional<QString>> CredentialVault::getUserPassword() { co_return co_await _read(kUserSavedPassword); }
QCoro::Task<std::optional<QString>> CredentialVault::getApiToken() { co_return co_await _read(kApiToken); }
QCoro::Task<std::optional<QString>> CredentialVault::getSchoolId() { co_return co_await _read(kSchoolId); }

QCoro::Task<std::optional<QString>> CredentialVault::getInstitutionApiToken()
{
    co_return co_await _read(kInstitutionApiToken);
}

QCoro::Task<std::optional<QString>> CredentialVault::getInstitutionApiTokenUpdatedAt()
{
    co_return co_await _read(kInstitutionApiTokenUpdatedAt);
}

QCoro::Task<> CredentialVault::saveInstitutionApiToken(QString token, QString updatedAt)
{
    co_await _write(kInstitutionApiToken, token);
    co_await _write(kInstitutionApiTokenUpdatedAt, updatedAt);
}

QCoro::Task<std::optional<QString>> CredentialVault::getDesktopClientKey()
{
    co_return co_await _read(kDesktopClientKey);
}

// Empty fields are written too; an empty provider, model or prompt reads back as its default.
QCoro::Task<> CredentialVault::saveAiConfig(AiConfig config)
{
    co_await _write(kAiProvider, config.provider);
    co_await _write(kAiApiKey, config.apiKey);
    co_await _write(kAiModel, config.model);
    co_await _write(kAiCustomPrompt, config.customPrompt);
}

QCoro::Task<QString> CredentialVault::getAiProvider()
{
    // value_or is enough here because _read already turns an empty row into null.
    co_return (co_await _read(kAiProvider)).value_or(kDefaultAiProvider);
}

QCoro::Task<QString> CredentialVault::getAiModel()
{
    co_return (co_await _read(kAiModel)).value_or(kDefaultAiModel);
}

// Has no default, unlike the other AI settings, so the caller must be ready for null.
QCoro::Task<std::optional<QString>> CredentialVault::getAiApiKey()
{
    co_return co_await _read(kAiApiKey);
}

QCoro::Task<QString> CredentialVault::getAiCustomPrompt()
{
    co_return (co_await _read(kAiCustomPrompt)).value_or(kDefaultAiPrompt);
}

} // namespace velto
