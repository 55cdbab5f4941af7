/*
 * gtest finds these PrintTo overloads by the namespace of their argument, so they must stay in
 * velto beside the types they print.
 */
#pragma once

// Readable failure output for the typed results compared in tests.

#include "core/support/outcome.h"
#include "core/sync/sync_result.h"
#include "providers/sign_in_outcome.h"

#include <ostream>

namespace velto {

// Success is tested first, so "cancelled" appears only for an unsuccessful outcome.
inline void PrintTo(const Outcome &o, std::ostream *os)
{
    *os << "Outcome{" << (o.success ? "success" : o.wasCancelled() ? "cancelled" : "failure") << ", \"" << o.message.toStdString() << "\"}";
}

inline void PrintTo(const SignInOutcome &o, std::ostream *os)
{
    *os << "SignInOutcome{" << (o.success ? "success" : "failure") << ", \"" << o.message.toStdString() << "\", "
        << o.modeName().toStdString() << (o.needsPassword ? ", needsPassword" : "") << "}";
}

// The relogin flag is printed only when set; the two counts are printed even when zero.
inline void PrintTo(const SyncResult &r, std::ostream *os)
{
    *os << "SyncResult{" << (r.success() ? "success" : "failure") << ", \"" << r.message().toStdString()
        << "\", pulled " << r.pulled() << ", pushed " << r.pushed() << (r.needsRelogin() ? ", needsRelogin" : "")
        << "}";
}

} // namespace velto
