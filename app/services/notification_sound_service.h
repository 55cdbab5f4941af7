#pragma once

// Desktop alert with the bell sound. On Windows a short PowerShell script
// plays the sound and shows a toast; on Linux notify-send shows the
// notification and an installed audio player rings the bell. Every process
// goes through ProcessLauncher and is never waited for.

#include "core/support/outcome.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace velto {

class NotificationSoundService
{
public:
    enum class Platform { Windows, Linux };

    // Returns once the processes have been asked to start. Never throws.
    static QCoro::Task<> notifyAndRing(QString message, QString title);
    // The same, but waits for the notification service's answer (at most
    // notifierLimitMs): success names where the alert went, a failure
    // starts with "Gagal". Never throws.
    static QCoro::Task<Outcome> notify(QString message, QString title);
    static constexpr int notifierLimitMs = 8000;
    // Where alerts go on this system: "sistem Windows" or "desktop Linux".
    static QString destination();

    // The PowerShell script; the same text for every call. Title, message and
    // sound path reach it only as parameters.
    static const QString &windowsScript();

    // The sound file that is passed on: beside the working folder, else in the
    // program's data folder; the first path when neither exists.
    static QString soundPath(const QString &workingDir, const QString &programDir,
                             const QString &resource = kSoundResource);

    // Our own bell (scripts/make-bell-sound): PCM WAV for the Linux players
    // (aplay plays nothing else), the same sound as MP3 for the Windows alert.
    static inline const QString kSoundResource = QStringLiteral("assets/sounds/typical-bell.wav");
    static inline const QString kWindowsSoundResource = QStringLiteral("assets/sounds/typical-bell.mp3");
    static inline const QString kToastAppId = QStringLiteral("Velto Desktop");

    // Test seam: force the platform branch and the program folder. Empty
    // members keep the real ones. Time comes from Clock.
    struct TestHooks {
        std::optional<Platform> platform;
        QString programDir;
    };
    static void setTestHooks(TestHooks hooks);
};

} // namespace velto
