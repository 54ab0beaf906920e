#pragma once

#include "app/sleep_log/sleep_log.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace nocturna {

// Recognition rules shared by the daily analyses. `path` only names the file
// in the SleepLogError these throw.

// The field, or a SleepLogError saying the row ends before it.
SleepLogField requireField(const QString& path, const SleepLogRow& row, qsizetype fieldNumber);

// True for the per-minute header "日時", "状態", "活動量[count/分]". Each field
// is looked at only when the one before matched; a row that ends before the
// field to look at throws.
bool isPerMinuteHeader(const QString& path, const SleepLogRow& row);

// The start and end texts of a period row's first field: it begins with
// "測定期間:", every such marker is removed, and the rest splits at " - " into
// exactly two parts. None otherwise.
std::optional<QStringList> periodParts(QStringView field);

// The text with every "SerialNumber:" removed.
QString withoutSerialMarker(QString text);

}  // namespace nocturna
