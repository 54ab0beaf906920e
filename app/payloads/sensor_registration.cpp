/*
 * Writes a sensor registration as a flat JSON object of five keys, with null for each absent
 * field.
 */
#include "app/payloads/sensor_registration.h"

#include "app/payloads/json_fields.h"

namespace nocturna {

nlohmann::ordered_json SensorRegistration::toJson() const {
    // Matches the five assignments below, so the member vector is allocated once.
    nlohmann::ordered_json json = objectWithRoomFor(5);
    json["office_code"] = textOrNull(officeCode);
    json["sensor_id"] = textOrNull(sensorId);
    json["sensor_knd"] = textOrNull(sensorKnd);
    json["sensor_uname"] = textOrNull(sensorUname);
    json["sensor_rname"] = textOrNull(sensorRname);
    return json;
}

}  // namespace nocturna
