#pragma once

// Texts of the main window's status bar.

#include <QString>

#include <optional>

namespace velto::status_bar {

// "Sinkronisasi Terakhir: HH:mm" — the UTC time for a text with a zone or
// offset, the time as written for one without; "Belum pernah sinkron" for
// no text or one that is not a date and time.
QString lastSyncText(const std::optional<QString> &lastSyncedAtText);
QString totalLettersText(int totalLetters);
QString pendingBadgeText(int pendingCount);
QString offlineNumbersText(int available);
QString onlineText(bool online);
// Shown instead of "Online" while a request has long gone unanswered.
QString awaitingServerText();

} // namespace velto::status_bar
