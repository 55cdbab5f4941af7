/*
 * Holds one process-wide scope pointer, not owned here: setDefault() must run before require(),
 * which aborts on null.
 */
#include "views/tabs/tab_scope.h"

#include <QtGlobal>

namespace velto::tab_scope {

namespace {
AppScope *s_scope = nullptr;
}

void setDefault(AppScope *scope)
{
    s_scope = scope;
}

AppScope &require()
{
    if (!s_scope)
        qFatal("[tab_scope] no application scope registered for the tab screens");
    return *s_scope;
}

} // namespace velto::tab_scope
