#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringView>

namespace nocturna {

// One per-minute sample of a sleep log as the analysis reads it: views of its
// time and state texts, valid while the texts they view live (the log during
// its analysis, or a DailyLogModel).
struct DailyLogView {
    QStringView date;
    QStringView state;
};

// One per-minute sample of a sleep log: its time exactly as written
// ("2023/10/7 20:00") and its state code. It owns its texts, so it may
// outlive the log it was read from.
struct DailyLogModel {
    QString date;
    QString state;

    DailyLogView view() const { return {date, state}; }
    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
