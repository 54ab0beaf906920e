#include "app/tools/file_handler_state_info.h"

#include "app/http_tools/form/iot_sensor01_parameter_form.h"
#include "app/http_tools/http_request.h"
#include "app/tools/init_sync_tool.h"
#include "app/tools/input_file_text.h"
#include "app/tools/saved_parameter_models.h"

#include <QXmlStreamReader>

#include <optional>
#include <stdexcept>
#include <vector>

namespace nocturna {
namespace {

// Deeper than any state file the sensor system writes; a file nested further
// is refused rather than read.
constexpr int deepestElement = 64;

// The three fields of one sensor element, as the text of its child elements.
struct SensorFields {
    std::optional<QString> serialNumber;
    std::optional<QString> name;
    std::optional<QString> memo;
};

bool keepsText(const QXmlStreamReader& reader) { return reader.isCDATA() || !reader.text().trimmed().isEmpty(); }

std::optional<QString>* fieldNamed(SensorFields& sensor, QStringView name) {
    if (name == QLatin1String("SerialNumber")) {
        return &sensor.serialNumber;
    }
    if (name == QLatin1String("Name")) {
        return &sensor.name;
    }
    if (name == QLatin1String("Memo")) {
        return &sensor.memo;
    }
    return nullptr;
}

// The sensors of a state-info document in document order; nothing when it is
// not well-formed XML (a second document type declaration included), has
// another root or nests deeper than any real file. Read as a stream: time
// grows with the size of the file, however deep it nests. A field's text is
// all the text inside it; white space alone is no text.
std::optional<std::vector<SensorFields>> readSensors(const QString& text) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    std::vector<SensorFields> sensors;
    std::optional<QString>* field = nullptr;
    QString rootName;
    int depth = 0;
    int documentTypes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > deepestElement) {
                    return std::nullopt;
                }
                if (depth == 1) {
                    rootName = reader.qualifiedName().toString();
                } else if (depth == 2) {
                    sensors.emplace_back();
                } else if (depth == 3) {
                    // The last of repeated fields wins, as it always did.
                    field = fieldNamed(sensors.back(), reader.qualifiedName());
                    if (field) {
                        *field = QString();
                    }
                }
                break;
            case QXmlStreamReader::EndElement:
                if (depth == 3) {
                    field = nullptr;
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (field && keepsText(reader)) {
                    **field += reader.text();
                }
                break;
            case QXmlStreamReader::DTD:
                if (++documentTypes > 1) {
                    return std::nullopt;
                }
                break;
            default:
                break;
        }
    }
    if (reader.hasError() || rootName != QLatin1String("NemuriScanStateInfo")) {
        return std::nullopt;
    }
    return sensors;
}

IotSensor01ParameterForm sensorForm(const SensorFields& sensor) {
    IotSensor01ParameterForm form;
    form.officeCode = require(InitSyncTool::defaultConfig().officeCode, "officeCode");
    form.sensorId = sensor.serialNumber;
    if (sensor.name) {
        form.sensorUname = sensor.name;
    }
    if (sensor.memo) {
        form.sensorRname = sensor.memo;
    }
    return form;
}

QCoro::Task<> submitStateData(std::vector<IotSensor01ParameterForm> forms) {
    const std::optional<HttpReply> reply = co_await iotSensor01Parameter(std::move(forms));
    if (!reply) {
        throw std::runtime_error("the sensor registration got no reply");
    }
    if (!reply->body.is_array()) {
        throw std::runtime_error("the sensor registration reply is not a JSON array");
    }
    auto& saved = savedIotSensor01ParameterModels();
    for (const auto& entry : reply->body) {
        IotSensor01ParameterModel model = IotSensor01ParameterModel::fromJson(entry);
        if (!model.sensorId) {
            throw std::runtime_error("a sensor registration reply entry has no \"sensor_id\"");
        }
        const QString id = *model.sensorId;
        saved.insert(id, std::move(model));
    }
}

}  // namespace

QCoro::Task<bool> xmlStateInfo(QString path) {
    const std::optional<std::vector<SensorFields>> sensors =
        readSensors(readSensorFile(path, QStringLiteral("StateInfo Not utf8 decode with ShiftJIS")));
    if (!sensors) {
        co_return false;
    }
    std::vector<IotSensor01ParameterForm> forms;
    forms.reserve(sensors->size());
    for (const SensorFields& sensor : *sensors) {
        forms.push_back(sensorForm(sensor));
    }
    if (!forms.empty()) {
        co_await submitStateData(std::move(forms));
    }
    co_return true;
}

}  // namespace nocturna
