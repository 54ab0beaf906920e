/*
 * Runs the same bytes through both readers and reports the first place where their results part,
 * from the encoding through the row count down to single fields. The order matters: counts are
 * compared before anything is indexed by them, so a row or field is only asked for when both
 * readers have it. The old reader's answers serve as the expected ones.
 */
#include "tests/sleep_log/reader_difference.h"

#include "app/sleep_log/sleep_log.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/text/date_pattern.h"
#include "app/text/shift_jis.h"
#include "tests/sleep_log/decoding_sleep_log.h"

namespace nocturna {
namespace {

// Turns a date into text so that two readings can be compared at once, including the case where
// neither found a date: both then show "none".
QString shownDate(const std::optional<CivilDateTime>& value) {
    return value ? QStringLiteral("%1-%2-%3 +%4s")
                       .arg(value->year)
                       .arg(value->month)
                       .arg(value->day)
                       .arg(value->secondOfDay)
                 : QStringLiteral("none");
}

}  // namespace

std::optional<std::string> readerDifference(const QByteArray& bytes) {
    // Built once and kept between calls. The first pattern must stay the one for sample times, as
    // the memo check below uses it by position.
    static const DatePattern patterns[] = {DatePattern(u"yyyy/M/d H:mm"), DatePattern(u"yyyy/MM/dd H:mm"),
                                           DatePattern(u"yyyy/M/d"), DatePattern(u"H:mm")};
    const SleepLogText decoded = decodeSleepLog(bytes, decodeShiftJisReplacingInvalid);
    const decoding::SleepLog before = decoding::SleepLog::parse(decoded.text);
    const SleepLog after = SleepLog::parse(bytes, decodeShiftJisReplacingInvalid);
    if (after.fromShiftJis() != decoded.fromShiftJis) {
        return "the encoding";
    }
    if (after.rowCount() != before.rowCount()) {
        return "the row count";
    }
    // Shared by all rows of the file, so a day remembered wrongly from an earlier row shows up in
    // a later one.
    DatePattern::DayMemo memo;
    for (qsizetype index = 0; index < before.rowCount(); ++index) {
        const decoding::SleepLogRow oldRow = before.row(index);
        const SleepLogRow newRow = after.row(index);
        const std::string where = "row " + std::to_string(index + 1);
        if (newRow.fieldCount() != oldRow.fieldCount()) {
            return where + ": the field count";
        }
        for (qsizetype number = 1; number <= oldRow.fieldCount(); ++number) {
            const decoding::SleepLogField oldField = oldRow.field(number);
            const SleepLogField newField = newRow.field(number);
            const std::string field = where + ", field " + std::to_string(number) + ": ";
            const QString text = oldField.text();
            // Two forms are compared: the characters as they stand in the log and the text, which
            // for a number is canonical. An unquoted 007 has the characters "007" but the text
            // "7".
            if (newField.characters() != oldField.characters() || newField.text() != text) {
                return field + "the text";
            }
            if (newField.isNumber() != oldField.isNumber() || newField.isEmptyText() != oldField.isEmptyText()) {
                return field + "number or empty";
            }
            // The field's own text should match, and its first half should match as a prefix:
            // "2023/10/7" gives "2023". For fields of one character the half is empty, which
            // covers the empty prefix.
            for (const QStringView other : {QStringView(text), QStringView(text).left(text.size() / 2),
                                            QStringView(u"日時"), QStringView(u"SerialNumber:"), QStringView(u"2")}) {
                if (newField.textEquals(other) != oldField.textEquals(other) ||
                    newField.textStartsWith(other) != oldField.textStartsWith(other)) {
                    return field + "a comparison with \"" + other.toString().toStdString() + '"';
                }
            }
            // Every field is tried, dates or not, since both readers must also agree on what is no
            // date.
            for (const DatePattern& pattern : patterns) {
                if (shownDate(pattern.readCivil(newField.bytes())) !=
                    shownDate(pattern.readCivil(oldField.characters()))) {
                    return field + "a date";
                }
            }
        }
        // Sample times in order through the memo, as the extended analysis reads them.
        const std::optional<CivilDateTime> plain = patterns[0].readCivil(oldRow.first().characters());
        if (shownDate(patterns[0].readCivil(newRow.first().bytes(), memo)) != shownDate(plain)) {
            return where + ": a sample time read through the memo";
        }
    }
    return std::nullopt;
}

}  // namespace nocturna
