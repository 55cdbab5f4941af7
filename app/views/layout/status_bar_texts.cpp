/*
 * Turns the last sync time, the counts and the connection state into Indonesian texts, each
 * function working from its arguments alone.
 */
#include "views/layout/status_bar_texts.h"

#include <QDateTime>

namespace velto::status_bar {

QString lastSyncText(const std::optional<QString> &lastSyncedAtText)
{
    static const QString never = QStringLiteral("Belum pernah sinkron");
    if (!lastSyncedAtText)
        return never;
    // A text of blanks only counts as no text at all.
    const QString text = lastSyncedAtText->trimmed();
    if (text.isEmpty())
        return never;
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        return never;
    // Local time means the text carried no zone: show it as written.
    if (when.timeSpec() != Qt::LocalTime)
        when = when.toUTC();
    // A time of 08:05 with the offset +07:00 has become 01:05 by now, while 08:05 without an
    // offset is still 08:05.
    const QTime t = when.time();
    // Both numbers are padded to two digits, so five past one reads 01:05 and not 1:5.
    return QStringLiteral("Sinkronisasi Terakhir: %1:%2")
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString totalLettersText(int totalLetters)
{
    return QStringLiteral("Total Surat: %1 (50 per halaman)").arg(totalLetters);
}

QString pendingBadgeText(int pendingCount)
{
    return QStringLiteral("%1 Draf Siap Sinkron").arg(pendingCount);
}

QString offlineNumbersText(int available)
{
    return QStringLiteral("Nomor Offline Tersedia: %1").arg(available);
}

QString onlineText(bool online)
{
    return online ? QStringLiteral("Online (Terhubung)") : QStringLiteral("Offline (Tersimpan Lokal)");
}

QString awaitingServerText()
{
    return QStringLiteral("Menunggu Jawaban Server...");
}

} // namespace velto::status_bar
