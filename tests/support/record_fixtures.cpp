/*
 * Writes SQLite record files with chosen keys, then damages them at byte level so that tests can
 * meet a broken database. The breaking functions ask SQLite for a b-tree's root page, then edit
 * the file directly. That lookup connection closes before any byte changes.
 */
#include "tests/support/record_fixtures.h"

#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

#include <stdexcept>

namespace nocturna::testing {
namespace {

struct Layout {
    qint64 pageSize = 0;
    qint64 rootPage = 0;
};

Layout layoutOf(const QString& path, const QString& name) {
    SQLite::Database database(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement root(database, "SELECT rootpage FROM sqlite_master WHERE name = ?");
    root.bind(1, name.toStdString());
    if (!root.executeStep()) {
        throw std::runtime_error("no b-tree named " + name.toStdString());
    }
    return {database.execAndGet("PRAGMA page_size").getInt64(), root.getColumn(0).getInt64()};
}

void flipByte(const QString& path, qint64 offset, char mask) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) {
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    char byte = 0;
    file.getChar(&byte);
    // getChar moved the position on by one, so without this seek the next byte would be
    // overwritten.
    file.seek(offset);
    file.putChar(char(byte ^ mask));
}

void insertAll(SQLite::Database& database, const char* sql, const QStringList& keys) {
    SQLite::Statement insert(database, sql);
    for (const QString& key : keys) {
        insert.bind(1, key.toStdString());
        insert.exec();
        // A stepped statement must be reset before it can be bound again.
        insert.reset();
    }
}

}  // namespace

void writeRecord(const QString& path, const QStringList& fileKeys, const QStringList& alarmKeys) {
    SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec("CREATE TABLE IF NOT EXISTS SaveFileName (fileName TEXT PRIMARY KEY)");
    database.exec("CREATE TABLE IF NOT EXISTS SaveFolderName (name TEXT PRIMARY KEY)");
    database.exec("CREATE TABLE IF NOT EXISTS SaveAlarmDate (dateStr TEXT PRIMARY KEY)");
    // A repeated key breaks the primary key and throws; the transaction then rolls back, so no
    // keys from this call remain.
    SQLite::Transaction transaction(database);
    insertAll(database, "INSERT INTO SaveFileName (fileName) VALUES (?)", fileKeys);
    insertAll(database, "INSERT INTO SaveAlarmDate (dateStr) VALUES (?)", alarmKeys);
    transaction.commit();
}

QStringList sampleFileKeys(int count) {
    QStringList keys;
    for (int n = 1; n <= count; ++n) {
        // Folders repeat every seven keys but the night number keeps each key unique: 1 and 8 both
        // fall under S1, as night-1 and night-8.
        keys << QStringLiteral("S%1_NemuriScan/night-%2.csv").arg(n % 7).arg(n);
    }
    return keys;
}

QStringList sampleAlarmKeys(int count) {
    QStringList keys;
    for (int n = 1; n <= count; ++n) {
        // The number is not padded or limited to 59, so these are distinct keys rather than real
        // times.
        keys << QStringLiteral("2024/03/05 07:04:%1SN%2").arg(n).arg(n);
    }
    return keys;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void cutEnd(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.resize(file.size() - bytes)) {
        throw std::runtime_error("cannot cut " + path.toStdString());
    }
}

void breakIndexPage(const QString& path, const QString& indexName) {
    const Layout layout = layoutOf(path, indexName);
    // A leaf page's header is 8 bytes; the cell pointers follow it.
    flipByte(path, (layout.rootPage - 1) * layout.pageSize + 8, 0x10);
}

void breakFirstLeaf(const QString& path, const QString& table) {
    const Layout layout = layoutOf(path, table);
    const QByteArray bytes = fileBytes(path);
    const qint64 root = (layout.rootPage - 1) * layout.pageSize;
    // Type 0x05 marks an interior table page; a small table's root is itself a leaf and has no
    // child to follow.
    if (quint8(bytes[root]) != 0x05) {
        throw std::runtime_error(table.toStdString() + " has a single page; give it more rows");
    }
    // An interior table page: 12 header bytes, then 2-byte cell pointers;
    // each cell starts with the 4-byte number of its child page.
    const qint64 cell = root + (quint8(bytes[root + 12]) << 8 | quint8(bytes[root + 13]));
    // The page number is big-endian, so bytes 0, 0, 0, 5 mean page 5.
    const qint64 child = qint64(quint8(bytes[cell])) << 24 | quint8(bytes[cell + 1]) << 16 |
                         quint8(bytes[cell + 2]) << 8 | quint8(bytes[cell + 3]);
    // The child's first byte is its page type; a table leaf's 0x0d becomes 0x72, which is no valid
    // type.
    flipByte(path, (child - 1) * layout.pageSize, 0x7f);
}

}  // namespace nocturna::testing
