/*
 * Runs one pass over the state folder and records how it ended. The pass awaits the access token,
 * lists the state-info files, processes them one after another and then stores a SyncOutcome; only
 * a pass that ran goes on to keep the sensor parameters. A failure is logged and recorded before
 * it is thrown on, so an awaiting caller sees it, while the unwaited start swallows it.
 */
#include "app/tools/state_info_tool.h"

#include "app/http_tools/failure_watch.h"
#include "app/http_tools/http_request.h"
#include "app/tools/file_handler_state_info.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/log_output_tool.h"
#include "app/tools/parameter_store.h"
#include "app/tools/saved_parameter_models.h"
#include "app/tools/sensor_folder.h"
#include "app/tools/sync_outcome.h"

namespace nocturna {
namespace {

QCoro::Task<bool> toScanStateFolder() {
    QString text = QStringLiteral("StateFolder scanning begin\n");
    const std::optional<QString> folder = InitSyncTool::prefs().getString(stateFolderKey);
    if (!folder) {
        toSaveLogToFile(text + QStringLiteral("StateFolder is null, scanning end."), category::stateInfo);
        co_return false;
    }
    co_await accesstoken();
    text += QStringLiteral("-> ") + *folder;
    const QList<FoundFile> files = filesEndingWith(*folder, QStringLiteral("NemuriScanStateInfo.xml"));
    for (const FoundFile& file : files) {
        text += QStringLiteral("\nto process ") + file.listedPath;
    }
    // Written before the first file is processed, so the log shows what the pass set out to do
    // even if it ends halfway.
    toSaveLogToFile(text, category::stateInfo);
    for (const FoundFile& file : files) {
        // A false result costs only this file and the loop goes on; an exception leaves the loop
        // and ends the pass.
        if (!co_await xmlStateInfo(file.path)) {
            toSaveLogToFile(QStringLiteral("StateInfo skipped ") + file.listedPath +
                                QStringLiteral(": not a readable state-info document"),
                            category::stateInfo);
        }
    }
    co_return true;
}

// A record that cannot keep them costs only the next restart's knowledge of
// them; the pass itself went through.
void keepParametersOfThisPass() {
    try {
        keepSensorParameters(savedIotSensor01ParameterModels());
    } catch (const std::exception& error) {
        toSaveLogToFile(QStringLiteral("StateFolder parameters not kept: ") + QString::fromUtf8(error.what()),
                        category::stateInfo);
    }
}

// Why a pass that threw failed: a cause the user can act on, else the first
// request that failed.
SyncFailure failureOfPass(const std::exception& error, const HttpFailureWatch& watch) {
    if (const std::optional<SyncFailure> named = syncFailureOf(error)) {
        return *named;
    }
    // When no request failed either, a default SyncFailure stands for the cause.
    return watch.firstFailure().value_or(SyncFailure{});
}

QCoro::Task<> runStateInfoPassUnwaited() {
    try {
        co_await toProcessStateInfo();
    } catch (const std::exception&) {
        // Already logged by the pass; a pass nobody waits for ends here.
    }
}

}  // namespace

QCoro::Task<bool> toProcessStateInfo() {
    // Created before the scan starts, because both the catch block and the outcome below ask it
    // what happened to the requests of this pass.
    const HttpFailureWatch watch;
    bool ran = false;
    try {
        ran = co_await toScanStateFolder();
    } catch (const std::exception& error) {
        toSaveLogToFile(QStringLiteral("StateFolder scanning failed: ") + QString::fromUtf8(error.what()),
                        category::stateInfo);
        SyncOutcomes::shared().record(SyncPass::stateInfo, outcomeNow(failureOfPass(error, watch)));
        throw;
    }
    const std::optional<SyncFailure> notSet =
        ran ? std::nullopt : std::optional(SyncFailure{SyncFailure::Kind::folderNotSet});
    SyncOutcome outcome = outcomeNow(notSet);
    // Retries are noted only for a pass that ran; one without a folder already carries
    // folderNotSet as its failure.
    outcome.afterRetries = !notSet && watch.sawRetries();
    SyncOutcomes::shared().record(SyncPass::stateInfo, outcome);
    if (ran) {
        keepParametersOfThisPass();
    }
    co_return ran;
}

// A QCoro task starts running when it is called, and dropping the returned task does not cancel
// it, so the pass goes on after this returns.
void startStateInfoPass() { runStateInfoPassUnwaited(); }

}  // namespace nocturna
