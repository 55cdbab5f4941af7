// Registers the four native add-ons with the engine, in the order the logic expects.
#pragma once

#include "velto_engine_client.h"

namespace velto {

void RegisterNativePlugins(client::Engine *engine);

} // namespace velto
