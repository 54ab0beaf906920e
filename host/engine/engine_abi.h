#pragma once

/* The boundary between the host program and a plugin library. Only plain C
 * types cross it: the plugin receives an opaque registrar handle whose one
 * visible member is the host's table of functions, and it hands the host
 * callbacks with their own user data and release functions, so each side
 * frees only what it allocated. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_ENGINE_ABI_VERSION 1u

typedef struct HostEngineRegistrar* HostEngineRegistrarRef;
/* One message being handled; valid only while the handler runs. */
typedef struct HostEngineResponse HostEngineResponse;

/* Serves one message; answers it through respond() before returning. */
typedef void (*HostEngineMessageHandler)(void* userData, const uint8_t* message, size_t size,
                                         HostEngineResponse* response);
/* Releases user data that the plugin handed to the host. */
typedef void (*HostEngineRelease)(void* userData);

typedef struct HostEngineApi {
    uint32_t abiVersion;
    /* Installs the handler of a channel, replacing (and releasing) an earlier
     * one; a null handler removes it. The host owns userData from then on. */
    void (*setMessageHandler)(HostEngineRegistrarRef registrar, const char* channel, HostEngineMessageHandler handler,
                              void* userData, HostEngineRelease release);
    /* Answers the message; the host copies the bytes. Only the first answer counts. */
    void (*respond)(HostEngineResponse* response, const uint8_t* reply, size_t size);
    /* Hands a plugin object to the registrar, which releases it when torn down. */
    void (*addPlugin)(HostEngineRegistrarRef registrar, void* plugin, HostEngineRelease release);
} HostEngineApi;

/* Everything behind the table belongs to the host. */
struct HostEngineRegistrar {
    const HostEngineApi* api;
};

#ifdef __cplusplus
}
#endif
