#include "app/main.h"
#include "host/engine/engine.h"
#include "host/runner/engine_method_channel.h"
#include "host/runner/plugin_loader.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool runsWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0 || std::strcmp(argv[i], "--help") == 0 ||
            std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "--repair-database") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The host program: creates the application object, starts the engine,
// registers kivrin_plugin from beside the executable, then hands over to the
// application's own entry. Without the plugin the program still runs; every
// channel call then fails.
int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("nocturna"));
    QCoreApplication::setApplicationName(QStringLiteral("nocturna"));
    std::unique_ptr<QCoreApplication> app;
    if (runsWithoutWindow(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    auto engine = std::make_shared<host_engine::Engine>();
    try {
        nocturna::loadKivrinPlugin(*engine, QCoreApplication::applicationDirPath());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    const int code = nocturna::appMain(*app, std::make_shared<nocturna::EngineMethodChannel>(engine));
    // The engine stops while the application object still exists.
    engine.reset();
    return code;
}
