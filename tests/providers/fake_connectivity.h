/*
 * Lets a test decide what a connectivity check returns and when listeners hear of a change. Checks
 * and pushes are independent: emitting a change leaves the stored answer as it was. Each listener
 * record is shared by this object and the subscription handed out, and cancelling or destroying
 * the subscription only switches the record off.
 */
#pragma once

// A connectivity source the test drives: a fixed answer, or one that never
// comes, and changes pushed by hand to every listener.

#include "providers/connectivity_source.h"

#include <QCoroTimer>
#include <QTimer>

#include <memory>
#include <vector>

namespace velto::test {

class FakeConnectivity : public ConnectivitySource
{
public:
    explicit FakeConnectivity(QStringList answer = {QStringLiteral("wifi")}) : m_answer(std::move(answer)) {}

    void setAnswer(QStringList answer) { m_answer = std::move(answer); }
    // The check then never answers (well, not within a test).
    void hang() { m_hang = true; }

    QCoro::Task<QStringList> checkConnectivity() override
    {
        // Counted before the hang, so a test can see that a check was begun though it never
        // answers.
        ++checks;
        if (m_hang) {
            QTimer never;
            never.start(60 * 60 * 1000);
            co_await never;
        }
        co_return m_answer;
    }

    std::unique_ptr<ConnectivitySubscription> listen(std::function<void(QStringList)> onChange,
                                                     std::function<void()> onError) override
    {
        auto listener = std::make_shared<Listener>(Listener{std::move(onChange), std::move(onError), true});
        // Records stay in the list after a cancel, so activeListeners() adds up flags, not
        // entries: two listens and one cancel leave two entries and the answer 1.
        m_listeners.push_back(listener);
        return std::make_unique<Subscription>(listener);
    }

    void emitChange(const QStringList &types)
    {
        for (auto &l : m_listeners)
            if (l->active)
                l->onChange(types);
    }
    void emitError()
    {
        for (auto &l : m_listeners)
            if (l->active)
                l->onError();
    }
    int activeListeners() const
    {
        int n = 0;
        for (auto &l : m_listeners)
            n += l->active;
        return n;
    }

    int checks = 0;

private:
    struct Listener
    {
        std::function<void(QStringList)> onChange;
        std::function<void()> onError;
        bool active;
    };
    struct Subscription : ConnectivitySubscription
    {
        explicit Subscription(std::shared_ptr<Listener> l) : listener(std::move(l)) {}
        // Dropping the subscription has the effect of cancel(); doing both changes nothing more,
        // as the flag just stays false.
        ~Subscription() override { cancel(); }
        void cancel() override { listener->active = false; }
        std::shared_ptr<Listener> listener;
    };

    QStringList m_answer;
    bool m_hang = false;
    std::vector<std::shared_ptr<Listener>> m_listeners;
};

} // namespace velto::test
