/*
 * Builds the start-up errors, one factory for each kind of failure, since the constructor is
 * private. Each pairs a readable message with the step and, where one is concerned, the path, so a
 * caller can show its own wording without parsing the message.
 */
#include "app/startup/startup_error.h"

namespace nocturna {

StartupError StartupError::preferenceStore(const std::exception& cause) {
    return {std::string("cannot open the preference store: ") + cause.what(), Step::preferenceStore};
}

StartupError StartupError::logFolderUnknown(const std::exception& cause) {
    return {std::string("cannot choose the local log folder: ") + cause.what(), Step::logFolderUnknown};
}

// Takes no cause, because creating a directory reports only success or failure.
StartupError StartupError::logFolderNotCreated(const QString& folder) {
    return {QStringLiteral("cannot create the local log folder %1").arg(folder).toStdString(),
            Step::logFolderNotCreated, folder};
}

StartupError StartupError::logFilesNotReady(const QString& folder, const std::exception& cause) {
    return {std::string("cannot prepare the log files: ") + cause.what(), Step::logFilesNotReady, folder};
}

// The flag changes only the step, missing or unreadable; the message has the same form for both.
StartupError StartupError::configUnreadable(const QString& path, const QString& reason, bool exists) {
    return {QStringLiteral("cannot read the configuration file %1: %2").arg(path, reason).toStdString(),
            exists ? Step::configUnreadable : Step::configMissing, path};
}

StartupError StartupError::configNotJson(const QString& path, std::size_t byte) {
    StartupError error(QStringLiteral("the configuration file %1 is not valid JSON (syntax error at byte %2)")
                           .arg(path)
                           .arg(byte)
                           .toStdString(),
                       Step::configNotJson, path);
    // Set after construction because the constructor has no parameter for it; errors from the
    // other factories keep 0 here.
    error.syntaxErrorByte_ = byte;
    return error;
}

StartupError StartupError::configNumberOutOfRange(const QString& path) {
    return {
        QStringLiteral("the configuration file %1 is not valid JSON (a number out of range)").arg(path).toStdString(),
        Step::configNumberOutOfRange, path};
}

StartupError StartupError::configInvalid(const QString& path, const ConfigError& error) {
    StartupError invalid(QStringLiteral("the configuration file %1 is invalid: %2")
                             .arg(path, QString::fromUtf8(error.what()))
                             .toStdString(),
                         Step::configInvalid, path);
    // Fault and key are copied out, so they remain readable after the caught configuration error
    // is gone. For other steps the fault keeps its default and means nothing, so check the step
    // first.
    invalid.configFault_ = error.fault();
    invalid.configKey_ = error.key();
    return invalid;
}

StartupError StartupError::syncFileNotWritten(const std::exception& cause) {
    return {std::string("cannot write the sync configuration file: ") + cause.what(), Step::syncFileNotWritten};
}

StartupError StartupError::profileFolderUnset() {
    return {"the environment variable USERPROFILE is not set", Step::profileFolderUnset};
}

}  // namespace nocturna
