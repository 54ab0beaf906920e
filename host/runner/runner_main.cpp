#include "app/main.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstring>
#include <memory>

namespace {

bool runsWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0 || std::strcmp(argv[i], "--help") == 0 ||
            std::strcmp(argv[i], "--version") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The host program: creates the application object, then hands over to the
// application's own entry.
int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("nocturna"));
    QCoreApplication::setApplicationName(QStringLiteral("nocturna"));
    std::unique_ptr<QCoreApplication> app;
    if (runsWithoutWindow(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    return nocturna::appMain(*app);
}
