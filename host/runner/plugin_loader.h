#pragma once

#include "host/engine/engine.h"

#include <QString>

namespace nocturna {

// Loads kivrin_plugin from the folder and registers it on the engine. Throws
// std::runtime_error saying why when the library is missing, cannot be loaded
// or exports no registration function. The library stays loaded for the
// life of the process.
void loadKivrinPlugin(host_engine::Engine& engine, const QString& folder);

}  // namespace nocturna
