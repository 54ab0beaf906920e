// The alarm file is written by another program and may be cut, damaged or
// hostile. Reading it must end in alarms or nothing, and every alarm it lets
// through must carry what its key is made of.
#include "app/documents/alarm_document.h"
#include "app/text/date_pattern.h"
#include "fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>

using nocturna::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const nocturna::DatePattern keyPattern(u"yyyy/MM/dd HH:mm:ss");
    const std::optional<std::vector<nocturna::ReadAlarm>> alarms =
        nocturna::readAlarms(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!alarms) {
        return 0;
    }
    for (const nocturna::ReadAlarm& alarm : *alarms) {
        if (!alarm.skipReason.isEmpty() || !alarm.form.alertKnd) {
            continue;
        }
        // The sender keys an alarm by its date and serial number without
        // looking: both must be there, the date as the key pattern writes it.
        check(alarm.form.sensorId && alarm.form.alertDate && alarm.form.alertKndId, "an alarm to send is complete");
        check(keyPattern.readCivil(*alarm.form.alertDate).has_value(), "an alarm's date reads as a key date");
    }
    return 0;
}
