#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace SQLite {
class Database;
}

namespace nocturna {

// The record cannot take the keys of an upload; the message names the file
// and gives SQLite's reason.
class RecordNotWritable : public std::runtime_error {
public:
    RecordNotWritable(QString path, const QString& reason);
    const QString& path() const { return path_; }

private:
    QString path_;
};

// Proves, just before an upload, that its keys could be recorded once the
// reply is in: writes them in a transaction of their own and rolls it back.
// Throws RecordNotWritable when the write fails (read-only file or folder,
// full disk), so the upload is never made for keys that could not be kept.
void proveFileNamesWritable(SQLite::Database& database, QStringList keys);
void proveAlarmDatesWritable(SQLite::Database& database, QStringList keys);

}  // namespace nocturna
