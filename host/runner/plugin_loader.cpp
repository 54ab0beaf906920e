/*
 * Loads the plugin library, looks up its exported registration function and calls it with the
 * engine's registrar handle.
 */
#include "host/runner/plugin_loader.h"

#include <QDir>
#include <QLibrary>

#include <stdexcept>

namespace nocturna {

void loadKivrinPlugin(host_engine::Engine& engine, const QString& folder) {
    // The bare name lets QLibrary try the platform's own prefix and suffix. Leaving scope does not
    // unload the library, so code the plugin registered stays callable.
    QLibrary library(QDir(folder).filePath(QStringLiteral("kivrin_plugin")));
    if (!library.load()) {
        throw std::runtime_error(
            QStringLiteral("cannot load kivrin_plugin from %1: %2").arg(folder, library.errorString()).toStdString());
    }
    using Register = void (*)(HostEngineRegistrarRef);
    const auto registerPlugin = reinterpret_cast<Register>(library.resolve("KivrinPluginRegisterWithRegistrar"));
    if (!registerPlugin) {
        throw std::runtime_error(QStringLiteral("%1 exports no KivrinPluginRegisterWithRegistrar: %2")
                                     .arg(library.fileName(), library.errorString())
                                     .toStdString());
    }
    registerPlugin(engine.registrarHandle());
}

}  // namespace nocturna
