#include "app/tools/state_info_tool.h"

#include "app/http_tools/failure_watch.h"
#include "app/http_tools/http_request.h"
#include "app/tools/file_handler_state_info.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/log_output_tool.h"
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
    toSaveLogToFile(text, category::stateInfo);
    for (const FoundFile& file : files) {
        co_await xmlStateInfo(file.path);
    }
    co_return true;
}

// Why a pass that threw failed: a cause the user can act on, else the first
// request that failed.
SyncFailure failureOfPass(const std::exception& error, const HttpFailureWatch& watch) {
    if (const std::optional<SyncFailure> named = syncFailureOf(error)) {
        return *named;
    }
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
    const HttpFailureWatch watch;
    try {
        const bool ran = co_await toScanStateFolder();
        const std::optional<SyncFailure> notSet =
            ran ? std::nullopt : std::optional(SyncFailure{SyncFailure::Kind::folderNotSet});
        SyncOutcomes::shared().record(SyncPass::stateInfo, outcomeNow(notSet));
        co_return ran;
    } catch (const std::exception& error) {
        toSaveLogToFile(QStringLiteral("StateFolder scanning failed: ") + QString::fromUtf8(error.what()),
                        category::stateInfo);
        SyncOutcomes::shared().record(SyncPass::stateInfo, outcomeNow(failureOfPass(error, watch)));
        throw;
    }
}

void startStateInfoPass() { runStateInfoPassUnwaited(); }

}  // namespace nocturna
