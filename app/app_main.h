#pragma once

// The logic's start-up: binding, database engine, window control, the scope
// of state holders and the root application, in that order.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace velto {

class AppScope;

struct StartupOptions {
    // Makes SQLite the process-wide database engine; throws on failure.
    std::function<void()> initDatabase;
    // The scope of state holders (tests hand in holders with their seams).
    std::function<std::unique_ptr<AppScope>()> makeScope;
    // How long the window control may take to initialise.
    int windowInitLimitMs = 5000;
    // How long the window waits for the start-up checks to choose its first
    // screen. Chosen in time, the sign-in screen (or the main window) is the
    // first thing painted and the splash is never made; else the splash is.
    int firstScreenWaitMs = 300;
};

// The start-up sequence. Completes once the application runs (or once a
// failure is on screen). The window options are applied in the background.
QCoro::Task<> main(StartupOptions options = {});

// The scope of the running application, or nullptr.
AppScope *applicationScope();
// Deletes the root screen and then the scope (engine shut-down, tests).
void shutdownApplication();

// Texts of the start-up failures.
QString databaseFailureTitle();
QString windowFailureTitle();

} // namespace velto
