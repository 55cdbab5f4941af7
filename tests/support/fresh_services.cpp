#include "support/fresh_services.h"

#include "core/database/local_database.h"
#include "core/network/api_client.h"
#include "core/security/credential_vault.h"
#include "core/support/clock.h"
#include "core/support/resource_paths.h"
#include "platform/engine_channels.h"
#include "platform/process_launcher.h"
#include "widgets/image_preview.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

namespace {

std::unique_ptr<QTemporaryDir> &currentProfile()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Lets queued deletions and finished replies of the last test run out, so
// nothing of it lands in the next one.
void drainEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void FreshServices::reset()
{
    drainEvents();
    // Closed before its folder goes: the worker finishes queued work first.
    LocalDatabase::resetForTests();

    auto next = std::make_unique<QTemporaryDir>();
    for (const char *sub : {"appdata", "profile", "home"})
        QDir(next->path()).mkpath(QString::fromLatin1(sub));
    qputenv("APPDATA", QDir(next->path()).filePath(QStringLiteral("appdata")).toUtf8());
    qputenv("USERPROFILE", QDir(next->path()).filePath(QStringLiteral("profile")).toUtf8());
    qputenv("HOME", QDir(next->path()).filePath(QStringLiteral("home")).toUtf8());
    currentProfile() = std::move(next);

    ApiClient::instance().resetForTests();
    CredentialVault::instance().resetForTests();
    Clock::resetForTests();
    resources::setFoldersForTests({}, {});
    ProcessLauncher::setInstanceForTesting(nullptr);
    EngineChannels::instance().attach(nullptr);
}

void FreshServices::OnTestStart(const ::testing::TestInfo &)
{
    reset();
}

void FreshServices::OnTestEnd(const ::testing::TestInfo &)
{
    // The fixture is gone by now; what it queued runs against its own folder.
    drainEvents();
}

QString profileRoot()
{
    return currentProfile() ? currentProfile()->path() : QString();
}

} // namespace velto::test
