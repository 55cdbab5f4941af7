#pragma once

// One row of app_settings as a typed value: its key, what it reads as when
// nothing is stored, and how it is kept (as it is, or scrambled by the
// vault). Every key is declared once, in core/support/setting_keys.h; only
// this type and the vault touch the table.

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <optional>

namespace velto {

class Database;
class Transaction;

enum class SettingStore {
    plain,     // the text as it is
    scrambled, // through CredentialVault (an empty value reads as nothing)
};

namespace setting_rows {

// The stored text; nullopt when there is no row or its value is null.
QCoro::Task<std::optional<QString>> read(QString key, SettingStore store);
// Replaces the row.
QCoro::Task<> write(QString key, QString text, SettingStore store);
QCoro::Task<> remove(QString key, SettingStore store);
// The same write inside a transaction (plain settings only).
void writeIn(Transaction &txn, const QString &key, const QString &text);
// The row's value as stored, scrambled or not; invalid when there is no row.
QCoro::Task<QVariant> storedValue(Database *db, QString key);

} // namespace setting_rows

template<typename T>
struct SettingText;

// Nothing stored reads as the default.
template<>
struct SettingText<QString>
{
    static QString read(const std::optional<QString> &stored, const QString &fallback)
    {
        return stored ? *stored : fallback;
    }
    static QString text(const QString &value) { return value; }
};

// Nothing stored reads as nullopt (or the default, when it has a value).
template<>
struct SettingText<std::optional<QString>>
{
    static std::optional<QString> read(const std::optional<QString> &stored, const std::optional<QString> &fallback)
    {
        return stored ? stored : fallback;
    }
    static QString text(const std::optional<QString> &value) { return value.value_or(QString()); }
};

template<typename T>
struct SettingValue
{
    QString key;
    T fallback{};
    SettingStore store = SettingStore::plain;

    QCoro::Task<T> get() const
    {
        // Copied first: the value need not outlive the wait.
        const QString name = key;
        const T otherwise = fallback;
        const SettingStore kept = store;
        const std::optional<QString> stored = co_await setting_rows::read(name, kept);
        co_return SettingText<T>::read(stored, otherwise);
    }

    QCoro::Task<> set(T value) const
    {
        const QString name = key;
        const SettingStore kept = store;
        const QString text = SettingText<T>::text(value);
        co_await setting_rows::write(name, text, kept);
    }

    QCoro::Task<> clear() const
    {
        const QString name = key;
        const SettingStore kept = store;
        co_await setting_rows::remove(name, kept);
    }

    void setIn(Transaction &txn, const T &value) const
    {
        setting_rows::writeIn(txn, key, SettingText<T>::text(value));
    }
};

} // namespace velto
