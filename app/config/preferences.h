#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace nocturna {

// Preference keys of the four folders the user chooses.
inline const QString stateFolderKey = QStringLiteral("stateFolderKey");
inline const QString alarmFolderKey = QStringLiteral("alarmFolderKey");
inline const QString logFolderKey = QStringLiteral("logFolderKey");
inline const QString localLogFolderKey = QStringLiteral("localLogFolderKey");

// The key-value store kept between runs.
class Preferences {
public:
    explicit Preferences(std::unique_ptr<QSettings> settings);
    ~Preferences();

    // The store of the current user (follows XDG_CONFIG_HOME on Linux).
    static std::unique_ptr<Preferences> openUserStore();
    // A store kept in one INI file, for tests and tools.
    static std::unique_ptr<Preferences> openFile(const QString& path);

    std::optional<QString> getString(const QString& key) const;
    // Stores and flushes the value; throws when the store cannot be written,
    // and the key then reads as it did before.
    void setString(const QString& key, const QString& value);
    // Takes the key out of the store; throws when the store cannot be written.
    void remove(const QString& key);

private:
    void flush(const QString& key);

    std::unique_ptr<QSettings> settings_;
};

}  // namespace nocturna
