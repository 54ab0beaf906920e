/*
 * Puts a record into two states through SQLite itself: a read transaction held open on a second
 * connection, and a commit hook whose non-zero result turns each COMMIT into a ROLLBACK. Both
 * states end with their object.
 */
#include "tests/support/record_readers.h"

#include <sqlite3.h>

#include <stdexcept>

namespace nocturna::testing {

HeldRead::HeldRead(const QString& path) : connection(path.toStdString(), SQLite::OPEN_READONLY) {
    connection.exec("BEGIN");
    try {
        // BEGIN alone takes no lock in SQLite; the first SELECT starts the read.
        connection.execAndGet("SELECT COUNT(*) FROM sqlite_master");
    } catch (const SQLite::Exception& error) {
        connection.exec("ROLLBACK");
        throw std::runtime_error(std::string("no read could be taken on the record: ") + error.what());
    }
}

HeldRead::~HeldRead() { release(); }

void HeldRead::release() {
    if (holding) {
        connection.exec("COMMIT");
        holding = false;
    }
}

RefusedCommits::RefusedCommits(SQLite::Database& database) : database_(database) {
    sqlite3_commit_hook(
        database_.getHandle(), [](void*) { return 1; }, nullptr);
}

RefusedCommits::~RefusedCommits() { sqlite3_commit_hook(database_.getHandle(), nullptr, nullptr); }

}  // namespace nocturna::testing
