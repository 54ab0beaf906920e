#include "app/window/application.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/notices/toast_notices.h"
#include "app/pages/main_page.h"
#include "app/startup/runtime.h"
#include "app/widgets/app_texts.h"
#include "app/widgets/folder_dialog_picker.h"
#include "app/widgets/toast_overlay.h"
#include "app/widgets/ui_font.h"
#include "app/window/app_window.h"
#include "app/window/instance_beacon.h"
#include "app/window/instance_lock.h"
#include "app/window/notice_box.h"

namespace nocturna {
namespace {

// Long enough for a busy instance to answer, short enough that a hung one
// does not keep the user waiting.
constexpr std::chrono::milliseconds knockTimeout(3000);

}  // namespace

Application::Application(LogFiles& logs) : logs_(logs) {}

Application::~Application() = default;

AppWindow* Application::start(Runtime& runtime, WindowStart windowStart) {
    useJapaneseUiFont();
    // The window lives until the process ends, like the main page in it.
    auto* window = new AppWindow(runtime);
    runtime.seams.setToast(window->toast());
    runtime.notices.listen(std::make_shared<ToastNotices>(window->toast()));
    runtime.seams.setFolderPicker(std::make_shared<FolderDialogPicker>(window));
    setUpWindow(*window, windowStart);
    if (beacon_) {
        beacon_->setWindow(window);
    }
    // The main page comes after the window is up, so that a failed login's
    // dialog opens over a visible window.
    window->setHomePage(new MainPage(runtime));
    return window;
}

InstanceClaim Application::claimSingleInstance() {
    if (!lock_) {
        lock_ = std::make_unique<InstanceLock>(InstanceLock::defaultPath());
    }
    if (lock_->tryClaim()) {
        if (!beacon_) {
            beacon_ = std::make_unique<InstanceBeacon>(InstanceBeacon::defaultName(), logs_);
            if (!beacon_->listen()) {
                std::fprintf(stderr, "later starts cannot reach this instance: %s\n",
                             qUtf8Printable(beacon_->errorString()));
            }
        }
        return InstanceClaim::claimed;
    }
    lock_.reset();
    if (InstanceBeacon::knock(InstanceBeacon::defaultName(), knockTimeout)) {
        return InstanceClaim::handedOver;
    }
    if (!boxesCanBeSeen()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(texts::alreadyRunning));
    }
    showAndWait(*alreadyRunningBox());
    return InstanceClaim::refused;
}

void Application::releaseSingleInstance() {
    beacon_.reset();
    lock_.reset();
}

}  // namespace nocturna
