/*
 * Carries a step's success, message, counts and need to sign in again as one copyable value. The
 * named factories set the outcome, and the with-functions then add counts by returning a changed
 * copy.
 */
#pragma once

#include <QString>

namespace velto {

// The outcome of a synchronisation run or of one of its steps.
class SyncResult
{
public:
    // A default-constructed result is a failure without a message.
    SyncResult() = default;

    static SyncResult ok(QString message) { return SyncResult(true, std::move(message), false); }
    static SyncResult failure(QString message) { return SyncResult(false, std::move(message), false); }
    // A failure that only signing in again can cure.
    static SyncResult reloginNeeded(QString message) { return SyncResult(false, std::move(message), true); }

    // The original stays unchanged, so the return value must be used;
    // ok(m).withPushed(2).withPulled(5) carries both counts.
    SyncResult withPulled(int count) const
    {
        SyncResult r = *this;
        r.m_pulled = count;
        return r;
    }
    SyncResult withPushed(int count) const
    {
        SyncResult r = *this;
        r.m_pushed = count;
        return r;
    }

    bool success() const { return m_success; }
    const QString &message() const { return m_message; }
    int pulled() const { return m_pulled; }
    int pushed() const { return m_pushed; }
    bool needsRelogin() const { return m_needsRelogin; }

    bool operator==(const SyncResult &) const = default;

private:
    // Private, so the factories alone pair the flags, and no success can also ask for a new
    // sign-in.
    SyncResult(bool success, QString message, bool needsRelogin)
        : m_success(success), m_message(std::move(message)), m_needsRelogin(needsRelogin)
    {
    }

    bool m_success = false;
    QString m_message;
    int m_pulled = 0;
    int m_pushed = 0;
    bool m_needsRelogin = false;
};

} // namespace velto
