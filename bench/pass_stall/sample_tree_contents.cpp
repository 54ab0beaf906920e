#include "bench/pass_stall/sample_tree_contents.h"

#include "sim/sample_data/alarm_document.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <stdexcept>

namespace nocturna::bench {
namespace {

const QString sensorFolderSuffix = QStringLiteral("_NemuriScan");

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void countSleepLogs(const QString& logFolder, const QJsonObject& params, SampleTreeContents& contents) {
    const QDir root(logFolder);
    for (const QString& sensorFolder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!sensorFolder.endsWith(sensorFolderSuffix)) {
            continue;
        }
        // The folder name without its suffix is the key into params: "A12_NemuriScan" looks up
        // "A12".
        const QString serial = sensorFolder.chopped(sensorFolderSuffix.size());
        // A sensor without an entry, or whose entry has no analysis_knd, gives an empty string
        // here. That differs from "00", so its files count as analysable.
        const bool analysed =
            params.value(serial).toObject().value(QStringLiteral("analysis_knd")).toString() != QStringLiteral("00");
        const QDir folder(root.filePath(sensorFolder));
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
            ++contents.sleepLogFiles;
            contents.sleepLogBytes += file.size();
            // The bool adds 0 or 1: three files of a sensor of kind "00" raise sleepLogFiles by 3
            // and leave this count alone.
            contents.analysableFiles += analysed;
        }
    }
}

void countAlarms(const QString& alarmFile, SampleTreeContents& contents) {
    // Whether Qt knows this encoding by name depends on how it was built, hence the check before
    // use.
    QStringDecoder shiftJis("Shift_JIS");
    if (!shiftJis.isValid()) {
        throw std::runtime_error("no Shift_JIS decoder to count the alarms with");
    }
    const QString text = shiftJis(readWhole(alarmFile));
    contents.alarms = int(text.count(QStringLiteral("<Alarm>")));
    for (const QString& message : sim::knownAlarmMessages()) {
        // Both tags are part of the search, so a message that merely contains a known text is not
        // counted.
        contents.knownAlarms += int(text.count(QStringLiteral("<Message>") + message + QStringLiteral("</Message>")));
    }
}

// One request can carry several items: two requests with arrays of 3 and 2 count as 2 requests and
// 5 items. A body without the array gives 0.
int itemsOf(const QJsonObject& request) {
    return int(
        request.value(QStringLiteral("body")).toObject().value(QStringLiteral("statics_param")).toArray().size());
}

}  // namespace

SampleTreeContents readSampleTreeContents(const QString& treeFolder) {
    const QDir tree(treeFolder);
    const QJsonObject params =
        QJsonDocument::fromJson(readWhole(tree.filePath(QStringLiteral("params.json")))).object();
    // Text that is not valid JSON, or whose top level is not an object, ends here too, since both
    // yield an empty object.
    if (params.isEmpty()) {
        throw std::runtime_error("no sensor parameters in " +
                                 tree.filePath(QStringLiteral("params.json")).toStdString());
    }
    SampleTreeContents contents;
    countSleepLogs(tree.filePath(QStringLiteral("logs")), params, contents);
    countAlarms(tree.filePath(QStringLiteral("alarm/NemuriScanAlarmInfo.xml")), contents);
    return contents;
}

ReceivedItems readReceivedItems(const QString& recordFile) {
    ReceivedItems items;
    // A newline at the end of the file leaves an empty last piece, which parses to an object
    // without a path and so adds nothing.
    for (const QByteArray& line : readWhole(recordFile).split('\n')) {
        const QJsonObject request = QJsonDocument::fromJson(line).object();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (path == QStringLiteral("velmoraapi/iot/sensor01/analysis")) {
            ++items.analysisRequests;
            items.analyses += itemsOf(request);
        } else if (path == QStringLiteral("velmoraapi/iot/sensor01/alart")) {
            ++items.alarmRequests;
            items.alarms += itemsOf(request);
        }
    }
    return items;
}

}  // namespace nocturna::bench
