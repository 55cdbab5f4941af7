#pragma once

// Every row of app_settings the program keeps, each declared once. The
// scrambled ones are the vault's; CredentialVault reads and writes them.

#include "core/support/setting_value.h"

namespace velto::setting_keys {

using Text = SettingValue<std::optional<QString>>;

inline Text scrambled(const char *key)
{
    return Text{QString::fromLatin1(key), std::nullopt, SettingStore::scrambled};
}

// Kept as they are.
inline const Text lastSyncedAt{QStringLiteral("last_synced_at")};
inline const Text billingCache{QStringLiteral("billing_cache")};
inline const Text billingAlerts{QStringLiteral("billing_alert_settings")};
// A school profile saved here that the server has not taken yet (JSON).
inline const Text unsentSchoolProfile{QStringLiteral("school_profile_unsent")};
// A template's customised texts and font (JSON).
inline Text letterCustomisation(const QString &templateKey)
{
    return Text{QStringLiteral("word_custom_template_") + templateKey};
}

// Scrambled by the vault.
inline const Text serverBaseUrl = scrambled("velto_server_base_url");
inline const Text authToken = scrambled("velto_auth_token");
inline const Text tokenServerUrl = scrambled("velto_token_server_url");
inline const Text userEmail = scrambled("velto_user_email");
inline const Text userUsername = scrambled("velto_user_username");
inline const Text userName = scrambled("velto_user_name");
inline const Text userRole = scrambled("velto_user_role");
inline const Text userSavedPassword = scrambled("velto_user_saved_password");
inline const Text offlineHash = scrambled("velto_offline_user_hash");
inline const Text offlineHashEmail = scrambled("velto_offline_user_hash_email");
inline const Text offlineHashUsername = scrambled("velto_offline_user_hash_username");
inline const Text apiToken = scrambled("velto_api_token");
inline const Text schoolId = scrambled("velto_school_id");
inline const Text aiProvider = scrambled("velto_ai_provider");
inline const Text aiApiKey = scrambled("velto_ai_api_key");
inline const Text aiModel = scrambled("velto_ai_model");
inline const Text aiCustomPrompt = scrambled("velto_ai_custom_prompt");
inline const Text institutionApiToken = scrambled("velto_institution_api_token");
inline const Text institutionApiTokenUpdatedAt = scrambled("velto_institution_api_token_updated_at");
inline const Text desktopClientKey = scrambled("velto_desktop_client_key");

} // namespace velto::setting_keys
