#pragma once

#include <QString>

namespace nocturna::bench {

// What a sample tree (as nocturna-sample-data writes it) holds for a first
// cycle to deliver, counted from the files themselves rather than by the
// program's own readers, so that a cycle that silently drops work shows.
struct SampleTreeContents {
    int sleepLogFiles = 0;
    qint64 sleepLogBytes = 0;
    // Files of sensors whose analysis kind is not "00": each gives one analysis.
    int analysableFiles = 0;
    int alarms = 0;
    // Alarms whose message is one of the sensor system's known texts: each is uploaded.
    int knownAlarms = 0;
};

// Throws std::runtime_error when the tree lacks its parameters or alarm file.
SampleTreeContents readSampleTreeContents(const QString& treeFolder);

// Items the stand-in's record file shows, by path.
struct ReceivedItems {
    int analysisRequests = 0;
    int analyses = 0;
    int alarmRequests = 0;
    int alarms = 0;
};

ReceivedItems readReceivedItems(const QString& recordFile);

}  // namespace nocturna::bench
