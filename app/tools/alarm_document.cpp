/*
 * Reads an alarm-info XML text as a stream into one result per child element of the root, in
 * document order. Fields are gathered while an alarm is open and turned into a form or a skip
 * reason when it closes. A malformed document or one with another root gives nothing at all, while
 * an unreadable alarm marks only itself.
 */
#include "app/tools/alarm_document.h"

#include "app/tools/sleep_log/date_pattern.h"

#include <QXmlStreamReader>

namespace nocturna {
namespace {

struct AlarmKind {
    const char16_t* message;
    const char16_t* kind;
    const char16_t* kindId;
};

// Matched against the whole message text; the kind put in the form can differ from the message, as
// 呼吸増加 gives 呼吸上昇.
const AlarmKind alarmKinds[] = {
    {u"離床検知", u"離床", u"04"},     {u"呼吸低下", u"呼吸低下", u"02"}, {u"呼吸増加", u"呼吸上昇", u"02"},
    {u"心拍低下", u"心拍低下", u"01"}, {u"心拍増加", u"心拍上昇", u"01"},
};

// A child element of an alarm: its name and the text within it.
struct AlarmField {
    QString name;
    QString text;
};

// Fields may come in any order, and a later Date or SerialNumber replaces an earlier one. A
// message outside the table sets neither a kind nor a skip reason.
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
                return read;
            }
            // Rewritten with slashes and a padded hour: "2024-03-05 7:05:09" becomes "2024/03/05
            // 07:05:09".
            read.form.alertDate = keyPattern.write(*date);
        } else if (name == QLatin1String("SerialNumber")) {
            read.form.sensorId = value;
        } else if (name == QLatin1String("Message")) {
            for (const AlarmKind& kind : alarmKinds) {
                if (value == QStringView(kind.message)) {
                    read.form.alertKnd = QString::fromUtf16(kind.kind);
                    read.form.alertKndId = QString::fromUtf16(kind.kindId);
                }
            }
        }
    }
    // A missing field is a reason to skip only when the alarm is of a known kind.
    if (read.form.alertKnd && !read.form.alertDate) {
        read.skipReason = QStringLiteral("it has no Date");
    } else if (read.form.alertKnd && !read.form.sensorId) {
        read.skipReason = QStringLiteral("it has no SerialNumber");
    }
    return read;
}

// Character data counts toward an element's text as a DOM tree of the file
// holds it: a CDATA section always, other text only when it is more than
// white space (in QChar's sense, so an ideographic space counts as white).
bool keepsText(const QXmlStreamReader& reader) { return reader.isCDATA() || !reader.text().trimmed().isEmpty(); }

}  // namespace

std::optional<std::vector<ReadAlarm>> readAlarms(const QString& text) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<ReadAlarm> reads;
    std::vector<AlarmField> fields;
    QString rootName;
    // Open elements at this point: 1 is the root, 2 an alarm, 3 a field, more is markup inside a
    // field.
    int depth = 0;
    int documentTypes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (depth == 1) {
                    rootName = reader.qualifiedName().toString();
                } else if (depth == 2) {
                    fields.clear();
                } else if (depth == 3) {
                    fields.push_back({reader.qualifiedName().toString(), QString()});
                }
                break;
            case QXmlStreamReader::EndElement:
                // The closing element is still counted here, so 2 means that an alarm is complete.
                if (depth == 2) {
                    reads.push_back(readAlarm(fields));
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                // Text inside a field, at any depth, is the field's text.
                if (depth >= 3 && keepsText(reader)) {
                    // At depth 3 or more this alarm has already pushed a field, so back() exists.
                    fields.back().text += reader.text();
                }
                break;
            case QXmlStreamReader::DTD:
                if (++documentTypes > 1) {
                    return std::nullopt;
                }
                break;
            default:
                break;
        }
    }
    // The loop also ends on a parse error, so alarms read before it are dropped here.
    if (reader.hasError() || rootName != QLatin1String("NemuriScanAlarmInfo")) {
        return std::nullopt;
    }
    return reads;
}

}  // namespace nocturna
