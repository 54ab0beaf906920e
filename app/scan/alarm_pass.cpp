#include "app/scan/alarm_pass.h"

#include "app/cloud/cloud_api.h"
#include "app/context/app_context.h"
#include "app/documents/alarm_document.h"
#include "app/documents/files_in_folder.h"
#include "app/documents/sensor_file_text.h"
#include "app/logs/log_files.h"
#include "app/outcome/failure_watch.h"
#include "app/platform/console.h"
#include "app/record/accepted_keys.h"
#include "app/record/record_write_probe.h"
#include "app/record/sent_keys.h"
#include "app/scan/file_workers.h"
#include "app/scan/worker_result.h"
#include "app/uploads/upload_in_pieces.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>
#include <stdexcept>
#include <vector>

namespace nocturna {
namespace {

QString alarmKey(const AlarmUpload& form) { return *form.alertDate + *form.sensorId; }

QCoro::Task<PostOutcome> submitAlarmData(CloudClient& cloud, QString officeCode, std::vector<AlarmUpload> forms,
                                         HttpFailureWatch& watch) {
    co_return co_await iotSensor01Alart({cloud, &watch}, std::move(officeCode), std::move(forms));
}

// The alarm file read, decoded and parsed on a worker (ten thousand alarms
// take a while), with what the loop thread still has to say about it.
struct AlarmFileReading {
    std::optional<std::vector<ReadAlarm>> reads;
    bool fromShiftJis = false;
    std::optional<std::string> failure;
};

AlarmFileReading readAlarmFile(QString path) {
    AlarmFileReading reading;
    try {
        const SensorText read = readSensorText(path);
        reading.fromShiftJis = read.fromShiftJis;
        reading.reads = readAlarms(read.text);
    } catch (const std::exception& error) {
        reading.failure = error.what();
    }
    return reading;
}

// One line naming how many alarms of each kind that is not sent were passed
// over, in the order their kinds first came; empty when there were none.
QString passedOverLine(const std::vector<ReadAlarm>& reads) {
    QStringList kinds;
    QHash<QString, int> counts;
    int passedOver = 0;
    for (const ReadAlarm& read : reads) {
        if (!read.skipReason.isEmpty() || read.form.alertKnd) {
            continue;
        }
        const QString kind = read.unsentMessage.isEmpty() ? QStringLiteral("(no Message)") : read.unsentMessage;
        if (!counts.contains(kind)) {
            kinds.append(kind);
        }
        ++counts[kind];
        ++passedOver;
    }
    if (passedOver == 0) {
        return QString();
    }
    QStringList tally;
    for (const QString& kind : kinds) {
        tally.append(kind + QChar(' ') + QString::number(counts.value(kind)));
    }
    return QStringLiteral("AlarmInfo passed over %1 alarm(s) of kinds that are not sent: ").arg(passedOver) +
           tally.join(QStringLiteral(", "));
}

// Uploads the new alarms of one alarm-info file, in one request unless they
// exceed the run's upload bound, and records each request's alarms once it
// got a reply; those kept `aside` count as sent. Nothing when the file is not well-formed
// XML or has another root; throws when the file cannot be read, the database
// cannot be queried or the office code is missing. Within a larger pass,
// `passWatch` watches its requests too.
QCoro::Task<std::optional<DeliveryCount>> uploadNewAlarmsOf(ScanServices& services, QString path, KeptKeys aside,
                                                            HttpFailureWatch* passWatch) {
    AlarmFileReading reading = co_await workerResult(QtConcurrent::run(&services.workers.pool(), readAlarmFile, path));
    if (reading.fromShiftJis) {
        printConsoleLine(QStringLiteral("AlarmInfo Not utf8 decode with ShiftJIS"));
    }
    if (reading.failure) {
        throw std::runtime_error(*reading.failure);
    }
    std::optional<std::vector<ReadAlarm>>& reads = reading.reads;
    if (!reads) {
        co_return std::nullopt;
    }
    QStringList candidateKeys;
    for (const ReadAlarm& alarm : *reads) {
        if (alarm.skipReason.isEmpty() && alarm.form.alertKnd) {
            candidateKeys.append(alarmKey(alarm.form));
        }
    }

    DeliveryCount count;
    std::vector<AlarmUpload> forms;
    QStringList keys;
    QSet<QString> keysOfThisFile;
    // Looked up together when the first alarm of a known kind comes, which is
    // where a failing database ends the file.
    std::optional<QSet<QString>> storedKeys;
    int position = 0;
    for (ReadAlarm& read : *reads) {
        ++position;
        if (!read.skipReason.isEmpty()) {
            // A malformed alarm cannot be recorded, so it is left out rather
            // than ending the file and holding back every alarm after it.
            services.logs.write(
                QStringLiteral("AlarmInfo skipped alarm %1 of %2: %3").arg(position).arg(path, read.skipReason),
                category::alarmInfo);
            ++count.skipped;
            continue;
        }
        if (!read.form.alertKnd) {
            continue;
        }
        if (!storedKeys) {
            storedKeys = sentKeysAmong(services.context.database(), KeyTable::alarmDates, candidateKeys, aside);
        }
        // The complete key is looked up, whatever order the elements come in.
        const QString key = alarmKey(read.form);
        if (keysOfThisFile.contains(key) || storedKeys->contains(key)) {
            continue;
        }
        keysOfThisFile.insert(key);
        keys.append(key);
        forms.push_back(std::move(read.form));
    }

    if (const QString passedOver = passedOverLine(*reads); !passedOver.isEmpty()) {
        services.logs.write(passedOver, category::alarmInfo);
    }
    if (forms.empty()) {
        services.logs.write(QStringLiteral("New AlarmInfo not found."), category::alarmInfo);
        co_return count;
    }
    SQLite::Database& record = services.context.database();
    proveAlarmDatesWritable(record, keys);
    const QString officeCode = require(services.context.configuration().officeCode, "officeCode");
    {
        HttpFailureWatch tokenWatch(passWatch);
        co_await refreshAccessToken({services.cloud, &tokenWatch});
    }
    std::vector<UploadPiece> pieces = cutIntoPieces(bytesAsSent(forms), services.uploadBound);
    // Only alarms whose upload got a reply count as sent; the others stay
    // unrecorded and go again on the next scan.
    const SendPiece send = [&](UploadPiece piece, HttpFailureWatch& watch) {
        const auto first = forms.begin() + piece.begin;
        return submitAlarmData(services.cloud, officeCode, {first, first + piece.size()}, watch);
    };
    const RecordPiece recordPiece = [&](UploadPiece piece) {
        const QStringList pieceKeys = keys.mid(piece.begin, piece.size());
        recordAcceptedKeys(record, KeyTable::alarmDates, pieceKeys, services.logs,
                           [&] { recordAlarmDates(record, pieceKeys); });
    };
    const UploadWords words{QStringLiteral("AlarmInfo"), QStringLiteral("alarm(s)"), QStringLiteral("scan"),
                            category::alarmInfo};
    const PiecesSent sent =
        co_await uploadInPieces(services.cloud, std::move(pieces), send, recordPiece, passWatch, words);
    if (sent.stop) {
        logItemsLeftNew(services.logs, words, *sent.stop);
    }
    count += sent.count;
    co_return count;
}

}  // namespace

QCoro::Task<AlarmFolderPass> runAlarmPass(ScanServices& services, KeptKeys aside, HttpFailureWatch* cycleWatch) {
    QString text = QStringLiteral("AlarmFolder scanning begin\n");
    const std::optional<QString> folder = services.context.prefs().getString(alarmFolderKey);
    if (!folder) {
        services.logs.write(text + QStringLiteral("AlarmFolder is null, scanning end."), category::alarmInfo);
        co_return AlarmFolderPass{.folderProblem = SyncFailure{.kind = SyncFailure::Kind::folderNotSet,
                                                               .folder = SyncFailure::Folder::alarm}};
    }
    text += QStringLiteral("-> ") + *folder;
    const QList<FoundFile> files =
        filesEndingWith(services.seams.platform(), *folder, QStringLiteral("NemuriScanAlarmInfo.xml"));
    for (const FoundFile& file : files) {
        text += QStringLiteral("\nProcess file ") + file.listedPath;
    }
    AlarmFolderPass pass;
    if (files.isEmpty()) {
        text += QStringLiteral("\nNo file named NemuriScanAlarmInfo.xml in the folder: no alarm can be sent.");
        pass.folderProblem = SyncFailure{.kind = SyncFailure::Kind::fileMissing, .folder = SyncFailure::Folder::alarm};
    }
    services.logs.write(text, category::alarmInfo);
    DeliveryCount& count = pass.count;
    for (const FoundFile& file : files) {
        if (const std::optional<DeliveryCount> fileCount =
                co_await uploadNewAlarmsOf(services, file.path, aside, cycleWatch)) {
            count += *fileCount;
        } else {
            services.logs.write(QStringLiteral("AlarmInfo skipped ") + file.listedPath +
                                    QStringLiteral(": not a readable alarm-info document"),
                                category::alarmInfo);
        }
    }
    co_return pass;
}

}  // namespace nocturna
