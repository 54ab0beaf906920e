#pragma once

#include "app/platform/clock.h"
#include "app/platform/folder_picker.h"
#include "app/platform/method_channel.h"
#include "app/platform/platform.h"
#include "app/platform/toast.h"

#include <memory>

namespace nocturna {

// The process-wide seams. The program installs the real ones at start; tests
// install fakes. Every accessor returns a usable default.
class Seams {
public:
    static Platform& platform();
    static Clock& clock();
    static Toast& toast();
    static MethodChannel& channel();
    static FolderPicker* folderPicker();

    static void setPlatform(std::shared_ptr<Platform> platform);
    static void setClock(std::shared_ptr<Clock> clock);
    static void setToast(std::shared_ptr<Toast> toast);
    static void setChannel(std::shared_ptr<MethodChannel> channel);
    static void setFolderPicker(std::shared_ptr<FolderPicker> picker);

    // Back to the real platform and clock, the console toast and no plugin.
    static void reset();
};

}  // namespace nocturna
