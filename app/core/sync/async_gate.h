#pragma once

// Lets one coroutine at a time through; later arrivals wait their turn.

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace velto {

class AsyncGate : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<> acquire()
    {
        while (m_busy)
            co_await qCoro(this, &AsyncGate::released);
        m_busy = true;
    }
    void release()
    {
        m_busy = false;
        Q_EMIT released();
    }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void released();

private:
    bool m_busy = false;
};

} // namespace velto
