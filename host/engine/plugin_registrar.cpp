/*
 * Checks the host's handle before use and passes plugin objects over the boundary, each paired
 * with the function that deletes it.
 */
#include "host/engine/plugin_registrar.h"

#include <stdexcept>
#include <string>

namespace host_engine {
namespace {

HostEngineRegistrarRef checked(HostEngineRegistrarRef registrar) {
    if (!registrar || !registrar->api) {
        throw std::invalid_argument("the host passed no registrar");
    }
    if (registrar->api->abiVersion != HOST_ENGINE_ABI_VERSION) {
        throw std::invalid_argument("the host's plugin interface is version " +
                                    std::to_string(registrar->api->abiVersion) + ", this plugin needs " +
                                    std::to_string(HOST_ENGINE_ABI_VERSION));
    }
    return registrar;
}

// Runs in the plugin's own module, so the object is freed by the allocator
// that made it.
void releasePlugin(void* plugin) { delete static_cast<Plugin*>(plugin); }

}  // namespace

// registrar_ is declared first, so checked() throws before messenger_ is built from a refused
// handle.
PluginRegistrar::PluginRegistrar(HostEngineRegistrarRef registrar)
    : registrar_(checked(registrar)), messenger_(registrar) {}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) const {
    // release() yields a Plugin*, the same type releasePlugin casts back to; the virtual
    // destructor then destroys the derived object.
    registrar_->api->addPlugin(registrar_, plugin.release(), &releasePlugin);
}

}  // namespace host_engine
