#pragma once

// Where tab screens built with only a parent widget find the application's
// state holders. The owner of the scope registers it once at start-up.

namespace velto {

class AppScope;

namespace tab_scope {

void setDefault(AppScope *scope);
// The registered scope; stops the program with a clear message when none is.
AppScope &require();

} // namespace tab_scope
} // namespace velto
