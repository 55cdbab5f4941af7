/*
 * Routes each read, write and removal by its SettingStore: scrambled keys go to CredentialVault,
 * plain ones straight to the app_settings table through LocalDatabase. The coroutines take their
 * strings by value, so the text outlives a suspension even when the caller's own copy is gone.
 * writeIn() does not suspend and works only within the caller's transaction.
 */
#include "core/support/setting_value.h"

#include "core/database/database.h"
#include "core/database/local_database.h"
#include "core/database/tables.h"
#include "core/security/credential_vault.h"

namespace velto::setting_rows {

namespace {

Row settingRow(const QString &key, const QString &text)
{
    Row row;
    row.insert(QStringLiteral("key"), key);
    row.insert(QStringLiteral("value"), text);
    return row;
}

} // namespace

QCoro::Task<QVariant> storedValue(Database *db, QString key)
{
    QueryOptions options;
    options.columns = {QStringLiteral("value")};
    options.where = QStringLiteral("key = ?");
    options.whereArgs = {key};
    options.limit = 1;
    const Rows rows = co_await db->query(tables::appSettings, options);
    if (rows.isEmpty())
        co_return QVariant();
    const QVariant value = rows.first().value(QStringLiteral("value"));
    co_return value;
}

QCoro::Task<std::optional<QString>> read(QString key, SettingStore store)
{
    if (store == SettingStore::scrambled)
        co_return co_await CredentialVault::instance()._read(key);
    Database *db = co_await LocalDatabase::database();
    const QVariant value = co_await storedValue(db, std::move(key));
    // Without a row the variant is invalid, while a stored NULL may come back valid but null; both
    // count as nothing stored. An empty text passes and is returned as an empty string.
    if (!value.isValid() || value.isNull())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<> write(QString key, QString text, SettingStore store)
{
    if (store == SettingStore::scrambled) {
        co_await CredentialVault::instance()._write(key, text);
        co_return;
    }
    Database *db = co_await LocalDatabase::database();
    const Row row = settingRow(key, text);
    co_await db->insert(tables::appSettings, row, ConflictAlgorithm::Replace);
}

QCoro::Task<> remove(QString key, SettingStore store)
{
    if (store == SettingStore::scrambled) {
        co_await CredentialVault::instance()._delete(key);
        co_return;
    }
    Database *db = co_await LocalDatabase::database();
    const QVariantList args{key};
    co_await db->remove(tables::appSettings, QStringLiteral("key = ?"), args);
}

void writeIn(Transaction &txn, const QString &key, const QString &text)
{
    // No store is consulted here: the text goes in as given, even for a key the vault would
    // scramble.
    txn.insert(tables::appSettings, settingRow(key, text), ConflictAlgorithm::Replace);
}

} // namespace velto::setting_rows
