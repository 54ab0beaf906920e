#pragma once

#include "app/payloads/sensor_parameters.h"

#include <QHash>
#include <QString>

namespace SQLite {
class Database;
}

namespace nocturna {

// The sensor parameters of the last state-info pass that succeeded, kept in
// the record so that a restart knows them before its first pass does: a night
// analysed without them would be analysed the wrong way and recorded for good.

// Creates the table when it is missing.
void createParameterTable(SQLite::Database& database);

// Replaces the kept parameters with these, in one transaction. Throws when the
// record cannot be written.
void keepSensorParameters(SQLite::Database& database, const QHash<QString, SensorParameters>& models);

// The kept parameters; an entry that no longer reads as parameters is left
// out. Throws when the record cannot be read.
QHash<QString, SensorParameters> keptSensorParameters(SQLite::Database& database);

}  // namespace nocturna
