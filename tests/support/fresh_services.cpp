#include "support/fresh_services.h"

#include "core/database/local_database.h"
#include "core/database/sqlite_database.h"
#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/network/server_reach.h"
#include "core/security/credential_vault.h"
#include "core/support/clock.h"
#include "core/support/resource_paths.h"
#include "platform/engine_channels.h"
#include "platform/process_launcher.h"
#include "widgets/image_preview.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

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

// Counts the events the application delivers, except those of one timer.
class EventCount : public QObject
{
public:
    explicit EventCount(const QObject *ignored) : m_ignored(ignored) { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    quint64 value() const { return m_value; }

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (watched != m_ignored)
            ++m_value;
        return false;
    }

private:
    const QObject *m_ignored;
    quint64 m_value = 0;
};

// Runs the event loop until the work a test started has run out: a reload
// or pull the test did not wait for goes on after its fixture is gone, and
// left running it would resume in the next test, after the services were
// reset under it (its late writes land in the next test's database, its
// vault reads decrypt with the next test's key). Quiet means a few slices
// in a row without an event, no request waiting for its answer and the
// database worker and the shared pool idle; bounded, so a timer that never
// stops costs time, not a hang.
void settle()
{
    drainEvents();
    QEventLoop loop;
    QTimer slice;
    slice.setSingleShot(true);
    QObject::connect(&slice, &QTimer::timeout, &loop, &QEventLoop::quit);
    const EventCount events(&slice);
    QElapsedTimer waited;
    waited.start();
    int quietSlices = 0;
    while (quietSlices < 3 && waited.elapsed() < 5000) {
        const quint64 before = events.value();
        slice.start(10);
        loop.exec();
        const bool busy = HttpClient::requestsInFlight() > 0 || SqliteDatabase::worker().activeThreadCount() > 0
                          || QThreadPool::globalInstance()->activeThreadCount() > 0;
        quietSlices = (events.value() == before && !busy) ? quietSlices + 1 : 0;
    }
    drainEvents();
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
    ServerReach::instance().resetForTests();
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
    // The fixture is gone by now; what it started runs out against its own
    // folder and services.
    settle();
}

QString profileRoot()
{
    return currentProfile() ? currentProfile()->path() : QString();
}

} // namespace velto::test
