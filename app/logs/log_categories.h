#pragma once

#include <QLoggingCategory>

namespace nocturna {

// Failures the program lives through but an integrator must be able to find.
// Each area reports them with qCWarning or qCCritical under its category; the
// handler installed at start-up prints the message on standard error, as a
// plain line, and, once the local log folder is known, appends it to the
// day's "-error.log" as an "APPLICATION_ERROR" entry.
Q_DECLARE_LOGGING_CATEGORY(lcLogFiles)
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)
Q_DECLARE_LOGGING_CATEGORY(lcFolders)
Q_DECLARE_LOGGING_CATEGORY(lcSync)
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
// A log entry that could not be written: standard error only, as writing it
// to the log files would fail the same way again.
Q_DECLARE_LOGGING_CATEGORY(lcLostEntry)

}  // namespace nocturna
