#pragma once

// What the program last saw of the school's server through its configured
// client: an answer (any HTTP status) or a failure to reach it (refused,
// unreachable, no connection in time). The session state shows it when the
// connectivity add-on cannot tell whether a network is up.

#include <QObject>

namespace velto {

class ServerReach : public QObject
{
    Q_OBJECT
public:
    enum class Seen { nothing, reached, unreachable };

    static ServerReach &instance();

    Seen last() const { return m_last; }
    // Emits changed() when the last sight differs from the one before.
    void report(bool reached);
    void resetForTests();

    // Requests sent and not answered by a byte within unansweredAfterMs: the
    // server may be hung, whatever the network says.
    static constexpr int unansweredAfterMs = 3000;
    bool awaitingAnswer() const { return m_unanswered > 0; }
    // A request passed the limit without an answer (+1) or its answer
    // began or it ended (-1); emits waitingChanged() when awaitingAnswer() turns.
    void countUnanswered(int delta);

Q_SIGNALS:
    void changed();
    void waitingChanged();

private:
    Seen m_last = Seen::nothing;
    int m_unanswered = 0;
};

} // namespace velto
