/*
 * Changes the folders kept in the preferences while the program runs. An input folder is stored
 * and the sync file then rewritten; a log folder is tried out at once and rolled back if it cannot
 * be used. Either way, a folder that is not taken reaches the caller as FolderRefused.
 */
#include "app/startup/stored_folders.h"

#include "app/config/preferences.h"
#include "app/context/app_context.h"
#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"
#include "app/startup/runtime.h"
#include "app/startup/startup_sequence.h"
#include "app/startup/sync_config_file.h"

#include <optional>

namespace nocturna {
namespace {

// A failure is only logged, since the new folder is already stored by then; at start-up the same
// failure would end the sequence.
void rewriteSyncFile(const Runtime& runtime) {
    if (!runtime.context.hasConfiguration()) {
        return;
    }
    try {
        writeSyncConfigFile(runtime.context, runtime.seams.platform());
    } catch (const std::exception& error) {
        qCWarning(lcFolders, "folder settings: writing the sync configuration file failed: %s", error.what());
    }
}

// A folder that cannot hold the log files must not stay chosen: the next
// start would fail on it.
void restoreLocalLogFolder(LogFiles& logs, Preferences& prefs, const std::optional<QString>& previousPath,
                           const std::optional<QString>& previousStored) {
    logs.setFolder(previousPath);
    try {
        if (previousStored) {
            prefs.setString(localLogFolderKey, *previousStored);
        } else {
            // Without a stored value before, the key is removed rather than set to the old path,
            // so the next start works out the default folder again.
            prefs.remove(localLogFolderKey);
        }
    } catch (const std::exception& error) {
        qCWarning(lcFolders, "folder settings: restoring the previous log folder failed: %s", error.what());
    }
}

}  // namespace

void storeInputFolder(Runtime& runtime, const QString& key, const QString& folder) {
    try {
        runtime.context.prefs().setString(key, folder);
    } catch (const std::exception& error) {
        throw FolderRefused(QStringLiteral("the folder %1 was not stored: %2")
                                .arg(folder, QString::fromUtf8(error.what()))
                                .toStdString());
    }
    rewriteSyncFile(runtime);
}

void changeLocalLogFolder(Runtime& runtime, const QString& folder) {
    LogFiles& logs = runtime.logs;
    Preferences& prefs = runtime.context.prefs();
    // Path in use and stored value are saved separately, before either changes: with the default
    // folder in use there is a path but no stored value.
    const std::optional<QString> previousPath = logs.hasFolder() ? std::optional(logs.folder()) : std::nullopt;
    const std::optional<QString> previousStored = prefs.getString(localLogFolderKey);
    try {
        logs.setFolder(folder);
        // Stored before the folder is tried, because chooseLocalLogsFolder takes its folder from
        // the preferences and would otherwise go back to the old one.
        prefs.setString(localLogFolderKey, folder);
        if (previousPath) {
            chooseLocalLogsFolder(runtime);
        } else {
            prepareLocalLogsFolder(logs);
        }
    } catch (const std::exception& error) {
        restoreLocalLogFolder(logs, prefs, previousPath, previousStored);
        throw FolderRefused(QStringLiteral("the log folder %1 was not taken: %2")
                                .arg(folder, QString::fromUtf8(error.what()))
                                .toStdString());
    }
}

}  // namespace nocturna
