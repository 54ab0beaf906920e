/*
 * Puts a platform query and a command runner behind the method channel "kivrin". The exported C
 * function wraps the raw registrar and lets KivrinPlugin install its handler. Later calls arrive
 * at handleMethodCall, which picks an operation by the method's name and answers through the
 * MethodResult it was handed. For "exec" the command line goes through RunCommand, and its output
 * through outputToUtf8, before the reply.
 */
#include "plugin/kivrin_plugin.h"

#include "host/engine/method_channel.h"
#include "host/engine/plugin.h"
#include "host/engine/plugin_registrar.h"
#include "plugin/output_text.h"
#include "plugin/platform_version.h"
#include "plugin/run_command.h"

#include <cstdio>
#include <memory>

namespace kivrin {
namespace {

using host_engine::MethodCall;
using host_engine::MethodResult;

class KivrinPlugin : public host_engine::Plugin {
public:
    static void registerWithRegistrar(const host_engine::PluginRegistrar& registrar) {
        const host_engine::MethodChannel channel(registrar.messenger(), "kivrin",
                                                 host_engine::StandardMethodCodec::instance());
        auto plugin = std::make_unique<KivrinPlugin>();
        // The registrar owns the plugin and outlives the handler's use of it.
        KivrinPlugin* handler = plugin.get();
        // The lambda holds the raw pointer because the unique_ptr is moved away below; moving it
        // changes the owner, not the object's address.
        channel.setMethodCallHandler([handler](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            handler->handleMethodCall(call, std::move(result));
        });
        registrar.addPlugin(std::move(plugin));
    }

    void handleMethodCall(const MethodCall& call, std::unique_ptr<MethodResult> result) const {
        if (call.method == "getPlatformVersion") {
            result->success(platformVersion());
        } else if (call.method == "exec") {
            exec(call, *result);
        } else {
            result->notImplemented();
        }
    }

private:
    static void exec(const MethodCall& call, MethodResult& result) {
        const std::string* commandLine = call.argument.getIf<std::string>();
        // A null pointer means the argument is not a string, so nothing is run.
        if (!commandLine) {
            result.error("bad-argument", "exec needs the command line as a string");
            return;
        }
        std::string output;
        // A command that cannot be started and output that cannot be converted both end here as
        // "exec-failed" with the exception's own text.
        try {
            output = outputToUtf8(RunCommand(*commandLine));
        } catch (const std::exception& error) {
            result.error("exec-failed", error.what());
            return;
        }
        result.success(output);
    }
};

}  // namespace
}  // namespace kivrin

extern "C" void KivrinPluginRegisterWithRegistrar(HostEngineRegistrarRef registrar) {
    // Nothing may unwind into the host.
    try {
        kivrin::KivrinPlugin::registerWithRegistrar(host_engine::PluginRegistrar(registrar));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kivrin_plugin: registration failed: %s\n", error.what());
    }
}
