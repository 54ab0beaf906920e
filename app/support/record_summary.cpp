/*
 * Describes an SQLite file as text, starting with facts from the file system and then going
 * through the tables its catalogue names. Each table gives a line with its row count and, if it
 * has a "finishedAt" column, lines with the latest end. Failures become text at two levels: one
 * bad table costs only its own lines, while a failure to open or list ends the summary with what
 * was gathered so far.
 */
#include "app/support/record_summary.h"

#include <QFileInfo>
#include <QStringList>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nocturna {
namespace {

// A table name read from the catalogue, quoted as an identifier: a name
// cannot be bound as a parameter, and a quote inside it must not end the
// quoting.
std::string quotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// Reads the whole list before any table is looked at, so the catalogue query is closed by then.
// Views and indexes are left out by the type filter.
std::vector<std::string> tableNames(SQLite::Database& database) {
    std::vector<std::string> names;
    SQLite::Statement select(database, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (select.executeStep()) {
        names.push_back(select.getColumn(0).getString());
    }
    return names;
}

std::vector<std::string> columnNames(SQLite::Database& database, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement select(database, "SELECT name FROM pragma_table_info(?)");
    select.bind(1, table);
    while (select.executeStep()) {
        names.push_back(select.getColumn(0).getString());
    }
    return names;
}

// Compares exactly, case included, although SQLite itself ignores the case of column names.
bool hasColumn(const std::vector<std::string>& columns, const char* name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// The latest end of each pass, for a table that keeps them.
QString latestEnds(SQLite::Database& database, const std::string& table, const std::vector<std::string>& columns) {
    if (!hasColumn(columns, "finishedAt")) {
        return {};
    }
    const bool perPass = hasColumn(columns, "pass");
    // Without a "pass" column an empty text stands in its place and there is no grouping, so one
    // row comes back even for an empty table, its end then being blank. With the column, an empty
    // table gives no row and so no line.
    SQLite::Statement select(database, std::string("SELECT ") + (perPass ? "pass" : "''") + ", MAX(finishedAt) FROM " +
                                           quotedIdentifier(table) + (perPass ? " GROUP BY pass ORDER BY pass" : ""));
    QString text;
    while (select.executeStep()) {
        const QString pass = QString::fromStdString(select.getColumn(0).getString());
        // Both values go into one arg() call, so a "%2" inside a pass name is not taken for a
        // placeholder.
        text += QStringLiteral("  latest end%1: %2\n")
                    .arg(pass.isEmpty() ? QString() : QStringLiteral(" of ") + pass,
                         QString::fromStdString(select.getColumn(1).getString()));
    }
    return text;
}

QString tableLine(SQLite::Database& database, const std::string& table) {
    const qint64 rows = database.execAndGet("SELECT COUNT(*) FROM " + quotedIdentifier(table)).getInt64();
    return QStringLiteral("%1: %2 row(s)\n").arg(QString::fromStdString(table)).arg(rows) +
           latestEnds(database, table, columnNames(database, table));
}

}  // namespace

QString recordSummary(const QString& path) {
    if (path.isEmpty()) {
        return QStringLiteral("record: its folder is unknown (on Windows: USERPROFILE is not set)\n");
    }
    QString text = QStringLiteral("record: ") + path + '\n';
    const QFileInfo file(path);
    if (!file.exists()) {
        return text + QStringLiteral("no such file\n");
    }
    text +=
        QStringLiteral("size: %1 bytes, changed %2\n").arg(file.size()).arg(file.lastModified().toString(Qt::ISODate));
    try {
        // Read-only also means that SQLite does not create a file that is missing.
        SQLite::Database database(path.toStdString(), SQLite::OPEN_READONLY);
        // Waits up to 2000 ms for a lock held by another connection before a read fails as busy.
        database.setBusyTimeout(2000);
        for (const std::string& table : tableNames(database)) {
            try {
                // The text grows only once tableLine has returned, so a failure halfway leaves no
                // partial line before the error.
                text += tableLine(database, table);
            } catch (const std::exception& error) {
                text += QStringLiteral("%1: cannot be read: %2\n")
                            .arg(QString::fromStdString(table), QString::fromUtf8(error.what()));
            }
        }
    } catch (const std::exception& error) {
        text += QStringLiteral("cannot be read: ") + QString::fromUtf8(error.what()) + '\n';
    }
    return text;
}

}  // namespace nocturna
