#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace nocturna::sim {

// One alarm the sensor system raised.
struct Alarm {
    QDateTime when;  // the sensor system's wall-clock time, in whole seconds
    QString serial;
    QString message;
};

// The five alarm texts the sensor system raises.
const std::vector<QString>& knownAlarmMessages();

// `count` alarms of one sensor at distinct seconds inside the period of `days` days from
// 12:00 on `firstDay`, in time order. Most carry a known message; now and then one carries a
// text outside that list. Throws std::invalid_argument for a negative count or more alarms
// than the period has minutes.
std::vector<Alarm> makeAlarms(const QString& serial, QDate firstDay, int days, int count, std::uint64_t seed);

// The alarm-info document for these alarms, in the given order: root "NemuriScanAlarmInfo",
// one element per alarm with "Date", "SerialNumber" and "Message", Shift_JIS encoded.
QByteArray alarmDocument(const std::vector<Alarm>& alarms);

// The alarm-info document of one sensor: makeAlarms then alarmDocument.
QByteArray buildAlarmDocument(const QString& serial, QDate firstDay, int days, int count, std::uint64_t seed);

}  // namespace nocturna::sim
