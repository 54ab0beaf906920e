#include "app/cloud/masked_json.h"
#include "app/http/wire_format.h"
#include "app/payloads/access_token_model.h"
#include "app/payloads/alarm_upload.h"
#include "app/payloads/get_token_model.h"
#include "app/payloads/night_analysis.h"
#include "app/payloads/sensor_parameters.h"
#include "app/payloads/sensor_registration.h"

#include <gtest/gtest.h>

namespace nocturna {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

TEST(PayloadRecords, AnalysisFormHasSixteenKeysInOrderWithNullsForUnset) {
    NightAnalysis form(QStringLiteral("01"), {.awakhalfTime = QStringLiteral("0")});
    const Json json = form.toJson();
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{
                                "sensor_id", "sensor_knd", "analysis_date", "start_time", "end_time", "awakhalf_time",
                                "analysis_time", "analysis_knd", "analysis_sleeptotaltime", "analysis_sleeptime",
                                "analysis_wakeuptime", "analysis_outbedtotaltime", "analysis_outbedcnt",
                                "analysis_awakhalftotaltime", "analysis_awakhalfcnt", "analysis_daylighttotaltime"}));
    EXPECT_EQ(json["sensor_knd"], "001");
    EXPECT_EQ(json["analysis_knd"], "01");
    EXPECT_EQ(json["awakhalf_time"], "0");
    EXPECT_TRUE(json["analysis_sleeptime"].is_null());
}

TEST(PayloadRecords, ParameterAndAlarmFormsInOrder) {
    EXPECT_EQ(SensorRegistration{.officeCode = QStringLiteral("O")}.toJson().dump(),
              R"({"office_code":"O","sensor_id":null,"sensor_knd":"001","sensor_uname":"","sensor_rname":""})");
    EXPECT_EQ(AlarmUpload{.sensorId = QStringLiteral("S")}.toJson().dump(),
              R"({"sensor_id":"S","sensor_knd":"001","alert_date":null,"alert_knd":null,"alert_knd_id":null,)"
              R"("alert_threshold":"1","alert_condition":"0"})");
}

TEST(PayloadRecords, ModelsReadWhatTheServiceSendsAndRejectTheRest) {
    const auto model = SensorParameters::fromJson(
        Json::parse(R"({"sensor_id":"S1","statics_param":{"start_time":"2000","analysis_knd":"02","end_time":null}})"));
    EXPECT_EQ(model.sensorId, QStringLiteral("S1"));
    EXPECT_EQ(model.staticsParam.analysisKnd, QStringLiteral("02"));
    EXPECT_FALSE(model.staticsParam.endTime.has_value());
    EXPECT_THROW(SensorParameters::fromJson(Json::parse(R"({"sensor_id":"S1","statics_param":[]})")),
                 std::runtime_error);
    EXPECT_THROW(SensorParameters::fromJson(Json::parse(R"({"sensor_id":"S1"})")), std::runtime_error);

    EXPECT_EQ(GetTokenModel::fromJson(Json::parse(R"({"token":"t","accesstoken":"a"})")).token(), "t");
    EXPECT_THROW(GetTokenModel::fromJson(Json::parse(R"({"token":"t"})")), std::runtime_error);
    EXPECT_THROW(GetTokenModel::fromJson(Json::parse(R"("text")")), std::runtime_error);
    EXPECT_FALSE(AccessTokenModel::fromJson(Json::object()).accesstoken.has_value());
    EXPECT_EQ(AccessTokenModel{}.toJson().dump(), R"({"accesstoken":null})");
}

TEST(MaskedJson, MasksSecretsAtAnyDepthAndLeavesNullsAndOtherKeys) {
    const Json body = Json::parse(
        R"({"id":"u","pw":"p","list":[{"token":"t","x":{"accesstoken":"a"}}],"accesstoken":null,"tokens":"kept"})");
    const QString expected = R"({"id":"u","pw":"******","list":[{"token":"******","x":{"accesstoken":"******"}}],)"
                             R"("accesstoken":null,"tokens":"kept"})";
    EXPECT_EQ(maskedJsonText(body), expected);

    // Masked where it lies, the value is whole again afterwards.
    Json owned = body;
    EXPECT_EQ(maskedJsonTextInPlace(owned), expected);
    EXPECT_EQ(owned, body);
    Json secretObject = Json::parse(R"({"token":{"pw":"p"},"n":[1,"pw"]})");
    EXPECT_EQ(maskedJsonTextInPlace(secretObject), R"({"token":"******","n":[1,"pw"]})");
    EXPECT_EQ(secretObject["token"]["pw"], "p");

    // Residents' names and notes are masked the same way; the sensor id stays.
    const Json sensors = Json::parse(R"({"statics_param":[{"sensor_id":"S1","sensor_uname":"n","Sensor_Rname":"r"}]})");
    EXPECT_EQ(maskedJsonText(sensors),
              R"({"statics_param":[{"sensor_id":"S1","sensor_uname":"******","Sensor_Rname":"******"}]})");
}

// A failure message may quote what it failed on; the secrets of the request
// it belongs to never show, wherever they sit in the body.
TEST(MaskedJson, SecretsQuotedInAMessageAreMasked) {
    const Json body = Json::parse(
        R"({"id":"office","pw":"p4ss","list":[{"token":"tok"},{"x":{"accesstoken":"acc"}}],"token":null,"note":""})");
    EXPECT_EQ(maskSecretsIn(QStringLiteral("bad p4ss near tok and acc, p4ss again; office stays"), body),
              QStringLiteral("bad ****** near ****** and ******, ****** again; office stays"));
    EXPECT_EQ(maskSecretsIn(QStringLiteral("nothing secret"), Json()), QStringLiteral("nothing secret"));
    EXPECT_EQ(maskSecretsIn(QStringLiteral("found [\"表 能子\",\"東棟\",\"S1\"]"),
                            Json::parse(R"([{"sensor_id":"S1","sensor_uname":"表 能子","sensor_rname":"東棟"}])")),
              QStringLiteral("found [\"******\",\"******\",\"S1\"]"));
}

TEST(WireFormat, FormFieldsAreFullyPercentEncodedAndJsonIsSentAsIs) {
    Json fields = Json::object();
    fields["id"] = "a b&c";
    fields["pw"] = "p+=ä";
    fields["token"] = nullptr;
    EXPECT_EQ(encodeBody(fields, QStringLiteral("application/x-www-form-urlencoded; charset=utf-8")),
              "id=a%20b%26c&pw=p%2B%3D%C3%A4&token=");
    EXPECT_EQ(encodeBody(fields, QStringLiteral("application/json; charset=utf-8")),
              R"({"id":"a b&c","pw":"p+=ä","token":null})");
}

}  // namespace
}  // namespace nocturna
