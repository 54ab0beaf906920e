/*
 * Reads one state-info file, turns each sensor in it into a registration form and sends the forms
 * in a single request. The parameters that come back are stored by sensor id in the services'
 * memory. The forms are complete before anything is sent, so a missing office code stops the file
 * with no registration made.
 */
#include "app/scan/state_file_registration.h"

#include "app/cloud/cloud_api.h"
#include "app/cloud/masked_json.h"
#include "app/documents/sensor_file_text.h"
#include "app/documents/state_document.h"
#include "app/payloads/sensor_registration.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nocturna {
namespace {

SensorRegistration sensorForm(const Configuration& config, const SensorFields& sensor) {
    SensorRegistration form;
    form.officeCode = require(config.officeCode, "officeCode");
    form.sensorId = sensor.serialNumber;
    // A sensor without a name or memo leaves that form field unset.
    if (sensor.name) {
        form.sensorUname = sensor.name;
    }
    if (sensor.memo) {
        form.sensorRname = sensor.memo;
    }
    return form;
}

// One entry of the registration reply as its sensor id and parameters. The
// reason an entry is refused quotes the entry, which may hold residents'
// names: they are masked as everywhere else a body is logged.
std::pair<QString, SensorParameters> registeredSensor(const nlohmann::ordered_json& entry,
                                                      const nlohmann::ordered_json& body) {
    try {
        SensorParameters model = SensorParameters::fromJson(entry);
        if (!model.sensorId) {
            throw std::runtime_error("a sensor registration reply entry has no \"sensor_id\"");
        }
        // Copied rather than moved out, so the stored parameters keep their own id.
        QString id = *model.sensorId;
        return {std::move(id), std::move(model)};
    } catch (const std::exception& error) {
        throw std::runtime_error(maskSecretsIn(QString::fromUtf8(error.what()), body).toStdString());
    }
}

// The forms come by value because the coroutine suspends at the request and must own them; the
// references have to stay valid until it ends.
QCoro::Task<> submitStateData(ScanServices& services, std::vector<SensorRegistration> forms, HttpFailureWatch& watch) {
    const std::optional<HttpReply> reply = co_await iotSensor01Parameter({services.cloud, &watch}, std::move(forms));
    if (!reply) {
        throw std::runtime_error("the sensor registration got no reply");
    }
    if (!reply->body.is_array()) {
        throw std::runtime_error("the sensor registration reply is not a JSON array");
    }
    auto& saved = services.memory.sensorParameters;
    // Entries are stored as they are read: if the third of five is refused, the first two stay
    // stored and the last two are not read.
    for (const auto& entry : reply->body) {
        auto [id, model] = registeredSensor(entry, reply->body);
        saved.insert(id, std::move(model));
    }
}

}  // namespace

QCoro::Task<bool> registerSensorsOf(ScanServices& services, QString path, HttpFailureWatch& passWatch) {
    const std::optional<std::vector<SensorFields>> sensors =
        readSensors(readSensorFile(path, QStringLiteral("StateInfo Not utf8 decode with ShiftJIS")));
    if (!sensors) {
        co_return false;
    }
    std::vector<SensorRegistration> forms;
    forms.reserve(sensors->size());
    for (const SensorFields& sensor : *sensors) {
        forms.push_back(sensorForm(services.context.configuration(), sensor));
    }
    // A file with no sensors sends no request and still counts as done.
    if (!forms.empty()) {
        co_await submitStateData(services, std::move(forms), passWatch);
    }
    co_return true;
}

}  // namespace nocturna
