/*
 * Feeds damaged sleep logs to csvNormalInfo and csvVelmoraInfo and fails on exceptions other than
 * SleepLogError. One realistic log, built in memory, is cut short, overwritten at random places,
 * mixed with noise and joined with a row in another encoding; analyseBytes parses each result and
 * runs both analyses on it. Cut logs then go through a real file and analyseSleepLogFile as well,
 * where a failure is expected in the result and not as an exception.
 */
#include "app/sleep_log/extended_analysis.h"
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/sleep_log/sleep_log_error.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/sleep_log/summary_analysis.h"

#include "app/text/shift_jis.h"
#include "tests/sleep_log/sleep_log_fixture.h"
#include "tests/support/shift_jis_bytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace nocturna {
namespace {

using testing::dailyHeader;
using testing::joinRows;
using testing::minuteRows;
using testing::periodRow;
using testing::perMinuteHeader;

// Bad input ends in a record, nothing, or a SleepLogError: never another
// exception and never a crash.
class SleepLogRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        // These go to csvVelmoraInfo and to the models of the file run; csvNormalInfo is called
        // without parameters.
        parameters.staticsParam = {.startTime = QStringLiteral("2000"),
                                   .endTime = QStringLiteral("0600"),
                                   .awakhalfTime = QStringLiteral("2"),
                                   .analysisTime = QStringLiteral("0830"),
                                   .analysisKnd = QStringLiteral("02")};
    }

    // Parsing stands outside the guard, so an exception from SleepLog::parse, even a
    // SleepLogError, would end the test as failed.
    void analyseBytes(const QByteArray& bytes) {
        const SleepLog log = SleepLog::parse(bytes, decodeShiftJisReplacingInvalid);
        expectOnlySleepLogErrors([&] { csvNormalInfo(QStringLiteral("fuzz.csv"), log, now); });
        QStringList consoleLines;
        expectOnlySleepLogErrors(
            [&] { csvVelmoraInfo(QStringLiteral("fuzz.csv"), log, parameters, threshold, now, consoleLines); });
        ++analysed;
    }

    // The empty handler accepts a SleepLogError as a proper end. Another std::exception is
    // reported with its type and text, and the run goes on with the next input.
    static void expectOnlySleepLogErrors(const std::function<void()>& analysis) {
        try {
            analysis();
        } catch (const SleepLogError&) {
        } catch (const std::exception& error) {
            ADD_FAILURE() << "unexpected " << typeid(error).name() << ": " << error.what();
        }
    }

    static QByteArray realisticLog() {
        QStringList rows{periodRow(QStringLiteral("2023/10/07 12:00"), QStringLiteral("2023/10/08 12:00")),
                         QStringLiteral("SerialNumber:AB12"),
                         dailyHeader,
                         QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1"),
                         QStringLiteral("合計,420,480,23:00,6:00,90,1,10,1"),
                         perMinuteHeader};
        QString states;
        for (int i = 0; i < 24 * 60; ++i) {
            // Mixes the states in a fixed pattern that shifts by one place every 50 minutes.
            // Minutes 0 to 3 pick the places 0, 7, 4 and 1 and so give 0, 2, 2, 1; minute 50 picks
            // (350 + 1) % 10 = 1, where minute 0 had 0.
            states += QChar(u"0122222221"[(i * 7 + i / 50) % 10]);
        }
        rows += minuteRows(QDateTime(QDate(2023, 10, 7), QTime(12, 0)), states);
        return testing::shiftJis(joinRows(rows));
    }

    SensorParameters parameters;
    const std::optional<qint64> threshold = 3;
    const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    int analysed = 0;
};

TEST_F(SleepLogRobustness, TruncatedCorruptedRandomAndMixedInput) {
    const QByteArray log = realisticLog();
    // The fixed seed brings a failing input up again on the next run.
    std::mt19937 random(20231008);

    for (qsizetype cut = 0; cut < log.size(); cut += 37) {
        analyseBytes(log.left(cut));
    }
    for (int round = 0; round < 200; ++round) {
        QByteArray corrupted = log;
        // The limit is drawn anew before each turn, so at least one and at most twenty bytes are
        // overwritten.
        for (int flip = 0; flip < 1 + int(random() % 20); ++flip) {
            corrupted[qsizetype(random() % std::uint32_t(corrupted.size()))] = char(random() % 256);
        }
        analyseBytes(corrupted);
    }
    // The characters that numbers, dates, quoted fields and line ends are made of, so that noise
    // can resemble rows. The terminating zero is left out of the draw by the - 1 below.
    const char alphabet[] = "0123456789/:,\"\r\n -2";
    for (int round = 0; round < 200; ++round) {
        QByteArray noise(qsizetype(random() % 400), '\0');
        for (char& byte : noise) {
            byte = round % 2 ? char(random() % 256) : alphabet[random() % (sizeof alphabet - 1)];
        }
        analyseBytes(log.left(qsizetype(random() % 300)) + noise +
                     log.mid(qsizetype(random() % std::uint32_t(log.size()))));
    }
    const QByteArray utf8Head = QStringLiteral("測定期間:2023/10/07 12:00 - 2023/10/08 12:00\r\n").toUtf8();
    // The UTF-8 row takes the place of the log's first row, whose line break is skipped by the +
    // 2; the rest stays Shift JIS.
    analyseBytes(utf8Head + log.mid(log.indexOf("\r\n") + 2));
    analyseBytes(log + utf8Head);
    // The two random loops alone make 400 analyses, so the count must exceed that once the cuts
    // are added.
    EXPECT_GT(analysed, 400);

    // The same through the file and the dispatch, for both analyses: a
    // record, nothing or a failure, never an escaping exception.
    const QTemporaryDir folder;
    const QString cutFile = folder.filePath(QStringLiteral("cut.csv"));
    // Keyed by the serial number that realisticLog writes, so that the file's sensor has
    // parameters.
    const QHash<QString, SensorParameters> models{{QStringLiteral("AB12"), parameters}};
    // Gives 25 or 26 cuts, the first of them an empty file. The log must be at least 25 bytes
    // long, or the step would be 0 and the loop would not end.
    for (qsizetype cut = 0; cut < log.size(); cut += log.size() / 25) {
        QFile file(cutFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(log.left(cut));
        file.close();
        const SleepLogAnalysis analysis =
            analyseSleepLogFile(cutFile, models, threshold, now, decodeShiftJisReplacingInvalid);
        // Having neither is allowed, as a cut log may give nothing at all.
        EXPECT_FALSE(analysis.record && analysis.error) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace nocturna
