/*
 * Composes the whole message before the base class is constructed: each constructor passes its own
 * position text, empty when the file as a whole is meant, to one shared helper, and prints row and
 * field numbers exactly as the caller gave them.
 */
#include "app/sleep_log/sleep_log_error.h"

namespace nocturna {
namespace {

std::string message(const QString& path, const QString& where, const QString& reason) {
    return (QStringLiteral("sleep log \"") + path + u'"' + where + QStringLiteral(": ") + reason).toStdString();
}

}  // namespace

SleepLogError::SleepLogError(const QString& path, const QString& reason)
    : std::runtime_error(message(path, QString(), reason)) {}

SleepLogError::SleepLogError(const QString& path, qsizetype row, const QString& reason)
    : std::runtime_error(message(path, QStringLiteral(", row %1").arg(row), reason)) {}

SleepLogError::SleepLogError(const QString& path, qsizetype row, qsizetype field, const QString& reason)
    : std::runtime_error(message(path, QStringLiteral(", row %1, field %2").arg(row).arg(field), reason)) {}

}  // namespace nocturna
