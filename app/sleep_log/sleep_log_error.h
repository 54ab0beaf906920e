#pragma once

#include <QString>

#include <stdexcept>

namespace nocturna {

// A sleep log that cannot be read or analysed. The message names the file,
// the row and field where that applies, and the reason:
//   sleep log "/logs/A1_NemuriScan/x.csv", row 5, field 4: ...
class SleepLogError : public std::runtime_error {
public:
    SleepLogError(const QString& path, const QString& reason);
    SleepLogError(const QString& path, qsizetype row, const QString& reason);
    SleepLogError(const QString& path, qsizetype row, qsizetype field, const QString& reason);
};

}  // namespace nocturna
