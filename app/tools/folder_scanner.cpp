/*
 * Runs one cycle that delivers alarms and then uploads the analyses of sleep logs not yet sent.
 * toScanTargetFolder admits a single cycle at a time and hands it to runCycle, which fixes the
 * order: record check, alarms, search for a new log, access token, state step, log-folder pass.
 * The pass compares file keys with those already recorded, analyses the rest, uploads them
 * together and records their keys only after a reply. Outcomes travel back in a ScanCycleReport,
 * so a failing step shows up there and not as an exception.
 */
#include "app/tools/folder_scanner.h"

#include "app/http_tools/http_request.h"
#include "app/platform/seams.h"
#include "app/tools/alarm_info_tool.h"
#include "app/tools/db_tool.h"
#include "app/tools/file_handler_csv_info.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/log_output_tool.h"
#include "app/tools/logged_name.h"
#include "app/tools/record_file.h"
#include "app/tools/record_write_probe.h"
#include "app/tools/saved_parameter_models.h"
#include "app/tools/sleep_log_folder.h"
#include "app/tools/state_info_tool.h"

namespace nocturna {
namespace {

// Stays true while a cycle is suspended at a co_await, which is when another call can get in. It
// is a plain bool without a lock, so calls have to come from one thread.
bool cycleRunning = false;

// Ties the flag to the coroutine frame, so it is cleared on a normal return and on an exception
// alike. Copying is ruled out because the destructor of a copy would clear the flag while the
// cycle still runs.
class CycleGuard {
public:
    CycleGuard() { cycleRunning = true; }
    ~CycleGuard() { cycleRunning = false; }
    CycleGuard(const CycleGuard&) = delete;
    CycleGuard& operator=(const CycleGuard&) = delete;
};

QStringList keysOf(const QList<SleepLogFile>& files) {
    QStringList keys;
    keys.reserve(files.size());
    for (const SleepLogFile& file : files) {
        keys.append(file.key);
    }
    return keys;
}

// Answers as soon as one key is missing from the sent set: with files a and b and only a sent, it
// returns true at b. An empty folder gives false. It hands over no list, so toScanLogFolder lists
// the folder and asks for the sent keys again.
QCoro::Task<bool> checkHasNewLog() {
    QString text = QStringLiteral("LogFolder check new log begin\n");
    const std::optional<QString> folder = InitSyncTool::prefs().getString(logFolderKey);
    if (!folder) {
        toSaveLogToFile(text + QStringLiteral("LogFolder is null, scanning end."), category::logsInfo);
        co_return false;
    }
    const QList<SleepLogFile> files = listSleepLogFiles(*folder);
    const QSet<QString> sent = co_await checkFileNames(keysOf(files));
    for (const SleepLogFile& file : files) {
        if (!sent.contains(file.key)) {
            toSaveLogToFile(text + QStringLiteral("New LogsInfo found. ") + loggedName(file.key), category::logsInfo);
            co_return true;
        }
    }
    toSaveLogToFile(text + QStringLiteral("New LogsInfo not found."), category::logsInfo);
    co_return false;
}

// The records are taken by value, which keeps them alive in the coroutine frame while the request
// is under way.
QCoro::Task<std::optional<HttpReply>> submitAnalysisData(std::vector<IotSensor01AnalysisForm> records) {
    const QString officeCode = require(InitSyncTool::defaultConfig().officeCode, "officeCode");
    co_return co_await iotSensor01Analysis(officeCode, std::move(records));
}

// The log-folder pass. Nothing when no log folder is set.
QCoro::Task<std::optional<DeliveryCount>> toScanLogFolder() {
    QString text = QStringLiteral("LogFolder scanning begin");
    const std::optional<QString> folder = InitSyncTool::prefs().getString(logFolderKey);
    if (!folder) {
        toSaveLogToFile(text + QStringLiteral("LogFolder is null, scanning end."), category::logsInfo);
        co_return std::nullopt;
    }
    DeliveryCount count;
    std::vector<IotSensor01AnalysisForm> records;
    QStringList keys;
    const QList<SleepLogFile> found = listSleepLogFiles(*folder);
    const QSet<QString> sent = co_await checkFileNames(keysOf(found));
    // The analyses take what they need from the program as values: the
    // configuration and the parameters once per pass, the clock per file.
    const std::optional<qint64> toSleepThreshold = InitSyncTool::defaultConfig().toSleepThreshold;
    // A copy, although the function returns a reference to the shared table: the loop below
    // suspends at each analysis, and a change to the table meanwhile must not reach this pass.
    const QHash<QString, IotSensor01ParameterModel> parameterModels = savedIotSensor01ParameterModels();
    for (const SleepLogFile& file : found) {
        if (sent.contains(file.key)) {
            continue;
        }
        // One unreadable file must not hold back the nights of the others.
        try {
            // A file that yields no record enters neither list and no counter, so this pass does
            // not mark it as sent.
            if (std::optional<IotSensor01AnalysisForm> record =
                    co_await csvInfo(file.path, parameterModels, toSleepThreshold, Seams::clock().now())) {
                records.push_back(std::move(*record));
                // Keys and records grow together, so the keys recorded after the upload are
                // exactly those of the files that were in it.
                keys.append(file.key);
                text += QStringLiteral("\nto process ") + file.listedPath;
            }
        } catch (const std::exception& error) {
            text += QStringLiteral("\nskipped ") + file.listedPath + QStringLiteral(": ") +
                    loggedName(QString::fromUtf8(error.what()));
            // The key is not kept either, so the file is tried again in the next cycle.
            ++count.skipped;
        }
    }
    toSaveLogToFile(text, category::logsInfo);
    // Nothing to upload, but the count may still carry skipped files.
    if (records.empty()) {
        co_return count;
    }
    // Taken before the records are moved into the upload, after which their size no longer tells
    // how many there were.
    const int files = int(records.size());
    // Has to come before the upload: if the keys could not be stored afterwards, the same files
    // would look new and be sent again.
    co_await proveFileNamesWritable(keys);
    // The files count as sent only once the upload got a reply; otherwise they
    // stay new and go again next cycle.
    if (co_await submitAnalysisData(std::move(records))) {
        co_await insertFileNames(keys);
        count.sent += files;
    } else {
        count.failed += files;
        toSaveLogToFile(
            QStringLiteral("LogsInfo upload got no reply; %1 file(s) stay new for the next cycle.").arg(files),
            category::logsInfo);
    }
    co_return count;
}

// A record that cannot keep what is sent ends the cycle before any upload;
// the user is told, since nothing will go until it is fixed.
ScanCycleReport stoppedByRecord(ScanCycleReport report, const QString& logText, const QString& notice,
                                const QString& reason) {
    toSaveLogToFile(logText, category::logsInfo);
    Seams::toast().showText(notice);
    // Only these two fields change; the counts gathered before the stop remain in the report.
    report.completed = false;
    report.recordProblem = reason;
    return report;
}

// Steps before the state step end the cycle when they fail, while a failed state step still lets
// the log-folder pass run. Handlers for RecordNotWritable stand before those for std::exception,
// which could otherwise take the error first and lose the notice to the user.
QCoro::Task<ScanCycleReport> runCycle() {
    ScanCycleReport report;
    // Checked ahead of every step, since without a usable record nothing can tell sent items from
    // new ones.
    if (const std::optional<QString> damage = InitSyncTool::databaseDamage()) {
        co_return stoppedByRecord(report, QStringLiteral("Alarm And Logs scanning refused: ") + *damage,
                                  damagedRecordNotice(recordFilePath()), *damage);
    }
    try {
        report.alarms = co_await toProcessAlarmFolder();
        // With no new log the cycle is complete after the alarms, and neither the token nor the
        // state step is needed.
        if (!co_await checkHasNewLog()) {
            report.completed = true;
            co_return report;
        }
        toSaveLogToFile(QStringLiteral("Get StateInfo and Upload LogsInfo"), category::logsInfo);
        co_await accesstoken();
    } catch (const RecordNotWritable& error) {
        const QString reason = QString::fromUtf8(error.what());
        co_return stoppedByRecord(report,
                                  QStringLiteral("Alarm And Logs scanning stopped before the upload: ") + reason,
                                  unwritableRecordNotice(error.path()), reason);
    } catch (const std::exception& error) {
        toSaveLogToFile(QStringLiteral("Alarm And Logs scanning stopped: ") + QString::fromUtf8(error.what()),
                        category::logsInfo);
        // `completed` still has its initial false here, and the alarm counts are kept if that step
        // had finished.
        co_return report;
    }
    // The pass goes on with the parameters known so far when the state step fails.
    report.completed = true;
    try {
        co_await toProcessStateInfo();
    } catch (const std::exception&) {
        report.completed = false;
    }
    try {
        if (const std::optional<DeliveryCount> count = co_await toScanLogFolder()) {
            report.sleepLogs = *count;
        }
    } catch (const RecordNotWritable& error) {
        const QString reason = QString::fromUtf8(error.what());
        co_return stoppedByRecord(report, QStringLiteral("LogFolder scanning stopped before the upload: ") + reason,
                                  unwritableRecordNotice(error.path()), reason);
    } catch (const std::exception& error) {
        report.completed = false;
        toSaveLogToFile(QStringLiteral("LogFolder scanning stopped: ") + QString::fromUtf8(error.what()),
                        category::logsInfo);
    }
    Seams::toast().showText(QStringLiteral("登録しました。"));
    co_return report;
}

}  // namespace

QCoro::Task<ScanCycleReport> toScanTargetFolder() {
    // No co_await lies between this test and the guard below, so two calls cannot both find the
    // flag false.
    if (cycleRunning) {
        toSaveLogToFile(QStringLiteral("Alarm And Logs scanning skipped: the previous cycle is still running"),
                        category::logsInfo);
        co_return ScanCycleReport{};
    }
    CycleGuard guard;
    const std::shared_ptr<LoadingHandle> overlay = Seams::toast().showLoading();
    try {
        ScanCycleReport report = co_await runCycle();
        overlay->dismiss();
        co_return report;
    } catch (...) {
        // The overlay has to go on this path too, or it would stay up after a failed cycle. The
        // caller gets a fresh report with `completed` false.
        overlay->dismiss();
        co_return ScanCycleReport{};
    }
}

}  // namespace nocturna
