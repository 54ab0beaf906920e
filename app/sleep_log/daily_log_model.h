#pragma once

#include <nlohmann/json.hpp>

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace nocturna {

// One per-minute sample of a sleep log as the analysis reads it: a view of
// its time as the file's bytes, valid while the log lives (the whole
// analysis), and the state's code.
struct DailyLogView {
    // Read as a date-time from its ASCII bytes (see DatePattern).
    QByteArrayView date;
    // The state text's character when it has exactly one, else 0: the
    // analysis counts only the one-character states "0" and "2".
    char16_t state;

    static char16_t stateCodeOf(QStringView stateText) {
        return stateText.size() == 1 ? stateText.front().unicode() : 0;
    }
};

// One per-minute sample of a sleep log: its time exactly as written
// ("2023/10/7 20:00") and its state code. It owns its texts, so it may
// outlive the log it was read from.
struct DailyLogModel {
    QString date;
    QString state;

    nlohmann::ordered_json toJson() const;
};

}  // namespace nocturna
