// The reader splits a file's bytes and decodes only the fields used as text;
// the reader before it decoded the whole file and split the text. Both must
// give the same rows, fields, texts, numbers and dates for every file.
#include "tests/sleep_log/reader_difference.h"
#include "tests/sleep_log/sleep_log_fixture.h"
#include "tests/support/shift_jis_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace nocturna {
namespace {

void expectSame(const QByteArray& bytes) {
    if (const std::optional<std::string> found = readerDifference(bytes)) {
        ADD_FAILURE() << "the readers differ in " << *found << " of the file " << bytes.toHex(' ').toStdString();
    }
}

// Every pair of bytes, lone and as a pair, beside each mark and inside
// rebuilt quoted fields: Shift_JIS pairs, bytes that are no Shift_JIS, UTF-8
// sequences and ASCII bytes alike.
TEST(SleepLogDifferential, EveryPairOfBytesBesideTheMarks) {
    int failures = 0;
    for (int high = 0; high < 256 && failures < 5; ++high) {
        for (int low = 0; low < 256 && failures < 5; ++low) {
            const char a = char(high);
            const char b = char(low);
            const char first[] = {a, b, ',', a, '\r', '\n', b, a, '"', b, ',', '1', a};
            const char quoted[] = {'"', a, '"', b, ',', a, b, '"', '"', a, '"', b, '\r', '\n', a};
            const QByteArray files[] = {QByteArray(first, sizeof first), QByteArray(quoted, sizeof quoted)};
            for (const QByteArray& file : files) {
                if (const std::optional<std::string> found = readerDifference(file)) {
                    ADD_FAILURE() << "the readers differ in " << *found << " of the file "
                                  << file.toHex(' ').toStdString();
                    ++failures;
                }
            }
        }
    }
}

// Random files made of the pieces a sleep log holds and the bytes that trip
// a reader: marks, digits, dates, Japanese in both encodings, Shift_JIS first
// bytes, bytes that are neither encoding, byte order marks.
TEST(SleepLogDifferential, RandomFilesOfTrickyPieces) {
    const QByteArray pieces[] = {
        ",",
        "\"",
        "\r",
        "\n",
        "\r\n",
        "\r\n",
        ",",
        "0",
        "2",
        "7",
        "12",
        " ",
        "-",
        "+",
        ".",
        "e",
        "/",
        ":",
        "\t",
        "2023/10/7 23:00",
        "2023/10/7 ",
        "23:5",
        "SerialNumber:",
        "AB",
        "\\",
        "~",
        "\x1A",
        "\x1C",
        "\x7F",
        "\x81",
        "\x82\x4F",
        "\x81\x40",
        "\x85\x40",
        "\x80",
        "\xA0",
        "\xB1",
        "\xFD",
        "\xFF",
        "\xEF\xBB\xBF",
        "\xC0\x80",
        "\xE6\xB8",
        "\xE6\x97\xA5\xE6\x99\x82",
        "\xEF\xBC\x92",
        "\x93\xFA\x8E\x9E",
        "\x82\x51",
        "\x81\x5C",
    };
    // Pieces that keep a file valid UTF-8, so that both decodings are tried.
    const QByteArray utf8Pieces[] = {",",
                                     "\"",
                                     "\r",
                                     "\n",
                                     "\r\n",
                                     "0",
                                     "2",
                                     " ",
                                     "-",
                                     ".",
                                     "e",
                                     "/",
                                     ":",
                                     "2023/10/7 23:00",
                                     "\xEF\xBB\xBF",
                                     "\xE6\x97\xA5\xE6\x99\x82",
                                     "\xEF\xBC\x92"};
    std::mt19937 random(20240305);
    for (int round = 0; round < 4000 && !::testing::Test::HasFailure(); ++round) {
        QByteArray file;
        const int count = int(random() % 40);
        for (int piece = 0; piece < count; ++piece) {
            file +=
                round % 3 == 0 ? utf8Pieces[random() % std::size(utf8Pieces)] : pieces[random() % std::size(pieces)];
        }
        expectSame(file);
    }
}

// Whole logs in both encodings, cut, with bytes overwritten and with noise
// spliced in: long runs of plain rows go through the splitter's fast path.
TEST(SleepLogDifferential, DamagedLogsInBothEncodings) {
    QString states;
    for (int i = 0; i < 600; ++i) {
        states += QChar(u"0122222221"[(i * 7 + i / 50) % 10]);
    }
    const QString text = testing::joinRows(
        QStringList{testing::periodRow(QStringLiteral("2023/10/07 12:00"), QStringLiteral("2023/10/08 12:00")),
                    QStringLiteral("SerialNumber:AB12"), testing::dailyHeader,
                    QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1"),
                    QStringLiteral("\"合計\",\"4\"\"20\",480,\"23\":00,6:00,90,1,10,1"), testing::perMinuteHeader} +
        testing::minuteRows(QDateTime(QDate(2023, 10, 7), QTime(20, 0)), states));
    std::mt19937 random(20231008);
    const char noise[] = ",\"\r\n\x81\x82\xEF\xFF\\0123456789/: ";
    for (const QByteArray& log : {testing::shiftJis(text), text.toUtf8()}) {
        expectSame(log);
        for (int round = 0; round < 150 && !::testing::Test::HasFailure(); ++round) {
            QByteArray damaged = log.left(qsizetype(random() % std::uint32_t(log.size() + 1)));
            for (int flip = 0; flip < int(random() % 12); ++flip) {
                if (!damaged.isEmpty()) {
                    damaged[qsizetype(random() % std::uint32_t(damaged.size()))] =
                        round % 2 ? char(random() % 256) : noise[random() % (sizeof noise - 1)];
                }
            }
            expectSame(damaged);
        }
    }
}

}  // namespace
}  // namespace nocturna
