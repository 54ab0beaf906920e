#include "app/scan/state_pass.h"

#include "app/cloud/cloud_api.h"
#include "app/cloud/masked_json.h"
#include "app/documents/files_in_folder.h"
#include "app/documents/sensor_file_text.h"
#include "app/documents/state_document.h"
#include "app/logs/log_categories.h"
#include "app/logs/log_files.h"
#include "app/outcome/failure_watch.h"
#include "app/outcome/sync_outcome.h"
#include "app/outcome/sync_outcomes.h"
#include "app/payloads/sensor_registration.h"
#include "app/record/kept_parameters.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nocturna {
namespace {

SensorRegistration sensorForm(const Configuration& config, const SensorFields& sensor) {
    SensorRegistration form;
    form.officeCode = require(config.officeCode, "officeCode");
    form.sensorId = sensor.serialNumber;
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
        QString id = *model.sensorId;
        return {std::move(id), std::move(model)};
    } catch (const std::exception& error) {
        throw std::runtime_error(maskSecretsIn(QString::fromUtf8(error.what()), body).toStdString());
    }
}

// Why the registration brought nothing back, from the first request of the
// pass that failed: the login before it may have been refused, or the cloud
// may have answered with an error, which "no reply" would hide.
std::string registrationFailure(const HttpFailureWatch& watch) {
    const std::optional<SyncFailure>& first = watch.firstFailure();
    const std::string status =
        watch.firstFailureStatus() ? " (" + std::to_string(*watch.firstFailureStatus()) + ")" : "";
    if (first && first->kind == SyncFailure::Kind::loginFailed) {
        return "the sensor registration was not made: the login was refused" + status;
    }
    if (first && first->kind == SyncFailure::Kind::serverError) {
        return "the sensor registration failed: the cloud answered with status " + std::to_string(first->status);
    }
    return "the sensor registration got no reply";
}

QCoro::Task<> submitStateData(ScanServices& services, std::vector<SensorRegistration> forms, HttpFailureWatch& watch) {
    const std::optional<HttpReply> reply = co_await iotSensor01Parameter({services.cloud, &watch}, std::move(forms));
    if (!reply) {
        throw std::runtime_error(registrationFailure(watch));
    }
    if (!reply->body.is_array()) {
        throw std::runtime_error("the sensor registration reply is not a JSON array");
    }
    auto& saved = services.memory.sensorParameters;
    for (const auto& entry : reply->body) {
        auto [id, model] = registeredSensor(entry, reply->body);
        saved.insert(id, std::move(model));
    }
}

// Registers the sensors of one state-info file and keeps the parameters the
// cloud service returns for them. False when the file is not well-formed XML
// or has another root; throws when the file cannot be read, the office code is
// missing or the registration fails.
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
    if (!forms.empty()) {
        co_await submitStateData(services, std::move(forms), passWatch);
    }
    co_return true;
}

constexpr SyncFailure::Folder stateFolder = SyncFailure::Folder::state;

enum class StateFolderScan { folderNotSet, noStateFile, scanned };

QCoro::Task<StateFolderScan> toScanStateFolder(ScanServices& services, HttpFailureWatch& watch) {
    QString text = QStringLiteral("StateFolder scanning begin\n");
    const std::optional<QString> folder = services.context.prefs().getString(stateFolderKey);
    if (!folder) {
        services.logs.write(text + QStringLiteral("StateFolder is null, scanning end."), category::stateInfo);
        co_return StateFolderScan::folderNotSet;
    }
    co_await refreshAccessToken({services.cloud, &watch});
    text += QStringLiteral("-> ") + *folder;
    const QList<FoundFile> files =
        filesEndingWith(services.seams.platform(), *folder, QStringLiteral("NemuriScanStateInfo.xml"));
    for (const FoundFile& file : files) {
        text += QStringLiteral("\nto process ") + file.listedPath;
    }
    if (files.isEmpty()) {
        text += QStringLiteral("\nNo file named NemuriScanStateInfo.xml in the folder: no sensor is registered.");
    }
    services.logs.write(text, category::stateInfo);
    for (const FoundFile& file : files) {
        if (!co_await registerSensorsOf(services, file.path, watch)) {
            services.logs.write(QStringLiteral("StateInfo skipped ") + file.listedPath +
                                    QStringLiteral(": not a readable state-info document"),
                                category::stateInfo);
        }
    }
    co_return files.isEmpty() ? StateFolderScan::noStateFile : StateFolderScan::scanned;
}

// A record that cannot keep them costs only the next restart's knowledge of
// them; the pass itself went through.
void keepParametersOfThisPass(ScanServices& services) {
    try {
        keepSensorParameters(services.context.database(), services.memory.sensorParameters);
    } catch (const std::exception& error) {
        services.logs.write(QStringLiteral("StateFolder parameters not kept: ") + QString::fromUtf8(error.what()),
                            category::stateInfo);
    }
}

// Why a pass that threw failed: a cause the user can act on, else the first
// request that failed.
SyncFailure failureOfPass(const std::exception& error, const HttpFailureWatch& watch) {
    if (const std::optional<SyncFailure> named = syncFailureOf(error, stateFolder)) {
        return *named;
    }
    return watch.firstFailure().value_or(SyncFailure{});
}

}  // namespace

QCoro::Task<bool> runStatePass(ScanServices& services, HttpFailureWatch* enclosing) {
    HttpFailureWatch watch(enclosing);
    StateFolderScan scan = StateFolderScan::folderNotSet;
    try {
        scan = co_await toScanStateFolder(services, watch);
    } catch (const std::exception& error) {
        services.logs.write(QStringLiteral("StateFolder scanning failed: ") + QString::fromUtf8(error.what()),
                            category::stateInfo);
        // A pass the end of the run cut short failed by no fault of the
        // cloud or the folder: the window keeps the outcome it showed.
        if (!services.cloud.stopping()) {
            services.outcomes.record(SyncPass::stateInfo,
                                     outcomeNow(services.seams.clock(), failureOfPass(error, watch)));
        }
        throw;
    }
    std::optional<SyncFailure> folderProblem;
    if (scan == StateFolderScan::folderNotSet) {
        folderProblem = SyncFailure{.kind = SyncFailure::Kind::folderNotSet, .folder = stateFolder};
    } else if (scan == StateFolderScan::noStateFile) {
        folderProblem = SyncFailure{.kind = SyncFailure::Kind::fileMissing, .folder = stateFolder};
    }
    SyncOutcome outcome = outcomeNow(services.seams.clock(), folderProblem);
    outcome.afterRetries = !folderProblem && watch.sawRetries();
    services.outcomes.record(SyncPass::stateInfo, outcome);
    const bool ran = scan != StateFolderScan::folderNotSet;
    if (ran) {
        keepParametersOfThisPass(services);
    }
    co_return ran;
}

QCoro::Task<> runUnattendedStatePass(ScanServices& services) {
    try {
        co_await runStatePass(services);
    } catch (const std::exception& error) {
        // Logged by the pass in the day's log; a pass nobody waits for ends
        // here, so the error log is told as well, unless the end of the run
        // stopped it.
        if (!services.cloud.stopping()) {
            qCWarning(lcSync, "state-info pass failed: %s", error.what());
        }
    }
}

}  // namespace nocturna
