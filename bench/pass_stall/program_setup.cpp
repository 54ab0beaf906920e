/*
 * Brings a Runtime to the point where a cycle can run: private home, parsed options, preferences,
 * start-up, login, then one state pass. The order matters: the environment is changed before the
 * user's preference store is opened, and the configuration with the login details is read only
 * after start-up. The Runtime is held by reference across the waits, so it must outlive the task.
 */
#include "bench/pass_stall/program_setup.h"

#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"
#include "app/logs/failure_log.h"
#include "app/scan/state_pass.h"
#include "app/startup/command_line.h"
#include "app/startup/startup_sequence.h"

#include <QDir>

#include <stdexcept>

namespace nocturna::bench {
namespace {

// The variables change for the whole process and are not put back afterwards.
void useHome(const QString& home) {
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
}

}  // namespace

// The strings are taken by value, so the coroutine frame owns them across its waits even when the
// caller passed temporaries.
QCoro::Task<> startProgramAsOnce(Runtime& runtime, QString home, QString baseUrl, QString tree) {
    useHome(home);
    installFailureLog();
    const QDir data(tree);
    const CommandLine commandLine = parseCommandLine({
        QStringLiteral("--once"),
        QStringLiteral("--base-url"),
        baseUrl,
        QStringLiteral("--state-folder"),
        data.filePath(QStringLiteral("state")),
        QStringLiteral("--alarm-folder"),
        data.filePath(QStringLiteral("alarm")),
        QStringLiteral("--log-folder"),
        data.filePath(QStringLiteral("logs")),
        QStringLiteral("--local-log-folder"),
        QDir(home).filePath(QStringLiteral("own-logs")),
    });
    runtime.cloud.setBaseUrl(resolveBaseUrl(commandLine.baseUrl, runtime.seams.platform()));
    runtime.context.setPrefs(Preferences::openUserStore());
    storeFolderOptions(runtime, commandLine);

    runStartup(runtime, Scheduling::once);
    const Configuration& config = runtime.context.configuration();
    if (!co_await getToken(runtime.cloud, require(config.id, "id"), require(config.pw, "pw"))) {
        throw std::runtime_error("login failed: the cloud service gave no token");
    }
    co_await runStatePass(runtime.services);
}

}  // namespace nocturna::bench
