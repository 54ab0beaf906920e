/*
 * Turns dates into the stems of log file names and back, and counts the days by which old files
 * are judged.
 */
#include "app/logs/log_file_dates.h"

#include <QRegularExpression>

namespace nocturna {

QString logFileDate(const QDateTime& when) { return when.toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<QDate> dateOfLogFileName(const QString& fileName) {
    QString stem = fileName;
    if (stem.endsWith(QStringLiteral("-error.log"))) {
        // 10 is the length of "-error.log": "2024-05-01-error.log" leaves "2024-05-01".
        stem.chop(10);
    } else if (stem.endsWith(QStringLiteral("-network.log"))) {
        stem.chop(12);
    } else {
        stem.remove(QStringLiteral(".log"));
    }
    static const QRegularExpression datePattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = datePattern.match(stem);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern also accepts "2024-02-30", which is no real date.
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    // 47 hours give 1, and -47 hours give -1.
    return from.msecsTo(to) / (24LL * 60 * 60 * 1000);
}

}  // namespace nocturna
