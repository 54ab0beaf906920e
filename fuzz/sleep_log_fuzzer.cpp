// Sleep logs are written by the sensor system and may be cut, damaged or in
// either encoding. Decoding and splitting them must never fail on their
// contents, and every row and field must read consistently.
#include "app/sleep_log/sleep_log.h"
#include "app/sleep_log/sleep_log_reader.h"
#include "app/text/shift_jis.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

using nocturna::SleepLog;
using nocturna::SleepLogField;
using nocturna::SleepLogRow;
using nocturna::fuzz::check;

namespace {

void checkField(const SleepLogField& field) {
    const QString text = field.text();
    check(field.textForm().text() == text, "both text forms agree");
    check(field.textEquals(text), "a field equals its own text");
    check(field.textStartsWith(text.left(text.size() / 2)), "a field starts with half its text");
    if (field.isNumber()) {
        // The canonical form of a number reads as that same form.
        const std::optional<nocturna::FieldText> again = nocturna::numberText(text);
        check(again && again->text() == text, "a number's canonical text is canonical");
    }
}

// Without quotes a field is exactly the characters between its separators,
// so the rows joined again give back the text, less a final line end.
void checkSplitWithoutQuotes(const QString& text, const SleepLog& log) {
    QString joined;
    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogRow row = log.row(index);
        for (qsizetype number = 1; number <= row.fieldCount(); ++number) {
            joined += row.field(number).characters();
            if (number < row.fieldCount()) {
                joined += u',';
            }
        }
        joined += QStringLiteral("\r\n");
    }
    check(joined == text || joined == text + QStringLiteral("\r\n"), "unquoted rows join back to the text");
}

// The first byte chooses how the rest becomes text: an odd one as a file is
// decoded, which falls back to Shift_JIS and costs milliseconds for every
// input that is not UTF-8; an even one as UTF-8 alone, so that most inputs
// reach the splitter a hundred times faster.
QString textOf(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 1) {
        return nocturna::decodeSleepLog(bytes, nocturna::decodeShiftJisReplacingInvalid).text;
    }
    return QString::fromUtf8(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QString text = textOf(data, size);
    const SleepLog log = SleepLog::parse(text);
    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogRow row = log.row(index);
        check(row.number() == index + 1 && row.fieldCount() >= 1, "rows are numbered from 1 and have a field");
        for (qsizetype number = 1; number <= row.fieldCount(); ++number) {
            checkField(row.field(number));
        }
        bool refused = false;
        try {
            row.field(row.fieldCount() + 1);
        } catch (const std::out_of_range&) {
            refused = true;
        }
        check(refused, "a field past the row's end is refused");
    }
    if (!text.contains(u'"') && !text.isEmpty()) {
        checkSplitWithoutQuotes(text, log);
    }
    return 0;
}
