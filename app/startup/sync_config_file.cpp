/*
 * Writes the configuration held in memory, plus the three input folders from the preferences, to
 * one JSON file in the user's profile; off Windows it returns at once. A missing file is created
 * first, which may throw, and only then is the JSON built and the content replaced. The context
 * must already hold its configuration and preferences, since neither is asked for here.
 */
#include "app/startup/sync_config_file.h"

#include "app/config/preferences.h"
#include "app/context/app_context.h"
#include "app/logs/log_categories.h"
#include "app/platform/platform.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace nocturna {
namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::string storedFolder(const Preferences& prefs, const QString& key) {
    return prefs.getString(key).value_or(QString()).toStdString();
}

}  // namespace

void writeSyncConfigFile(const AppContext& context, const Platform& platform) {
    if (!platform.isWindows()) {
        return;
    }
    const std::optional<QString> profile = platform.environment(QStringLiteral("USERPROFILE"));
    if (!profile) {
        throw std::runtime_error("the environment variable USERPROFILE is not set");
    }
    qCInfo(lcFolders, "USERPROFILE Path -> %s", qUtf8Printable(*profile));

    const QString path = QDir(*profile).filePath(QStringLiteral(".sensorSyncConfig"));
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly, ownerOnly)) {
        throw std::runtime_error(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()).toStdString());
    }
    // Ends the open that created the file: a QFile that is still open cannot be opened again
    // below.
    file.close();

    nlohmann::ordered_json content = context.configuration().toJson();
    const Preferences& prefs = context.prefs();
    // The ordered JSON keeps insertion order: a key that toJson() already gave is overwritten in
    // place, a new one goes to the end. A folder never stored is written as an empty string.
    content["stateFolder"] = storedFolder(prefs, stateFolderKey);
    content["alarmFolder"] = storedFolder(prefs, alarmFolderKey);
    content["logFolder"] = storedFolder(prefs, logFolderKey);

    // A failed final write is not reported: the previous content stays.
    file.setPermissions(ownerOnly);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QByteArray::fromStdString(content.dump()));
    }
}

}  // namespace nocturna
