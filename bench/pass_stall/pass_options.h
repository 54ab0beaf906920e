#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace nocturna::bench {

// What pass_stall is asked to measure.
struct PassOptions {
    int sensors = 50;
    int filesPerSensor = 30;
    int daysPerFile = 30;
    int alarms = 2000;
    int heartbeatMs = 5;
    // Cycles run one after the other in the same run; those after the first
    // find nothing new, as a timer's idle cycles do.
    int cycles = 1;
    // Before this cycle (2 or later) the program starts afresh, as after a
    // restart: the run forgets what it listed and settled, and the record is
    // opened anew; the sensors' parameters stay, as a start reads them back
    // from the record. 0: no restart.
    int restartAt = 0;
    // During this cycle another connection holds a read on the record, as a
    // database browser left open or a backup does. 0: none.
    int heldReadAt = 0;
    // A sample tree written before (by nocturna-sample-data or an earlier
    // run): used as it is, the four sizes above are then not used.
    std::optional<QString> tree;
    // The stand-in cloud program to run as a child process; unset: the
    // stand-in runs on a thread of this process.
    std::optional<QString> standinProgram;
};

class PassOptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws PassOptionsError.
PassOptions parsePassOptions(const QStringList& arguments);
extern const char* const passOptionsUsage;

}  // namespace nocturna::bench
