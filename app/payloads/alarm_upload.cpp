/*
 * Writes one alarm as a JSON object whose keys keep the order of the assignments.
 */
#include "app/payloads/alarm_upload.h"

#include "app/payloads/json_fields.h"

namespace nocturna {

nlohmann::ordered_json AlarmUpload::toJson() const {
    // The 7 matches the keys assigned below, each of which is written even when its field is
    // unset.
    nlohmann::ordered_json json = objectWithRoomFor(7);
    json["sensor_id"] = textOrNull(sensorId);
    json["sensor_knd"] = textOrNull(sensorKnd);
    json["alert_date"] = textOrNull(alertDate);
    json["alert_knd"] = textOrNull(alertKnd);
    json["alert_knd_id"] = textOrNull(alertKndId);
    json["alert_threshold"] = textOrNull(alertThreshold);
    json["alert_condition"] = textOrNull(alertCondition);
    return json;
}

}  // namespace nocturna
