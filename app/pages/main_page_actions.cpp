#include "app/pages/main_page_actions.h"

#include <QCoreApplication>

#include "app/cloud/cloud_api.h"
#include "app/diagnostics/network_diagnostics.h"
#include "app/scan/state_pass.h"

namespace nocturna {

MainPageActions MainPageActions::withDefaults() const {
    MainPageActions actions = *this;
    if (!actions.getToken) {
        actions.getToken = &nocturna::getToken;
    }
    if (!actions.diagnostics) {
        actions.diagnostics = &runNetworkDiagnostics;
    }
    if (!actions.unattendedStatePass) {
        actions.unattendedStatePass = &runUnattendedStatePass;
    }
    if (!actions.processStateInfo) {
        actions.processStateInfo = &runStatePass;
    }
    if (!actions.exitProgram) {
        // Leaves the event loop at once; the program then waits a moment
        // for pending log entries and returns the code.
        actions.exitProgram = [](int exitCode) { QCoreApplication::exit(exitCode); };
    }
    return actions;
}

}  // namespace nocturna
