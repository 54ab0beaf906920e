/*
 * Gives the analyses their shared row tests and text extraction. A row that is too short becomes
 * an error with its position, while text of another shape is only reported as no match.
 */
#include "app/sleep_log/sleep_log_rules.h"

#include "app/sleep_log/sleep_log_error.h"

namespace nocturna {

SleepLogField requireField(const QString& path, const SleepLogRow& row, qsizetype fieldNumber) {
    if (!row.has(fieldNumber)) {
        throw SleepLogError(path, row.number(), fieldNumber,
                            QStringLiteral("the row ends after field %1").arg(row.fieldCount()));
    }
    return row.field(fieldNumber);
}

bool isPerMinuteHeader(const QString& path, const SleepLogRow& row) {
    return row.first().textEquals(u"日時") && requireField(path, row, 2).textEquals(u"状態") &&
           requireField(path, row, 3).textEquals(u"活動量[count/分]");
}

std::optional<QStringList> periodParts(QStringView field) {
    static const QString marker = QStringLiteral("測定期間:");
    if (!field.startsWith(marker)) {
        return std::nullopt;
    }
    // "測定期間:2024/01/01 20:00 - 2024/01/02 6:00" gives "2024/01/01 20:00" and "2024/01/02 6:00"; a
    // second " - " would make three parts and so none.
    QStringList parts = field.toString().remove(marker).split(QStringLiteral(" - "));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    return parts;
}

QString withoutSerialMarker(QString text) { return text.remove(QStringLiteral("SerialNumber:")); }

}  // namespace nocturna
