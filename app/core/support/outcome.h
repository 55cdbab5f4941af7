#pragma once

// What an operation tells its caller: done or not, and the text to show.

#include <QString>

namespace velto {

struct Outcome {
    bool success = false;
    QString message;

    static Outcome ok(QString message = {}) { return {true, std::move(message)}; }
    static Outcome failure(QString message) { return {false, std::move(message)}; }

    explicit operator bool() const { return success; }
    bool operator==(const Outcome &) const = default;
};

} // namespace velto
