// Tricky sleep-log files, each given as the bytes of a file, with what the
// program makes of them: the rows and fields, the standard and the extended
// analysis with their console lines and failures. The expected values were
// taken from the reader that decoded the whole file before splitting it, so
// that the reader that splits the bytes must give exactly the same.
#include "app/sleep_log/sleep_log.h"
#include "app/sleep_log/sleep_log_analysis.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/text/shift_jis.h"
#include "tests/sleep_log/sleep_log_fixture.h"
#include "tests/support/shift_jis_bytes.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace nocturna {
namespace {

using testing::dailyHeader;
using testing::joinRows;
using testing::minuteRows;
using testing::periodRow;
using testing::perMinuteHeader;
using testing::shiftJis;

// Every character outside printable ASCII and every backslash as {u+hex}, so that expected
// values are plain ASCII.
QString escaped(QStringView text) {
    // Works on UTF-16 units, so a character outside the basic plane would come out as two groups.
    // The hex is not padded: a tab becomes {u+9}, a byte order mark {u+feff}.
    QString out;
    for (const QChar c : text) {
        // The backslash has to go because the results are kept as C++ string literals: the
        // printing branch of the test escapes only double quotes, and a backslash left in would
        // start an escape sequence there.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\') {
            out += c;
        } else {
            out += QStringLiteral("{u+%1}").arg(c.unicode(), 0, 16);
        }
    }
    return out;
}

// Uses the same Shift_JIS decoder that analyse() hands to the analysis, so the rendered fields and
// the analyses of a case rest on the same decoding.
SleepLog parseBytes(const QByteArray& bytes) { return SleepLog::parse(bytes, decodeShiftJisReplacingInvalid); }

// A "#" marks a field the reader took as a number, so an unquoted 007 shows as [#7] and a quoted
// one as [007]. Without the mark, a change from number to text could go unnoticed wherever both
// have the same text form.
QString renderRow(const SleepLogRow& row) {
    QString out = QStringLiteral("[");
    // Fields count from 1 and rows from 0; field() throws std::out_of_range past the last field.
    for (qsizetype f = 1; f <= row.fieldCount(); ++f) {
        const SleepLogField field = row.field(f);
        out += (f > 1 ? QStringLiteral("|") : QString()) + (field.isNumber() ? QStringLiteral("#") : QString()) +
               escaped(field.text());
    }
    return out + u']';
}

// The first eight rows, the rows of 23:00 and 23:01 and the last row, and a
// digest of every row.
QString renderFields(const QByteArray& bytes) {
    const SleepLog log = parseBytes(bytes);
    QString all;
    QString shown;
    for (qsizetype r = 0; r < log.rowCount(); ++r) {
        const QString row = renderRow(log.row(r));
        // Every row goes into the digest, also those not shown, so a difference anywhere among the
        // 1446 rows of the base log changes the result.
        all += row;
        // The search runs on the escaped row, so it finds 23:00 in the daily row as well as in the
        // samples, but not when the digits are full-width. In the base log the sample of 23:00 is
        // row 667: six rows come before the samples, and 23:00 is 660 minutes after 12:00.
        if (r < 8 || r == log.rowCount() - 1 || row.contains(QStringLiteral("23:00")) ||
            row.contains(QStringLiteral("23:01"))) {
            shown += QString::number(r + 1) + u':' + row;
        }
    }
    // The log's own text goes in with the last arg() call, so a percent sign in it cannot be taken
    // for a place marker. Twelve hex digits of the digest are kept to hold the expected strings
    // short.
    return QStringLiteral("%1 rows %2 %3")
        .arg(log.rowCount())
        .arg(QString::fromLatin1(QCryptographicHash::hash(all.toUtf8(), QCryptographicHash::Sha1).toHex().left(12)),
             shown);
}

// Record and error are rendered independently, so a result that carries both shows both. Console
// lines keep their order.
QString renderAnalysis(const SleepLogAnalysis& analysis, const QString& path) {
    QString out;
    if (analysis.record) {
        out += QStringLiteral("record ") + QString::fromStdString(analysis.record->toJson().dump());
    } else {
        out += QStringLiteral("no record");
    }
    if (analysis.error) {
        // The file lies in a temporary folder whose name changes from run to run; the fixed word
        // keeps the expected text stable.
        out +=
            QStringLiteral(" error ") + QString::fromUtf8(analysis.error->what()).replace(path, QStringLiteral("LOG"));
    }
    for (const QString& line : analysis.consoleLines) {
        out += QStringLiteral(" console ") + line;
    }
    // Escaping comes last and covers the whole text, the backslashes of the JSON dump included. It
    // must follow the path replacement, which needs the path in its plain form.
    return escaped(out);
}

// The bytes come from a function so that they are built when the test reaches the case. A
// replacement that finds no match then throws inside the test, not during static initialization,
// where it would end the program. The name serves only for failure messages.
struct Case {
    const char* name;
    std::function<QByteArray()> bytes;
};

// A day's log, period 2023/10/07 12:00 to 2023/10/08 12:00, one sample a
// minute from 12:00.
QString baseText() {
    QString states;
    // Seven and ten share no factor, so ten minutes in a row within a block of 50 visit each
    // position of the pattern once: one 0, two 1s and seven 2s. The term i / 50 shifts the pattern
    // by one for each block. Minute 660, which is 23:00, gives (4620 + 13) % 10 = 3 and so state
    // 2, which cases that search for "23:00,2," rely on.
    for (int i = 0; i < 24 * 60; ++i) {
        states += QChar(u"0122222221"[(i * 7 + i / 50) % 10]);
    }
    // The samples run to 11:59 of the second day. Changing any row here changes the expected
    // values of nearly all cases, and may take away the text a case looks for.
    return joinRows(QStringList{periodRow(QStringLiteral("2023/10/07 12:00"), QStringLiteral("2023/10/08 12:00")),
                                QStringLiteral("SerialNumber:AB12"), dailyHeader,
                                QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1"),
                                QStringLiteral("合計,420,480,23:00,6:00,90,1,10,1"), perMinuteHeader} +
                    minuteRows(QDateTime(QDate(2023, 10, 7), QTime(12, 0)), states));
}

// Changes the first occurrence only. Text that is not found throws, since the case would otherwise
// quietly test the unchanged log.
QString replaced(QString text, const QString& from, const QString& to) {
    const qsizetype at = text.indexOf(from);
    if (at < 0) {
        throw std::logic_error("case text not found: " + from.toStdString());
    }
    return text.replace(at, from.size(), to);
}

// The same rule on encoded bytes, for sequences that encoding a QString would not produce, such as
// a lead byte without its second byte.
QByteArray replacedBytes(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = bytes.indexOf(from);
    if (at < 0) {
        throw std::logic_error("case bytes not found: " + from.toStdString());
    }
    return bytes.replace(at, from.size(), to);
}

// Cases that insert U+FEFF use utf8() instead, as Shift_JIS has no code for it.
QByteArray sjis(const QString& from, const QString& to) { return shiftJis(replaced(baseText(), from, to)); }
QByteArray utf8(const QString& from, const QString& to) { return replaced(baseText(), from, to).toUtf8(); }
// Shift_JIS with raw bytes in place of ASCII ones.
QByteArray sjisBytes(const QByteArray& from, const QByteArray& to) {
    return replacedBytes(shiftJis(baseText()), from, to);
}
// Invalid bytes put in here make the whole file malformed UTF-8, so its Japanese text goes to the
// Shift_JIS decoder as well.
QByteArray utf8Bytes(const QByteArray& from, const QByteArray& to) {
    return replacedBytes(baseText().toUtf8(), from, to);
}

// These must match baseText() to the character, or replaced() throws.
const QString dailyRow = QStringLiteral("2023/10/7,420,480,23:00,6:00,90,1,10,1");
// The space after the date singles out the sample from the daily row. The comma is part of the
// match, so a replacement has to bring its own; the state and count stay behind it.
const QString sample2300 = QStringLiteral("2023/10/7 23:00,");
const QString serialRow = QStringLiteral("SerialNumber:AB12");

// The order is tied to the expected list, which holds three strings for each case in this same
// order. A case added, removed or moved needs its strings changed at the same place.
const Case cases[] = {
    {"shift_jis", [] { return shiftJis(baseText()); }},
    {"utf8", [] { return baseText().toUtf8(); }},
    {"utf8 with a byte order mark", [] { return QByteArray("\xEF\xBB\xBF") + baseText().toUtf8(); }},
    {"byte order marks inside",
     [] { return utf8(QStringLiteral("2023/10/7,420"), QStringLiteral("\uFEFF2023/10/7,\uFEFF420")); }},
    {"byte order mark in a sample time", [] { return utf8(sample2300, QStringLiteral("\uFEFF2023/10/7 23:00,")); }},
    {"byte order mark in a serial", [] { return utf8(serialRow, QStringLiteral("\uFEFFSerialNumber:AB12")); }},
    {"utf8 header and shift_jis body",
     [] {
         // The Shift_JIS headers in the second part are not valid UTF-8, so the file as a whole is
         // malformed and its first row is read as Shift_JIS too.
         const QByteArray s = shiftJis(baseText());
         const QByteArray u = baseText().toUtf8();
         return u.left(u.indexOf("\r\n") + 2) + s.mid(s.indexOf("\r\n") + 2);
     }},
    {"utf8 cut inside a character", [] { return baseText().toUtf8() + "\xE6\xB8"; }},
    {"lead byte before a comma", [] { return sjisBytes("2023/10/7,420,", "2023/10/7,42\x81,"); }},
    {"lead byte ending a number field", [] { return sjisBytes("2023/10/7,420,480", "2023/10/7,420,480\x81"); }},
    {"lead byte before a line end", [] { return sjisBytes("SerialNumber:AB12\r\n", "SerialNumber:AB12\x81\r\n"); }},
    {"lead byte at the end", [] { return shiftJis(baseText()) + "\x81"; }},
    {"lead byte before a quote", [] { return sjisBytes("SerialNumber:AB12", "\"SerialNumber:AB\x81\"@12"); }},
    {"lead byte before a doubled quote",
     [] { return sjisBytes("SerialNumber:AB12", "\"SerialNumber:AB\x81\"\"@12\""); }},
    {"lead byte and backslash", [] { return sjisBytes("SerialNumber:AB12", "SerialNumber:AB\x81\x5C\x5C~12"); }},
    {"lead byte and digit",
     [] {
         // The literal is split because a hex escape takes in every hex digit that follows:
         // written together, \x4F would run on into 420. The cases below split theirs before
         // digits and before the letters A and B for the same reason.
         return sjisBytes("2023/10/7,420,",
                          "2023/10/7,\x82\x4F"
                          "420,");
     }},
    {"bytes that are no shift_jis",
     [] {
         return sjisBytes("SerialNumber:AB12",
                          "SerialNumber:\x80\xA0\xFD\xFE\xFF"
                          "AB12");
     }},
    {"unassigned pair",
     [] {
         return sjisBytes("2023/10/7,420,480",
                          "2023/10/7,420,\x85\x40"
                          "480");
     }},
    {"invalid bytes in a count", [] { return sjisBytes("2023/10/7 23:00,2,", "2023/10/7 23:00,2,\xFF"); }},
    {"invalid byte in a state", [] { return sjisBytes("2023/10/7 23:00,2,", "2023/10/7 23:00,\xFF,"); }},
    {"control bytes the converter trades",
     [] {
         // analyse() also registers a model under the serial with these three control characters
         // unchanged.
         return sjisBytes("SerialNumber:AB12",
                          "SerialNumber:A\x1A\x1C\x7F"
                          "B12");
     }},
    {"traded control bytes and invalid bytes",
     [] {
         return sjisBytes("SerialNumber:AB12",
                          "SerialNumber:A\x1A\x1C\x7F\xFF"
                          "B12");
     }},
    {"quoted numbers",
     [] { return sjis(dailyRow, QStringLiteral("\"2023/10/7\",\"420\",480,\"23:00\",6:00,90,1,\"10\",1")); }},
    {"text after a closing quote",
     [] { return sjis(dailyRow, QStringLiteral("\"2023/10/7\" ,\"42\"0,480,\"23\":00,6:00,90,1,10,\"1\"x")); }},
    {"doubled quotes", [] { return sjis(serialRow, QStringLiteral("\"SerialNumber:A\"\"B\"\"12\"")); }},
    {"quoted field holding a line end", [] { return sjis(serialRow, QStringLiteral("\"SerialNumber:AB12\r\n\",x")); }},
    {"quote inside an unquoted field", [] { return sjis(serialRow, QStringLiteral("SerialNumber:A\"B12")); }},
    {"unclosed quote", [] { return sjis(sample2300, QStringLiteral("\"2023/10/7 23:00,")); }},
    {"quoted sample time", [] { return sjis(sample2300, QStringLiteral("\"2023/10/7 23:00\",")); }},
    {"quoted per-minute header",
     [] { return sjis(perMinuteHeader, QStringLiteral("\"日時\",\"状態\",\"活動量[count/分]\"")); }},
    {"quoted japanese text with quotes", [] { return sjis(QStringLiteral("合計"), QStringLiteral("\"合\"\"計\"あ")); }},
    {"lone line feed", [] { return sjis(sample2300, QStringLiteral("2023/10/7 23:00\n,")); }},
    {"lone carriage return", [] { return sjis(sample2300, QStringLiteral("2023/10/7 23:00\r,")); }},
    {"carriage return before a row end", [] { return sjisBytes("SerialNumber:AB12\r\n", "SerialNumber:AB12\r\r\n"); }},
    {"line feeds only", [] { return QByteArray(shiftJis(baseText())).replace("\r\n", "\n"); }},
    {"no final line end", [] { return shiftJis(baseText()).chopped(2); }},
    {"empty row among the samples", [] { return sjis(sample2300, QStringLiteral("\r\n2023/10/7 23:00,")); }},
    {"empty row in the header", [] { return sjis(serialRow, QStringLiteral("SerialNumber:AB12\r\n")); }},
    {"trailing commas", [] { return sjis(sample2300 + u'2', QStringLiteral("2023/10/7 23:00,2,")); }},
    {"numbers in other forms",
     [] { return sjis(dailyRow, QStringLiteral("2023/10/7, 420 ,+480,23:00,6:00,0090,-0,4.20e1,1e999")); }},
    {"long numbers",
     [] {
         // The first long number still fits a signed 64-bit integer but is too long for a double
         // to hold exactly; the last one fits no 64-bit integer. The lone carriage return does not
         // end the row, since only the pair "\r\n" does.
         return sjis(dailyRow, QStringLiteral(
                                   "2023/10/7,1234567890123456789,480,23:00,6:00,90,1,\t10\r,99999999999999999999999"));
     }},
    {"full-width digits", [] { return sjis(dailyRow, QStringLiteral("2023/10/7,４２０,480,23:00,6:00,90,1,10,1")); }},
    {"full-width digits in utf8",
     [] { return utf8(dailyRow, QStringLiteral("2023/10/7,４２０,480,23:00,6:00,90,1,10,1")); }},
    {"japanese after a number",
     [] { return sjis(dailyRow, QStringLiteral("2023/10/7,420分,480,23:00,6:00,90,1,10,1")); }},
    {"japanese in a clock time",
     [] { return sjis(dailyRow, QStringLiteral("2023/10/7,420,480,２３:00,6:00,90,1,10,1")); }},
    {"japanese after a clock time",
     [] { return sjis(dailyRow, QStringLiteral("2023/10/7,420,480,23:00頃,6:00,90,1,10,1")); }},
    {"japanese after a day", [] { return sjis(dailyRow, QStringLiteral("2023/10/7日,420,480,23:00,6:00,90,1,10,1")); }},
    {"number in a clock time", [] { return sjis(dailyRow, QStringLiteral("2023/10/7,420,480,2300,6:00,90,1,10,1")); }},
    {"japanese after a sample time", [] { return sjis(sample2300, QStringLiteral("2023/10/7 23:00頃,")); }},
    {"japanese in a sample time", [] { return sjis(sample2300, QStringLiteral("2023/10/7 ２３:00,")); }},
    {"sample time carried over", [] { return sjis(sample2300, QStringLiteral("2023/10/7 22:60,")); }},
    {"number as a sample time", [] { return sjis(sample2300, QStringLiteral("20231007,")); }},
    {"states in other forms",
     [] {
         QString text = baseText();
         const QString states[] = {QStringLiteral(" 2"),  QStringLiteral("\"2\""), QStringLiteral("02"),
                                   QStringLiteral("2.0"), QStringLiteral("２"),    QStringLiteral("+2e0"),
                                   QStringLiteral("0 "),  QStringLiteral("")};
         // Each time is looked up afresh because the replacements before it change the length of
         // the text.
         for (int minute = 0; minute < 8; ++minute) {
             const QString time = QStringLiteral("2023/10/7 23:0%1,").arg(minute);
             // Points at the state, just behind the comma. Nothing checks for a missing time here,
             // so baseText() must hold the samples 23:00 to 23:07.
             const qsizetype at = text.indexOf(time) + time.size();
             // One character is enough, as every state in baseText() is a single digit: at 23:02
             // the row becomes "2023/10/7 23:02,02,0".
             text.replace(at, 1, states[minute]);
         }
         return shiftJis(text);
     }},
    {"japanese serial", [] { return sjis(serialRow, QStringLiteral("SerialNumber:ＡＢ12")); }},
    {"serial marker twice", [] { return sjis(serialRow, QStringLiteral("SerialNumber:AB12SerialNumber:")); }},
    {"number as serial", [] { return sjis(serialRow, QStringLiteral("0012")); }},
    {"quoted serial", [] { return sjis(serialRow, QStringLiteral("\"SerialNumber:AB12\",x")); }},
    {"period with full-width digits",
     [] { return sjis(QStringLiteral("2023/10/08 12:00"), QStringLiteral("２023/10/08 12:00")); }},
    {"period with japanese after it",
     [] { return sjis(QStringLiteral("2023/10/08 12:00"), QStringLiteral("2023/10/08 12:00まで")); }},
    {"period row a number",
     [] { return shiftJis(QStringLiteral("12\r\n") + baseText().mid(baseText().indexOf(u'\n') + 1)); }},
    {"header field with a space", [] { return sjis(QStringLiteral("日時,状態"), QStringLiteral("日時 ,状態")); }},
    {"daily header in utf8 and a bad byte",
     [] {
         return utf8Bytes("2023/10/7,420",
                          "2023/10/7,\xC0\x80"
                          "420");
     }},
    {"empty file", [] { return QByteArray(); }},
    {"line end only", [] { return QByteArray("\r\n"); }},
    {"comma only", [] { return QByteArray(","); }},
    {"quote only", [] { return QByteArray("\""); }},
    {"lead byte only", [] { return QByteArray("\x81"); }},
    {"byte order mark only", [] { return QByteArray("\xEF\xBB\xBF"); }},
};

// The expected values, taken from the reader that decoded before splitting.
const char* const expected[] = {
#include "tests/sleep_log/sleep_log_bytes_expected.inc"
};

// Holds what the analyses share: a temporary folder, removed with the fixture, and a fixed current
// time.
class SleepLogBytes : public ::testing::Test {
protected:
    // Takes the bytes through a real file, as the analysis reads from a path. Without `extended`
    // the table of models stays empty; with it, one model is filed under every serial listed
    // below.
    QString analyse(const QByteArray& bytes, bool extended) {
        const QString path = folder.filePath(QStringLiteral("sensor.csv"));
        // Every call reuses the same file name, so Truncate is needed to keep the tail of a longer
        // case out of a shorter one.
        QFile out(path);
        // ASSERT_TRUE would not compile here, because it returns without a value and this method
        // returns a QString.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // Closing flushes the buffered bytes; the analysis opens the path on its own and could
        // otherwise find the file incomplete.
        out.close();
        QHash<QString, SensorParameters> models;
        if (extended) {
            SensorParameters model;
            model.sensorId = QStringLiteral("AB12");
            model.staticsParam = {.startTime = QStringLiteral("2000"),
                                  .endTime = QStringLiteral("0600"),
                                  .awakhalfTime = QStringLiteral("2"),
                                  .analysisTime = QStringLiteral("0830"),
                                  .analysisKnd = QStringLiteral("02")};
            // The cases spell the serial in several ways, and the table is keyed by the exact
            // text. "12" is there for the unquoted 0012, which reads as a number with the text
            // form 12.
            for (const QString& serial : {QStringLiteral("AB12"), QStringLiteral("ＡＢ12"), QStringLiteral("12"),
                                          QStringLiteral("A\u001A\u001C\u007FB12"), QStringLiteral("\uFEFFAB12")}) {
                models.insert(serial, model);
            }
        }
        return renderAnalysis(analyseSleepLogFile(path, models, 3, now, decodeShiftJisReplacingInvalid), path);
    }

    QTemporaryDir folder;
    // Fixed, so that nothing in the results depends on the day the test runs.
    const QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
};

// Renders each case three ways and compares the results with the expected list, or prints them as
// its new content when the environment variable is set. In that printing mode nothing is compared.
TEST_F(SleepLogBytes, TrickyFilesGiveTheFieldsAndAnalysesOfTheDecodingReader) {
    const bool print = qEnvironmentVariableIsSet("NOCTURNA_PRINT_EXPECTED");
    constexpr std::size_t caseCount = sizeof cases / sizeof cases[0];
    // The size check is skipped when printing, because the list is out of step just when it needs
    // to be made anew. Otherwise it must end the test at once, as the loop would read past the end
    // of a list that is too short.
    if (!print) {
        ASSERT_EQ(sizeof expected / sizeof expected[0], caseCount * 3);
    }
    for (std::size_t i = 0; i < caseCount; ++i) {
        const QByteArray bytes = cases[i].bytes();
        // The order of the three must stay fields, standard, extended: both the expected list and
        // the failure message go by it.
        const QString actual[] = {renderFields(bytes), analyse(bytes, false), analyse(bytes, true)};
        for (std::size_t part = 0; part < 3; ++part) {
            if (print) {
                // Prints each result as a quoted literal with a comma, ready for the included
                // list. The copy is needed because replace() changes the string in place and the
                // array is const.
                std::printf("    \"%s\",\n",
                            QString(actual[part]).replace(u'"', QStringLiteral("\\\"")).toUtf8().constData());
            } else {
                // Case 2 has its fields at index 6, its standard analysis at 7 and its extended
                // analysis at 8. A mismatch does not stop the loop, so one run reports every case
                // that differs.
                EXPECT_EQ(actual[part].toStdString(), expected[i * 3 + part]) << cases[i].name << ", "
                                                                              << (part == 0   ? "fields"
                                                                                  : part == 1 ? "standard analysis"
                                                                                              : "extended analysis");
            }
        }
    }
}

}  // namespace
}  // namespace nocturna
