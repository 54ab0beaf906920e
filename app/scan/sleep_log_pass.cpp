/*
 * Runs the analyses of a pass on a worker pool, with a limited window of files in work, and hands
 * the results out in file order. Each call of next() fills the window, awaits its front and folds
 * that result into a piece, until the piece is full, the files run out or the run ends. Files
 * still in the window when a piece fills stay there for the following call. Calls must not
 * overlap, since both would await and pop the same front.
 */
#include "app/scan/sleep_log_pass.h"

#include "app/documents/logged_name.h"
#include "app/scan/file_workers.h"
#include "app/scan/sleep_log_output.h"
#include "app/scan/worker_result.h"
#include "app/text/shift_jis.h"

#include <QtConcurrent/QtConcurrentRun>

namespace nocturna {
namespace {

// Each file gets its own copy of the readiness, so that the previous look of one file cannot reach
// the analysis of another.
QFuture<SleepLogAnalysis> startWork(FileWorkers& workers, const SleepLogFile& file, const SleepLogPassInputs& inputs) {
    SleepLogReadiness readiness = inputs.readiness;
    const auto look = inputs.looksAheadOfClock.constFind(file.key);
    if (look != inputs.looksAheadOfClock.constEnd()) {
        readiness.lookAtPreviousPass = *look;
    }
    // The arguments are evaluated on the calling thread and copied into the task, so the worker
    // touches neither the inputs nor the clock.
    return QtConcurrent::run(&workers.pool(), analyseSleepLogFile, file.path(), inputs.parameterModels,
                             inputs.toSleepThreshold, inputs.clock.now(), decodeShiftJisReplacingInvalid,
                             std::optional(std::move(readiness)));
}

// A file dated ahead of the clock is told of once, when it is first seen so,
// and its look is kept for the next pass.
void noteAheadOfClock(const SleepLogFile& file, const SleepLogAnalysis& analysis, const SleepLogPassInputs& inputs,
                      AnalysedSleepLogs& analysed) {
    if (!analysis.aheadOfClock || !analysis.stamp) {
        return;
    }
    // Kept again at each pass while the file is ahead of the clock, because these looks replace
    // the earlier ones: left out, the file would be told of anew.
    analysed.looksAheadOfClock.append({file.key, *analysis.stamp});
    if (!inputs.looksAheadOfClock.contains(file.key)) {
        analysed.logLines += QStringLiteral("\ndated ahead of the clock ") + file.listedPath() +
                             QStringLiteral(": changed at %1, so it waits until it looks the same at two passes")
                                 .arg(analysis.stamp->modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

void take(const SleepLogFile& file, SleepLogAnalysis analysis, const SleepLogPassInputs& inputs,
          AnalysedSleepLogs& analysed) {
    noteAheadOfClock(file, analysis, inputs, analysed);
    // One unreadable file must not hold back the nights of the others.
    try {
        takeSleepLogOutput(analysis);
        if (analysis.waitReason) {
            analysed.logLines += QStringLiteral("\nwaiting ") + file.listedPath() + QStringLiteral(": ") +
                                 loggedName(*analysis.waitReason);
            ++analysed.count.waiting;
        } else if (analysis.record) {
            // Records and keys grow in step, since the upload cuts both by the same range: the key
            // at index 4 must belong to the record at index 4. Stamps may be fewer, so they carry
            // their key.
            analysed.records.push_back(std::move(*analysis.record));
            analysed.keys.append(file.key);
            if (analysis.stamp) {
                analysed.stamps.append({file.key, *analysis.stamp});
            }
            analysed.logLines += QStringLiteral("\nto process ") + file.listedPath();
        } else if (analysis.noRecordReason) {
            // Without a record the file is never recorded as sent; its look is
            // kept instead, and the log says why it is passed over from now on.
            analysed.logLines += QStringLiteral("\nno record from ") + file.listedPath() + QStringLiteral(": ") +
                                 loggedName(*analysis.noRecordReason) +
                                 QStringLiteral("; it is analysed again when it or its sensor's analysis kind changes");
            // The entry needs both: a later pass compares the stamp with the file and the cause
            // with the sensor's parameters.
            if (analysis.withoutRecord && analysis.stamp) {
                analysed.withoutRecord.append({file.key, JournalEntry{.state = SleepLogState::withoutRecord,
                                                                      .stamp = *analysis.stamp,
                                                                      .cause = *analysis.withoutRecord}});
            }
        }
    } catch (const std::exception& error) {
        analysed.logLines += QStringLiteral("\nskipped ") + file.listedPath() + QStringLiteral(": ") +
                             loggedName(QString::fromUtf8(error.what()));
        ++analysed.count.skipped;
    }
}

}  // namespace

// Starts no work; the first files go to the workers when next() is called.
SleepLogAnalyses::SleepLogAnalyses(FileWorkers& workers, QList<SleepLogFile> files, SleepLogPassInputs inputs)
    : workers_(workers), files_(std::move(files)), inputs_(std::move(inputs)) {}

// A finished file keeps its place until next() takes it. With a limit of 3 and a slow first file,
// the second and third may be finished while the fourth still waits to start, which bounds the
// results held.
void SleepLogAnalyses::fillWork() {
    while (nextFile_ < files_.size() && qsizetype(inWork_.size()) < workers_.filesInWork()) {
        const SleepLogFile& file = files_.at(nextFile_++);
        inWork_.push_back({file, startWork(workers_, file, inputs_)});
    }
}

// Both halves matter: the position reaches the end when the last file starts, before its result is
// taken.
bool SleepLogAnalyses::done() const { return inWork_.empty() && nextFile_ == files_.size(); }

QCoro::Task<AnalysedSleepLogs> SleepLogAnalyses::next(UploadBound bound) {
    AnalysedSleepLogs analysed;
    qsizetype bodyBytes = uploadEnvelopeBytes;
    fillWork();
    while (!inWork_.empty()) {
        if (inputs_.runEnding && inputs_.runEnding()) {
            // The files in work end on the workers; their results are not wanted.
            analysed.count.failed += int(qsizetype(inWork_.size()) + files_.size() - nextFile_);
            // With the window empty and the position at the end, done() turns true and the caller
            // asks for no further piece.
            inWork_.clear();
            nextFile_ = files_.size();
            break;
        }
        SleepLogAnalysis analysis = co_await workerResult(inWork_.front().analysis);
        const SleepLogFile file = std::move(inWork_.front().file);
        inWork_.pop_front();
        // Refilled before the result is folded in, so the workers go on even when this piece ends
        // here.
        fillWork();
        const std::size_t recordsBefore = analysed.records.size();
        take(file, std::move(analysis), inputs_, analysed);
        // A file that waits, is skipped or gives no record cannot fill the piece, which may
        // therefore span many more files than records.
        if (analysed.records.size() == recordsBefore) {
            continue;
        }
        // Counted after the record was added, so even a record larger than the bound goes out and
        // the pass moves on. With a bound of 1000 and 950 bytes so far, a record of 80 makes 1031
        // and ends the piece.
        bodyBytes += qsizetype(analysed.records.back().toJson().dump().size()) + 1;
        if (qsizetype(analysed.records.size()) >= bound.items || bodyBytes >= bound.bodyBytes) {
            break;
        }
    }
    co_return analysed;
}

}  // namespace nocturna
