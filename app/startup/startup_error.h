#pragma once

#include "app/config/configuration.h"

#include <QString>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace nocturna {

// A start-up step that failed. Its message (for the console and the log
// files) says which step and why; its explanation says the same to the
// office staff, in Japanese, with the file or folder and the configuration
// key where there is one.
class StartupError : public std::runtime_error {
public:
    StartupError(const std::string& message, QString explanation)
        : std::runtime_error(message), explanation_(std::move(explanation)) {}

    const QString& explanation() const { return explanation_; }

    static StartupError preferenceStore(const std::exception& cause);
    static StartupError logFolderUnknown(const std::exception& cause);
    static StartupError logFolderNotCreated(const QString& folder);
    static StartupError logFilesNotReady(const QString& folder, const std::exception& cause);
    static StartupError configUnreadable(const QString& path, const QString& reason, bool exists);
    static StartupError configNotJson(const QString& path, std::size_t byte);
    static StartupError configNumberOutOfRange(const QString& path);
    static StartupError configInvalid(const QString& path, const ConfigError& error);
    static StartupError syncFileNotWritten(const std::exception& cause);
    static StartupError profileFolderUnset();

private:
    QString explanation_;
};

// What the user is told about a start-up that failed: the explanation of a
// StartupError, else a general sentence followed by the error's own text.
QString startupFailureExplanation(const std::exception& error);

}  // namespace nocturna
