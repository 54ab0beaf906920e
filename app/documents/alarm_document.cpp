/*
 * Converts an alarm document into upload forms in a single streaming pass. An element at depth 2
 * is one alarm and those at depth 3 are its fields; when the alarm closes, readAlarm turns the
 * collected fields into a form, a skip reason or an unsent message. Whether the document is valid
 * is known only at its end, so the alarms gathered until then may still be thrown away.
 */
#include "app/documents/alarm_document.h"

#include "app/documents/sensor_document_walk.h"
#include "app/text/date_pattern.h"

#include <limits>

namespace nocturna {
namespace {

struct AlarmKind {
    const char16_t* message;
    const char16_t* kind;
    const char16_t* kindId;
};

// Messages must match exactly. The kind sent can differ from the message: "心拍増加" goes out as
// "心拍上昇" with id "01", which it shares with "心拍低下".
const AlarmKind alarmKinds[] = {
    {u"離床検知", u"離床", u"04"},     {u"呼吸低下", u"呼吸低下", u"02"}, {u"呼吸増加", u"呼吸上昇", u"02"},
    {u"心拍低下", u"心拍低下", u"01"}, {u"心拍増加", u"心拍上昇", u"01"},
};

// A child element of an alarm: its name and the text within it.
struct AlarmField {
    QString name;
    QString text;
};

ReadAlarm readAlarm(const std::vector<AlarmField>& fields) {
    static const DatePattern datePattern(u"yyyy-MM-dd H:mm:ss");
    static const DatePattern keyPattern(u"yyyy/MM/dd HH:mm:ss");
    ReadAlarm read;
    for (const AlarmField& field : fields) {
        const QString& name = field.name;
        const QString& value = field.text;
        if (name == QLatin1String("Date")) {
            const std::optional<QDateTime> date = datePattern.read(value);
            if (!date) {
                read.skipReason = QStringLiteral("its Date \"%1\" does not read as yyyy-MM-dd H:mm:ss").arg(value);
                // Returns at once, so fields after the Date are not looked at and the form may
                // lack its kind and sensor even if the document has them.
                return read;
            }
            read.form.alertDate = keyPattern.write(*date);
        } else if (name == QLatin1String("SerialNumber")) {
            read.form.sensorId = value;
        } else if (name == QLatin1String("Message")) {
            // Kept for now whatever it says; cleared below once a known kind was found.
            read.unsentMessage = value;
            for (const AlarmKind& kind : alarmKinds) {
                if (value == QStringView(kind.message)) {
                    read.form.alertKnd = QString::fromUtf16(kind.kind);
                    read.form.alertKndId = QString::fromUtf16(kind.kindId);
                }
            }
        }
    }
    if (read.form.alertKnd) {
        read.unsentMessage.clear();
    }
    // Only alarms of a known kind get these reasons, as the others are not sent anyway. With both
    // fields missing, the Date is the one reported.
    if (read.form.alertKnd && !read.form.alertDate) {
        read.skipReason = QStringLiteral("it has no Date");
    } else if (read.form.alertKnd && !read.form.sensorId) {
        read.skipReason = QStringLiteral("it has no SerialNumber");
    }
    return read;
}

}  // namespace

std::optional<std::vector<ReadAlarm>> readAlarms(const QString& text) {
    std::vector<ReadAlarm> reads;
    std::vector<AlarmField> fields;
    const bool read = walkSensorDocument(
        text, QLatin1String("NemuriScanAlarmInfo"), std::numeric_limits<int>::max(),
        [&](int depth, QStringView name) {
            if (depth == 2) {
                // Without this, an alarm would inherit the fields of the one before it.
                fields.clear();
            } else if (depth == 3) {
                fields.push_back({name.toString(), QString()});
            }
        },
        [&](int depth) {
            if (depth == 2) {
                reads.push_back(readAlarm(fields));
            }
        },
        [&](int depth, QStringView characters) {
            // Text inside a field, at any depth, is the field's text.
            if (depth >= 3) {
                // back() is valid because text at depth 3 or more lies inside an element that has
                // already added a field. Appending joins text that arrives in pieces, for example
                // around a CDATA section.
                fields.back().text += characters;
            }
        });
    if (!read) {
        return std::nullopt;
    }
    return reads;
}

}  // namespace nocturna
