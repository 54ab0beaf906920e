#include "app/scan/sleep_logs_in_pieces.h"

#include "app/config/configuration.h"
#include "app/logs/log_files.h"
#include "app/record/record_write_probe.h"
#include "app/record/sleep_log_journal.h"
#include "app/scan/sleep_log_upload.h"
#include "app/scan/sleep_logs_worth_analysing.h"

#include <exception>

namespace nocturna {
namespace {

// What the pieces of a pass leave for its looks and count. Their log lines
// are written piece by piece, so they are not kept.
struct PassSoFar {
    QList<std::pair<QString, SleepLogFileStamp>> looksAheadOfClock;
    JournalEntries withoutRecord;
    DeliveryCount count;

    void takeAllButRecordsAndLines(AnalysedSleepLogs& piece) {
        looksAheadOfClock.append(std::move(piece.looksAheadOfClock));
        withoutRecord.append(std::move(piece.withoutRecord));
        count += piece.count;
    }
};

// Keeps the looks of a pass ahead of the clock in place of those it started
// from, writing only when there is something to change. A record that cannot
// keep them only makes those files wait a pass longer: the line says so.
QString keepLooksAheadOfClockOfPass(SQLite::Database& record, const QHash<QString, SleepLogFileStamp>& before,
                                    const QList<std::pair<QString, SleepLogFileStamp>>& looks) {
    if (before.isEmpty() && looks.isEmpty()) {
        return {};
    }
    try {
        keepOnlyLooksAheadOfClock(record, looks);
        return {};
    } catch (const std::exception& error) {
        return QStringLiteral("\nhow files dated ahead of the clock look is not kept: ") +
               QString::fromUtf8(error.what());
    }
}

// What keeping the looks the analyses found said: nothing, or lines that
// each begin with a line break.
QString keepLooksOfAllPieces(SQLite::Database& record, const QHash<QString, SleepLogFileStamp>& keptAheadLooks,
                             const PassSoFar& pass) {
    return keepLooksAheadOfClockOfPass(record, keptAheadLooks, pass.looksAheadOfClock) +
           keepLooksWithoutRecordOfPass(record, pass.withoutRecord);
}

QCoro::Task<DeliveryCount> uploadPieceByPiece(ScanServices& services, SleepLogAnalyses& analyses, QString text,
                                              QHash<QString, SleepLogFileStamp> keptAheadLooks,
                                              HttpFailureWatch& cycleWatch, AnalysedSleepLogs piece) {
    SQLite::Database& record = services.context.database();
    PassSoFar pass;
    QString officeCode;
    std::exception_ptr failure;
    try {
        // Proved once for every file the pass may record, as a pass in one
        // upload proves its keys before it.
        proveFileNamesWritable(record, sleepLogKeys(analyses.files()));
        officeCode = require(services.context.configuration().officeCode, "officeCode");
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<UploadStop> stop;
    // Each piece's lines go to the log in an entry of their own before the
    // piece is uploaded, so that the pass holds the lines of one piece, not
    // those of the whole backlog.
    for (int number = 1;; ++number) {
        services.logs.write(
            (number == 1 ? text : QStringLiteral("LogFolder scanning goes on, piece %1").arg(number)) + piece.logLines,
            category::logsInfo);
        piece.logLines.clear();
        pass.takeAllButRecordsAndLines(piece);
        // After a failure nothing more goes: the rest is analysed for the
        // entries and, after a stopped upload, counted as staying new.
        if (stop) {
            stop->itemsLeft += qsizetype(piece.records.size());
            pass.count.failed += int(piece.records.size());
        } else if (!failure) {
            try {
                const PiecesSent sent =
                    co_await sendSleepLogRecords(services, officeCode, std::move(piece), cycleWatch);
                pass.count += sent.count;
                stop = sent.stop;
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (analyses.done()) {
            break;
        }
        piece = co_await analyses.next(services.uploadBound);
    }
    if (const QString kept = keepLooksOfAllPieces(record, keptAheadLooks, pass); !kept.isEmpty()) {
        services.logs.write(QStringLiteral("LogFolder scanning end") + kept, category::logsInfo);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (stop) {
        logItemsLeftNew(services.logs, sleepLogUploadWords(), *stop);
    }
    co_return pass.count;
}

}  // namespace

QCoro::Task<DeliveryCount> analyseAndUploadSleepLogs(ScanServices& services, SleepLogAnalyses& analyses, QString text,
                                                     QHash<QString, SleepLogFileStamp> keptAheadLooks,
                                                     HttpFailureWatch& cycleWatch) {
    AnalysedSleepLogs first = co_await analyses.next(services.uploadBound);
    if (!analyses.done()) {
        co_return co_await uploadPieceByPiece(services, analyses, std::move(text), std::move(keptAheadLooks),
                                              cycleWatch, std::move(first));
    }
    PassSoFar pass;
    pass.takeAllButRecordsAndLines(first);
    services.logs.write(text + first.logLines + keepLooksOfAllPieces(services.context.database(), keptAheadLooks, pass),
                        category::logsInfo);
    co_return co_await uploadSleepLogRecords(services, std::move(first), cycleWatch);
}

}  // namespace nocturna
