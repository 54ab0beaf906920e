/*
 * Checks how sleep log bytes become text and how that text becomes rows of fields. The parsing
 * tests run tables of inputs through `SleepLog::parse` and compare one rendered string, which
 * shows row limits, field limits and number fields together. The reader tests check which encoding
 * was chosen and that a failed read names its file.
 */
#include "tools/sleep_log.h"
#include "tools/sleep_log_reader.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace nocturna {
namespace {

// Rows as "[field|field]", numbers marked "#" with their text form.
QString render(const SleepLog& log) {
    QString out;
    for (qsizetype r = 0; r < log.rowCount(); ++r) {
        const SleepLogRow row = log.row(r);
        out += u'[';
        // Fields count from 1, while rows count from 0.
        for (qsizetype f = 1; f <= row.fieldCount(); ++f) {
            const SleepLogField field = row.field(f);
            out += (f > 1 ? QStringLiteral("|") : QString()) + (field.isNumber() ? QStringLiteral("#") : QString()) +
                   field.text();
        }
        out += u']';
    }
    return out;
}

// A lone line feed or carriage return stays inside its field, and a final CR LF ends the last row
// without opening an empty one. Within quotes, commas and CR LF are plain content and a doubled
// quote stands for one. A quote opens quoting only at the start of a field, so ab"c keeps it.
// After the closing quote the rest is appended up to the next separator, and an unclosed quote
// runs to the end of the text.
TEST(SleepLog, SplitsRowsOnlyAtCrLfAndFieldsAtCommas) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a,b\r\nc"), QStringLiteral("[a|b][c]")},
        {QStringLiteral("a\r\n"), QStringLiteral("[a]")},
        {QStringLiteral("a\r\n\r\nb\r\n"), QStringLiteral("[a][][b]")},
        {QStringLiteral("a\nb,c\rd\r\ne"), QStringLiteral("[a\nb|c\rd][e]")},
        {QStringLiteral("a,"), QStringLiteral("[a|]")},
        {QStringLiteral(",\r\n,"), QStringLiteral("[|][|]")},
        {QString(), QString()},
        {QStringLiteral("\"x,\"\"y\"\"\",z"), QStringLiteral("[x,\"y\"|z]")},
        {QStringLiteral("\"a\r\nb\",c"), QStringLiteral("[a\r\nb|c]")},
        {QStringLiteral("\"\""), QStringLiteral("[]")},
        // Faulty quoting is taken as it comes.
        {QStringLiteral("\"ab\"cd,e"), QStringLiteral("[abcd|e]")},
        {QStringLiteral("\"a\"\"b\"c d\r\nx"), QStringLiteral("[a\"bc d][x]")},
        {QStringLiteral("ab\"c,d"), QStringLiteral("[ab\"c|d]")},
        {QStringLiteral("\"open,\r\nrest"), QStringLiteral("[open,\r\nrest]")},
        {QStringLiteral("\"open\"\"more"), QStringLiteral("[open\"more]")},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(render(SleepLog::parse(text)), expected) << text.toStdString();
    }
}

// Quotes keep 007 as text; unquoted it becomes 7. Signs and zeros without meaning go, so -0 gives
// 0, while a number written with a point or exponent keeps a decimal: 1e3 gives 1000.0. White
// space around a number is ignored, a line feed included, but a field of one space stays text.
TEST(SleepLog, UnquotedFieldsThatReadAsNumbersAreNumbersInCanonicalForm) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("007"), QStringLiteral("[#7]")},
        {QStringLiteral("\"007\""), QStringLiteral("[007]")},
        {QStringLiteral(" 12 "), QStringLiteral("[#12]")},
        {QStringLiteral("+5,-0,-007,0,-7"), QStringLiteral("[#5|#0|#-7|#0|#-7]")},
        {QStringLiteral("1.50,2.0,.5,1e3,-2.5E-1"), QStringLiteral("[#1.5|#2.0|#0.5|#1000.0|#-0.25]")},
        {QStringLiteral("12a,.,-,0x1F,1e,2023/10/7 0:00, ,"), QStringLiteral("[12a|.|-|0x1F|1e|2023/10/7 0:00| |]")},
        {QStringLiteral("2\n"), QStringLiteral("[#2]")},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(render(SleepLog::parse(text)), expected) << text.toStdString();
    }
}

TEST(SleepLog, ComparesTextFormsAndTreatsOnlyTheEmptyTextAsEmpty) {
    const SleepLog log = SleepLog::parse(QStringLiteral("02,SerialNumber:A1,,\"\",0"));
    const SleepLogRow row = log.row(0);
    // The unquoted 02 was read as a number, so its text form is 2 and the original spelling no
    // longer matches.
    EXPECT_TRUE(row.field(1).textEquals(u"2"));
    EXPECT_FALSE(row.field(1).textEquals(u"02"));
    EXPECT_TRUE(row.field(2).textStartsWith(u"SerialNumber:"));
    EXPECT_TRUE(row.field(3).isEmptyText());
    EXPECT_TRUE(row.field(4).isEmptyText());
    EXPECT_FALSE(row.field(5).isEmptyText());
    // The row has five fields. Asking for one past the end throws, so `has` is the check to make
    // first.
    EXPECT_FALSE(row.has(6));
    EXPECT_THROW(row.field(6), std::out_of_range);
}

TEST(SleepLogReader, DecodesUtf8AndFallsBackToShiftJisOnlyForMalformedUtf8) {
    const QString text = QStringLiteral("測定期間:2023/10/01 12:00 - 2023/10/08 12:00\r\n日時,状態,活動量[count/分]\r\n");
    const SleepLogText utf8 = decodeSleepLog(text.toUtf8());
    EXPECT_FALSE(utf8.fromShiftJis);
    EXPECT_EQ(utf8.text, text);

    // Shift_JIS is not among Qt's built-in converters, so this needs a Qt build that supplies it,
    // for example through ICU.
    const QByteArray shiftJisBytes = QStringEncoder("Shift_JIS").encode(text);
    // If both encodings gave the same bytes, the checks below would say nothing about the
    // fallback.
    ASSERT_NE(shiftJisBytes, text.toUtf8());
    const SleepLogText shiftJis = decodeSleepLog(shiftJisBytes);
    EXPECT_TRUE(shiftJis.fromShiftJis);
    EXPECT_EQ(shiftJis.text, text);

    // A UTF-8 sequence cut off at the very end is malformed, not pending.
    EXPECT_TRUE(decodeSleepLog(QByteArray("ok\xE6\xB8")).fromShiftJis);
    // Plain ASCII is valid UTF-8.
    EXPECT_FALSE(decodeSleepLog(QByteArray("a,b\r\n")).fromShiftJis);
}

TEST(SleepLogReader, NamesTheFileItCannotRead) {
    try {
        readSleepLogText(QStringLiteral("/nonexistent/folder/log.csv"));
        // Without this line a read that returned normally would let the test pass.
        ADD_FAILURE() << "read a missing file";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/folder/log.csv"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace nocturna
