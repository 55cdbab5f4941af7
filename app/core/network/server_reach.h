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

Q_SIGNALS:
    void changed();

private:
    Seen m_last = Seen::nothing;
};

} // namespace velto
