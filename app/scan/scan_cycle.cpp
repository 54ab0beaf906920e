#include "app/scan/scan_cycle.h"

#include "app/cloud/cloud_api.h"
#include "app/documents/logged_name.h"
#include "app/documents/sleep_log_files.h"
#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"
#include "app/outcome/failure_watch.h"
#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"
#include "app/platform/seams.h"
#include "app/record/accepted_keys.h"
#include "app/record/kept_keys_file.h"
#include "app/record/record_file.h"
#include "app/record/record_write_probe.h"
#include "app/scan/alarm_pass.h"
#include "app/scan/sleep_log_check.h"
#include "app/scan/sleep_log_pass.h"
#include "app/scan/sleep_logs_in_pieces.h"
#include "app/scan/sleep_logs_worth_analysing.h"
#include "app/scan/state_pass.h"
#include "app/scan/worker_result.h"
#include "app/sleep_log/sleep_log_analysis.h"

#include <QtConcurrent/QtConcurrentRun>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {
namespace {

// A sleep log unchanged for this long is taken as finished by its writer.
constexpr int sleepLogSettleSeconds = 60;

class CycleGuard {
public:
    explicit CycleGuard(bool& running) : running_(running) { running_ = true; }
    ~CycleGuard() { running_ = false; }
    CycleGuard(const CycleGuard&) = delete;
    CycleGuard& operator=(const CycleGuard&) = delete;

private:
    bool& running_;
};

enum class NewSleepLogs { folderNotSet, none, found };

// What the new-log check found: its answer, and the files it listed that the
// record does not hold as sent, with their journal entries.
struct SleepLogCheck {
    NewSleepLogs answer = NewSleepLogs::folderNotSet;
    QList<SleepLogFile> unsent;
    QHash<QString, JournalEntry> journal;
    // How many of them are new and worth analysing.
    qsizetype worthAnalysing = 0;
};

// Files settled as giving no record are listed again once a sensor's kind
// differs from what it was when they were settled: their analysis may make a
// record now.
void openSettledWhenKindsChanged(ScanMemory& memory) {
    QHash<QString, std::optional<QString>> kinds;
    for (auto sensor = memory.sensorParameters.cbegin(); sensor != memory.sensorParameters.cend(); ++sensor) {
        kinds.insert(sensor.key(), kindWithoutRecord(*sensor));
    }
    if (kinds != memory.kindsWithoutRecord) {
        memory.sleepLogListing.openSettledUntilFullWalk();
        memory.kindsWithoutRecord = std::move(kinds);
    }
}

QCoro::Task<SleepLogCheck> checkHasNewLog(ScanServices& services, KeptKeys aside) {
    QString text = QStringLiteral("LogFolder check new log begin\n");
    const std::optional<QString> folder = services.context.prefs().getString(logFolderKey);
    SleepLogCheck check;
    if (!folder) {
        services.logs.write(text + QStringLiteral("LogFolder is null, scanning end."), category::logsInfo);
        co_return check;
    }
    const QString recordPath = QString::fromStdString(services.context.database().getFilename());
    openSettledWhenKindsChanged(services.memory);
    SleepLogCheckInputs inputs{.logFolder = *folder,
                               .pathSeparator = services.seams.platform().pathSeparator(),
                               .memo = std::move(services.memory.sleepLogListing),
                               .now = services.seams.clock().now(),
                               .recordPath = recordPath,
                               .fileKeysAside = aside.fileNames,
                               .parameters = services.memory.sensorParameters};
    SleepLogLook look =
        co_await workerResult(QtConcurrent::run(&services.workers.pool(), lookAtSleepLogFolder, std::move(inputs)));
    services.memory.sleepLogListing = std::move(look.memo);
    if (look.failure) {
        std::rethrow_exception(look.failure);
    }
    text += look.changeLines + keepLooksAfterSending(services.context.database(), look.renewedLooks);
    check.unsent = std::move(look.unsent);
    check.journal = std::move(look.journal);
    const QList<SleepLogFile>& unsent = look.worthAnalysing;
    check.worthAnalysing = unsent.size();
    if (!unsent.isEmpty()) {
        services.logs.write(text + QStringLiteral("New LogsInfo found. ") + loggedName(unsent.first().key),
                            category::logsInfo);
        check.answer = NewSleepLogs::found;
        co_return check;
    }
    services.logs.write(text + QStringLiteral("New LogsInfo not found."), category::logsInfo);
    check.answer = NewSleepLogs::none;
    co_return check;
}

// When the files of this pass are ready for their analyses. File times are
// the file system's, so they are compared with the real clock.
SleepLogReadiness readinessOfPass(bool parametersMayLackSensors) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return {.settledBefore = now.addSecs(-sleepLogSettleSeconds),
            .aheadAfter = now,
            .staleBefore = now.addDays(-1),
            .parametersMayLackSensors = parametersMayLackSensors};
}

// The log-folder pass over the files the check listed: the folders are
// listed once a cycle, and what the check looked up stands, as nothing
// records a sleep log between them. Only which files are worth analysing is
// asked again, as the state step may have changed a sensor's kind. Nothing
// when no log folder is set. After a failed state step the parameters are
// those kept from an earlier pass.
QCoro::Task<std::optional<DeliveryCount>> toScanLogFolder(ScanServices& services, SleepLogCheck check,
                                                          bool stateStepFailed, HttpFailureWatch& cycleWatch) {
    QString text = QStringLiteral("LogFolder scanning begin");
    const std::optional<QString> folder = services.context.prefs().getString(logFolderKey);
    if (!folder) {
        services.logs.write(text + QStringLiteral("LogFolder is null, scanning end."), category::logsInfo);
        co_return std::nullopt;
    }
    QList<SleepLogFile> unsent =
        sleepLogsWorthAnalysing(check.journal, check.unsent, services.memory.sensorParameters).files;
    QHash<QString, SleepLogFileStamp> keptAheadLooks = looksAheadOfClock(services.context.database());
    const CloudClient& cloud = services.cloud;
    // The analyses take what they need from the program as values, once per
    // pass; the clock is read per file.
    SleepLogAnalyses analyses(services.workers, std::move(unsent),
                              {.parameterModels = services.memory.sensorParameters,
                               .toSleepThreshold = services.context.configuration().toSleepThreshold,
                               .readiness = readinessOfPass(stateStepFailed),
                               .looksAheadOfClock = keptAheadLooks,
                               .clock = services.seams.clock(),
                               .runEnding = [&cloud] { return cloud.stopping(); }});
    co_return co_await analyseAndUploadSleepLogs(services, analyses, std::move(text), std::move(keptAheadLooks),
                                                 cycleWatch);
}

// A record that cannot keep what is sent ends the cycle before any upload;
// the user is told, since nothing will go until it is fixed.
ScanCycleReport stoppedByRecord(const ScanServices& services, ScanCycleReport report, const QString& logText,
                                const Notice& notice, const QString& reason) {
    services.logs.write(logText, category::logsInfo);
    services.notices.tell(notice);
    report.completed = false;
    report.failure = SyncFailure{SyncFailure::Kind::recordUnusable};
    report.recordProblem = reason;
    return report;
}

// What stopped a step, as the report keeps it. Kept keys that cannot be read
// leave the record unusable, and a single run says why.
void keepStop(ScanCycleReport& report, const std::exception& error, SyncFailure::Folder folder) {
    if (!report.failure) {
        report.failure = syncFailureOf(error, folder);
    }
    if (dynamic_cast<const KeptKeysUnreadable*>(&error)) {
        report.recordProblem = QString::fromUtf8(error.what());
    }
}

// A step that stopped the cycle, named for the error log too: an integrator
// looks there first, whether a timer or the button started the cycle. A step
// the end of the run stopped is no error.
void logStop(const ScanServices& services, const QString& text, const std::exception& error) {
    services.logs.write(text + QString::fromUtf8(error.what()), category::logsInfo);
    if (!services.cloud.stopping()) {
        qCWarning(lcSync, "%s%s", qUtf8Printable(text), error.what());
    }
}

// Once the run ends nothing more can be sent: the cycle reads no sleep log,
// and those it found new stay new.
bool cutShortBeforeSleepLogs(const ScanServices& services, const SleepLogCheck& check, ScanCycleReport& report) {
    if (!services.cloud.stopping()) {
        return false;
    }
    report.completed = false;
    report.sleepLogs.failed += int(check.worthAnalysing);
    return true;
}

QCoro::Task<ScanCycleReport> runCycleSteps(ScanServices& services, HttpFailureWatch& watch) {
    ScanCycleReport report;
    if (const std::optional<QString> damage = services.context.databaseDamage()) {
        co_return stoppedByRecord(services, report, QStringLiteral("Alarm And Logs scanning refused: ") + *damage,
                                  Notice{Notice::Kind::recordDamaged, recordFilePath(services.seams.platform())},
                                  *damage);
    }
    // The input folder the running step reads, to name it when it is gone.
    SyncFailure::Folder folderOfStep = SyncFailure::Folder::alarm;
    SleepLogCheck check;
    // What the record could not take earlier counts as sent; read once here
    // for the lookups of the whole cycle.
    KeptKeys aside;
    try {
        aside = moveKeptKeysIntoRecord(services.context, services.logs);
        AlarmFolderPass alarms = co_await runAlarmPass(services, aside, &watch);
        report.alarms = alarms.count;
        report.folderProblem = alarms.folderProblem;
        folderOfStep = SyncFailure::Folder::sleepLog;
        check = co_await checkHasNewLog(services, aside);
        if (check.answer == NewSleepLogs::folderNotSet && !report.folderProblem) {
            report.folderProblem =
                SyncFailure{.kind = SyncFailure::Kind::folderNotSet, .folder = SyncFailure::Folder::sleepLog};
        }
        if (check.answer != NewSleepLogs::found) {
            report.completed = true;
            co_return report;
        }
        report.foundNewSleepLogs = true;
        if (cutShortBeforeSleepLogs(services, check, report)) {
            co_return report;
        }
        folderOfStep = SyncFailure::Folder::unnamed;
        services.logs.write(QStringLiteral("Get StateInfo and Upload LogsInfo"), category::logsInfo);
        co_await refreshAccessToken({services.cloud, &watch});
    } catch (const RecordNotWritable& error) {
        const QString reason = QString::fromUtf8(error.what());
        co_return stoppedByRecord(services, report,
                                  QStringLiteral("Alarm And Logs scanning stopped before the upload: ") + reason,
                                  Notice{Notice::Kind::recordUnwritable, error.path()}, reason);
    } catch (const std::exception& error) {
        keepStop(report, error, folderOfStep);
        logStop(services, QStringLiteral("Alarm And Logs scanning stopped: "), error);
        cutShortBeforeSleepLogs(services, check, report);
        co_return report;
    }
    // The pass goes on with the parameters known so far when the state step fails.
    report.completed = true;
    try {
        co_await runStatePass(services, &watch);
    } catch (const std::exception& error) {
        report.completed = false;
        report.failure = syncFailureOf(error, SyncFailure::Folder::state);
        if (!services.cloud.stopping()) {
            qCWarning(lcSync, "the state step of the alarm-and-logs cycle failed: %s", error.what());
        }
    }
    if (cutShortBeforeSleepLogs(services, check, report)) {
        co_return report;
    }
    try {
        if (const std::optional<DeliveryCount> count =
                co_await toScanLogFolder(services, check, !report.completed, watch)) {
            report.sleepLogs = *count;
        }
    } catch (const RecordNotWritable& error) {
        const QString reason = QString::fromUtf8(error.what());
        co_return stoppedByRecord(services, report,
                                  QStringLiteral("LogFolder scanning stopped before the upload: ") + reason,
                                  Notice{Notice::Kind::recordUnwritable, error.path()}, reason);
    } catch (const std::exception& error) {
        report.completed = false;
        keepStop(report, error, SyncFailure::Folder::sleepLog);
        logStop(services, QStringLiteral("LogFolder scanning stopped: "), error);
    }
    co_return report;
}

// What the cycle wrote goes from the record's write-ahead log into its file
// on a worker, so that the window does not wait for the copying. A fold that
// fails only leaves the log longer until the next one.
QCoro::Task<> foldRecordLog(ScanServices& services) {
    if (!services.context.hasDatabase()) {
        co_return;
    }
    const QString path = QString::fromStdString(services.context.database().getFilename());
    if (const std::optional<QString> failure =
            co_await workerResult(QtConcurrent::run(&services.workers.pool(), foldWriteAheadLog, path))) {
        qCWarning(lcDatabase, "folding the write-ahead log of %s into it failed: %s", qUtf8Printable(path),
                  qUtf8Printable(*failure));
    }
}

// The cycle's steps, with its outcome kept for the window and, when it
// delivered the new sleep logs it found, the toast that says so.
QCoro::Task<ScanCycleReport> runCycle(ScanServices& services) {
    HttpFailureWatch watch;
    ScanCycleReport report = co_await runCycleSteps(services, watch);
    // A cycle the end of the run cut short ended by no fault of the cloud
    // or the folders: the window keeps the outcome it showed, and the run's
    // last log line says what stays new.
    if (services.cloud.stopping()) {
        services.memory.cycleCutShort = LeftNewByEnd{report.alarms.failed, report.sleepLogs.failed};
        if (!report.completed || report.alarms.failed + report.sleepLogs.failed > 0) {
            co_return report;
        }
    }
    const SyncOutcome outcome = cycleOutcome(services.seams.clock(), report, watch.firstFailure(), watch.sawRetries());
    services.outcomes.record(SyncPass::alarmsAndLogs, outcome);
    if (announcesRegistration(report, outcome)) {
        services.notices.tell(Notice{Notice::Kind::sleepLogsRegistered});
    }
    co_await foldRecordLog(services);
    co_return report;
}

}  // namespace

SyncOutcome cycleOutcome(const Clock& clock, const ScanCycleReport& report,
                         const std::optional<SyncFailure>& firstRequestFailure, bool sawRetries) {
    const bool delivered = report.completed && report.alarms.failed == 0 && report.sleepLogs.failed == 0;
    std::optional<SyncFailure> failure;
    if (!delivered) {
        failure = report.failure ? report.failure : firstRequestFailure;
        if (!failure) {
            failure = SyncFailure{};
        }
    } else {
        failure = report.folderProblem;
    }
    SyncOutcome outcome = outcomeNow(clock, failure);
    outcome.alarmsSent = report.alarms.sent;
    outcome.nightsSent = report.sleepLogs.sent;
    outcome.afterRetries = !failure && sawRetries;
    return outcome;
}

bool announcesRegistration(const ScanCycleReport& report, const SyncOutcome& outcome) {
    return report.foundNewSleepLogs && !outcome.failure;
}

QCoro::Task<ScanCycleReport> runScanCycle(ScanServices& services) {
    if (services.memory.cycleRunning) {
        services.logs.write(QStringLiteral("Alarm And Logs scanning skipped: the previous cycle is still running"),
                            category::logsInfo);
        co_return ScanCycleReport{};
    }
    CycleGuard guard(services.memory.cycleRunning);
    const LoadingGuard working(services.notices.workBegan());
    try {
        co_return co_await runCycle(services);
    } catch (const std::exception& error) {
        qCCritical(lcSync, "the alarm-and-logs cycle ended with an unexpected error: %s", error.what());
    } catch (...) {
        qCCritical(lcSync, "the alarm-and-logs cycle ended with an unexpected error");
    }
    co_return ScanCycleReport{};
}

}  // namespace nocturna
