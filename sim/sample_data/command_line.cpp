/*
 * Turns the generator's arguments into SampleDataOptions or throws std::invalid_argument with a
 * message for the user. Checks run from the general to the particular: the syntax, the single
 * output folder, the required options, then each value. Optional settings that were not given keep
 * the defaults of SampleDataOptions.
 */
#include "sim/sample_data/command_line.h"

#include <QCommandLineParser>
#include <QDate>
#include <stdexcept>
#include <string>

namespace nocturna::sim {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::invalid_argument(message.toStdString()); }

// Both limits are allowed values: with kDayLimits 366 passes and 367 fails. Text that is no
// number, or too large for an int, is caught through ok.
int wholeNumber(const QCommandLineParser& parser, const QString& name, Limits limits) {
    bool ok = false;
    const QString text = parser.value(name);
    const int value = text.toInt(&ok);
    if (!ok || value < limits.least || value > limits.most) {
        fail(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                 .arg(name)
                 .arg(limits.least)
                 .arg(limits.most)
                 .arg(text));
    }
    return value;
}

}  // namespace

SampleDataOptions parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Lets -days mean the same as --days; by default Qt reads a single dash as a row of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QStringList names = {QStringLiteral("sensors"), QStringLiteral("days"),
                               QStringLiteral("seed"),    QStringLiteral("files-per-sensor"),
                               QStringLiteral("alarms"),  QStringLiteral("first-day")};
    for (const QString& name : names) {
        // The value name makes the option take a value; without it the parser would treat the
        // option as a plain switch.
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    }
    // The parser expects the program name first.
    if (!parser.parse(QStringList{QStringLiteral("nocturna-sample-data")} + arguments)) {
        // parse() only reports a failure, whereas process() would end the program itself, so the
        // caller keeps control of the exit code.
        fail(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || positional.front().isEmpty()) {
        fail(QStringLiteral("expected exactly one output folder, got %1").arg(positional.size()));
    }
    for (const QString& required : {QStringLiteral("sensors"), QStringLiteral("days"), QStringLiteral("seed")}) {
        if (!parser.isSet(required)) {
            fail(QStringLiteral("--%1 is missing").arg(required));
        }
    }

    SampleDataOptions options;
    options.outputDir = positional.front();
    options.sensors = wholeNumber(parser, QStringLiteral("sensors"), kSensorLimits);
    options.days = wholeNumber(parser, QStringLiteral("days"), kDayLimits);
    bool ok = false;
    // Parsed apart from the others because the seed may use all 64 bits, more than wholeNumber's
    // int can hold.
    options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) {
        fail(QStringLiteral("--seed must be a whole number from 0 to 18446744073709551615, "
                            "not \"%1\"")
                 .arg(parser.value(QStringLiteral("seed"))));
    }
    // An option that was not given has an empty value, which wholeNumber would refuse, hence the
    // isSet tests.
    if (parser.isSet(QStringLiteral("files-per-sensor"))) {
        options.filesPerSensor = wholeNumber(parser, QStringLiteral("files-per-sensor"), kFileLimits);
    }
    if (parser.isSet(QStringLiteral("alarms"))) {
        options.alarms = wholeNumber(parser, QStringLiteral("alarms"), kAlarmLimits);
    }
    if (parser.isSet(QStringLiteral("first-day"))) {
        const QString text = parser.value(QStringLiteral("first-day"));
        options.firstDay = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // Also catches well-formed dates that do not exist, such as 2023-02-30.
        if (!options.firstDay.isValid()) {
            fail(QStringLiteral("--first-day must be a date written yyyy-MM-dd, not \"%1\"").arg(text));
        }
    }
    return options;
}

}  // namespace nocturna::sim
