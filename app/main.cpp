#include "app/main.h"

#include "app/cloud/cloud_client.h"
#include "app/logs/failure_log.h"
#include "app/notices/toast_notices.h"
#include "app/platform/termination_requests.h"
#include "app/record/record_repair.h"
#include "app/startup/command_line.h"
#include "app/startup/once_run.h"
#include "app/startup/runtime.h"
#include "app/startup/startup_sequence.h"
#include "app/window/app_window.h"
#include "app/window/application.h"
#include "app/window/notice_box.h"
#include "app/window/qt_translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdio>

namespace nocturna {
namespace {

void printLine(std::FILE* stream, const QString& text) { std::fprintf(stream, "%s\n", text.toUtf8().constData()); }

// On standard error always; with a window also in a box, in Japanese, which
// the user dismisses before the process ends.
void reportStartupFailure(const std::exception& error, bool withWindow) {
    printLine(stderr, QStringLiteral("start-up failed: ") + QString::fromUtf8(error.what()));
    if (withWindow) {
        showAndWait(*startupFailureBox(error));
    }
}

// With a window: bring the system up before any page exists. False, once the
// user has been told, when a step failed: the caller then ends the process
// instead of leaving it running without a window. Never throws.
bool bringUpForWindow(Application& application, Runtime& runtime) {
    try {
        runStartup(runtime);
        return true;
    } catch (const std::exception& error) {
        // The box waits for the user, maybe long after the cause was fixed:
        // a start made meanwhile must not hand over to this dying one.
        application.releaseSingleInstance();
        reportStartupFailure(error, true);
    } catch (...) {
        printLine(stderr, QStringLiteral("start-up failed: an unexpected error"));
    }
    return false;
}

// How long the end of the program waits for log entries still being
// written (an error entry waiting for its diagnostics).
constexpr std::chrono::seconds pendingEntriesLimit{2};

// The program ends only on purpose: the menu, the login dialog, the end of
// the session or a request from the system. Closing the window minimises it.
// The connections last as long as `context`.
void endOnRequest(QCoreApplication& app, Runtime& runtime, const TerminationRequests& terminations,
                  const QObject& context) {
    QObject::connect(&terminations, &TerminationRequests::requested, &context, [&runtime](const QString& signalName) {
        requestRunEnd(runtime, signalName + QStringLiteral(" received"), 0);
    });
#ifndef QT_NO_SESSIONMANAGER
    if (auto* guiApp = qobject_cast<QGuiApplication*>(&app)) {
        QObject::connect(guiApp, &QGuiApplication::commitDataRequest, &context, [&runtime] {
            runtime.ending.because(QStringLiteral("the session is ending: sign-out or shut-down"));
        });
    }
#endif
    // Emitted as the loop ends, and on Windows when the session ends, where
    // the process is killed right after, before the loop would return.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &context, [&runtime] { endRunWork(runtime); });
}

int runWithWindow(QCoreApplication& app, Runtime& runtime, WindowStart windowStart,
                  const TerminationRequests& terminations) {
    Application application(runtime.logs);
    switch (application.claimSingleInstance()) {
        case InstanceClaim::handedOver:
            return 0;
        case InstanceClaim::refused:
            return 1;
        case InstanceClaim::claimed:
            break;
    }
    if (!bringUpForWindow(application, runtime)) {
        return 1;
    }
    application.start(runtime, windowStart);
    const QObject endingWatch;
    endOnRequest(app, runtime, terminations, endingWatch);
    const int status = app.exec();
    endRunWork(runtime);
    return status;
}

// A single run that the system asks to end stops its requests and ends
// after the step under way, with its own exit code.
int runOnceUntilTerminated(QCoreApplication& app, Runtime& runtime, const TerminationRequests& terminations) {
    QObject::connect(&terminations, &TerminationRequests::requested, &app, [&runtime](const QString& signalName) {
        runtime.ending.because(signalName + QStringLiteral(" received"));
        runtime.cloud.stop(requestsInFlightLimit);
    });
    const int status = QCoro::waitFor(runOnce(runtime));
    if (!runtime.ending.reason.isEmpty()) {
        endRunWork(runtime);
    }
    return status;
}

}  // namespace

int appMain(QCoreApplication& app, std::shared_ptr<MethodChannel> channel) {
    installFailureLog();
    CommandLine commandLine;
    try {
        commandLine = parseCommandLine(app.arguments().mid(1));
        if (commandLine.help) {
            printLine(stdout, commandLineHelp());
            return 0;
        }
        if (commandLine.version) {
            printLine(stdout, QStringLiteral(NOCTURNA_VERSION_TEXT));
            return 0;
        }
    } catch (const CommandLineError& error) {
        printLine(stderr, QStringLiteral("nocturna: ") + QString::fromUtf8(error.what()));
        return 2;
    }
    const bool withWindow = !commandLine.once;
    if (withWindow) {
        // Before the first box, so that Qt's own buttons and dialogs speak
        // Japanese like the rest of the window.
        installQtJapanese();
    }

    Seams seams;
    seams.setChannel(std::move(channel));
    Runtime runtime(std::move(seams));
    // Without a window the notices go to standard error; a window takes
    // them over once it is up.
    runtime.notices.listen(std::make_shared<ToastNotices>(std::make_shared<ConsoleToast>()));
    try {
        runtime.cloud.setBaseUrl(resolveBaseUrl(commandLine.baseUrl, runtime.seams.platform()));
        runtime.context.setPrefs(Preferences::openUserStore());
        storeFolderOptions(runtime, commandLine);
    } catch (const std::exception& error) {
        reportStartupFailure(error, withWindow);
        return 1;
    }
    if (commandLine.configFile) {
        runtime.context.setConfigPath(*commandLine.configFile);
    }

    if (commandLine.repairDatabase) {
        return runRecordRepair(runtime.context, runtime.seams);
    }
    const TerminationRequests terminations;
    const int status =
        commandLine.once
            ? runOnceUntilTerminated(app, runtime, terminations)
            : runWithWindow(app, runtime, commandLine.minimized ? WindowStart::minimised : WindowStart::inFront,
                            terminations);
    runtime.logs.finish(pendingEntriesLimit);
    return status;
}

}  // namespace nocturna
