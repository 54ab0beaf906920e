/*
 * Turns the command line into a PassOptions, starting from the struct's defaults and overwriting
 * one field for each pair of option and value. The whole-number options share one checked
 * conversion, with the ranges for the tree's sizes taken from sim and those for the heartbeat and
 * the cycles from the constants here. The first problem met throws PassOptionsError, and no partly
 * filled result comes back.
 */
#include "bench/pass_stall/pass_options.h"

#include "sim/sample_data/command_line.h"

#include <string>

namespace nocturna::bench {
namespace {

using sim::Limits;

constexpr Limits heartbeatLimits{1, 1000};
constexpr Limits cycleLimits{1, 1000};

// toInt reports failure for empty text, stray letters and values too big for an int, so those are
// refused whatever the limits are. Both ends of the range are allowed: with cycleLimits, "1" and
// "1000" pass while "0" and "1001" throw.
int wholeNumber(const QString& option, const QString& text, Limits limits) {
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < limits.least || value > limits.most) {
        // The typed text goes in last, because each arg() call replaces the lowest-numbered marker
        // left: a "%3" inside the text would otherwise be filled in as if it belonged to the
        // message.
        throw PassOptionsError(QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                                   .arg(option)
                                   .arg(limits.least)
                                   .arg(limits.most)
                                   .arg(text)
                                   .toStdString());
    }
    return value;
}

}  // namespace

const char* const passOptionsUsage =
    "usage: pass_stall [--sensors N] [--files-per-sensor F] [--days D] [--alarms A] [--heartbeat-ms MS]\n"
    "                  [--cycles N] [--restart-at CYCLE] [--held-read-at CYCLE]\n"
    "                  [--tree DIR] [--standin-program PATH]\n"
    "defaults: 50 sensors, 30 files per sensor, 30 days per file, 2000 alarms, a heartbeat every 5 ms, "
    "1 cycle";

PassOptions parsePassOptions(const QStringList& arguments) {
    PassOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // Comes before the name is looked at, so an unknown option in last place is reported as
        // lacking a value.
        if (i + 1 >= arguments.size()) {
            throw PassOptionsError(option.toStdString() + " needs a value");
        }
        // Steps onto the value, so that the loop's own increment lands on the next option. The
        // value is taken whatever it looks like: "--tree --days" makes "--days" the folder. An
        // option given twice keeps its last value.
        const QString& value = arguments[++i];
        if (option == QStringLiteral("--sensors")) {
            options.sensors = wholeNumber(option, value, sim::kSensorLimits);
        } else if (option == QStringLiteral("--files-per-sensor")) {
            options.filesPerSensor = wholeNumber(option, value, sim::kFileLimits);
        } else if (option == QStringLiteral("--days")) {
            options.daysPerFile = wholeNumber(option, value, sim::kDayLimits);
        } else if (option == QStringLiteral("--alarms")) {
            options.alarms = wholeNumber(option, value, sim::kAlarmLimits);
        } else if (option == QStringLiteral("--heartbeat-ms")) {
            options.heartbeatMs = wholeNumber(option, value, heartbeatLimits);
        } else if (option == QStringLiteral("--cycles")) {
            options.cycles = wholeNumber(option, value, cycleLimits);
        } else if (option == QStringLiteral("--restart-at")) {
            // The range starts at 1, so the 0 that stands for no restart comes only from leaving
            // the option out.
            options.restartAt = wholeNumber(option, value, cycleLimits);
        } else if (option == QStringLiteral("--held-read-at")) {
            options.heldReadAt = wholeNumber(option, value, cycleLimits);
        } else if (option == QStringLiteral("--tree")) {
            options.tree = value;
        } else if (option == QStringLiteral("--standin-program")) {
            options.standinProgram = value;
        } else {
            throw PassOptionsError("unknown option " + option.toStdString());
        }
    }
    return options;
}

}  // namespace nocturna::bench
