// Sleep logs are written by the sensor system and may be cut, damaged or in
// either encoding. Decoding and splitting them must never fail on their
// contents, and every row and field must read consistently.
#include "app/sleep_log/sleep_log.h"
#include "app/sleep_log/sleep_log_number.h"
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
    check(field.textEquals(text), "a field equals its own text");
    check(field.textStartsWith(text.left(text.size() / 2)), "a field starts with half its text");
    check(field.isEmptyText() == field.characters().isEmpty(), "only a field without bytes has no characters");
    if (field.isNumber()) {
        // The canonical form of a number reads as that same form.
        const std::optional<QString> again = nocturna::numberText(text.toLatin1());
        check(again && *again == text, "a number's canonical text is canonical");
    }
}

// Without quotes a field is exactly the bytes between its separators, so
// the rows joined again give back the file, less a final line end.
void checkSplitWithoutQuotes(const QByteArray& bytes, const SleepLog& log) {
    QByteArray joined;
    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogRow row = log.row(index);
        for (qsizetype number = 1; number <= row.fieldCount(); ++number) {
            joined += row.field(number).bytes();
            if (number < row.fieldCount()) {
                joined += ',';
            }
        }
        joined += "\r\n";
    }
    check(joined == bytes || joined == bytes + "\r\n", "unquoted rows join back to the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SleepLog log = SleepLog::parse(bytes, nocturna::decodeShiftJisReplacingInvalid);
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
    if (!bytes.contains('"') && !bytes.isEmpty()) {
        checkSplitWithoutQuotes(bytes, log);
    }
    return 0;
}
