/*
 * Fills the hooks left empty with calls bound to one runtime and keeps the hooks already set. The
 * default lambdas hold a reference to the runtime, so it must outlive the returned actions.
 */
#include "app/pages/main_page_actions.h"

#include "app/startup/run_ending.h"

#include "app/cloud/cloud_api.h"
#include "app/diagnostics/network_diagnostics.h"
#include "app/scan/state_pass.h"
#include "app/startup/runtime.h"

namespace nocturna {

MainPageActions MainPageActions::withDefaults(Runtime& runtime) const {
    // Works on a copy, so the object it is called on keeps its empty hooks.
    MainPageActions actions = *this;
    if (!actions.getToken) {
        actions.getToken = [&runtime](QString id, QString pw) { return nocturna::getToken(runtime.cloud, id, pw); };
    }
    if (!actions.diagnostics) {
        actions.diagnostics = [&runtime] { return runNetworkDiagnostics(runtime.cloud); };
    }
    if (!actions.unattendedStatePass) {
        actions.unattendedStatePass = [&runtime] { return runUnattendedStatePass(runtime.services); };
    }
    if (!actions.processStateInfo) {
        actions.processStateInfo = [&runtime] { return runStatePass(runtime.services); };
    }
    if (!actions.exitProgram) {
        // The hook takes the exit code first, requestRunEnd() the reason.
        actions.exitProgram = [&runtime](int exitCode, QString reason) {
            requestRunEnd(runtime, std::move(reason), exitCode);
        };
    }
    return actions;
}

}  // namespace nocturna
