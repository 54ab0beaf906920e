#include "app/scan/sleep_log_upload.h"

#include "app/cloud/cloud_api.h"
#include "app/logs/log_files.h"
#include "app/record/accepted_keys.h"
#include "app/record/record_write_probe.h"
#include "app/record/sleep_log_journal.h"
#include "app/uploads/upload_in_pieces.h"

#include <QSet>

namespace nocturna {
namespace {

QCoro::Task<PostOutcome> submitAnalysisData(CloudClient& cloud, QString officeCode, std::vector<NightAnalysis> records,
                                            HttpFailureWatch& watch) {
    co_return co_await iotSensor01Analysis({cloud, &watch}, std::move(officeCode), std::move(records));
}

QList<std::pair<QString, SleepLogFileStamp>> stampsOf(const AnalysedSleepLogs& analysed, const QStringList& keys) {
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    QList<std::pair<QString, SleepLogFileStamp>> stamps;
    for (const auto& stamp : analysed.stamps) {
        if (wanted.contains(stamp.first)) {
            stamps.append(stamp);
        }
    }
    return stamps;
}

// Records the files of an accepted piece with how they looked when read, in
// one transaction. Keys kept aside have no look; a later pass keeps the look
// of each sent file it finds without one.
void recordSentFiles(SQLite::Database& record, LogFiles& logs, const AnalysedSleepLogs& analysed, UploadPiece piece) {
    const QStringList keys = analysed.keys.mid(piece.begin, piece.size());
    recordAcceptedKeys(record, KeyTable::fileNames, keys, logs,
                       [&] { recordSentSleepLogs(record, keys, stampsOf(analysed, keys)); });
}

}  // namespace

UploadWords sleepLogUploadWords() {
    return {QStringLiteral("LogsInfo"), QStringLiteral("file(s)"), QStringLiteral("cycle"), category::logsInfo};
}

QCoro::Task<DeliveryCount> uploadSleepLogRecords(ScanServices& services, AnalysedSleepLogs analysed,
                                                 HttpFailureWatch& cycleWatch) {
    DeliveryCount count = analysed.count;
    if (analysed.records.empty()) {
        co_return count;
    }
    proveFileNamesWritable(services.context.database(), analysed.keys);
    QString officeCode = require(services.context.configuration().officeCode, "officeCode");
    const PiecesSent sent =
        co_await sendSleepLogRecords(services, std::move(officeCode), std::move(analysed), cycleWatch);
    if (sent.stop) {
        logItemsLeftNew(services.logs, sleepLogUploadWords(), *sent.stop);
    }
    count += sent.count;
    co_return count;
}

QCoro::Task<PiecesSent> sendSleepLogRecords(ScanServices& services, QString officeCode, AnalysedSleepLogs analysed,
                                            HttpFailureWatch& cycleWatch) {
    if (analysed.records.empty()) {
        co_return PiecesSent{};
    }
    SQLite::Database& record = services.context.database();
    std::vector<UploadPiece> pieces = cutIntoPieces(bytesAsSent(analysed.records), services.uploadBound);
    // Each piece counts as sent, and is recorded, only once its upload got a
    // reply; the files of the others stay new and go again next cycle.
    const SendPiece send = [&](UploadPiece piece, HttpFailureWatch& watch) {
        const auto first = analysed.records.begin() + piece.begin;
        return submitAnalysisData(services.cloud, officeCode, {first, first + piece.size()}, watch);
    };
    const RecordPiece recordPiece = [&](UploadPiece piece) { recordSentFiles(record, services.logs, analysed, piece); };
    co_return co_await uploadInPieces(services.cloud, std::move(pieces), send, recordPiece, &cycleWatch,
                                      sleepLogUploadWords());
}

}  // namespace nocturna
