#pragma once

#include "app/sleep_log/sleep_log.h"
#include "app/text/shift_jis.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace nocturna::testing {

// Sleep-log texts laid out as the sensor system writes them, rows joined with
// "\r\n". Tests change single rows to show one rule at a time.
inline QString periodRow(const QString& start, const QString& end) {
    return QStringLiteral("測定期間:") + start + QStringLiteral(" - ") + end;
}

inline const QString dailyHeader = QStringLiteral(
    "日時,睡眠時間[分],在床時間[分],入眠時刻,起床時刻,睡眠効率[%],離床回数[回],中途覚醒時間[分],離床回数");
inline const QString perMinuteHeader = QStringLiteral("日時,状態,活動量[count/分]");

// One per-minute row per character of `states`, a minute apart from `first`.
inline QStringList minuteRows(const QDateTime& first, const QString& states) {
    QStringList rows;
    for (qsizetype i = 0; i < states.size(); ++i) {
        rows << first.addSecs(60 * i).toString(QStringLiteral("yyyy/M/d H:mm")) + u',' + states[i] +
                    QStringLiteral(",0");
    }
    return rows;
}

inline QString joinRows(const QStringList& rows) { return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// A log written as text, in UTF-8.
inline SleepLog parseText(const QString& text) {
    return SleepLog::parse(text.toUtf8(), decodeShiftJisReplacingInvalid);
}

inline SleepLog parseRows(const QStringList& rows) { return parseText(joinRows(rows)); }

}  // namespace nocturna::testing
