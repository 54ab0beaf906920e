#pragma once

#include "host/engine/engine_abi.h"

#ifdef _WIN32
#define KIVRIN_PLUGIN_EXPORT __declspec(dllexport)
#else
#define KIVRIN_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Called once by the host: installs the "kivrin" channel on the registrar's
// messenger and leaves the plugin with the registrar.
KIVRIN_PLUGIN_EXPORT void KivrinPluginRegisterWithRegistrar(HostEngineRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
