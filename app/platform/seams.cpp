#include "app/platform/seams.h"

namespace nocturna {
namespace {

struct Installed {
    std::shared_ptr<Platform> platform = std::make_shared<SystemPlatform>();
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<Toast> toast = std::make_shared<ConsoleToast>();
    std::shared_ptr<MethodChannel> channel = std::make_shared<MissingPluginChannel>();
    std::shared_ptr<FolderPicker> folderPicker;
};

Installed& installed() {
    static Installed seams;
    return seams;
}

}  // namespace

Platform& Seams::platform() { return *installed().platform; }
Clock& Seams::clock() { return *installed().clock; }
Toast& Seams::toast() { return *installed().toast; }
MethodChannel& Seams::channel() { return *installed().channel; }
FolderPicker* Seams::folderPicker() { return installed().folderPicker.get(); }

void Seams::setPlatform(std::shared_ptr<Platform> platform) { installed().platform = std::move(platform); }
void Seams::setClock(std::shared_ptr<Clock> clock) { installed().clock = std::move(clock); }
void Seams::setToast(std::shared_ptr<Toast> toast) { installed().toast = std::move(toast); }
void Seams::setChannel(std::shared_ptr<MethodChannel> channel) { installed().channel = std::move(channel); }
void Seams::setFolderPicker(std::shared_ptr<FolderPicker> picker) { installed().folderPicker = std::move(picker); }

void Seams::reset() { installed() = Installed{}; }

}  // namespace nocturna
