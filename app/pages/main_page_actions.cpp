#include "app/pages/main_page_actions.h"

#include <QCoreApplication>

#include "app/cloud/cloud_api.h"
#include "app/diagnostics/network_diagnostics.h"
#include "app/scan/state_pass.h"

namespace nocturna {

SensorPageActions SensorPageActions::withDefaults() const {
    SensorPageActions actions = *this;
    if (!actions.getToken) {
        actions.getToken = &nocturna::getToken;
    }
    if (!actions.startWindowsCMD) {
        actions.startWindowsCMD = [] { windowsCMD(); };
    }
    if (!actions.startStateInfoPass) {
        actions.startStateInfoPass = &nocturna::startStateInfoPass;
    }
    if (!actions.processStateInfo) {
        actions.processStateInfo = &toProcessStateInfo;
    }
    if (!actions.exitProgram) {
        // Leaves the event loop at once; the host then returns the code.
        // Pending log writes are not waited for.
        actions.exitProgram = [](int exitCode) { QCoreApplication::exit(exitCode); };
    }
    return actions;
}

}  // namespace nocturna
