/*
 * Runs the sample data generator from the command line: it parses the arguments, has the tree
 * written and prints where each part went. The exit code is 0 for success or help, 2 for
 * std::invalid_argument and 1 for other standard exceptions.
 */
#include <QDir>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "sim/sample_data/command_line.h"
#include "sim/sample_data/sample_data.h"

namespace {

// The pointers from qPrintable live only until the end of the full expression, so they are used
// directly inside each printf call.
void printSummary(const nocturna::sim::SampleTree& tree, const nocturna::sim::SampleDataOptions& options) {
    std::printf("sensors:      %lld (%s)\n", static_cast<long long>(tree.serials.size()),
                qPrintable(tree.serials.join(QStringLiteral(", "))));
    std::printf("state info:   %s\n", qPrintable(QDir::toNativeSeparators(tree.stateFile)));
    std::printf("alarm info:   %s (%d alarms)\n", qPrintable(QDir::toNativeSeparators(tree.alarmFile)),
                tree.alarmCount);
    std::printf("sleep logs:   %lld files of %d days under %s\n", static_cast<long long>(tree.logFiles.size()),
                options.days, qPrintable(QDir::toNativeSeparators(tree.logFolder)));
    std::printf("parameters:   %s\n", qPrintable(QDir::toNativeSeparators(tree.paramsFile)));
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    // Starts at 1 because parseCommandLine supplies a program name of its own.
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // Tested before parsing, as the parser has no help option and would reject it as unknown.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::printf("%s\n", nocturna::sim::kUsage);
        return 0;
    }
    try {
        const nocturna::sim::SampleDataOptions options = nocturna::sim::parseCommandLine(arguments);
        // The tree is written before printSummary starts, so a failure prints no summary.
        printSummary(nocturna::sim::writeSampleTree(options), options);
    } catch (const std::invalid_argument& error) {
        // Bad arguments, also those that only fail together (more alarms than the period has
        // minutes); nothing has been written then.
        std::fprintf(stderr, "nocturna-sample-data: %s (%s)\n", error.what(), nocturna::sim::kUsage);
        return 2;
    } catch (const std::exception& error) {
        // This handler has to come second: std::invalid_argument derives from std::exception and
        // would otherwise end up here with exit code 1.
        std::fprintf(stderr, "nocturna-sample-data: %s\n", error.what());
        return 1;
    }
    return 0;
}
