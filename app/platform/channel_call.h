#pragma once

// One method call on an engine channel, awaited through a Qt signal. The
// reply is handed over from the event loop, so the caller never resumes on
// the binding's stack (GCC 12 mishandles the awaiter temporaries that
// resuming from inside the reply callback runs into).

#include "platform/engine_channels.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

namespace velto {

// How long a call waits for its reply: an add-on that never answers must
// not keep the waiting coroutines (and whoever gave up on them) alive for ever.
inline constexpr int kChannelReplyLimitMs = 30000;
// `limitMs` values: the limit above (tests may shorten it), or none at all
// for a call that waits for the clerk (a system dialog).
inline constexpr int kDefaultReplyLimit = -1;
inline constexpr int kNoReplyLimit = 0;

// The reply's value; throws ChannelException for an error, a missing binding
// or no reply within `limitMs` (code "no_reply_in_time").
QCoro::Task<QVariant> callChannel(QString channel, QString method, QVariant args = {},
                                  int limitMs = kDefaultReplyLimit);

// The limit of kDefaultReplyLimit calls (test seam; 0 or less restores it).
int defaultChannelReplyLimitMs();
void setDefaultChannelReplyLimitMsForTests(int ms);

} // namespace velto
