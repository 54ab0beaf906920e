#pragma once

#include "app/platform/clock.h"
#include "app/platform/folder_picker.h"
#include "app/platform/method_channel.h"
#include "app/platform/platform.h"
#include "app/platform/toast.h"

#include <memory>

namespace nocturna {

// What a run reaches of the machine it runs on and of its user interface,
// made with the real ones; tests install fakes. The parts of a run hold the
// run's seams and ask them at each use, so a seam installed later (the
// window's toast, its folder picker) reaches everyone. Every accessor returns
// a usable seam.
class Seams {
public:
    // The real platform and clock, the console toast, no plugin and no
    // folder picker.
    Seams();

    Platform& platform() const { return *platform_; }
    Clock& clock() const { return *clock_; }
    Toast& toast() const { return *toast_; }
    MethodChannel& channel() const { return *channel_; }
    // Nothing when no window can open a dialog.
    FolderPicker* folderPicker() const { return folderPicker_.get(); }

    void setPlatform(std::shared_ptr<Platform> platform);
    void setClock(std::shared_ptr<Clock> clock);
    void setToast(std::shared_ptr<Toast> toast);
    void setChannel(std::shared_ptr<MethodChannel> channel);
    void setFolderPicker(std::shared_ptr<FolderPicker> picker);

private:
    std::shared_ptr<Platform> platform_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Toast> toast_;
    std::shared_ptr<MethodChannel> channel_;
    std::shared_ptr<FolderPicker> folderPicker_;
};

}  // namespace nocturna
