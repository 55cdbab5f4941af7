#include "core/network/server_reach.h"

namespace velto {

ServerReach &ServerReach::instance()
{
    static ServerReach reach;
    return reach;
}

void ServerReach::report(bool reached)
{
    const Seen seen = reached ? Seen::reached : Seen::unreachable;
    if (seen == m_last)
        return;
    m_last = seen;
    Q_EMIT changed();
}

void ServerReach::resetForTests()
{
    m_last = Seen::nothing;
}

} // namespace velto
