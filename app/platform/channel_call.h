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

// The reply's value; throws ChannelException for an error or a missing binding.
QCoro::Task<QVariant> callChannel(QString channel, QString method, QVariant args = {});

} // namespace velto
