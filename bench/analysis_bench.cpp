// Sleep-log analysis against decoding alone, per file and over a corpus.
#include "app/sleep_log/extended_analysis.h"
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/sleep_log/summary_analysis.h"
#include "app/text/shift_jis.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace nocturna;

// Both the writing of the corpus and the benchmark over it count to this number, so the files read
// are the files made.
constexpr int corpusFiles = 1000;
constexpr qint64 toSleepThreshold = 3;

// A log as the sensor system writes it: Shift_JIS, CRLF, the period ending
// 2023/10/08 12:00 and one sample per minute of it.
QByteArray sleepLogBytes(int days, const QString& serial) {
    const QDateTime end(QDate(2023, 10, 8), QTime(12, 0));
    const QDateTime start = end.addDays(-days);
    QString text;
    // Room for 24 characters per minute avoids regrowing the text: a row such as "2023/10/7
    // 21:05,2,1" takes 21 with its line end. Seven days reserve 246,016 characters.
    text.reserve(days * 1440 * 24 + 4096);
    text += QStringLiteral("測定期間:") + start.toString(QStringLiteral("yyyy/MM/dd H:mm")) + QStringLiteral(" - ") +
            end.toString(QStringLiteral("yyyy/MM/dd H:mm")) + QStringLiteral("\r\n");
    text += QStringLiteral("SerialNumber:") + serial + QStringLiteral("\r\n");
    text += QStringLiteral(
        "日時,睡眠時間[分],在床時間[分],入眠時刻,起床時刻,睡眠効率[%],離床回数[回],中途覚醒時間[分],離床回数\r\n");
    for (int day = 0; day < days; ++day) {
        // The last digit of the day's index varies the row while its times stay valid. For a week,
        // day 3 gives "2023/10/4,423,480,23:13,6:03,88,2,13,3".
        text += start.date().addDays(day).toString(QStringLiteral("yyyy/M/d")) +
                QStringLiteral(",42%1,480,23:1%1,6:0%1,88,2,1%1,%1\r\n").arg(day % 10);
    }
    text += QStringLiteral("日時,状態,活動量[count/分]\r\n");
    // Seeded with the number of days, so a log of a given length has the same samples in each run
    // and timings of different runs compare the same input.
    std::mt19937 random{std::uint32_t(days)};
    for (int minute = 0; minute < days * 1440; ++minute) {
        // Minute 0 is noon of the start date, hence the 12 × 60 added here and for the date.
        // Minute 725 gives 1445, which is 0:05 on the next day.
        const int clock = (12 * 60 + minute) % 1440;
        const QDate day = start.date().addDays((12 * 60 + minute) / 1440);
        const bool night = clock >= 21 * 60 || clock < 6 * 60;
        // The bounds below are cumulative. At night, from 21:00 to 5:59, state 2 comes up in about
        // 85 of 100 minutes, state 1 in 10 and state 0 in 5; by day the shares are 10, 70 and 20.
        const unsigned roll = random() % 100;
        const char state = night ? (roll < 85   ? '2'
                                    : roll < 95 ? '1'
                                                : '0')
                                 : (roll < 10   ? '2'
                                    : roll < 80 ? '1'
                                                : '0');
        // The hour is written without padding and the minute with two digits, as in 0:05. State 2
        // gets a count from 0 to 2, the other states one from 0 to 39.
        text += QStringLiteral("%1/%2/%3 %4:%5,%6,%7\r\n")
                    .arg(day.year())
                    .arg(day.month())
                    .arg(day.day())
                    .arg(clock / 60)
                    .arg(clock % 60, 2, 10, QChar(u'0'))
                    .arg(QChar(state))
                    .arg(state == '2' ? random() % 3 : random() % 40);
    }
    return QStringEncoder("Shift_JIS").encode(text);
}

SensorParameters extendedParameters() {
    SensorParameters model;
    // Equals the serial number in the generated logs and the key of the corpus benchmark's
    // parameter map; change all of them together.
    model.sensorId = QStringLiteral("BENCH01");
    model.staticsParam = {.startTime = QStringLiteral("2000"),
                          .endTime = QStringLiteral("0600"),
                          .awakhalfTime = QStringLiteral("10"),
                          .analysisTime = QStringLiteral("0830"),
                          .analysisKnd = QStringLiteral("02")};
    return model;
}

// The generated files, made once per run: in a temporary folder, or in the
// folder given, where they stay for another program to time the same files.
struct Inputs {
    // The order of the members matters: the folder may take its path from the temporary one, and
    // the file paths are built from the folder. The temporary folder is removed with its contents
    // when this object is destroyed.
    QTemporaryDir temporary;
    QDir folder;
    QByteArray week = sleepLogBytes(7, QStringLiteral("BENCH01"));
    QByteArray month = sleepLogBytes(30, QStringLiteral("BENCH01"));
    QString weekPath;
    QString monthPath;
    qint64 corpusBytes = 0;

    explicit Inputs(const QString& corpusFolder)
        : folder(corpusFolder.isEmpty() ? temporary.path() : corpusFolder),
          weekPath(folder.filePath(QStringLiteral("week.csv"))),
          monthPath(folder.filePath(QStringLiteral("month.csv"))) {
        // Creates the folder with any missing parents, and succeeds when it already exists.
        if (!folder.mkpath(QStringLiteral("."))) {
            throw std::runtime_error("cannot create " + folder.path().toStdString());
        }
        write(weekPath, week);
        write(monthPath, month);
        for (int i = 0; i < corpusFiles; ++i) {
            // Each corpus file holds the same bytes as the week file; only the names differ.
            write(corpusPath(i), week);
            corpusBytes += week.size();
        }
    }
    // Any number other than 7 selects the month, so a benchmark registered with a new length needs
    // its own input here and in path().
    const QByteArray& bytes(std::int64_t days) const { return days == 7 ? week : month; }
    const QString& path(std::int64_t days) const { return days == 7 ? weekPath : monthPath; }
    QString corpusPath(int i) const { return folder.filePath(QStringLiteral("corpus-%1.csv").arg(i)); }

    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            throw std::runtime_error("cannot write " + path.toStdString());
        }
    }
};

// Made on the first call, which main makes with the corpus folder of the command line.
Inputs& inputs(const QString& corpusFolder = QString()) {
    // Later calls ignore their argument and get the same object. The benchmarks call without one
    // and so rely on main having made it first.
    static Inputs instance(corpusFolder);
    return instance;
}

// Takes "--corpus_folder=DIR" out of the arguments, before the benchmark library sees them.
QString takeCorpusFolder(int& argc, char** argv) {
    const QByteArray flag = "--corpus_folder=";
    QString folder;
    // Starts after the program's name, which stays in place. The arguments "bench
    // --corpus_folder=out --benchmark_filter=parse" become "bench --benchmark_filter=parse" with a
    // count of 2. When the flag is repeated the last one wins, and an empty value means the
    // temporary folder.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith(flag)) {
            folder = QString::fromLocal8Bit(argument.mid(flag.size()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return folder;
}

// The floor: decoding the same bytes, already in memory.
void decodeOnly(benchmark::State& state) {
    const QByteArray& bytes = inputs().bytes(state.range(0));
    for (auto _ : state) {
        // Keeps the compiler from dropping work whose result is not used.
        benchmark::DoNotOptimize(decodeSleepLog(bytes, decodeShiftJisReplacingInvalid));
    }
    // The benchmarks count the bytes of the encoded file, not the decoded characters, so their
    // throughputs can be compared directly.
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["file_bytes"] = double(bytes.size());
}

// Takes the text from the file in each pass, so the gap to decodeOnly is the cost of getting the
// bytes.
void readAndDecode(benchmark::State& state) {
    const QString& path = inputs().path(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(readSleepLogText(path, decodeShiftJisReplacingInvalid));
    }
    state.SetBytesProcessed(state.iterations() * inputs().bytes(state.range(0)).size());
}

// Splitting the bytes already in memory into rows and fields.
void parseOnly(benchmark::State& state) {
    const QByteArray& bytes = inputs().bytes(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SleepLog::parse(bytes, decodeShiftJisReplacingInvalid));
    }
    state.SetBytesProcessed(state.iterations() * inputs().bytes(state.range(0)).size());
}

// Times the whole way for one file: reading, parsing, analysing and reading the clock. The parsed
// log is destroyed inside the loop, so that counts too.
void standardAnalysis(benchmark::State& state) {
    const QString& path = inputs().path(state.range(0));
    for (auto _ : state) {
        const SleepLog log = SleepLog::parse(readSleepLogBytes(path), decodeShiftJisReplacingInvalid);
        benchmark::DoNotOptimize(csvNormalInfo(path, log, QDateTime::currentDateTime()));
    }
    state.SetBytesProcessed(state.iterations() * inputs().bytes(state.range(0)).size());
}

void extendedAnalysis(benchmark::State& state) {
    const QString& path = inputs().path(state.range(0));
    const SensorParameters parameters = extendedParameters();
    for (auto _ : state) {
        const SleepLog log = SleepLog::parse(readSleepLogBytes(path), decodeShiftJisReplacingInvalid);
        // Made anew in each pass, so that lines do not pile up from one pass to the next.
        QStringList consoleLines;
        benchmark::DoNotOptimize(
            csvVelmoraInfo(path, log, parameters, toSleepThreshold, QDateTime::currentDateTime(), consoleLines));
    }
    state.SetBytesProcessed(state.iterations() * inputs().bytes(state.range(0)).size());
}

// The entry over 1,000 week files, as a scan of the log folder runs it: one
// parameter map for the pass, the clock read per file.
void corpusThroughAnalyseSleepLogFile(benchmark::State& state) {
    const Inputs& files = inputs();
    const QHash<QString, SensorParameters> parameterModels{{QStringLiteral("BENCH01"), extendedParameters()}};
    for (auto _ : state) {
        // One iteration is the whole corpus, so the reported time is for 1,000 files, building
        // their paths included.
        for (int i = 0; i < corpusFiles; ++i) {
            benchmark::DoNotOptimize(analyseSleepLogFile(files.corpusPath(i), parameterModels, toSleepThreshold,
                                                         QDateTime::currentDateTime(), decodeShiftJisReplacingInvalid));
        }
    }
    state.SetBytesProcessed(state.iterations() * files.corpusBytes);
}

// On a machine shared with other work the fastest repetition is the steadiest
// figure: interference only ever adds time.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The argument is the number of days, 7 or 30, that picks the input file. The library reports the
// added "min" only when the run has more than one repetition.
BENCHMARK(decodeOnly)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(readAndDecode)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(parseOnly)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(standardAnalysis)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(extendedAnalysis)->Arg(7)->Arg(30)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
// The count is fixed instead of being chosen by the library: each repetition makes 3 passes, or
// 3,000 analyses.
BENCHMARK(corpusThroughAnalyseSleepLogFile)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

}  // namespace

// Besides the benchmark library's flags: --corpus_folder=DIR writes the files
// there and leaves them (bench/corpus_vs_python_csv.py times Python on them).
int main(int argc, char** argv) {
    // Has to come before the check of unrecognised arguments, which would otherwise refuse this
    // flag.
    const QString corpusFolder = takeCorpusFolder(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Writes the files after the arguments are accepted and before any timing starts: a mistyped
    // flag leaves no files behind, and the cost of generating them stays out of the results.
    inputs(corpusFolder);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
