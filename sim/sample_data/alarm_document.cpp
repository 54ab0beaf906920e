#include "sim/sample_data/alarm_document.h"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>

#include "sim/sample_data/random_source.h"
#include "sim/sample_data/xml_document.h"

namespace nocturna::sim {

namespace {

// Texts the sensor system may write that are not among the known five, the first one close
// to a known one.
const std::array kOtherMessages = {u"離床", u"体動なし", u"通信異常"};

QString message(RandomSource& random) {
    const auto& known = knownAlarmMessages();
    const int draw = random.between(0, 99);
    if (draw < 8) {
        return QString::fromUtf16(
            kOtherMessages[static_cast<std::size_t>(random.between(0, static_cast<int>(kOtherMessages.size()) - 1))]);
    }
    // Leaving the bed is raised far more often than the vital-sign alarms.
    if (draw < 48) {
        return known.front();
    }
    return known[static_cast<std::size_t>(random.between(1, static_cast<int>(known.size()) - 1))];
}

}  // namespace

const std::vector<QString>& knownAlarmMessages() {
    static const std::vector<QString> messages = {QStringLiteral("離床検知"), QStringLiteral("呼吸低下"),
                                                  QStringLiteral("呼吸増加"), QStringLiteral("心拍低下"),
                                                  QStringLiteral("心拍増加")};
    return messages;
}

std::vector<Alarm> makeAlarms(const QString& serial, QDate firstDay, int days, int count, std::uint64_t seed) {
    if (days < 1 || !firstDay.isValid()) {
        throw std::invalid_argument(
            "cannot make alarms: the period needs a valid first day and "
            "at least one day");
    }
    const long long periodMinutes = days * 24LL * 60;
    if (count < 0 || count > periodMinutes) {
        throw std::invalid_argument("cannot make " + std::to_string(count) + " alarms for one sensor in a period of " +
                                    std::to_string(days) + " days: at most one alarm per minute fits");
    }
    RandomSource random(seed);
    // Distinct seconds keep every (date, serial number) pair unique, which is the key under
    // which an alarm counts as sent.
    std::set<long long> seconds;
    while (static_cast<int>(seconds.size()) < count) {
        const long long day = random.between(0, days - 1);
        seconds.insert(day * 24 * 3600 + random.between(0, 24 * 3600 - 1));
    }
    // UTC arithmetic keeps the texts free of daylight-saving gaps and repeats.
    const QDateTime periodStart(firstDay, QTime(12, 0), Qt::UTC);
    std::vector<Alarm> alarms;
    alarms.reserve(seconds.size());
    for (const long long second : seconds) {
        alarms.push_back({periodStart.addSecs(second), serial, message(random)});
    }
    return alarms;
}

QByteArray alarmDocument(const std::vector<Alarm>& alarms) {
    return shiftJisXmlDocument([&](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("NemuriScanAlarmInfo"));
        for (const Alarm& alarm : alarms) {
            writer.writeStartElement(QStringLiteral("Alarm"));
            writer.writeTextElement(QStringLiteral("Date"), alarm.when.toString(u"yyyy-MM-dd H:mm:ss"));
            writer.writeTextElement(QStringLiteral("SerialNumber"), alarm.serial);
            writer.writeTextElement(QStringLiteral("Message"), alarm.message);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}

QByteArray buildAlarmDocument(const QString& serial, QDate firstDay, int days, int count, std::uint64_t seed) {
    return alarmDocument(makeAlarms(serial, firstDay, days, count, seed));
}

}  // namespace nocturna::sim
