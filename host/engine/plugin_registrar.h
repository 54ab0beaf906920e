#pragma once

#include "host/engine/binary_messenger.h"
#include "host/engine/engine_abi.h"
#include "host/engine/plugin.h"

#include <memory>

namespace host_engine {

// The plugin's view of the host's registrar handle: its messenger, and the
// place to leave plugin objects, which the host owns from then on.
class PluginRegistrar {
public:
    // Throws std::invalid_argument for a null handle or a host built against
    // another version of the boundary.
    explicit PluginRegistrar(HostEngineRegistrarRef registrar);

    const BinaryMessenger& messenger() const { return messenger_; }
    void addPlugin(std::unique_ptr<Plugin> plugin) const;

private:
    HostEngineRegistrarRef registrar_;
    BinaryMessenger messenger_;
};

}  // namespace host_engine
