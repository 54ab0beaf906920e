#include "app/app.h"

#include <QMessageBox>

#include "app/pages/app_texts.h"
#include "app/pages/app_window.h"
#include "app/pages/folder_dialog_picker.h"
#include "app/pages/instance_lock.h"
#include "app/pages/sensor_page.h"
#include "app/pages/toast_overlay.h"
#include "app/pages/ui_font.h"
#include "app/platform/seams.h"

namespace nocturna {

void MyApp::start() {
    useJapaneseUiFont();
    // The window lives until the process ends, like the main page in it.
    auto* window = new AppWindow;
    Seams::setToast(window->toast());
    Seams::setFolderPicker(std::make_shared<FolderDialogPicker>(window));
    setUpWindow(*window);
    // The main page comes after the window is up, so that a failed login's
    // dialog opens over a visible window.
    window->setHomePage(new SensorPage);
}

bool MyApp::claimSingleInstance() {
    static InstanceLock lock(InstanceLock::defaultPath());
    if (lock.tryClaim()) {
        return true;
    }
    QMessageBox::information(nullptr, texts::appTitle, texts::alreadyRunning);
    return false;
}

}  // namespace nocturna
