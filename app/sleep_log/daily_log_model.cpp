/*
 * Writes a sample as JSON, date first, both values as text.
 */
#include "app/sleep_log/daily_log_model.h"

namespace nocturna {

nlohmann::ordered_json DailyLogModel::toJson() const {
    return nlohmann::ordered_json{{"date", date.toStdString()}, {"state", state.toStdString()}};
}

}  // namespace nocturna
