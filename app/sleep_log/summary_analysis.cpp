/*
 * Copies the log's own daily summary into one record in a single pass over the rows. Row 1
 * supplies the period, and later rows set the serial, open the daily section or, inside it,
 * overwrite the record, so the last daily row taken wins. The pass ends at the per-minute header
 * or after the last row. Values met on the way are held in a Reading and reach the record only
 * together with a daily row; without one the record keeps its initial values.
 */
#include "app/sleep_log/summary_analysis.h"

#include "app/sleep_log/sleep_log_error.h"
#include "app/sleep_log/sleep_log_rules.h"
#include "app/text/date_pattern.h"
#include "app/text/local_instants.h"

namespace nocturna {
namespace {

// Patterns for reading the log stand beside those for writing the record: a clock time is read
// with "H:mm" and written with "HH:mm", so "6:05" becomes "06:05".
struct Patterns {
    DatePattern period{u"yyyy/MM/dd H:mm"};
    DatePattern minute{u"yyyy/MM/dd HH:mm"};
    DatePattern day{u"yyyy/M/d"};
    DatePattern dayWritten{u"yyyy/MM/dd"};
    DatePattern clock{u"H:mm"};
    DatePattern clockWritten{u"HH:mm"};
    DatePattern stamp{u"yyyy/MM/dd HH:mm:ss"};
    DatePattern timeOfDay{u"HHmm"};
};

// Built on the first call and shared from then on, so the patterns are not constructed again for
// each row.
const Patterns& patterns() {
    static const Patterns instance;
    return instance;
}

// The values read so far while going through the rows.
struct Reading {
    QString path;
    // When this analysis ran, as every daily row records it.
    QString analysisDate;
    QString serial;
    // Both period texts are already in the record's form, and stay empty until row 1 has been
    // read.
    QString periodStart;
    QString periodEnd;
    // Set by the daily header and cleared by a filled row whose first field is no date; a further
    // daily header would set it again.
    bool inDailySection = false;
    // Daily rows come day after day: their midnights are known from the last.
    LocalInstants instants;
};

QString periodPoint(const Reading& reading, const QString& part, const char* which) {
    const std::optional<CivilDateTime> value = patterns().period.readCivil(part);
    if (!value) {
        throw SleepLogError(reading.path, 1, 1,
                            QStringLiteral("the period %1 \"%2\" is not a date-time \"yyyy/MM/dd H:mm\"")
                                .arg(QLatin1String(which), part));
    }
    return patterns().minute.write(value->toLocal());
}

// Field 4 or 5: a clock time "H:mm", written "HH:mm".
QString clockTime(const Reading& reading, const SleepLogRow& row, qsizetype fieldNumber) {
    const SleepLogField field = row.field(fieldNumber);
    // A plain number is refused before the pattern is tried, with a message of its own.
    if (field.isNumber()) {
        throw SleepLogError(reading.path, row.number(), fieldNumber,
                            QStringLiteral("the number %1 stands where a time \"H:mm\" is required").arg(field.text()));
    }
    const std::optional<CivilDateTime> value = patterns().clock.readCivil(field.bytes());
    if (!value) {
        throw SleepLogError(reading.path, row.number(), fieldNumber,
                            QStringLiteral("\"%1\" is not a time \"H:mm\"").arg(field.characters()));
    }
    return patterns().clockWritten.write(*value);
}

// Fields 2, 4, 5, 8 and 9 all filled, looked at in this order.
bool isFilledDailyRow(const Reading& reading, const SleepLogRow& row) {
    // The order decides between skipping and failing: a row with an empty field 2 is skipped even
    // if it ends there, while a row that is filled as far as it goes but ends before field 9
    // throws.
    for (const qsizetype fieldNumber : {2, 4, 5, 8, 9}) {
        if (requireField(reading.path, row, fieldNumber).isEmptyText()) {
            return false;
        }
    }
    return true;
}

// A daily summary row overwrites the record; a first field that is no date
// ends the daily section instead (a totals or averages line).
void takeDailyRow(Reading& reading, const SleepLogRow& row, NightAnalysis& record) {
    const SleepLogField first = row.first();
    // The date is tested before the clock times are read, so a totals line ends the section
    // instead of being refused for its fields 4 and 5.
    const std::optional<CivilDateTime> day = first.isNumber() ? std::nullopt : patterns().day.readCivil(first.bytes());
    if (!day) {
        reading.inDailySection = false;
        return;
    }
    // Both clock times are read before the record is touched, so a bad one throws without leaving
    // values of two days mixed in it.
    const QString sleepClock = clockTime(reading, row, 4);
    const QString wakeClock = clockTime(reading, row, 5);
    const QDateTime nextDay = QDateTime::fromMSecsSinceEpoch(reading.instants.msecs(*day) + qint64(24 * 3600) * 1000);

    record.sensorId = reading.serial;
    record.analysisDate = reading.analysisDate;
    record.startTime = reading.periodStart;
    record.endTime = reading.periodEnd;
    record.analysisSleeptotaltime = row.field(2).text();
    // Sleep is dated on the row's day and waking on the next: a row for 2024/1/5 with 23:10 and
    // 6:30 gives "2024/01/05 23:10" and "2024/01/06 06:30".
    record.analysisSleeptime = patterns().dayWritten.write(*day) + u' ' + sleepClock;
    record.analysisWakeuptime = patterns().dayWritten.write(nextDay) + u' ' + wakeClock;
    record.analysisOutbedcnt = row.field(9).text();
    record.analysisAwakhalftotaltime = row.field(8).text();
}

}  // namespace

std::optional<NightAnalysis> csvNormalInfo(const QString& path, const SleepLog& log, const QDateTime& now) {
    const QString zero = QStringLiteral("0");
    // No daily row overwrites the values set here; the four zeros stay in the record as they are.
    NightAnalysis record(QStringLiteral("01"), {.awakhalfTime = zero,
                                                .analysisTime = patterns().timeOfDay.write(now),
                                                .analysisOutbedtotaltime = zero,
                                                .analysisAwakhalfcnt = zero,
                                                .analysisDaylighttotaltime = zero});
    Reading reading{.path = path, .analysisDate = patterns().stamp.write(now)};

    for (qsizetype index = 0; index < log.rowCount(); ++index) {
        const SleepLogRow row = log.row(index);
        // The per-minute section holds nothing this analysis uses.
        if (isPerMinuteHeader(path, row)) {
            return record;
        }
        const SleepLogField first = row.first();
        if (row.number() == 1) {
            if (first.isNumber()) {
                throw SleepLogError(
                    path, 1, 1,
                    QStringLiteral("the number %1 stands where the period text is required").arg(first.text()));
            }
            const std::optional<QStringList> parts = periodParts(first.characters());
            // Row 1 has two ways to fail: a number is an error, while text without a readable
            // period shape means that this analysis has no result.
            if (!parts) {
                return std::nullopt;
            }
            reading.periodStart = periodPoint(reading, parts->at(0), "start");
            reading.periodEnd = periodPoint(reading, parts->at(1), "end");
            continue;
        }
        // The serial is copied when a daily row is taken, so it reaches only daily rows below this
        // one.
        if (first.textStartsWith(u"SerialNumber:")) {
            reading.serial = withoutSerialMarker(first.text());
            continue;
        }
        // The per-minute header starts with the same "日時", so field 2 has to tell the two apart.
        if (first.textStartsWith(u"日時") && requireField(path, row, 2).textStartsWith(u"睡眠時間[分]")) {
            reading.inDailySection = true;
            continue;
        }
        // A row that is not filled is passed over and leaves the section open.
        if (reading.inDailySection && isFilledDailyRow(reading, row)) {
            takeDailyRow(reading, row, record);
        }
    }
    return record;
}

}  // namespace nocturna
