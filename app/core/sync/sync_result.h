#pragma once

#include <QString>

namespace velto {

// The outcome of a synchronisation run or of one of its steps.
class SyncResult
{
public:
    SyncResult() = default;
    SyncResult(bool success, QString message, int pulled = 0, int pushed = 0,
               bool needsRelogin = false)
        : m_success(success), m_message(std::move(message)), m_pulled(pulled),
          m_pushed(pushed), m_needsRelogin(needsRelogin)
    {
    }

    static SyncResult failure(QString message, bool needsRelogin = false)
    {
        return SyncResult(false, std::move(message), 0, 0, needsRelogin);
    }

    bool success() const { return m_success; }
    const QString &message() const { return m_message; }
    int pulled() const { return m_pulled; }
    int pushed() const { return m_pushed; }
    bool needsRelogin() const { return m_needsRelogin; }

    bool operator==(const SyncResult &) const = default;

private:
    bool m_success = false;
    QString m_message;
    int m_pulled = 0;
    int m_pushed = 0;
    bool m_needsRelogin = false;
};

} // namespace velto
