#include "tests/support/cloud_home.h"

#include "app/http_tools/http_manager.h"
#include "app/tools/init_sync_tool.h"

#include <QDir>

namespace nocturna::testing {

void CloudHome::SetUp() {
    TempHome::SetUp();
    HttpManager::setTransferTimeout(std::chrono::seconds(10));
    InitSyncTool::setDefaultConfig(
        DefaultConfig::fromJson(nlohmann::ordered_json::parse(fullConfigJson().toStdString())));
    startStandin();
}

void CloudHome::TearDown() {
    if (standin) {
        standin->stop();
    }
    TempHome::TearDown();
}

void CloudHome::startStandin(sim::CloudStandinOptions options) {
    if (standin) {
        standin->stop();
    }
    standin = std::make_unique<sim::CloudStandin>(std::move(options));
    standin->start();
    HttpManager::setBaseUrl(QString::fromStdString(standin->baseUrl()));
}

nlohmann::ordered_json CloudHome::requestsTo(const std::string& path) const {
    nlohmann::ordered_json matching = nlohmann::ordered_json::array();
    for (const auto& request : standin->requests()) {
        if (request["path"] == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

QString CloudHome::allLogs() const {
    QString logs;
    for (const QString& name : QDir(logFolder()).entryList(QDir::Files)) {
        logs += readText(logFolder() + '/' + name);
    }
    return logs;
}

}  // namespace nocturna::testing
