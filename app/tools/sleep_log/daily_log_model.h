#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace nocturna {

// One per-minute sample of a sleep log: its time exactly as written
// ("2023/10/7 20:00") and its state code.
struct DailyLogModel {
    QString date;
    QString state;

    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
