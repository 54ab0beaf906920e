// pass_stall: how long one alarm-and-logs cycle over a big backlog of sleep
// logs keeps the event loop from answering, and what the cycle costs in wall
// time, CPU time and peak memory.
//
// It writes a sample tree in a temporary folder (or uses the one given with
// --tree), starts the stand-in cloud on loopback with the tree's parameters,
// brings the program up in a private home as `nocturna --once` does (login
// and state-info pass included), then runs ONE runScanCycle() cycle on
// the event loop while a heartbeat timer notes the gaps between its ticks.
// Prints one JSON line and one line for people last on standard output (the
// program's own console lines come before them). With --cycles N, N - 1 more
// cycles follow in the same run, as a timer's would, each with a JSON line
// and a line for people of its own: with nothing new they show what an idle
// cycle costs once the run remembers what it listed; with --restart-at N the
// program starts afresh before cycle N, which then shows what the first cycle
// after a start costs over the history the record holds; with --held-read-at
// N another connection holds a read on the record during cycle N. Exits 1 when the first
// cycle did not deliver every analysis and alarm of the tree, or a later one
// sent anything, so that a broken set-up cannot pass for a fast cycle, and 2
// for a bad command line.

#include "app/record/record_file.h"
#include "bench/pass_stall/delivery_verdict.h"
#include "bench/pass_stall/measured_cycle.h"
#include "bench/pass_stall/pass_options.h"
#include "bench/pass_stall/program_setup.h"
#include "bench/pass_stall/standin_cloud.h"
#include "sim/sample_data/sample_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace nocturna::bench {
namespace {

QString writeTree(const PassOptions& options, const QString& folder) {
    sim::SampleDataOptions sample;
    sample.outputDir = folder;
    sample.sensors = options.sensors;
    sample.filesPerSensor = options.filesPerSensor;
    sample.days = options.daysPerFile;
    sample.alarms = options.alarms;
    sample.seed = 7;
    sim::writeSampleTree(sample);
    return folder;
}

std::unique_ptr<StandinCloud> startStandin(const PassOptions& options, const QString& tree, const QDir& work) {
    const QString params = QDir(tree).filePath(QStringLiteral("params.json"));
    const QString record = work.filePath(QStringLiteral("standin-record.jsonl"));
    if (options.standinProgram) {
        return startStandinProcess(*options.standinProgram, params, record,
                                   work.filePath(QStringLiteral("standin-port.txt")));
    }
    return startStandinInProcess(params, record);
}

double mib(double kib) { return kib / 1024.0; }

void printFigures(const PassOptions& options, const SampleTreeContents& tree, const CycleFigures& cycle,
                  const QStringList& faults) {
    const StallFigures& stalls = cycle.stalls;
    nlohmann::ordered_json line = {
        {"sleep_log_files", tree.sleepLogFiles},
        {"sleep_log_mib", mib(double(tree.sleepLogBytes) / 1024.0)},
        {"alarms_in_file", tree.alarms},
        {"standin", options.standinProgram ? "child process" : "in process"},
        {"heartbeat_ms", options.heartbeatMs},
        {"beats", stalls.beats},
        {"longest_stall_ms", stalls.longestMs},
        {"p99_gap_ms", stalls.p99Ms},
        {"gaps_over_50ms", stalls.over50Ms},
        {"gaps_over_100ms", stalls.over100Ms},
        {"wall_s", cycle.wallSeconds},
        {"cpu_process_s", cycle.cpu.process},
        {"cpu_loop_thread_s", cycle.cpu.thisThread},
        {"rss_before_mib", mib(double(cycle.residentBeforeKib))},
        {"peak_rss_mib", mib(double(cycle.peakResidentKib))},
        {"peak_restarted", cycle.peakRestarted},
        {"analyses_expected", tree.analysableFiles},
        {"analyses_sent", cycle.report.sleepLogs.sent},
        {"alarms_expected", tree.knownAlarms},
        {"alarms_sent", cycle.report.alarms.sent},
        {"delivered_all", faults.isEmpty()},
    };
    std::printf("%s\n", line.dump().c_str());
    std::printf(
        "%d files (%.0f MiB): longest stall %.1f ms, 99th percentile gap %.1f ms, %d gaps over 50 ms, %d over "
        "100 ms; cycle %.2f s wall, %.2f s CPU (loop thread %.2f s); peak RSS %.1f MiB (%.1f before); "
        "sent %d of %d analyses and %d of %d alarms\n",
        tree.sleepLogFiles, mib(double(tree.sleepLogBytes) / 1024.0), stalls.longestMs, stalls.p99Ms, stalls.over50Ms,
        stalls.over100Ms, cycle.wallSeconds, cycle.cpu.process, cycle.cpu.thisThread,
        mib(double(cycle.peakResidentKib)), mib(double(cycle.residentBeforeKib)), cycle.report.sleepLogs.sent,
        tree.analysableFiles, cycle.report.alarms.sent, tree.knownAlarms);
    std::fflush(stdout);
    for (const QString& fault : faults) {
        std::fprintf(stderr, "pass_stall: %s\n", qPrintable(fault));
    }
}

void printIdleFigures(int number, const CycleFigures& cycle) {
    nlohmann::ordered_json line = {
        {"cycle", number},
        {"wall_s", cycle.wallSeconds},
        {"cpu_process_s", cycle.cpu.process},
        {"cpu_loop_thread_s", cycle.cpu.thisThread},
        {"longest_stall_ms", cycle.stalls.longestMs},
        {"analyses_sent", cycle.report.sleepLogs.sent},
        {"alarms_sent", cycle.report.alarms.sent},
    };
    std::printf("%s\n", line.dump().c_str());
    std::printf(
        "cycle %d: %.4f s wall, %.4f s CPU (loop thread %.4f s), longest stall %.1f ms; sent %d analyses "
        "and %d alarms\n",
        number, cycle.wallSeconds, cycle.cpu.process, cycle.cpu.thisThread, cycle.stalls.longestMs,
        cycle.report.sleepLogs.sent, cycle.report.alarms.sent);
    std::fflush(stdout);
}

// What a new start of the program knows: what the record keeps, not what the
// run listed or settled.
void startAfresh(Runtime& runtime) {
    const QString record = QString::fromStdString(runtime.context.database().getFilename());
    QHash<QString, SensorParameters> parameters = std::move(runtime.memory.sensorParameters);
    runtime.memory = ScanMemory{};
    runtime.memory.sensorParameters = std::move(parameters);
    runtime.context.setDatabase(nullptr);
    runtime.context.setDatabase(openRecordConnection(record));
}

// Another program's read on the record, held while it lives.
class HeldRead {
public:
    explicit HeldRead(const std::string& record) : connection_(record, SQLite::OPEN_READONLY) {
        connection_.exec("BEGIN");
        connection_.execAndGet("SELECT COUNT(*) FROM sqlite_master");
    }
    ~HeldRead() { connection_.exec("COMMIT"); }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

private:
    SQLite::Database connection_;
};

QCoro::Task<CycleFigures> measureCycle(Runtime& runtime, int heartbeatMs, bool withHeldRead) {
    std::optional<HeldRead> reader;
    if (withHeldRead) {
        reader.emplace(runtime.context.database().getFilename());
    }
    co_return co_await measureOneCycle(runtime.services, heartbeatMs);
}

// A cycle after the first: nothing is new, so it must send nothing.
QStringList idleFaults(int number, const CycleFigures& cycle) {
    QStringList faults;
    if (!cycle.report.completed) {
        faults << QStringLiteral("cycle %1 did not complete").arg(number);
    }
    if (cycle.report.sleepLogs.sent != 0 || cycle.report.alarms.sent != 0) {
        faults << QStringLiteral("cycle %1 sent something, though nothing was new").arg(number);
    }
    return faults;
}

QCoro::Task<int> runPassStall(PassOptions options) {
    QTemporaryDir workDir(QDir::temp().filePath(QStringLiteral("pass-stall-XXXXXX")));
    if (!workDir.isValid()) {
        std::fprintf(stderr, "pass_stall: cannot make a temporary folder\n");
        co_return 1;
    }
    const QDir work(workDir.path());
    const QString tree = options.tree ? *options.tree : writeTree(options, work.filePath(QStringLiteral("tree")));
    const SampleTreeContents contents = readSampleTreeContents(tree);
    const std::unique_ptr<StandinCloud> standin = startStandin(options, tree, work);
    Runtime runtime;
    co_await startProgramAsOnce(runtime, work.filePath(QStringLiteral("home")), standin->baseUrl(), tree);
    const CycleFigures cycle = co_await measureCycle(runtime, options.heartbeatMs, options.heldReadAt == 1);
    const QStringList faults = deliveryFaults(cycle.report, contents,
                                              readReceivedItems(work.filePath(QStringLiteral("standin-record.jsonl"))));
    printFigures(options, contents, cycle, faults);
    if (!faults.isEmpty()) {
        co_return 1;
    }
    for (int number = 2; number <= options.cycles; ++number) {
        if (number == options.restartAt) {
            startAfresh(runtime);
        }
        const CycleFigures idle = co_await measureCycle(runtime, options.heartbeatMs, options.heldReadAt == number);
        printIdleFigures(number, idle);
        const QStringList faultsOfCycle = idleFaults(number, idle);
        for (const QString& fault : faultsOfCycle) {
            std::fprintf(stderr, "pass_stall: %s\n", qPrintable(fault));
        }
        if (!faultsOfCycle.isEmpty()) {
            co_return 1;
        }
    }
    co_return 0;
}

QCoro::Task<> runAndQuit(PassOptions options) {
    int code = 1;
    try {
        code = co_await runPassStall(std::move(options));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pass_stall: %s\n", error.what());
    }
    QCoreApplication::exit(code);
}

}  // namespace
}  // namespace nocturna::bench

int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("nocturna"));
    QCoreApplication::setApplicationName(QStringLiteral("nocturna"));
    QCoreApplication app(argc, argv);
    nocturna::bench::PassOptions options;
    try {
        options = nocturna::bench::parsePassOptions(app.arguments().mid(1));
    } catch (const nocturna::bench::PassOptionsError& error) {
        std::fprintf(stderr, "pass_stall: %s\n%s\n", error.what(), nocturna::bench::passOptionsUsage);
        return 2;
    }
    // Started from the loop, so that every wait of the set-up and the cycle
    // comes back through the same loop the heartbeat ticks on.
    QTimer::singleShot(0, [options] { nocturna::bench::runAndQuit(options); });
    return app.exec();
}
