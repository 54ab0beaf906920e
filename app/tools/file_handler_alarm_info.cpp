#include "app/tools/file_handler_alarm_info.h"

#include "app/http_tools/form/iot_sensor01_alart_form.h"
#include "app/http_tools/http_request.h"
#include "app/tools/db_tool.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/input_file_text.h"
#include "app/tools/log_output_tool.h"
#include "app/tools/record_write_probe.h"
#include "app/tools/sleep_log/date_pattern.h"

#include <QSet>
#include <QXmlStreamReader>

#include <vector>

namespace nocturna {
namespace {

struct AlarmKind {
    const char16_t* message;
    const char16_t* kind;
    const char16_t* kindId;
};

const AlarmKind alarmKinds[] = {
    {u"離床検知", u"離床", u"04"},     {u"呼吸低下", u"呼吸低下", u"02"}, {u"呼吸増加", u"呼吸上昇", u"02"},
    {u"心拍低下", u"心拍低下", u"01"}, {u"心拍増加", u"心拍上昇", u"01"},
};

// One alarm element as read: its form, or why it cannot be sent.
struct ReadAlarm {
    IotSensor01AlartForm form;
    QString skipReason;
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
                return read;
            }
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
    if (read.form.alertKnd && !read.form.alertDate) {
        read.skipReason = QStringLiteral("it has no Date");
    } else if (read.form.alertKnd && !read.form.sensorId) {
        read.skipReason = QStringLiteral("it has no SerialNumber");
    }
    return read;
}

QString alarmKey(const IotSensor01AlartForm& form) { return *form.alertDate + *form.sensorId; }

// Character data counts toward an element's text as a DOM tree of the file
// holds it: a CDATA section always, other text only when it is more than
// white space (in QChar's sense, so an ideographic space counts as white).
bool keepsText(const QXmlStreamReader& reader) { return reader.isCDATA() || !reader.text().trimmed().isEmpty(); }

// The alarms of an alarm-info document in document order; nothing when it is
// not well-formed XML (a second document type declaration included) or has
// another root. Read as a stream rather than as a tree: a file of ten
// thousand alarms would otherwise cost tens of megabytes and a tenth of a
// second before its first alarm.
std::optional<std::vector<ReadAlarm>> readAlarms(const QString& text) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<ReadAlarm> reads;
    std::vector<AlarmField> fields;
    QString rootName;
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
                if (depth == 2) {
                    reads.push_back(readAlarm(fields));
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                // Text inside a field, at any depth, is the field's text.
                if (depth >= 3 && keepsText(reader)) {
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
    if (reader.hasError() || rootName != QLatin1String("NemuriScanAlarmInfo")) {
        return std::nullopt;
    }
    return reads;
}

QCoro::Task<std::optional<HttpReply>> submitAlarmData(std::vector<IotSensor01AlartForm> forms) {
    const QString officeCode = require(InitSyncTool::defaultConfig().officeCode, "officeCode");
    co_await accesstoken();
    co_return co_await iotSensor01Alart(officeCode, std::move(forms));
}

}  // namespace

QCoro::Task<std::optional<DeliveryCount>> xmlAlarmInfo(QString path) {
    std::optional<std::vector<ReadAlarm>> reads =
        readAlarms(readSensorFile(path, QStringLiteral("AlarmInfo Not utf8 decode with ShiftJIS")));
    if (!reads) {
        co_return std::nullopt;
    }
    QStringList candidateKeys;
    for (const ReadAlarm& alarm : *reads) {
        if (alarm.skipReason.isEmpty() && alarm.form.alertKnd) {
            candidateKeys.append(alarmKey(alarm.form));
        }
    }

    DeliveryCount count;
    std::vector<IotSensor01AlartForm> forms;
    QStringList keys;
    QSet<QString> keysOfThisFile;
    // Looked up together when the first alarm of a known kind comes, which is
    // where a failing database ends the file.
    std::optional<QSet<QString>> storedKeys;
    int position = 0;
    for (ReadAlarm& read : *reads) {
        ++position;
        if (!read.skipReason.isEmpty()) {
            // A malformed alarm cannot be recorded, so it is left out rather
            // than ending the file and holding back every alarm after it.
            toSaveLogToFile(
                QStringLiteral("AlarmInfo skipped alarm %1 of %2: %3").arg(position).arg(path, read.skipReason),
                category::alarmInfo);
            ++count.skipped;
            continue;
        }
        if (!read.form.alertKnd) {
            continue;
        }
        if (!storedKeys) {
            storedKeys = co_await checkAlarmDates(candidateKeys);
        }
        // The complete key is looked up, whatever order the elements come in.
        const QString key = alarmKey(read.form);
        if (keysOfThisFile.contains(key) || storedKeys->contains(key)) {
            continue;
        }
        keysOfThisFile.insert(key);
        keys.append(key);
        forms.push_back(std::move(read.form));
    }

    if (forms.empty()) {
        toSaveLogToFile(QStringLiteral("New AlarmInfo not found."), category::alarmInfo);
        co_return count;
    }
    const int alarms = int(forms.size());
    co_await proveAlarmDatesWritable(keys);
    // Only alarms whose upload got a reply count as sent; the others stay
    // unrecorded and go again on the next scan.
    if (co_await submitAlarmData(std::move(forms))) {
        co_await insertAlarmDates(keys);
        count.sent += alarms;
    } else {
        count.failed += alarms;
    }
    co_return count;
}

}  // namespace nocturna
