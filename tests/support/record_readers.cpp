#include "tests/support/record_readers.h"

#include "tests/support/wait_until.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace nocturna::testing {
namespace {

constexpr const char* readSql = "SELECT COUNT(*) FROM sqlite_master";

bool tryRead(SQLite::Database& database) {
    try {
        database.execAndGet(readSql);
        return true;
    } catch (const SQLite::Exception& error) {
        if (error.getErrorCode() != SQLITE_BUSY) {
            throw;
        }
        return false;
    }
}

// Begins a transaction and reads in it; false, with the transaction ended,
// when a writer holds the file.
bool beginRead(SQLite::Database& database) {
    database.exec("BEGIN");
    if (tryRead(database)) {
        return true;
    }
    database.exec("ROLLBACK");
    return false;
}

}  // namespace

HeldRead::HeldRead(const QString& path) : connection(path.toStdString(), SQLite::OPEN_READONLY) {
    if (!beginRead(connection)) {
        throw std::runtime_error("the record is locked by a writer; no read could be taken");
    }
}

HeldRead::~HeldRead() { release(); }

void HeldRead::release() {
    if (holding) {
        connection.exec("COMMIT");
        holding = false;
    }
}

YieldingRead::YieldingRead(const QString& path) : thread(&YieldingRead::run, this, path.toStdString()) {
    if (!waitUntil([this] { return holding.load(); })) {
        throw std::runtime_error("the yielding reader never took its read");
    }
}

YieldingRead::~YieldingRead() {
    stopping = true;
    thread.join();
}

void YieldingRead::run(const std::string& path) {
    SQLite::Database holder(path, SQLite::OPEN_READONLY);
    SQLite::Database watcher(path, SQLite::OPEN_READONLY);
    while (!stopping) {
        if (!holding) {
            holding = beginRead(holder);
        } else if (!tryRead(watcher)) {
            holder.exec("COMMIT");
            holding = false;
            ++yieldCount;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (holding) {
        holder.exec("COMMIT");
    }
}

}  // namespace nocturna::testing
