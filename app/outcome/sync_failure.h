#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace nocturna {

struct HttpFailure;

// Why a pass did not deliver everything, in terms the office staff can act
// on. It holds only a kind and a status, never a text from the server or an
// error message, so nothing shown from it can carry a secret.
struct SyncFailure {
    enum class Kind {
        noConnection,
        noReply,
        serverError,
        loginFailed,
        folderMissing,
        folderNotSet,
        // The folder holds no file of the name the sensor system writes.
        fileMissing,
        recordUnusable,
        other
    };

    // The input folder a folder or file failure is about.
    enum class Folder { unnamed, alarm, state, sleepLog };

    Kind kind = Kind::other;
    // The reply's status, for a server error.
    int status = 0;
    Folder folder = Folder::unnamed;

    bool operator==(const SyncFailure&) const = default;
};

// Whether a reply with this status to a login refuses the id, password or
// login token themselves, which only the user can mend: a 4xx other than 408
// (the server gave up waiting) and 429 (too many requests), which pass.
bool refusesLogin(int status);

// The failure of one request: no connection, no usable reply, a refused
// login or the server's status.
SyncFailure syncFailureOf(const HttpFailure& failure);
// The failure an exception stands for when the user can act on it (a folder
// that is gone, kept keys that cannot be read); nothing for the others, whose reason is in the log files.
// `folder` is the input folder the failing step was reading.
std::optional<SyncFailure> syncFailureOf(const std::exception& error,
                                         SyncFailure::Folder folder = SyncFailure::Folder::unnamed);

}  // namespace nocturna
