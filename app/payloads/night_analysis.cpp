/*
 * Fills a record from its constructor arguments and writes it as one flat JSON object. The
 * constructor sets six of the sixteen fields; the others keep the struct's defaults until a caller
 * assigns them. toJson reads what the fields hold at that moment, so they have to be set before it
 * runs.
 */
#include "app/payloads/night_analysis.h"

#include "app/payloads/json_fields.h"

namespace nocturna {

// In its own initializer, the analysisKnd in parentheses is the parameter, which hides the member
// of the same name.
NightAnalysis::NightAnalysis(std::optional<QString> analysisKnd, Named named)
    : awakhalfTime(std::move(named.awakhalfTime)),
      analysisTime(std::move(named.analysisTime)),
      analysisKnd(std::move(analysisKnd)),
      analysisOutbedtotaltime(std::move(named.analysisOutbedtotaltime)),
      analysisAwakhalfcnt(std::move(named.analysisAwakhalfcnt)),
      analysisDaylighttotaltime(std::move(named.analysisDaylighttotaltime)) {}

nlohmann::ordered_json NightAnalysis::toJson() const {
    // Sixteen is the number of keys assigned below; raise it with each key added, or the vector
    // has to grow and copy its members.
    nlohmann::ordered_json json = objectWithRoomFor(16);
    json["sensor_id"] = textOrNull(sensorId);
    json["sensor_knd"] = textOrNull(sensorKnd);
    json["analysis_date"] = textOrNull(analysisDate);
    json["start_time"] = textOrNull(startTime);
    json["end_time"] = textOrNull(endTime);
    json["awakhalf_time"] = textOrNull(awakhalfTime);
    json["analysis_time"] = textOrNull(analysisTime);
    json["analysis_knd"] = textOrNull(analysisKnd);
    json["analysis_sleeptotaltime"] = textOrNull(analysisSleeptotaltime);
    json["analysis_sleeptime"] = textOrNull(analysisSleeptime);
    json["analysis_wakeuptime"] = textOrNull(analysisWakeuptime);
    json["analysis_outbedtotaltime"] = textOrNull(analysisOutbedtotaltime);
    json["analysis_outbedcnt"] = textOrNull(analysisOutbedcnt);
    json["analysis_awakhalftotaltime"] = textOrNull(analysisAwakhalftotaltime);
    json["analysis_awakhalfcnt"] = textOrNull(analysisAwakhalfcnt);
    json["analysis_daylighttotaltime"] = textOrNull(analysisDaylighttotaltime);
    return json;
}

}  // namespace nocturna
