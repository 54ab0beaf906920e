/*
 * Checks the command line of the sample data program at two levels. parseCommandLine is called
 * directly for accepted and rejected lines, and the built program is then started to see its exit
 * status and what it writes to each output stream. The program's path comes from a macro set by
 * the build.
 */
#include "sim/sample_data/command_line.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace nocturna::sim {
namespace {

// Splits at spaces and drops empty parts, so a test line cannot carry an argument that is empty or
// contains a space.
QStringList words(const char* line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); }

TEST(CommandLine, ReadsAllOptions) {
    // The seed is 2^64 - 1, the largest unsigned 64-bit value; parsing it as a signed number would
    // fail.
    const SampleDataOptions options = parseCommandLine(
        words("out --sensors 12 --days 30 --seed 18446744073709551615 --files-per-sensor 1820 --alarms 0 "
              "--first-day 2019-01-01"));
    EXPECT_EQ(options.outputDir, QStringLiteral("out"));
    EXPECT_EQ(options.sensors, 12);
    EXPECT_EQ(options.days, 30);
    EXPECT_EQ(options.seed, 18446744073709551615ULL);
    EXPECT_EQ(options.filesPerSensor, 1820);
    EXPECT_EQ(options.alarms, 0);
    EXPECT_EQ(options.firstDay, QDate(2019, 1, 1));

    // Also covers the --name=value form. An absent --alarms leaves the option without a value,
    // which differs from the explicit 0 above.
    const SampleDataOptions defaults = parseCommandLine(words("out --sensors=1 --days=1 --seed=0"));
    EXPECT_EQ(defaults.filesPerSensor, 1);
    EXPECT_FALSE(defaults.alarms.has_value());
    EXPECT_EQ(defaults.firstDay, SampleDataOptions().firstDay);
}

TEST(CommandLine, RejectsBadArguments) {
    // Apart from the commented lines, each case spoils one thing in an otherwise complete line.
    // 2019 is not a leap year, so 2019-02-29 is no date, and the last line ends before the seed's
    // value.
    for (const char* line : {
             "--sensors 1 --days 1 --seed 1",      // no output folder
             "a b --sensors 1 --days 1 --seed 1",  // two output folders
             "out --days 1 --seed 1",              // no sensors
             "out --sensors 1 --seed 1",           // no days
             "out --sensors 1 --days 1",           // no seed
             "out --sensors 0 --days 1 --seed 1",
             "out --sensors x --days 1 --seed 1",
             "out --sensors 1 --days 367 --seed 1",
             "out --sensors 1 --days 1 --seed -1",
             "out --sensors 1 --days 1 --seed 1 --files-per-sensor 0",
             "out --sensors 1 --days 1 --seed 1 --files-per-sensor 3661",
             "out --sensors 1 --days 1 --seed 1 --first-day 2019-02-29",
             "out --sensors 1 --days 1 --seed 1 --first-day 2019/01/01",
             "out --sensors 1 --days 1 --seed 1 --alarms -1",
             "out --sensors 1 --days 1 --seed 1 --colour blue",
             "out --sensors 1 --days 1 --seed",
         }) {
        EXPECT_THROW(parseCommandLine(words(line)), std::invalid_argument) << line;
    }
}

TEST(CommandLine, ProgramExitsWithTwoAndOneLineOnBadArguments) {
    QTemporaryDir dir;
    QProcess program;
    // Several things are wrong at once here: "none" is no number, and days and seed are absent.
    // Still, exactly one line of error text is expected.
    program.start(QStringLiteral(NOCTURNA_SAMPLE_DATA_PROGRAM),
                  {dir.path(), QStringLiteral("--sensors"), QStringLiteral("none")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    const QByteArray error = program.readAllStandardError();
    EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());

    // The same process object is started again, which is possible because the first run has
    // finished.
    program.start(QStringLiteral(NOCTURNA_SAMPLE_DATA_PROGRAM),
                  {dir.path(), QStringLiteral("--sensors"), QStringLiteral("2"), QStringLiteral("--days"),
                   QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("3")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(program.readAllStandardOutput().contains("NemuriScanStateInfo.xml"));
}

}  // namespace
}  // namespace nocturna::sim
