#include "app/sleep_log/sleep_log_reader.h"
#include "app/sleep_log/sleep_log.h"
#include "app/text/shift_jis.h"
#include "tests/sleep_log/sleep_log_fixture.h"
#include "tests/support/shift_jis_bytes.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using testing::parseText;

// Rows as "[field|field]", numbers marked "#" with their text form.
QString render(const SleepLog& log) {
    QString out;
    for (qsizetype r = 0; r < log.rowCount(); ++r) {
        const SleepLogRow row = log.row(r);
        out += u'[';
        for (qsizetype f = 1; f <= row.fieldCount(); ++f) {
            const SleepLogField field = row.field(f);
            out += (f > 1 ? QStringLiteral("|") : QString()) + (field.isNumber() ? QStringLiteral("#") : QString()) +
                   field.text();
        }
        out += u']';
    }
    return out;
}

// Texts and their rows as render() shows them.
const std::pair<QString, QString> splitCases[] = {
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

TEST(SleepLog, SplitsRowsOnlyAtCrLfAndFieldsAtCommas) {
    for (const auto& [text, expected] : splitCases) {
        EXPECT_EQ(render(parseText(text)), expected) << text.toStdString();
    }
}

// Long runs of plain rows are split many at a time; every case must come out
// the same wherever it starts among them and whatever follows it.
TEST(SleepLog, SplitsTheSameAmongRunsOfPlainRows) {
    const QString plainRow = QStringLiteral("2023/10/7 20:00,1,0\r\n");
    const QString plainRendered = QStringLiteral("[2023/10/7 20:00|#1|#0]");
    const QString after = QStringLiteral("\r\n") + plainRow.repeated(4) + QStringLiteral("end");
    for (const auto& [text, expected] : splitCases) {
        // A case left inside an open quote takes everything after it into its field.
        const bool closes = render(parseText(text + QStringLiteral("\r\nz"))).endsWith(QStringLiteral("[z]"));
        // The row break that follows the case ends its last row or, after a
        // row break of its own, makes an empty row.
        const QString afterRendered =
            (text.isEmpty() || text.endsWith(QStringLiteral("\r\n")) ? QStringLiteral("[]") : QString()) +
            plainRendered.repeated(4) + QStringLiteral("[end]");
        for (int rowsBefore = 0; rowsBefore < 8; ++rowsBefore) {
            // A first row of its own length moves the case against the rhythm of the plain rows.
            for (int shift = 0; shift < 21; shift += 4) {
                const QString before = QString(shift, u'x') + QStringLiteral(",y\r\n") + plainRow.repeated(rowsBefore);
                const QString beforeRendered =
                    QStringLiteral("[%1|y]").arg(QString(shift, u'x')) + plainRendered.repeated(rowsBefore);
                EXPECT_EQ(render(parseText(before + text)), beforeRendered + expected) << (before + text).toStdString();
                if (closes) {
                    EXPECT_EQ(render(parseText(before + text + after)), beforeRendered + expected + afterRendered)
                        << (before + text).toStdString();
                }
            }
        }
    }
}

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
        EXPECT_EQ(render(parseText(text)), expected) << text.toStdString();
    }
}

TEST(SleepLog, ComparesTextFormsAndTreatsOnlyTheEmptyTextAsEmpty) {
    const SleepLog log = parseText(QStringLiteral("02,SerialNumber:A1,,\"\",0"));
    const SleepLogRow row = log.row(0);
    EXPECT_TRUE(row.field(1).textEquals(u"2"));
    EXPECT_FALSE(row.field(1).textEquals(u"02"));
    EXPECT_TRUE(row.field(2).textStartsWith(u"SerialNumber:"));
    EXPECT_TRUE(row.field(3).isEmptyText());
    EXPECT_TRUE(row.field(4).isEmptyText());
    EXPECT_FALSE(row.field(5).isEmptyText());
    EXPECT_FALSE(row.has(6));
    EXPECT_THROW(row.field(6), std::out_of_range);
}

TEST(SleepLogReader, DecodesUtf8AndFallsBackToShiftJisOnlyForMalformedUtf8) {
    const QString text =
        QStringLiteral("測定期間:2023/10/01 12:00 - 2023/10/08 12:00\r\n日時,状態,活動量[count/分]\r\n");
    const SleepLogText utf8 = decodeSleepLog(text.toUtf8(), decodeShiftJisReplacingInvalid);
    EXPECT_FALSE(utf8.fromShiftJis);
    EXPECT_EQ(utf8.text, text);

    const QByteArray shiftJisBytes = testing::shiftJis(text);
    ASSERT_NE(shiftJisBytes, text.toUtf8());
    const SleepLogText shiftJis = decodeSleepLog(shiftJisBytes, decodeShiftJisReplacingInvalid);
    EXPECT_TRUE(shiftJis.fromShiftJis);
    EXPECT_EQ(shiftJis.text, text);

    // A UTF-8 sequence cut off at the very end is malformed, not pending.
    EXPECT_TRUE(decodeSleepLog(QByteArray("ok\xE6\xB8"), decodeShiftJisReplacingInvalid).fromShiftJis);
    // Plain ASCII is valid UTF-8.
    EXPECT_FALSE(decodeSleepLog(QByteArray("a,b\r\n"), decodeShiftJisReplacingInvalid).fromShiftJis);
}

// Marks what it was given, to show which decoder read the bytes.
QString countingDecoder(QByteArrayView bytes) {
    return QStringLiteral("%1 bytes by the given decoder").arg(bytes.size());
}

TEST(SleepLogReader, BytesThatAreNotUtf8GoToTheGivenDecoder) {
    const SleepLogText shiftJis = decodeSleepLog(QByteArray("\x93\xFA,1\r\n"), countingDecoder);
    EXPECT_TRUE(shiftJis.fromShiftJis);
    EXPECT_EQ(shiftJis.text, QStringLiteral("6 bytes by the given decoder"));
    EXPECT_EQ(decodeSleepLog(QByteArray("a,1\r\n"), countingDecoder).text, QStringLiteral("a,1\r\n"));
}

TEST(SleepLogReader, NamesTheFileItCannotRead) {
    try {
        readSleepLogText(QStringLiteral("/nonexistent/folder/log.csv"), decodeShiftJisReplacingInvalid);
        ADD_FAILURE() << "read a missing file";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/folder/log.csv"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace nocturna
