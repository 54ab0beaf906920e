#pragma once

#include <QChar>
#include <QString>

#include <optional>
#include <vector>

namespace nocturna {

// One mounted drive and the bytes still available to the current user on it.
struct DriveSpace {
    QString root;    // "C:\\" on Windows, a mount point elsewhere
    QString device;  // device name as the system reports it
    qint64 bytesAvailable = 0;
};

// What the program needs to know about the machine it runs on. Windows rules
// (backslash joins, USERPROFILE, drive matching) are decided here, never by
// preprocessor branches in the logic, so tests can run them on any system.
class Platform {
public:
    virtual ~Platform() = default;

    virtual bool isWindows() const = 0;
    virtual QChar pathSeparator() const = 0;
    virtual std::optional<QString> environment(const QString& name) const = 0;
    // The per-application support folder, created when missing. Throws when
    // the system cannot name or create one.
    virtual QString supportFolder() const = 0;
    // Mounted drives with their free space. Throws when the query fails.
    virtual std::vector<DriveSpace> drives() const = 0;

    // Joins a name of our own to a folder with the platform's separator.
    QString join(const QString& folder, const QString& name) const { return folder + pathSeparator() + name; }
    // The path written with the platform's separator, as its users type and
    // read paths. Elsewhere than on Windows a backslash is an ordinary
    // character of a name and stays.
    QString nativeSeparators(QString path) const {
        return pathSeparator() == QChar('/') ? path : path.replace(QChar('/'), pathSeparator());
    }
};

// The platform this process runs on.
class SystemPlatform final : public Platform {
public:
    bool isWindows() const override;
    QChar pathSeparator() const override;
    std::optional<QString> environment(const QString& name) const override;
    QString supportFolder() const override;
    std::vector<DriveSpace> drives() const override;
};

}  // namespace nocturna
