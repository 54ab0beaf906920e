#pragma once

#include "app/config/configuration.h"

#include <QString>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace nocturna {

// A start-up step that failed. Its message (for the console and the log
// files) says which step and why; the step, with the file or folder and
// what was wrong in the configuration where there is one, lets the window
// say the same to the office staff in their words.
class StartupError : public std::runtime_error {
public:
    enum class Step {
        preferenceStore,
        logFolderUnknown,
        logFolderNotCreated,
        logFilesNotReady,
        configUnreadable,
        configMissing,
        configNotJson,
        configNumberOutOfRange,
        configInvalid,
        syncFileNotWritten,
        profileFolderUnset,
    };

    Step step() const { return step_; }
    // The configuration file or the log folder, when the step concerns one.
    const QString& path() const { return path_; }
    // Where the configuration's syntax broke (configNotJson).
    std::size_t syntaxErrorByte() const { return syntaxErrorByte_; }
    // What was wrong with the configuration, and in which key (configInvalid).
    ConfigError::Fault configFault() const { return configFault_; }
    const std::string& configKey() const { return configKey_; }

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
    StartupError(const std::string& message, Step step, QString path = {})
        : std::runtime_error(message), step_(step), path_(std::move(path)) {}

    Step step_;
    QString path_;
    std::size_t syntaxErrorByte_ = 0;
    ConfigError::Fault configFault_ = ConfigError::Fault::notAnObject;
    std::string configKey_;
};

}  // namespace nocturna
