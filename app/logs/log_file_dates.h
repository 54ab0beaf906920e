#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace nocturna {

// "yyyy-MM-dd" of a local date-time: the stem of that day's log file names.
QString logFileDate(const QDateTime& when);

// The date a log file's name stands for, once its "-error.log",
// "-network.log" or ".log" ending is removed; nothing when what remains is not
// exactly a date.
std::optional<QDate> dateOfLogFileName(const QString& fileName);

// Whole days of elapsed time from `from` to `to`, truncated toward zero.
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to);

}  // namespace nocturna
