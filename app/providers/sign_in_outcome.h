#pragma once

// What a sign-in tells the screen that asked for it.

#include <QString>

namespace velto {

// How a successful sign-in was checked: by the server or against the
// credentials kept from the last online sign-in.
enum class SignInMode { online, offline };

struct SignInOutcome {
    bool success = false;
    QString message;
    SignInMode mode = SignInMode::online;
    // The server address changed but no password is stored for it: the
    // screen asks for one.
    bool needsPassword = false;

    static SignInOutcome signedIn(SignInMode mode) { return {true, {}, mode, false}; }
    static SignInOutcome failure(QString message) { return {false, std::move(message), SignInMode::online, false}; }
    static SignInOutcome passwordNeeded(QString message)
    {
        return {false, std::move(message), SignInMode::online, true};
    }

    // "online" or "offline", as the sign-in messages show it.
    QString modeName() const
    {
        return mode == SignInMode::offline ? QStringLiteral("offline") : QStringLiteral("online");
    }

    explicit operator bool() const { return success; }
    bool operator==(const SignInOutcome &) const = default;
};

} // namespace velto
