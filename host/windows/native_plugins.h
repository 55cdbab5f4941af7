// Registers the four native add-ons with the engine, in the order the logic expects.
#pragma once

#include "engine_client.h"

namespace velto {

void RegisterNativePlugins(Engine *engine);

} // namespace velto
