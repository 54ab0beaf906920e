/*
 * Stores one row per sensor, its parameters as JSON text, and reads the rows back into a hash by
 * sensor id. Writing replaces the whole table, while reading judges each row on its own.
 */
#include "app/record/kept_parameters.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna {

void createParameterTable(SQLite::Database& database) {
    database.exec("CREATE TABLE IF NOT EXISTS SaveSensorParameter (sensorId TEXT PRIMARY KEY, parameters TEXT)");
}

void keepSensorParameters(SQLite::Database& database, const QHash<QString, SensorParameters>& models) {
    // An exception before the commit rolls the delete back too, so the earlier rows survive a
    // failed write. An empty hash leaves the table empty.
    SQLite::Transaction transaction(database);
    database.exec("DELETE FROM SaveSensorParameter");
    SQLite::Statement insert(database, "INSERT INTO SaveSensorParameter (sensorId, parameters) VALUES (?, ?)");
    for (auto model = models.cbegin(); model != models.cend(); ++model) {
        insert.bind(1, model.key().toStdString());
        insert.bind(2, model.value().toJson().dump());
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
    }
    transaction.commit();
}

QHash<QString, SensorParameters> keptSensorParameters(SQLite::Database& database) {
    QHash<QString, SensorParameters> models;
    SQLite::Statement select(database, "SELECT sensorId, parameters FROM SaveSensorParameter");
    while (select.executeStep()) {
        // Text that does not parse throws nothing here; the discarded value goes on to fromJson,
        // and an exception there skips just this row.
        const nlohmann::ordered_json json =
            nlohmann::ordered_json::parse(select.getColumn(1).getString(), nullptr, false);
        try {
            models.insert(QString::fromStdString(select.getColumn(0).getString()), SensorParameters::fromJson(json));
        } catch (const std::exception&) {
            // Written by this program, so only damage gets here; that sensor
            // waits for the next state-info pass.
        }
    }
    return models;
}

}  // namespace nocturna
