#pragma once

namespace velto::engine {

// Creates the QApplication when none exists yet. False when no display can
// be opened (the reason went to standard error).
bool ensureApplication();
// Every controller and window holds the application; the engine deletes
// the application it created when the last holder lets go.
void retainApplication();
void releaseApplication();

} // namespace velto::engine
