#pragma once

#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

namespace nocturna::testing {

// Another program reading the record, as a database browser or a backup
// does: a connection of its own holds a read transaction until released.
class HeldRead {
public:
    explicit HeldRead(const QString& path);
    ~HeldRead();
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    void release();

private:
    SQLite::Database connection;
    bool holding = true;
};

// A record that refuses every commit on this connection while the object
// lives, as it does when another program takes the write lock between the
// proof that the record is writable and the commit: a transaction rolls back
// with an error instead. What is only read, or rolled back, is not touched.
class RefusedCommits {
public:
    explicit RefusedCommits(SQLite::Database& database);
    ~RefusedCommits();
    RefusedCommits(const RefusedCommits&) = delete;
    RefusedCommits& operator=(const RefusedCommits&) = delete;

private:
    SQLite::Database& database_;
};

}  // namespace nocturna::testing
