/*
 * Keeps the last sight of the server and a count of overdue requests, and signals a change only
 * when the state a listener can read has turned.
 */
#include "core/network/server_reach.h"

#include <algorithm>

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
    m_unanswered = 0;
}

void ServerReach::countUnanswered(int delta)
{
    const bool before = awaitingAnswer();
    // A surplus -1 stops at zero.
    m_unanswered = std::max(0, m_unanswered + delta);
    if (awaitingAnswer() != before)
        Q_EMIT waitingChanged();
}

} // namespace velto
