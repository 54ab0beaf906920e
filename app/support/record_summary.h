#pragma once

#include <QString>

namespace nocturna {

// What the record of sent items at `path` holds, for support: each table
// with its number of rows and, where a table keeps when its passes ended,
// the latest end of each. Opened read-only, so neither the record nor its
// journal is touched, and listed from SQLite's own catalogue, so it reads
// whatever tables the record has. A record that cannot be read is said so,
// with SQLite's reason; this never throws.
QString recordSummary(const QString& path);

}  // namespace nocturna
