#pragma once

#include "app/documents/sleep_log_files.h"
#include "app/payloads/night_analysis.h"
#include "app/payloads/sensor_parameters.h"
#include "app/platform/clock.h"
#include "app/record/sleep_log_journal.h"
#include "app/scan/file_workers.h"
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/uploads/delivery_count.h"
#include "app/uploads/upload_pieces.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nocturna {

// What the analyses of one pass take from the program, once per pass.
struct SleepLogPassInputs {
    QHash<QString, SensorParameters> parameterModels;
    std::optional<qint64> toSleepThreshold;
    SleepLogReadiness readiness;
    // How the files dated ahead of the clock at the previous pass looked
    // then, by key: such a file is settled once it looks the same again.
    QHash<QString, SleepLogFileStamp> looksAheadOfClock;
    // Read for each file as its work starts, on the loop thread.
    const Clock& clock;
    // Asked on the loop thread before each file is taken: once true (the run
    // ends), the pass takes no further file, and the files not taken count
    // as failed: they stay new.
    std::function<bool()> runEnding;
};

// What the analyses of a pass gave, in file order.
struct AnalysedSleepLogs {
    std::vector<NightAnalysis> records;
    // The keys of the files the records were made from, and how each file
    // looked when it was read.
    QStringList keys;
    QList<std::pair<QString, SleepLogFileStamp>> stamps;
    // How each file dated ahead of the clock looks at this pass, by key, for
    // the next pass to compare with.
    QList<std::pair<QString, SleepLogFileStamp>> looksAheadOfClock;
    // How each file that gave no record looked, with its sensor and kind, so
    // that it is not analysed again until it or that kind changes.
    JournalEntries withoutRecord;
    // One log line per file ("to process", "waiting" or "skipped"), each
    // after a line break; before it, once for a file newly seen dated ahead
    // of the clock, a line that says so.
    QString logLines;
    DeliveryCount count;
};

// Reads and analyses the files of a pass on the workers, a few at a time,
// and takes their results on the loop thread in file order: console lines,
// log lines and records come out exactly as a pass on one thread gives them,
// and the loop stays free for the window while the files are worked on. The
// clock is read for each file as its work starts. The pass takes the
// analyses a piece at a time, so that it holds the records of one upload,
// not those of a whole backlog; the next files are worked on meanwhile.
class SleepLogAnalyses {
public:
    SleepLogAnalyses(FileWorkers& workers, QList<SleepLogFile> files, SleepLogPassInputs inputs);
    SleepLogAnalyses(const SleepLogAnalyses&) = delete;
    SleepLogAnalyses& operator=(const SleepLogAnalyses&) = delete;

    // The analyses of the next files, in order, until their records fill an
    // upload of `bound` (the last may take it over its byte bound) or the
    // files run out. The object must live until the task ends.
    QCoro::Task<AnalysedSleepLogs> next(UploadBound bound);
    // Whether every file of the pass was taken.
    bool done() const;
    // The files of the pass, in order.
    const QList<SleepLogFile>& files() const { return files_; }

private:
    struct FileInWork {
        SleepLogFile file;
        QFuture<SleepLogAnalysis> analysis;
    };
    void fillWork();

    FileWorkers& workers_;
    QList<SleepLogFile> files_;
    SleepLogPassInputs inputs_;
    qsizetype nextFile_ = 0;
    std::deque<FileInWork> inWork_;
};

}  // namespace nocturna
