#include "tests/support/cloud_home.h"

#include "app/cloud/cloud_api.h"
#include "app/cloud/cloud_client.h"

#include <QDir>

namespace nocturna::testing {

void CloudHome::SetUp() {
    TempHome::SetUp();
    cloud().setTransferTimeout(std::chrono::seconds(10));
    context().setConfiguration(Configuration::fromJson(nlohmann::ordered_json::parse(fullConfigJson().toStdString())));
    startStandin();
}

void CloudHome::TearDown() {
    // The pointer is still null if SetUp ended before startStandin().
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
    // The new instance has its own address, so the client must be redirected after each restart.
    cloud().setBaseUrl(QString::fromStdString(standin->baseUrl()));
}

sim::SampleTree CloudHome::useSampleFolders(int sensors, unsigned seed) {
    sim::SampleDataOptions options;
    options.outputDir = path("data");
    options.sensors = sensors;
    options.days = 2;
    options.seed = seed;
    sim::SampleTree tree = sim::writeSampleTree(options);
    sim::CloudStandinOptions standinOptions;
    standinOptions.paramsFile = tree.paramsFile.toStdString();
    startStandin(standinOptions);
    awaitTask(getToken(cloud(), QStringLiteral("nocturna-dev"), QStringLiteral("dev-password")));
    context().prefs().setString(stateFolderKey, path("data/state"));
    context().prefs().setString(alarmFolderKey, path("data/alarm"));
    context().prefs().setString(logFolderKey, tree.logFolder);
    return tree;
}

nlohmann::ordered_json CloudHome::requestsTo(const std::string& path) const {
    // Starting from an explicit array makes no matches come out as [] rather than null.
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
        // Files are joined in QDir's default name order with no separator added between them.
        logs += readText(logFolder() + '/' + name);
    }
    return logs;
}

}  // namespace nocturna::testing
