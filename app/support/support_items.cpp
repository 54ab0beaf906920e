#include "app/support/support_items.h"

#include "app/config/configuration_file.h"
#include "app/config/preferences.h"
#include "app/documents/sensor_file_text.h"
#include "app/documents/state_document.h"
#include "app/support/record_summary.h"
#include "app/support/secrets_in_text.h"
#include "app/support/support_sections.h"

#include <QDir>
#include <QFile>

namespace nocturna {
namespace {

QByteArray utf8(const QString& text) { return text.toUtf8(); }

// The password of the configuration file as it stands now, which may differ
// from the one the run read at start.
void addConfiguredPassword(SecretsInText& secrets, const QString& configPath) {
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    try {
        if (const std::optional<QString> pw = readConfiguration(file.readAll()).pw) {
            secrets.addKnownValue(*pw);
        }
    } catch (const std::exception&) {
        // A file that does not read as a configuration holds no password
        // this can name; the key patterns still hide one written as JSON.
    }
}

// The residents' names and notes of the stored state-info file: a text
// that quotes one without its key (an error page that echoed a request)
// hides it all the same.
void addResidentsOfStateFile(SecretsInText& secrets, const std::vector<StoredFolder>& folders) {
    for (const StoredFolder& folder : folders) {
        if (folder.key != stateFolderKey || folder.path.isEmpty()) {
            continue;
        }
        const QString path = QDir(folder.path).filePath(QStringLiteral("NemuriScanStateInfo.xml"));
        if (!QFile::exists(path)) {
            return;
        }
        try {
            const std::optional<std::vector<SensorFields>> sensors = readSensors(readSensorText(path).text);
            for (const SensorFields& sensor : sensors.value_or(std::vector<SensorFields>{})) {
                secrets.addKnownValue(sensor.name.value_or(QString()));
                secrets.addKnownValue(sensor.memo.value_or(QString()));
            }
        } catch (const std::exception&) {
            // An unreadable state file names nobody the logs could quote.
        }
    }
}

}  // namespace

std::vector<SupportItem> supportItems(const SupportInputs& inputs) {
    std::vector<SupportItem> items = {
        {QStringLiteral("version.txt"), utf8(versionSection(inputs.versionText))},
        {QStringLiteral("system.txt"), utf8(systemSection())},
        {QStringLiteral("configuration.txt"), utf8(configurationSection(inputs.configPath))},
        {QStringLiteral("folders.txt"), utf8(storedFoldersSection(inputs.storedFolders, inputs.logFolder))},
        {QStringLiteral("folder-check.txt"), utf8(folderCheckSection(inputs.storedFolders, inputs.logFolder))},
        {QStringLiteral("record.txt"), utf8(recordSummary(inputs.recordPath))},
        {QStringLiteral("connection.txt"), utf8(inputs.connection)},
    };
    for (SupportItem& log : recentLogFiles(inputs.logFolder, inputs.now.date())) {
        items.push_back(std::move(log));
    }
    return items;
}

std::vector<SupportItem> maskedSupportItems(const SupportInputs& inputs, std::vector<SupportItem> items) {
    SecretsInText secrets;
    for (const QString& secret : inputs.knownSecrets) {
        secrets.addKnownValue(secret);
    }
    addConfiguredPassword(secrets, inputs.configPath);
    addResidentsOfStateFile(secrets, inputs.storedFolders);
    for (SupportItem& item : items) {
        item.content = secrets.masked(QString::fromUtf8(item.content)).toUtf8();
    }
    return items;
}

}  // namespace nocturna
