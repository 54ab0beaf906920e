/*
 * Creates the default seams and lets each be replaced on its own.
 */
#include "app/platform/seams.h"

namespace nocturna {

// folderPicker_ is not set here and stays null until setFolderPicker is called.
Seams::Seams()
    : platform_(std::make_shared<SystemPlatform>()),
      clock_(std::make_shared<SystemClock>()),
      toast_(std::make_shared<ConsoleToast>()),
      channel_(std::make_shared<MissingPluginChannel>()) {}

// Replacing a seam destroys the old one if nobody else shares it, so a reference taken from an
// accessor earlier must not be used afterwards. The accessors for these first four seams
// dereference without a check, so they must not be given null.
void Seams::setPlatform(std::shared_ptr<Platform> platform) { platform_ = std::move(platform); }
void Seams::setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }
void Seams::setToast(std::shared_ptr<Toast> toast) { toast_ = std::move(toast); }
void Seams::setChannel(std::shared_ptr<MethodChannel> channel) { channel_ = std::move(channel); }
void Seams::setFolderPicker(std::shared_ptr<FolderPicker> picker) { folderPicker_ = std::move(picker); }

}  // namespace nocturna
