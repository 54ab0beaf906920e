#pragma once

#include "app/platform/seams.h"
#include "app/tasks/task_group.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace nocturna {

// Log categories. The error ones go to the day's "-error.log", "CMD_EXEC" to
// its "-network.log", every other text to the day's ".log".
namespace category {
inline const QString configurationInfo = QStringLiteral("CONFIGURATION_INFO");
inline const QString configurationError = QStringLiteral("CONFIGURATION_ERROR");
inline const QString apiInfo = QStringLiteral("API_INFO");
inline const QString apiError = QStringLiteral("API_ERROR");
inline const QString autoProcessInfo = QStringLiteral("AUTO_PROCESS_INFO");
inline const QString manualProcessInfo = QStringLiteral("MANUAL_PROCESS_INFO");
inline const QString logsInfo = QStringLiteral("LOGS_INFO");
inline const QString alarmInfo = QStringLiteral("ALARM_INFO");
inline const QString stateInfo = QStringLiteral("STATE_INFO");
inline const QString toolLocalLogInfo = QStringLiteral("TOOL_LOCAL_LOG_INFO");
inline const QString cmdExec = QStringLiteral("CMD_EXEC");
inline const QString comExecError = QStringLiteral("COM_EXEC_ERROR");
// A failure the program lived through, reported on the failure log.
inline const QString applicationError = QStringLiteral("APPLICATION_ERROR");
}  // namespace category

// What an "API_ERROR" entry has appended (the network diagnostics block),
// or nothing. The start-up names it; until then entries go as they are.
using ErrorAppendix = std::function<QCoro::Task<std::optional<QString>>()>;

// The run's daily log files: which folder receives them, and the entries
// still being written. Lives on the event-loop thread.
class LogFiles {
public:
    // Dates entries and lists files by the run's seams, which must outlive it.
    explicit LogFiles(const Seams& seams);
    // Waits for nothing: call finish first for entries still pending.
    ~LogFiles();
    LogFiles(const LogFiles&) = delete;
    LogFiles& operator=(const LogFiles&) = delete;

    // The folder that receives the log files. Nothing: no folder receives
    // them (yet); hasFolder says so, folder throws.
    void setFolder(std::optional<QString> path);
    QString folder() const;
    bool hasFolder() const { return folder_.has_value(); }

    void setErrorAppendix(ErrorAppendix appendix);

    // Appends one entry to the day's log file chosen by the category. The
    // write happens within the call, except for "API_ERROR", whose entry
    // waits for the appendix first. A failed write loses only that entry.
    void write(QString text, QString category);

    // Runs the event loop until every entry made so far is in its file, for
    // at most `limit`; what is still waiting then is reported on standard
    // error and lost. For the end of the run.
    void finish(std::chrono::milliseconds limit);

    // Creates the day's general log file if missing and deletes log files
    // whose date lies more than 30 whole days from now, either way. Throws
    // when the folder cannot be listed, the day file cannot be created or a
    // file cannot be deleted.
    void prepareFolder();

    // On Windows: logs the free space of the log folder's drive and, below
    // 3 MB, deletes every dated log file except today's and later ones.
    void checkDiskSpace();

private:
    void deleteOutDateLogs(QString text);

    const Seams& seams_;
    std::optional<QString> folder_;
    ErrorAppendix errorAppendix_;
    // The "API_ERROR" entries still waiting for their appendix.
    TaskGroup pendingWrites_;
};

// "2.5", "3.0", "1234.5678": the shortest decimal that reads back as the same
// number, with at least one digit after the point.
QString shortestDecimal(double value);

}  // namespace nocturna
