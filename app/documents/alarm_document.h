#pragma once

#include "app/payloads/alarm_upload.h"

#include <QString>

#include <optional>
#include <vector>

namespace nocturna {

// One alarm element as read: its form, or why it cannot be sent.
struct ReadAlarm {
    AlarmUpload form;
    // Empty when the alarm can be sent.
    QString skipReason;
    // The "Message" text of an alarm whose kind is not sent, so that the
    // log can tell what was passed over; empty when it has no "Message".
    QString unsentMessage;
};

// The alarms of an alarm-info document in document order; nothing when it is
// not well-formed XML (a second document type declaration included) or has
// another root. Read as a stream rather than as a tree: a file of ten
// thousand alarms would otherwise cost tens of megabytes and a tenth of a
// second before its first alarm. An alarm whose message names no known kind
// has no alertKnd and is no alarm to send.
std::optional<std::vector<ReadAlarm>> readAlarms(const QString& text);

}  // namespace nocturna
